/*
 * Adds the resource folder that holds the QML modules to an engine's import paths.
 */
#include "views/view_engine.h"

#include <QQmlEngine>

namespace tarvo {

void ViewEngine::prepare(QQmlEngine &engine) {
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
}

} // namespace tarvo
