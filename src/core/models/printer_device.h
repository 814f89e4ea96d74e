#pragma once

#include <QString>

namespace tarvo {

/// Where a receipt printer that takes raw ESC/POS bytes is reached: a network address or a device file.
///
/// Written "tcp://HOST:PORT" (the port defaults to 9100, the raw printing port) or as the absolute
/// path of a device file such as /dev/usb/lp0.
struct PrinterDevice {
    static constexpr quint16 rawPort = 9100;
    static constexpr int maxWidthDots = 2048;

    QString host; ///< empty for a device file
    quint16 port = rawPort;
    QString path; ///< empty for a network printer

    /// Throws FormatError for anything else; the message never repeats the text.
    [[nodiscard]] static PrinterDevice parse(const QString &text);

    [[nodiscard]] bool isNetwork() const { return !host.isEmpty(); }
    /// "tcp://printer.local:9100" or the file's path, as the operator reads it.
    [[nodiscard]] QString shown() const;

    friend bool operator==(const PrinterDevice &, const PrinterDevice &) = default;
};

} // namespace tarvo
