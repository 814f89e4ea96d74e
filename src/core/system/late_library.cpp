/*
 * Loads a shared library at construction and looks up its functions by name, turning a failure of
 * either into an IoError.
 */
#include "system/late_library.h"

#include "errors.h"

namespace tarvo {

LateLibrary::LateLibrary(const QString &fileName, int version, QString what)
    : m_library(fileName, version)
    , m_what(std::move(what)) {
    if (!m_library.load())
        throw IoError(QStringLiteral("cannot load %1: %2").arg(m_what, m_library.errorString()));
}

QFunctionPointer LateLibrary::address(const char *symbol) {
    const QFunctionPointer found = m_library.resolve(symbol);
    // Stopping here keeps a caller from ever calling through a null pointer.
    if (!found)
        throw IoError(QStringLiteral("%1 has no %2 (too old?)").arg(m_what, QLatin1String(symbol)));
    return found;
}

} // namespace tarvo
