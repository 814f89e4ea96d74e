// tarvo-order-server-sim: a stand-alone HTTPS order server for demos and end-to-end tests.
#include <limits>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSslCertificate>
#include <QSslKey>
#include <QTextStream>

#include "config/station_config.h"
#include "errors.h"
#include "order_server.h"

namespace {

// The error thrown here ends in main as a message on stderr and exit code 2.
QByteArray readFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw tarvo::IoError(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    return file.readAll();
}

// Zero passes despite the name; negative numbers, text and values beyond 64 bits throw. A caller
// that cannot use zero has to raise it itself, as the order interval does.
qint64 positive(const QCommandLineParser &parser, const QString &name) {
    bool ok = false;
    const qint64 value = parser.value(name).toLongLong(&ok);
    if (!ok || value < 0)
        throw tarvo::FormatError(QStringLiteral("--%1 must be a whole number").arg(name));
    return value;
}

int run(QCoreApplication &app) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "A stand-alone HTTPS order server on 127.0.0.1. It accepts the login name and secret of the station "
        "settings file (TARVO_CONFIG, or --config) and invents new orders as time goes on.");
    parser.addHelpOption();
    parser.addOptions({
        {"port", "Port to listen on; 0 picks a free one.", "port", "8443"},
        {"cert", "Server certificate (PEM), e.g. server.pem from make-certs.", "file"},
        {"key", "Private key of the certificate (PEM).", "file"},
        {"config", "Station settings file whose [login] name and secret are accepted.", "file"},
        {"seed", "Seed of the invented orders.", "number", "1"},
        {"interval", "Seconds between new orders.", "seconds", "45"},
        {"token-lifetime", "Seconds that a login token stays valid.", "seconds", "3600"},
        {"initial-orders", "Orders present at start.", "count", "6"},
        {"first-id", "Id of the first order; the later ones count up from it.", "id", "1001"},
        {"deflate", "Send the list of orders deflated when the client accepts it."},
    });
    // Ends the process itself for --help or an unknown option, so the checks below see a
    // well-formed command line.
    parser.process(app);
    if (!parser.isSet("cert") || !parser.isSet("key"))
        throw tarvo::FormatError(QStringLiteral("--cert and --key are required (see make-certs)"));

    // An explicit --config wins over the settings file that the environment names.
    const tarvo::StationConfig station = parser.isSet("config")
                                             ? tarvo::StationConfig::fromFile(parser.value("config"))
                                             : tarvo::StationConfig::load();
    // An empty expected secret would match an empty secret sent by a client, so the server does
    // not start without both.
    if (station.loginName.isEmpty() || station.loginSecret.isEmpty())
        throw tarvo::FormatError(QStringLiteral("the settings file must give [login] name and secret"));

    tarvo::sim::OrderServer::Options options;
    options.loginName = station.loginName;
    options.loginSecret = station.loginSecret;
    options.seed = quint32(positive(parser, "seed"));
    // A timer of 0 seconds would fire on every turn of the event loop and flood the list, so 0
    // becomes 1.
    options.newOrderInterval = std::chrono::seconds(qMax<qint64>(1, positive(parser, "interval")));
    // Zero is allowed here and gives tokens that are expired as soon as they are issued, since a
    // valid one must expire later than the current second.
    options.tokenLifetime = std::chrono::seconds(positive(parser, "token-lifetime"));
    options.initialOrders = int(positive(parser, "initial-orders"));
    options.deflate = parser.isSet("deflate");
    const qint64 firstId = positive(parser, "first-id");
    // Ids are ints that count up from this one. Stopping at half the range, 1073741823, leaves as
    // many again before they overflow.
    if (firstId > std::numeric_limits<int>::max() / 2)
        throw tarvo::FormatError(QStringLiteral("--first-id is too large"));
    options.firstId = int(firstId);

    const QSslCertificate certificate(readFile(parser.value("cert")));
    // QSslKey must be told the algorithm and is null when the file holds another kind. EC is tried
    // first, then RSA, so rsaKey ends up with whichever fitted, and is null when neither did.
    const QSslKey key(readFile(parser.value("key")), QSsl::Ec);
    const QSslKey rsaKey = key.isNull() ? QSslKey(readFile(parser.value("key")), QSsl::Rsa) : key;
    if (certificate.isNull() || rsaKey.isNull())
        throw tarvo::FormatError(QStringLiteral("cannot read the certificate or its key"));

    tarvo::sim::OrderServer server(options);
    const quint16 port = server.listen(certificate, rsaKey, quint16(positive(parser, "port")));
    // Port 0 on the command line asks for a free port, and the returned number is the real one; a
    // returned 0 means that listening failed.
    if (port == 0)
        throw tarvo::IoError(QStringLiteral("cannot listen on port %1").arg(parser.value("port")));
    // Printed once the port is open, and flushed by Qt::endl, so a parent process reading the pipe
    // can wait for this line and take the address from it.
    QTextStream(stdout) << "Order server simulator listening on https://127.0.0.1:" << port << Qt::endl;
    return app.exec();
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tarvo-order-server-sim"));
    // The application object has to exist before run, which hands it the command line and its
    // event loop.
    try {
        return run(app);
    } catch (const tarvo::TarvoError &error) {
        QTextStream(stderr) << "tarvo-order-server-sim: " << error.text() << Qt::endl;
        return 2;
    }
}
