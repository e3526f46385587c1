#include "platform/qt/ProgramCommandLine.h"

#include <QCoreApplication>
#include <cstdio>
#include <vector>

#include "platform/qt/QtTranslations.h"

namespace zorva {
namespace {

// QGuiApplication's and QApplication's own options: taken and left alone,
// since Qt reads them from argv itself.
void AcceptQtOptions(QCommandLineParser& parser) {
    for (const char* name : {"platform", "platformpluginpath", "platformtheme", "plugin",
                             "qwindowgeometry", "qwindowicon", "qwindowtitle", "session", "display",
                             "name", "geometry", "style", "stylesheet"}) {
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char* name : {"reverse", "widgetcount"}) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

QString UsageError(const QString& program, const QString& message) {
    return program + QStringLiteral(": ") + message + QStringLiteral("\n\u201E") + program +
           QStringLiteral(" --help\u201C zeigt, wie es geht.\n");
}

}  // namespace

ProgramCommandLineAnswer AnswerProgramCommandLine(const QStringList& arguments,
                                                  const ProgramCommandLine& line) {
    QCommandLineParser parser;
    // "-platform" is one option, not -p -l -a ...; no option of ours has a
    // one-letter name that could be mistaken for one.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(line.description);
    // -h, --help and --version as in the shell tools; the descriptions are
    // Qt's own, from its catalogue.
    const QCommandLineOption help(
        {QStringLiteral("h"), QStringLiteral("help")},
        QCoreApplication::translate("QCommandLineParser", "Displays help on commandline options."));
    const QCommandLineOption version(
        QStringLiteral("version"),
        QCoreApplication::translate("QCommandLineParser", "Displays version information."));
    parser.addOption(help);
    parser.addOption(version);
    if (line.define)
        line.define(parser);
    AcceptQtOptions(parser);

    ProgramCommandLineAnswer answer;
    if (!parser.parse(arguments)) {
        // Qt names an unknown option without its dashes; the user typed them.
        QString message = parser.errorText();
        const QStringList unknown = parser.unknownOptionNames();
        if (!unknown.isEmpty()) {
            const QString typed = unknown.constFirst().size() == 1
                                      ? QStringLiteral("-") + unknown.constFirst()
                                      : QStringLiteral("--") + unknown.constFirst();
            message = QCoreApplication::translate("QCommandLineParser", "Unknown option '%1'.")
                          .arg(typed);
        }
        answer.exitCode = 2;
        answer.err = UsageError(line.program, message);
        return answer;
    }
    if (parser.isSet(help)) {
        // Qt names the program by the application's argv[0], which may be a
        // whole path.
        QString text = parser.helpText();
        const QString shown = QCoreApplication::instance() ? QCoreApplication::arguments().value(0)
                                                           : QStringLiteral("<executable_name>");
        if (const qsizetype at = shown.isEmpty() ? -1 : text.indexOf(shown); at >= 0)
            text.replace(at, shown.size(), line.program);
        if (!line.epilog.isEmpty())
            text += QLatin1Char('\n') + line.epilog;
        answer.exitCode = 0;
        answer.help = true;
        answer.out = text;
        return answer;
    }
    if (parser.isSet(version)) {
        answer.exitCode = 0;
        answer.version = true;
        answer.out = line.program + QLatin1Char(' ') + QStringLiteral(ZORVA_VERSION "\n");
        return answer;
    }
    if (line.take) {
        const QString problem = line.take(parser);
        if (!problem.isEmpty()) {
            answer.exitCode = 2;
            answer.err = UsageError(line.program, problem);
        }
    }
    return answer;
}

std::optional<int> ReadProgramCommandLine(const QStringList& arguments,
                                          const ProgramCommandLine& line) {
    const ProgramCommandLineAnswer answer = AnswerProgramCommandLine(arguments, line);
    // UTF-8 whatever the locale, as the shell tools write their texts.
    std::fputs(answer.out.toUtf8().constData(), stdout);
    std::fputs(answer.err.toUtf8().constData(), stderr);
    std::fflush(stdout);
    return answer.exitCode;
}

std::optional<int> ReadProgramCommandLine(int argc, char** argv, const ProgramCommandLine& line) {
    // The application object only lends Qt's translations to the reading;
    // it sees no argument, so it acts on none.
    QByteArray name = line.program.toLocal8Bit();
    std::vector<char*> own{name.data(), nullptr};
    int ownCount = 1;
    QCoreApplication application(ownCount, own.data());
    InstallGermanQtTexts(application);
    QStringList arguments{line.program};
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return ReadProgramCommandLine(arguments, line);
}

}  // namespace zorva
