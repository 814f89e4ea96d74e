/*
 * Builds throw-away TLS certificates by running external commands, then hands them out as Qt
 * objects or file paths. The single shared instance creates them in its constructor, inside a
 * temporary folder that it owns, and each accessor reads its PEM file again on demand. A failed
 * command or an unreadable file ends the test process through qFatal.
 */
#include "test_certificates.h"

#include <QFile>
#include <QProcess>

namespace tarvo::test {
namespace {

// A program that cannot start, runs past 60 seconds, crashes or exits non-zero is fatal here.
void run(const QString &program, const QStringList &arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels); // openssl chats; shown only on failure
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        qFatal("cannot make test certificates with %s: %s", qPrintable(program),
               process.readAll().constData());
}

} // namespace

TestCertificates::TestCertificates() {
    if (!m_dir.isValid())
        qFatal("cannot make a folder for test certificates");
    // The accessors rely on ca.pem, server.pem and server.key being in this folder afterwards.
    run(QStringLiteral("bash"), {QStringLiteral(TARVO_MAKE_CERTS), m_dir.path()});
    run(QStringLiteral("openssl"),
        {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2",
         "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost", "-keyout",
         m_dir.filePath("self.key"), "-out", m_dir.filePath("self.pem")});
}

const TestCertificates &TestCertificates::shared() {
    // Made on the first call; the folder goes away at process exit.
    static const TestCertificates certificates;
    return certificates;
}

QByteArray TestCertificates::read(const QString &name) const {
    QFile file(m_dir.filePath(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read test certificate %s", qPrintable(name));
    return file.readAll();
}

QSslCertificate TestCertificates::serverCertificate() const {
    return QSslCertificate(read(QStringLiteral("server.pem")));
}

QSslKey TestCertificates::serverKey() const {
    return QSslKey(read(QStringLiteral("server.key")), QSsl::Ec);
}

QSslCertificate TestCertificates::selfSignedCertificate() const {
    return QSslCertificate(read(QStringLiteral("self.pem")));
}

QSslKey TestCertificates::selfSignedKey() const {
    return QSslKey(read(QStringLiteral("self.key")), QSsl::Ec);
}

} // namespace tarvo::test
