#include "views/view_engine.h"

#include <QQmlEngine>

#include "views/shadow_pictures.h"

namespace tarvo {

void ViewEngine::prepare(QQmlEngine &engine) {
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.addImageProvider(QStringLiteral("shadow"), new ShadowPictures);
}

} // namespace tarvo
