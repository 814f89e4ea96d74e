#pragma once

#include <stdexcept>
#include <string>

#include <QString>

namespace tarvo {

/// Base of the errors that "raise" instead of becoming a failed Result.
class TarvoError : public std::runtime_error {
public:
    explicit TarvoError(const QString &message)
        : std::runtime_error(message.toStdString()) {}
    [[nodiscard]] QString text() const { return QString::fromUtf8(what()); }
};

/// Text that does not have the form it must have: bad JSON, a date that is no date, malformed UTF-8.
class FormatError : public TarvoError {
public:
    using TarvoError::TarvoError;
};

/// A value of the wrong type, or a value that must be present and is not.
class TypeError : public TarvoError {
public:
    using TarvoError::TarvoError;
};

/// A file or device that could not be read or written.
class IoError : public TarvoError {
public:
    using TarvoError::TarvoError;
};

} // namespace tarvo
