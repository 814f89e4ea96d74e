#include "models/printer_device.h"

#include <QDir>
#include <QUrl>

#include "errors.h"

namespace tarvo {
namespace {

[[noreturn]] void refuse(const QString &why) {
    throw FormatError(QStringLiteral("installation settings: printing/device %1").arg(why));
}

PrinterDevice network(const QString &text) {
    // StrictMode makes malformed text an invalid URL; the tolerant mode would try to mend it.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        refuse(QStringLiteral("must be tcp://HOST:PORT with a host and a port from 1 to 65535"));
    // A raw printing port has no accounts and no paths: anything more is a mistake, maybe a secret.
    if (!url.userInfo().isEmpty() || (!url.path().isEmpty() && url.path() != QLatin1String("/")) ||
        url.hasQuery() || url.hasFragment())
        refuse(QStringLiteral("takes only a host and a port: tcp://HOST:9100"));
    const int port = url.port(PrinterDevice::rawPort);
    // A URL without a port yields 9100, and one above 65535 is already invalid, so this catches
    // port 0 and the cast below loses nothing.
    if (port <= 0)
        refuse(QStringLiteral("has a port that is not a number from 1 to 65535"));
    PrinterDevice device;
    device.host = url.host();
    device.port = static_cast<quint16>(port);
    return device;
}

} // namespace

PrinterDevice PrinterDevice::parse(const QString &text) {
    const QString trimmed = text.trimmed();
    if (trimmed.startsWith(QLatin1String("tcp://"), Qt::CaseInsensitive))
        return network(trimmed);
    if (trimmed.contains(QLatin1String("://")))
        refuse(QStringLiteral("must be tcp://HOST:PORT or the path of a device file"));
    // An empty text is no absolute path, so it is refused here too.
    if (!QDir::isAbsolutePath(trimmed))
        refuse(QStringLiteral("must be tcp://HOST:PORT or the absolute path of a device file"));
    PrinterDevice device;
    // Cleaning makes "/dev//usb/lp0" and "/dev/usb/lp0" compare equal.
    device.path = QDir::cleanPath(trimmed);
    return device;
}

QString PrinterDevice::shown() const {
    if (!isNetwork())
        return QDir::toNativeSeparators(path);
    // An IPv6 address keeps its brackets, as it is typed.
    const QString name = host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
    return QStringLiteral("tcp://%1:%2").arg(name).arg(port);
}

} // namespace tarvo
