/*
 * Stores the current page's name and emits currentPageChanged() only when navigateTo() brings a
 * different one.
 */
#include "controllers/layout_controller.h"

namespace tarvo {

LayoutController::LayoutController(QObject *parent)
    : QObject(parent) {}

void LayoutController::navigateTo(const QString &page) {
    if (m_currentPage == page)
        return;
    m_currentPage = page;
    emit currentPageChanged();
}

} // namespace tarvo
