#pragma once
// The command line of a Qt program (Zorva, ZorvaLauncher, zorva-player),
// read with QCommandLineParser before the program's QApplication exists, so
// that --help, --version and a mistake are answered without a display. The
// rules are the shell tools' own: --name VALUE and --name=VALUE, -h and
// --help, --version, "--"; Qt's texts come from its German catalogue, the
// programs' from them. Qt's own options (-platform, -style, ...) pass
// through to the QApplication. Main thread, before the QApplication.

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <functional>
#include <optional>

namespace zorva {

struct ProgramCommandLine {
    QString program;      // as the help and the messages name it
    QString description;  // German, the help's first paragraph
    // Adds the program's options and positional arguments.
    std::function<void(QCommandLineParser&)> define;
    // Takes the values once the line parsed; returns a German message for a
    // value that cannot be used, or an empty text.
    std::function<QString(const QCommandLineParser&)> take;
    QString epilog;  // printed after the options, may be empty
};

// Reads `arguments` (the program's name first). Empty: run the program.
// Otherwise the exit status, once the help, the version or the mistake has
// been printed (0, 0 and 2).
std::optional<int> ReadProgramCommandLine(const QStringList& arguments,
                                          const ProgramCommandLine& line);

// The same from main's argv: a QCoreApplication of its own lives for the
// reading (Qt's German texts need one) and is gone when this returns.
std::optional<int> ReadProgramCommandLine(int argc, char** argv, const ProgramCommandLine& line);

// What ReadProgramCommandLine would print, without printing it: the status
// and the text for standard output or standard error.
struct ProgramCommandLineAnswer {
    std::optional<int> exitCode;
    bool help = false;
    bool version = false;
    QString out;
    QString err;
};
ProgramCommandLineAnswer AnswerProgramCommandLine(const QStringList& arguments,
                                                  const ProgramCommandLine& line);

}  // namespace zorva
