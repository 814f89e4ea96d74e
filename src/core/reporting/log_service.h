#pragma once

#include <QString>

namespace tarvo {

/// The station's one error log, "logs.txt": each entry is the message and a line feed, nothing else.
/// A log grown past 1 MiB is kept as "logs.txt.1" (the one before as "logs.txt.2", and so on, three
/// at most) and a new one begins.
///
/// Neither the log nor the console shows the user-info of a URL: a password may be written there.
class LogService {
public:
    /// Appends one entry, without the user-info of any URL in it. Never fails its caller: an entry
    /// that cannot be written is lost alone.
    static void save(const QString &message);
    /// From now on every console message of the process (qDebug, qInfo, qWarning, …, the toolkit's
    /// own included) loses the user-info of its URLs before the handler installed so far prints it.
    static void installConsoleFilter();
};

} // namespace tarvo
