#pragma once

#include <QString>

namespace tarvo {

/// The station's one error log, "logs.txt": each entry is the message and a line feed, nothing else.
class LogService {
public:
    /// Appends one entry. Never fails its caller: an entry that cannot be written is lost alone.
    static void save(const QString &message);
};

} // namespace tarvo
