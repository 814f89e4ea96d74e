/*
 * Keeps an order server simulator running as a child process for the lifetime of the object. The
 * constructor writes the login settings, starts the program and blocks until its output names the
 * address; the destructor stops it.
 */
#include "simulator_process.h"

#include <QFile>
#include <QRegularExpression>

#include "test_certificates.h"
#include "test_network.h"

namespace tarvo::test {

SimulatorProcess::SimulatorProcess(const QString &program, const QStringList &arguments) {
    const StationConfig station = TestNetwork::config();
    const QString settings = m_dir.filePath(QStringLiteral("tarvo.ini"));
    QFile file(settings);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write the simulator's settings");
    file.write(
        QStringLiteral("[login]\nname=%1\nsecret=%2\n").arg(station.loginName, station.loginSecret).toUtf8());
    // Closed before the start, so that the program finds the complete settings.
    file.close();

    const TestCertificates &certificates = TestCertificates::shared();
    // Errors go straight to the test's own output, leaving only standard output to search for the
    // address.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(program, QStringList{"--cert", certificates.serverCertificateFile(), "--key",
                                         certificates.serverKeyFile(), "--config", settings, "--port", "0"} +
                                 arguments);
    static const QRegularExpression listening(QStringLiteral("listening on (https://\\S+)"));
    QByteArray output;
    // Each read has its own 10 seconds. The wait also fails when the process ends, which leaves
    // the address empty for the check below.
    while (m_baseUrl.isEmpty() && m_process.waitForReadyRead(10000)) {
        output += m_process.readAll();
        const QRegularExpressionMatch match = listening.match(QString::fromUtf8(output));
        if (match.hasMatch())
            m_baseUrl = match.captured(1);
    }
    if (m_baseUrl.isEmpty())
        qFatal("the order server simulator did not start: %s", output.constData());
}

SimulatorProcess::~SimulatorProcess() {
    // Asks first, and kills only after 5 seconds; the last wait lets the process end before
    // QProcess is destroyed.
    m_process.terminate();
    if (!m_process.waitForFinished(5000))
        m_process.kill();
    m_process.waitForFinished(5000);
}

} // namespace tarvo::test
