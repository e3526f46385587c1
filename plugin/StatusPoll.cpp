/*
 * Reads one status record from the player through PlayerLink IPC calls. Between reads it keeps the
 * last polled position with its time, and the last title and artist. ShowsChange and
 * PositionJumped compare records and positions so that a status thread can decide when a record is
 * due. Position() reflects only the most recent Read.
 */
#include "plugin/StatusPoll.h"

namespace zorva {

namespace {
// Every numeric field of the record passes the pointer-sized IPC answer through this narrowing.
std::int32_t Int(std::intptr_t answer) {
    return static_cast<std::int32_t>(answer);
}
}  // namespace

bool ShowsChange(const StatusRecord& sent, const StatusRecord& now) {
    // The copy takes the sent position, so only the other fields are compared. For example, sent
    // {position 40, volume 200} against now {position 49, volume 200} gives false.
    StatusRecord same = now;
    same.position = sent.position;
    return same != sent;
}

bool PositionJumped(const PolledPosition& before, const PolledPosition& now) {
    if (now.playState != before.playState || now.playlistIndex != before.playlistIndex)
        return false;
    // Paused at 30000 ms, the expected position stays 30000. Playing from 30000 ms with 9500 ms
    // elapsed, it is 39500, and a read of 41000 counts as a jump because 1500 > 1000.
    std::chrono::milliseconds expected = before.position;
    if (now.playState == PLAYSTATE_PLAYING)
        expected += std::chrono::duration_cast<std::chrono::milliseconds>(now.at - before.at);
    return std::chrono::abs(now.position - expected) > JUMP_SLACK;
}

StatusRecord StatusPoll::Read(const PlayerLink& player) {
    StatusRecord record;
    record.videoState = Int(player.Ipc(IPC_IS_PLAYING_VIDEO));
    record.sampleRate = Int(player.Ipc(IPC_GETINFO, 0));
    record.bitrate = Int(player.Ipc(IPC_GETINFO, 1));
    record.channels = Int(player.Ipc(IPC_GETINFO, 2));
    record.trackLength = Int(player.Ipc(IPC_GETOUTPUTTIME, 1));
    const std::int32_t positionMs = Int(player.Ipc(IPC_GETOUTPUTTIME, 0));
    // The time is taken right after the position is read, so PositionJumped measures elapsed time
    // from the moment of that reading.
    position_.at = std::chrono::steady_clock::now();
    record.position = positionMs / 1000;  // truncates toward zero
    record.playlistLength = Int(player.Ipc(IPC_GETLISTLENGTH));
    record.playlistIndex = Int(player.Ipc(IPC_GETLISTPOS));
    record.playState = Int(player.Ipc(IPC_ISPLAYING));
    position_.position = std::chrono::milliseconds{positionMs};
    position_.playState = record.playState;
    position_.playlistIndex = record.playlistIndex;
    // The file name comes before shuffle, repeat and volume.
    record.fileName = player.IpcText(IPC_GETPLAYLISTFILE, record.playlistIndex).value_or("");
    record.shuffle = Int(player.Ipc(IPC_GET_SHUFFLE));
    record.repeat = Int(player.Ipc(IPC_GET_REPEAT));
    record.volume = Int(player.Ipc(IPC_SETVOLUME, VOLUME_QUERY));
    title_ = ReadMetadata(player, record.fileName, "TITLE", title_);
    artist_ = ReadMetadata(player, record.fileName, "ARTIST", artist_);
    record.title = title_;
    record.artist = artist_;
    return record;
}

std::string StatusPoll::ReadMetadata(const PlayerLink& player, const std::string& fileName,
                                     const char* key, const std::string& previous) {
    metadata_.fill(0);
    FileInfoRequest request{fileName.c_str(), key, metadata_.data(), metadata_.size()};
    // A zero answer keeps the previous value, so a failed read does not blank the title or artist.
    if (player.Ipc(IPC_GET_EXTENDED_FILE_INFO, reinterpret_cast<std::intptr_t>(&request)) == 0)
        return previous;
    metadata_.back() = '\0';  // a player that filled the whole buffer still ends here
    return std::string(metadata_.data());
}

}  // namespace zorva
