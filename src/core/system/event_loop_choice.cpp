/*
 * Sets QT_NO_GLIB for Qt unless the environment already holds it, even empty.
 */
#include "system/event_loop_choice.h"

#include <QByteArray>
#include <QtGlobal>

namespace tarvo {

void EventLoopChoice::preferQtsOwn() {
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", QByteArrayLiteral("1"));
}

} // namespace tarvo
