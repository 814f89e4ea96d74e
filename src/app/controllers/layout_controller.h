#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace tarvo {

/// Which page the main layout's content area shows; the side bar switches it.
class LayoutController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    /// "Home" (the orders page) or "Settings".
    Q_PROPERTY(QString currentPage READ currentPage NOTIFY currentPageChanged)

public:
    // No default argument: QML builds a singleton with a default constructor when it has one, and
    // would bypass create() and the station's shared instance.
    explicit LayoutController(QObject *parent);
    static LayoutController *create(QQmlEngine *, QJSEngine *);

    [[nodiscard]] const QString &currentPage() const { return m_currentPage; }

    /// Shows `page`; showing the page already shown changes nothing.
    Q_INVOKABLE void navigateTo(const QString &page);

signals:
    void currentPageChanged();

private:
    QString m_currentPage = QStringLiteral("Home");
};

} // namespace tarvo
