#pragma once

#include <QLibrary>
#include <QString>

namespace tarvo {

/// A C library opened the first time the station needs it rather than at start. The print
/// scheduler's and the shop database's client libraries bring TLS stacks and directory clients
/// with them, megabytes a station that never uses them should not carry.
///
/// The library stays loaded for the rest of the run.
class LateLibrary {
public:
    /// Opens `fileName` at `version` (as in "libcups.so.2"); throws IoError naming `what` and
    /// the loader's reason when it cannot.
    LateLibrary(const QString &fileName, int version, QString what);

    /// Sets `function` to the library's `symbol`; throws IoError when the library has none.
    template <typename Function> void resolve(const char *symbol, Function &function) {
        function = reinterpret_cast<Function>(address(symbol));
    }

private:
    [[nodiscard]] QFunctionPointer address(const char *symbol);

    QLibrary m_library;
    QString m_what;
};

} // namespace tarvo
