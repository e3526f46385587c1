// zorva-make-demo DIR: writes a small tagged demo playlist folder of WAV
// sines for trying the whole system without music of one's own.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "tools/cli/CommandLine.h"
#include "tools/sample-audio/SampleAudio.h"

namespace {

using namespace std::chrono_literals;

// One demo file: its path relative to the target folder, its tags and the sine WriteWav renders
// for it.
struct DemoTrack {
    const char* file;
    const char* title;  // nullptr: no tags at all
    const char* artist;
    std::chrono::seconds length;
    int channels;
    double frequency;
};

// The nullptr entry yields a file without tags, and the "Zugabe/" entry needs a subfolder.
constexpr DemoTrack TRACKS[] = {
    {"01 Ouvertüre.wav", "Die Zorva-Ouvertüre", "Das Käsebrot-Quartett", 12s, 2, 392.0},
    {"02 Morning on the Elbe.wav", "Morning on the Elbe", "The Harbour Lights", 9s, 2, 440.0},
    {"03 Straßenbahn.wav", "Straßenbahn nach Hause", "Frau Müller & Söhne", 10s, 1, 523.25},
    {"04 Quiet Signals.wav", "Quiet Signals", "Oskavel Ensemble", 8s, 1, 329.63},
    {"05 Ohne Etikett.wav", nullptr, nullptr, 7s, 2, 261.63},
    {"Zugabe/06 Encore (Live).wav", "Encore (Live)", "The Harbour Lights", 6s, 2, 493.88},
};

constexpr char USAGE[] =
    "Aufruf: zorva-make-demo [OPTIONEN] ORDNER\n"
    "\n"
    "Schreibt eine kleine Demo-Wiedergabeliste (WAV-Sinustöne mit deutschen und\n"
    "englischen Titeln, einer ohne Tags, einer in einem Unterordner) nach ORDNER\n"
    "und gibt jede geschriebene Datei in einer Zeile aus.\n"
    "\n"
    "Optionen:\n"
    "  -h, --help  diese Hilfe\n"
    "  --version   die Version\n"
    "  --          danach keine Optionen mehr (für einen ORDNER, der mit - beginnt)\n"
    "\n"
    "Rückgabewert: 0 erledigt, 1 eine Datei ließ sich nicht schreiben, 2 falscher\n"
    "Aufruf.\n";

}  // namespace

int main(int argc, char** argv) {
    // No options besides the common help, version and "--" ones.
    const zorva::CliLine line = zorva::ParseCliLine({argv + 1, argv + argc}, {});
    if (!line.error.empty())
        return zorva::CliUsageError(std::cerr, "zorva-make-demo", line.error);
    if (line.help) {
        std::cout << USAGE;
        return 0;
    }
    if (line.version) {
        std::cout << zorva::CliVersionLine("zorva-make-demo");
        return 0;
    }
    // Exactly one folder is accepted; none and several each get their own message.
    if (line.words.size() != 1)
        return zorva::CliUsageError(
            std::cerr, "zorva-make-demo",
            line.words.empty() ? "kein ORDNER angegeben" : "nur ein ORDNER, bitte");
    const std::filesystem::path folder(line.words[0]);
    int failures = 0;
    for (const DemoTrack& track : TRACKS) {
        const std::filesystem::path path = folder / track.file;
        std::error_code error;
        // Errors go into error and are not checked. A folder that could not be made shows up as a
        // failed write for that track.
        std::filesystem::create_directories(path.parent_path(), error);
        zorva::WavTags tags;
        // Title and artist are set together; the artist is not checked on its own.
        if (track.title) {
            tags.title = track.title;
            tags.artist = track.artist;
        }
        // For example, 12 s becomes 12000 ms at 22050 Hz.
        const zorva::WavFormat format{
            static_cast<int>(std::chrono::milliseconds(track.length).count()), 22050,
            track.channels, track.frequency};
        // A failure is counted and the remaining tracks are still written.
        if (zorva::WriteTaggedWav(path.string(), tags, format)) {
            std::printf("%s\n", path.string().c_str());
        } else {
            std::fprintf(stderr, "zorva-make-demo: %s konnte nicht geschrieben werden\n",
                         path.string().c_str());
            ++failures;
        }
    }
    // Exit code 1 if even one track failed.
    return failures == 0 ? 0 : 1;
}
