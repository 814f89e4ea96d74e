#pragma once

#include <optional>

#include <QCommandLineParser>
#include <QStringList>

namespace tarvo {

/// The station's command line. "--help", "--version" and "--check-config" are answered without a
/// window, a display or the network; an unknown option gets the usage and exit code 2. Anything
/// else starts the station, and a second start hands its arguments to the running one.
class CommandLine {
public:
    /// Reads the process's arguments; needs no application object yet.
    CommandLine(int &argc, char **argv);

    /// Answers an option that needs no window and returns the exit code; nullopt when the station
    /// is to start.
    [[nodiscard]] std::optional<int> answerWithoutWindow();

private:
    void addOptions();
    [[nodiscard]] int checkConfig();

    int &m_argc;
    char **m_argv;
    QStringList m_arguments;
    QCommandLineParser m_parser;
};

} // namespace tarvo
