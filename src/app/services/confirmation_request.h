#pragma once

#include <QObject>

namespace tarvo {

/// One open confirmation dialog, waiting for its answer.
class ConfirmationRequest : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    void answered(bool confirmed);
};

} // namespace tarvo
