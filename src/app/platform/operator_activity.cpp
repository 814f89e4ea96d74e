#include "platform/operator_activity.h"

#include <QCoreApplication>
#include <QEvent>

namespace tarvo {
namespace {

bool isOperatorInput(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
    case QEvent::Wheel:
    case QEvent::KeyPress:
        return true;
    default:
        return false;
    }
}

} // namespace

OperatorActivity::OperatorActivity(QObject *parent)
    : QObject(parent) {
    if (QCoreApplication *application = QCoreApplication::instance())
        application->installEventFilter(this);
}

OperatorActivity::~OperatorActivity() {
    if (QCoreApplication *application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

bool OperatorActivity::within(std::chrono::milliseconds span) const {
    return m_sinceLast.isValid() && m_sinceLast.elapsed() <= span.count();
}

// Input reaches the window first and its items after; the window's copy counts, once. A key that
// is a shortcut (A, P, R on the orders page) never reaches the window: its shortcut event counts.
bool OperatorActivity::eventFilter(QObject *watched, QEvent *event) {
    if ((isOperatorInput(event->type()) && watched->isWindowType()) || event->type() == QEvent::Shortcut)
        m_sinceLast.start();
    return QObject::eventFilter(watched, event);
}

} // namespace tarvo
