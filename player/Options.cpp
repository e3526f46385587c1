/*
 * Builds the player's command line on Qt's QCommandLineParser. Define declares the options and the
 * positional sources, and Take copies what was parsed into a PlayerOptions, rejecting an --engine
 * that is neither mpv nor clock. PlayerCommandLine bundles both with the program's name,
 * description and closing note into a ProgramCommandLine, whose reader fills the caller's struct
 * through a captured reference. ParsePlayerOptions runs that line over a plain argument list.
 * RestartArguments goes the other way, turning the set options back into arguments.
 */
#include "player/Options.h"

namespace zorva {
namespace {

// Option names shared by Define, Take and RestartArguments, so a rename changes parsing and the
// restart line together.
const QString HEADLESS = QStringLiteral("headless");
const QString PLUGIN_DIR = QStringLiteral("plugin-dir");
const QString STATE = QStringLiteral("state");
const QString ENGINE = QStringLiteral("engine");
const QString AUDIO_OUTPUT = QStringLiteral("audio-output");

void Define(QCommandLineParser& parser) {
    parser.addOptions({
        {HEADLESS,
         QStringLiteral("Ohne Anzeige laufen; Meldungen gehen nach stderr, modale Dialoge werden "
                        "abgebrochen (auch ohne DISPLAY und WAYLAND_DISPLAY).")},
        {PLUGIN_DIR,
         QStringLiteral("Plug-ins aus ORDNER laden (Standard: plugins/ neben dem Programm, sonst "
                        "der installierte Plug-in-Ordner " ZORVA_PLUGIN_DIR_FROM_BIN
                        " von dort aus)."),
         QStringLiteral("ORDNER")},
        {STATE,
         QStringLiteral("Zustand in DATEI halten (Standard: "
                        "$XDG_STATE_HOME/zorva/player-state.json)."),
         QStringLiteral("DATEI")},
        {ENGINE,
         QStringLiteral("mpv spielt mit libmpv hörbar ab, clock still mit einer Uhr (Standard: "
                        "mpv, wenn sich eine Audioausgabe öffnen lässt, sonst clock; auch "
                        "$ZORVA_ENGINE)."),
         QStringLiteral("mpv|clock")},
        {AUDIO_OUTPUT,
         QStringLiteral("Audioausgabe von libmpv (pulse, pipewire, alsa, ...; null spielt still "
                        "in Echtzeit; auch $ZORVA_AUDIO_OUTPUT)."),
         QStringLiteral("NAME")},
    });
    parser.addPositionalArgument(
        QStringLiteral("DATEI|ORDNER|LISTE.m3u"),
        QStringLiteral("Daraus wird die Wiedergabeliste gebaut und abgespielt: Dateien, Ordner "
                       "(rekursiv, sortiert), .m3u/.m3u8-Listen."),
        QStringLiteral("[DATEI|ORDNER|LISTE.m3u ...]"));
}

// Returns an empty string when the line is usable, else the message to show; the options are
// filled in either way.
QString Take(const QCommandLineParser& parser, PlayerOptions& options) {
    options.headless = parser.isSet(HEADLESS);
    options.pluginDir = parser.value(PLUGIN_DIR).toStdString();
    options.statePath = parser.value(STATE).toStdString();
    options.engine = parser.value(ENGINE).toStdString();
    options.audioOutput = parser.value(AUDIO_OUTPUT).toStdString();
    // Cleared first so that a PlayerOptions read twice does not collect the sources of both lines.
    options.sources.clear();
    for (const QString& source : parser.positionalArguments())
        options.sources.push_back(source.toStdString());
    // Only an explicitly given value is checked, because an absent --engine leaves engine empty,
    // which means the automatic choice; "--engine=" is set but empty and is refused like
    // "--engine=alsa".
    if (parser.isSet(ENGINE) && options.engine != "mpv" && options.engine != "clock")
        return QStringLiteral("--engine kennt nur mpv und clock, nicht \u201E%1\u201C")
            .arg(parser.value(ENGINE));
    return {};
}

}  // namespace

ProgramCommandLine PlayerCommandLine(PlayerOptions& options) {
    return {
        QStringLiteral("zorva-player"),
        QStringLiteral("Ein kleiner Musikspieler, der Plug-ins (gen_*.so) lädt. Mit Dateien, "
                       "Ordnern oder Listen spielt er diese ab; ohne sie stellt er Liste, Stelle, "
                       "Lautstärke, Zufall und Wiederholen des letzten Laufs wieder her."),
        Define,
        [&options](const QCommandLineParser& parser) { return Take(parser, options); },
        QStringLiteral("SIGTERM und SIGINT schließen den Player wie sein Fenster.\n"),
    };
}

PlayerOptions ParsePlayerOptions(const std::vector<std::string>& arguments) {
    PlayerOptions options;
    // QCommandLineParser takes the first element as the program's name, so it is put in front of
    // the caller's arguments.
    QStringList line{QStringLiteral("zorva-player")};
    for (const std::string& argument : arguments)
        line.append(QString::fromStdString(argument));
    const ProgramCommandLineAnswer answer =
        AnswerProgramCommandLine(line, PlayerCommandLine(options));
    options.help = answer.help;
    options.version = answer.version;
    // Help and version end the run with their own output, so only another non-zero exit code
    // counts as an unusable line.
    if (answer.exitCode && !answer.help && !answer.version)
        options.error = answer.err.toStdString();
    return options;
}

std::vector<std::string> RestartArguments(const PlayerOptions& options,
                                          const std::string& programName) {
    std::vector<std::string> line{programName};
    if (options.headless)
        line.push_back("--" + HEADLESS.toStdString());
    // References to the constants and fields, so nothing is copied; their order is the order of
    // the restart line's options.
    const std::pair<const QString&, const std::string&> values[] = {
        {PLUGIN_DIR, options.pluginDir},
        {STATE, options.statePath},
        {ENGINE, options.engine},
        {AUDIO_OUTPUT, options.audioOutput},
    };
    for (const auto& [name, value] : values) {
        // An empty value is the default and is left out, so the new run chooses it again;
        // statePath "/tmp/s.json" becomes "--state=/tmp/s.json".
        if (!value.empty())
            line.push_back("--" + name.toStdString() + "=" + value);
    }
    return line;
}

}  // namespace zorva
