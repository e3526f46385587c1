#pragma once
// One status record with every field set, for the tests that need a record
// of a running track: Latin-1 texts as the wire carries them, numbers that
// differ from each other and from zero. A test that looks at one field
// changes it on a copy.

#include "protocol/StatusRecord.h"

namespace zorva::test {

inline StatusRecord SampleStatusRecord() {
    StatusRecord record;
    record.videoState = 0;
    record.sampleRate = 44;
    record.bitrate = 192;
    record.channels = 2;
    record.trackLength = 245;
    record.position = 61;
    record.playlistLength = 12;
    record.playlistIndex = 3;
    record.playState = PLAYSTATE_PLAYING;
    record.shuffle = 1;
    record.repeat = 0;
    record.volume = 180;
    record.title = "Caf\xe9 del Mar";
    record.artist = "Energy 52";
    record.fileName = "C:\\Musik\\caf\xe9.mp3";
    return record;
}

}  // namespace zorva::test
