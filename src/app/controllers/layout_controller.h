#pragma once

#include <QObject>
#include <QString>

namespace tarvo {

/// Which page the main layout's content area shows; the side bar switches it.
class LayoutController : public QObject {
    Q_OBJECT
    /// "Home" (the orders page) or "Settings".
    Q_PROPERTY(QString currentPage READ currentPage NOTIFY currentPageChanged)

public:
    explicit LayoutController(QObject *parent = nullptr);

    [[nodiscard]] const QString &currentPage() const { return m_currentPage; }

    /// Shows `page`; showing the page already shown changes nothing.
    Q_INVOKABLE void navigateTo(const QString &page);

signals:
    void currentPageChanged();

private:
    QString m_currentPage = QStringLiteral("Home");
};

} // namespace tarvo
