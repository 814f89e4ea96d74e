#pragma once

#include <QAbstractItemModel>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace tarvo {

/// Finds the row of a list model whose role holds a value, so a view can scroll to it. Works on
/// any list model, the station's own and the QML ListModel of tests and previews alike.
class ModelRowFinder : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QAbstractItemModel *model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(QString role READ role WRITE setRole NOTIFY roleChanged)

public:
    using QObject::QObject;

    [[nodiscard]] QAbstractItemModel *model() const { return m_model; }
    void setModel(QAbstractItemModel *model);
    [[nodiscard]] QString role() const { return m_role; }
    void setRole(const QString &role);

    /// The first row whose role equals `value`; -1 when none does or the role is unknown.
    Q_INVOKABLE int rowOf(const QVariant &value) const;

signals:
    void modelChanged();
    void roleChanged();

private:
    QPointer<QAbstractItemModel> m_model;
    QString m_role;
};

} // namespace tarvo
