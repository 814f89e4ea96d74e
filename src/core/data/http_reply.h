#pragma once

#include <QByteArray>
#include <QString>

namespace tarvo {

/// What came back for one request: either a whole HTTP reply within the limits, or why not.
struct HttpReply {
    bool completed = false; ///< a status and the whole body arrived within the deadline and size cap
    QString failure;        ///< why the reply is not complete, for the error log; empty when completed
    int status = 0;
    QByteArray contentType; ///< the raw Content-Type header, empty when the server sent none
    QByteArray body;        ///< after any content decoding (gzip, deflate)
};

} // namespace tarvo
