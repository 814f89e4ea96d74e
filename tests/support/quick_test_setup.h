#pragma once

#include <QDir>
#include <QFile>
#include <QQmlEngine>
#include <QQuickStyle>

#include "views/view_engine.h"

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

/// The engine as the station prepares its own.
inline void addStationImports(QQmlEngine *engine) {
    ViewEngine::prepare(*engine);
}

} // namespace tarvo::test
