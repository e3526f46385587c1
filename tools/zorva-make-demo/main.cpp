// zorva-make-demo DIR: writes a small tagged demo playlist folder of WAV
// sines for trying the whole system without music of one's own.

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "tools/sample-audio/SampleAudio.h"

namespace {

using namespace std::chrono_literals;

struct DemoTrack {
    const char* file;
    const char* title;  // nullptr: no tags at all
    const char* artist;
    std::chrono::seconds length;
    int channels;
    double frequency;
};

constexpr DemoTrack TRACKS[] = {
    {"01 Ouvertüre.wav", "Die Zorva-Ouvertüre", "Das Käsebrot-Quartett", 12s, 2, 392.0},
    {"02 Morning on the Elbe.wav", "Morning on the Elbe", "The Harbour Lights", 9s, 2, 440.0},
    {"03 Straßenbahn.wav", "Straßenbahn nach Hause", "Frau Müller & Söhne", 10s, 1, 523.25},
    {"04 Quiet Signals.wav", "Quiet Signals", "Oskavel Ensemble", 8s, 1, 329.63},
    {"05 Ohne Etikett.wav", nullptr, nullptr, 7s, 2, 261.63},
    {"Zugabe/06 Encore (Live).wav", "Encore (Live)", "The Harbour Lights", 6s, 2, 493.88},
};

void Usage(std::FILE* out) {
    std::fputs(
        "Aufruf: zorva-make-demo ORDNER\n"
        "Schreibt eine kleine Demo-Wiedergabeliste (WAV-Sinustöne mit deutschen und\n"
        "englischen Titeln, einer ohne Tags, einer in einem Unterordner) nach ORDNER.\n",
        out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        Usage(stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("zorva-make-demo %s\n", ZORVA_VERSION);
        return 0;
    }
    if (argc != 2 || argv[1][0] == '-') {
        Usage(stderr);
        return 2;
    }
    const std::filesystem::path folder(argv[1]);
    int failures = 0;
    for (const DemoTrack& track : TRACKS) {
        const std::filesystem::path path = folder / track.file;
        std::error_code error;
        std::filesystem::create_directories(path.parent_path(), error);
        zorva::WavTags tags;
        if (track.title) {
            tags.title = track.title;
            tags.artist = track.artist;
        }
        const zorva::WavFormat format{
            static_cast<int>(std::chrono::milliseconds(track.length).count()), 22050,
            track.channels, track.frequency};
        if (zorva::WriteTaggedWav(path.string(), tags, format)) {
            std::printf("%s\n", path.string().c_str());
        } else {
            std::fprintf(stderr, "zorva-make-demo: %s konnte nicht geschrieben werden\n",
                         path.string().c_str());
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
