#pragma once

#include <QObject>
#include <QString>
#include <QtQmlIntegration>

namespace tarvo {

/// One registered server as the URL settings panel lists it.
struct ServerEntryView {
    Q_GADGET
    QML_VALUE_TYPE(serverEntryView)
    Q_PROPERTY(int id MEMBER id CONSTANT)
    /// The URL without its user-info.
    Q_PROPERTY(QString baseUrl MEMBER baseUrl CONSTANT)
    /// True when an earlier entry names the same server, in whatever spelling.
    Q_PROPERTY(bool duplicate MEMBER duplicate CONSTANT)

public:
    int id = 0;
    QString baseUrl;
    bool duplicate = false;

    bool operator==(const ServerEntryView &) const = default;
};

} // namespace tarvo
