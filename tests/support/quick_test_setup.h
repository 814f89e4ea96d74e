#pragma once

#include <QDir>
#include <QFile>
#include <QQmlEngine>
#include <QQuickStyle>

namespace tarvo::test {

/// What every Qt Quick test of the station needs before its QML loads: a private runtime folder
/// and the same controls style as the station.
inline void prepareQuickTests() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty()) {
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QQuickStyle::setStyle(QStringLiteral("Basic"));
}

/// Qt 6.4 does not look for the station's module in the resources by itself.
inline void addStationImports(QQmlEngine *engine) {
    engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
}

} // namespace tarvo::test
