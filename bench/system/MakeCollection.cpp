// zorva-make-collection DIR COUNT [MILLISECONDS]: writes COUNT small tagged
// WAV files for the system benchmark, 1000 to a folder, with titles and
// artists of the length a real collection's have, each a tenth of a second
// long unless MILLISECONDS says otherwise. Files already there are kept, so a
// second run costs nothing.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tools/sample-audio/SampleAudio.h"

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fputs("usage: zorva-make-collection DIR COUNT [MILLISECONDS]\n", stderr);
        return 2;
    }
    const std::filesystem::path root(argv[1]);
    const long count = std::atol(argv[2]);
    // A tenth of a second: the files are for scanning, not for listening.
    const int milliseconds = argc == 4 ? std::atoi(argv[3]) : 100;
    const zorva::WavFormat format{milliseconds, 8000, 1, 440.0};
    for (long i = 0; i < count; ++i) {
        char folder[32], file[48], title[64], artist[48];
        std::snprintf(folder, sizeof folder, "%03ld", i / 1000);
        std::snprintf(file, sizeof file, "%06ld Probe.wav", i);
        std::snprintf(title, sizeof title, "Probe %06ld in a-Moll", i);
        std::snprintf(artist, sizeof artist, "Oskavel Ensemble %04ld", i % 3000);
        const std::filesystem::path path = root / folder / file;
        std::error_code error;
        if (std::filesystem::exists(path, error))
            continue;
        std::filesystem::create_directories(path.parent_path(), error);
        zorva::WavTags tags;
        tags.title = title;
        tags.artist = artist;
        tags.album = "Zorva-Messreihe";
        tags.kind = zorva::WavTagKind::Both;
        if (!zorva::WriteTaggedWav(path.string(), tags, format)) {
            std::fprintf(stderr, "zorva-make-collection: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
