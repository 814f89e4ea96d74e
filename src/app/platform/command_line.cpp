/*
 * Decides, before any window exists, whether the process answers on the console and ends or goes
 * on to start the station. The constructor decodes the arguments and declares the options;
 * answerWithoutWindow parses them and gives an exit code, or nullopt for a start. Only when there
 * is something to answer does it build a QCoreApplication, which is gone again on return, so a
 * start is free to create its own application object. The settings check is the one answer that
 * needs an event loop, because it runs as a coroutine.
 */
#include "platform/command_line.h"

#include <cstdio>

#include <QCoreApplication>
#include <QTextStream>
#include <QTimer>

#include "models/server_url.h"
#include "platform/config_check.h"

namespace tarvo {
namespace {

const QString checkConfigOption = QStringLiteral("check-config");

// The options that Qt's GUI application and the Quick Controls read themselves, with their value
// when they take one: accepted here so they keep working, not listed in the help.
const QList<std::pair<QString, bool>> toolkitOptions{
    {QStringLiteral("platform"), true},        {QStringLiteral("platformpluginpath"), true},
    {QStringLiteral("platformtheme"), true},   {QStringLiteral("plugin"), true},
    {QStringLiteral("qwindowgeometry"), true}, {QStringLiteral("qwindowicon"), true},
    {QStringLiteral("qwindowtitle"), true},    {QStringLiteral("display"), true},
    {QStringLiteral("session"), true},         {QStringLiteral("style"), true},
    {QStringLiteral("reverse"), false},
};

// Decoded by hand because QCoreApplication::arguments() needs an application object. The program
// name at index 0 stays in, as the parser skips the first entry.
QStringList decode(int argc, char **argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

// Every line of the check leaves through here: a URL in it (a registered server, the default base
// URL, a reason) loses its user-info.
QString shown(const QString &line) {
    return ServerUrl::withoutUserInfo(line);
}

QCoro::Task<> reportCheck() {
    QTextStream out(stdout);
    QTextStream err(stderr);
    // Stays 1 unless the check finishes without problems, so an exception also ends in a failing
    // exit code.
    int exitCode = 1;
    try {
        const ConfigCheck check = co_await ConfigCheck::run();
        for (const QString &line : check.report())
            out << shown(line) << '\n';
        // Written out before the problems, so the findings come first when both streams share a
        // terminal.
        out.flush();
        for (const QString &problem : check.problems())
            err << "tarvo-station: " << shown(problem) << '\n';
        if (check.problems().isEmpty())
            out << "The settings are usable.\n";
        else
            err << "tarvo-station: a start with these settings would not work.\n";
        exitCode = check.problems().isEmpty() ? 0 : 1;
    } catch (const std::exception &error) {
        err << "tarvo-station: cannot check the settings: " << shown(QString::fromUtf8(error.what())) << '\n';
    }
    out.flush();
    err.flush();
    QCoreApplication::exit(exitCode);
}

} // namespace

// argc is kept by reference because QCoreApplication takes it that way and may strip arguments it
// uses. The decoded copy is made before that and keeps the whole line.
CommandLine::CommandLine(int &argc, char **argv)
    : m_argc(argc)
    , m_argv(argv)
    , m_arguments(decode(argc, argv)) {
    addOptions();
}

void CommandLine::addOptions() {
    // "-platform xcb" as Qt writes its own options; "-h" and "-v" still work.
    m_parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    m_parser.setApplicationDescription(QStringLiteral(
        "Tarvo order station: lists the orders of its order servers, sounds the alert and prints a "
        "receipt for each new one.\nInstallation settings: TARVO_CONFIG, else "
        "$XDG_CONFIG_HOME/tarvo/tarvo.ini, else tarvo/tarvo.ini in $XDG_CONFIG_DIRS (/etc/xdg), else "
        "tarvo.ini beside the executable."));
    // Also declares "help-all", which is why answerWithoutWindow asks for that name too.
    m_parser.addHelpOption();
    m_parser.addVersionOption();
    m_parser.addOption(QCommandLineOption(
        checkConfigOption,
        QStringLiteral("Print what a start would use (settings file, data folder, printer, "
                       "order servers) and exit: 0 when usable, 1 with the reason.")));
    // Only documents these arguments in the help; the parser accepts them either way.
    m_parser.addPositionalArgument(QStringLiteral("arguments"),
                                   QStringLiteral("Handed to the running station when one runs."),
                                   QStringLiteral("[arguments...]"));
    // Undeclared, each of these would count as unknown and end the start with the usage text. The
    // value name is what makes an option take a value: without it, "xcb" in "-platform xcb" would
    // be read as a positional argument.
    for (const auto &[name, takesValue] : toolkitOptions) {
        QCommandLineOption option(name, QString(), takesValue ? QStringLiteral("value") : QString());
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        m_parser.addOption(option);
    }
}

std::optional<int> CommandLine::answerWithoutWindow() {
    // parse only records the result, while process would print and exit by itself and needs an
    // application object.
    const bool parsed = m_parser.parse(m_arguments);
    const bool answered = m_parser.isSet(QStringLiteral("help")) ||
                          m_parser.isSet(QStringLiteral("help-all")) ||
                          m_parser.isSet(QStringLiteral("version")) || m_parser.isSet(checkConfigOption);
    if (parsed && !answered)
        return std::nullopt;

    // The answers need an application object (the help names the executable), but never a display.
    QCoreApplication app(m_argc, m_argv);
    QCoreApplication::setApplicationName(QStringLiteral("tarvo-station"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TARVO_VERSION));
    // Comes before the answers, so "--help" together with an unknown option gives the error and
    // code 2.
    if (!parsed) {
        QTextStream(stderr) << "tarvo-station: " << m_parser.errorText() << "\n\n" << m_parser.helpText();
        return 2;
    }
    // The order of these tests settles combinations: help wins over version, and version over the
    // settings check.
    if (m_parser.isSet(QStringLiteral("help")) || m_parser.isSet(QStringLiteral("help-all"))) {
        QTextStream(stdout) << m_parser.helpText();
        return 0;
    }
    if (m_parser.isSet(QStringLiteral("version"))) {
        QTextStream(stdout) << "tarvo-station " << QCoreApplication::applicationVersion() << '\n';
        return 0;
    }
    return checkConfig();
}

int CommandLine::checkConfig() {
    // exit() has no effect on a loop that has not started, so a check finishing at once would
    // leave exec() running for good. The zero timer starts it inside the loop, and the coroutine
    // runs on after the lambda drops its task.
    QTimer::singleShot(0, [] { [[maybe_unused]] auto report = reportCheck(); });
    return QCoreApplication::exec();
}

} // namespace tarvo
