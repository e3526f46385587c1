#include "player/Options.h"

namespace zorva {

PlayerOptions ParsePlayerOptions(const std::vector<std::string>& arguments) {
    PlayerOptions options;
    bool onlySources = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (onlySources || argument.empty() || argument[0] != '-' || argument == "-") {
            options.sources.push_back(argument);
            continue;
        }
        auto value = [&](const std::string& name, std::string& target) {
            if (argument.starts_with(name + "=")) {
                target = argument.substr(name.size() + 1);
                return true;
            }
            if (argument != name)
                return false;
            if (i + 1 >= arguments.size())
                options.error = name + " braucht einen Wert";
            else
                target = arguments[++i];
            return true;
        };
        if (argument == "--") {
            onlySources = true;
        } else if (argument == "--help" || argument == "-h") {
            options.help = true;
        } else if (argument == "--version") {
            options.version = true;
        } else if (argument == "--headless") {
            options.headless = true;
        } else if (value("--plugin-dir", options.pluginDir) ||
                   value("--state", options.statePath) ||
                   value("--audio-output", options.audioOutput)) {
            if (!options.error.empty())
                return options;
        } else if (value("--engine", options.engine)) {
            if (!options.error.empty())
                return options;
            if (options.engine != "mpv" && options.engine != "clock") {
                options.error = "--engine kennt nur mpv und clock: " + options.engine;
                return options;
            }
        } else {
            options.error = "unbekannte Option: " + argument;
            return options;
        }
    }
    return options;
}

std::string PlayerUsage() {
    return "Aufruf: zorva-player [OPTIONEN] [DATEI|ORDNER|LISTE.m3u ...]\n"
           "\n"
           "Ein kleiner Musikspieler, der Plug-ins (gen_*.so) lädt.\n"
           "Mit Dateien, Ordnern (rekursiv, sortiert) oder .m3u/.m3u8-Listen wird die\n"
           "Wiedergabeliste daraus gebaut und abgespielt; ohne sie stellt der Player die\n"
           "Liste, Position, Lautstärke, Zufall und Wiederholen des letzten Laufs wieder her.\n"
           "\n"
           "  --headless         ohne Anzeige laufen; Meldungen gehen nach stderr,\n"
           "                     modale Dialoge werden abgebrochen (auch ohne DISPLAY\n"
           "                     und WAYLAND_DISPLAY)\n"
           "  --plugin-dir DIR   Plug-ins aus DIR laden (Standard: plugins/ neben dem\n"
           "                     Programm, sonst der installierte Plug-in-Ordner\n"
           "                     " ZORVA_PLUGIN_DIR_FROM_BIN
           " von dort aus)\n"
           "  --state FILE       Zustand in FILE halten (Standard:\n"
           "                     $XDG_STATE_HOME/zorva/player-state.json)\n"
           "  --engine mpv|clock\n"
           "                     mit libmpv hörbar abspielen oder still mit einer Uhr\n"
           "                     (Standard: mpv, wenn sich eine Audioausgabe öffnen\n"
           "                     lässt, sonst clock; auch $ZORVA_ENGINE)\n"
           "  --audio-output NAME\n"
           "                     Audioausgabe von libmpv (pulse, pipewire, alsa, ...;\n"
           "                     null spielt still in Echtzeit; auch $ZORVA_AUDIO_OUTPUT)\n"
           "  --help             diese Hilfe\n"
           "  --version          Version ausgeben\n"
           "\n"
           "SIGTERM und SIGINT schließen den Player wie sein Fenster.\n";
}

}  // namespace zorva
