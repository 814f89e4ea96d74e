#include "controllers/layout_controller.h"

#include <QQmlEngine>

#include "station.h"

namespace tarvo {

LayoutController::LayoutController(QObject *parent)
    : QObject(parent) {}

LayoutController *LayoutController::create(QQmlEngine *, QJSEngine *) {
    LayoutController *controller = Station::instance().layoutController();
    QQmlEngine::setObjectOwnership(controller, QQmlEngine::CppOwnership);
    return controller;
}

void LayoutController::navigateTo(const QString &page) {
    if (m_currentPage == page)
        return;
    m_currentPage = page;
    emit currentPageChanged();
}

} // namespace tarvo
