#pragma once

#include <functional>

#include <QAbstractListModel>
#include <QDateTime>
#include <QList>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace tarvo {

/// What works and what does not, for the health strip: one row per registered order server, then
/// the printer and the alert. Each row has a state word, a detail and a tone; the views only bind.
///
/// Fed by the poll results (serverPolled), and by the failure reporter's runs for the printer and
/// the alert. Rows change in place.
class HealthModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    /// Nothing is failing; the side bar shows a dot on the orders entry while this is false.
    Q_PROPERTY(bool allOk READ allOk NOTIFY allOkChanged)
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role {
        LabelRole = Qt::UserRole + 1,
        WordRole,
        DetailRole,
        HealthyRole,
        ToneRole,
    };
    Q_ENUM(Role)

    enum class Poll { Ok, Failed, Refused };
    Q_ENUM(Poll)

    // No default argument: Qt 6.4 would build the QML singleton with it and skip create().
    explicit HealthModel(QObject *parent);
    static HealthModel *create(QQmlEngine *, QJSEngine *);

    [[nodiscard]] int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;
    [[nodiscard]] bool allOk() const;

    /// Where "since HH:MM" times come from (tests fix it).
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

public slots:
    /// The registered servers, in register order: rows of servers no longer registered go.
    void setServers(const QStringList &baseUrls);
    /// One poll of one server: ok, no answer (with the short reason) or login refused (HTTP 401).
    void serverPolled(const QString &baseUrl, tarvo::HealthModel::Poll outcome, const QString &reason);
    /// The default printer, by name (empty when not known yet), prints.
    void printerReady(const QString &name);
    void printerFailed(const QString &reason);
    void alertReady();
    /// The alert cannot be heard: no sound output, or the clip is missing or unplayable.
    void alertMuted(const QString &reason);

signals:
    void allOkChanged();
    void countChanged();

private:
    enum class Kind { Server, Printer, Alert };
    enum class State { Unknown, Ok, Failing, Refused };

    struct Entry {
        Entry(Kind entryKind, QString entryKey)
            : kind(entryKind)
            , key(std::move(entryKey)) {}

        Kind kind;
        QString key; ///< a server's base URL
        State state = State::Unknown;
        QString reason;
        QDateTime since;    ///< first failure of the present run
        QDateTime lastGood; ///< last good poll
        QString name;       ///< the printer's
    };

    void onFailureStarted(const QString &key, const QString &reason);
    void onFailureCleared(const QString &key);
    [[nodiscard]] int serverRow(const QString &baseUrl) const;
    [[nodiscard]] int kindRow(Kind kind) const;
    void change(int row, const std::function<void(Entry &)> &edit);
    [[nodiscard]] QString word(const Entry &entry) const;
    [[nodiscard]] QString detail(const Entry &entry) const;
    [[nodiscard]] QString label(const Entry &entry) const;
    [[nodiscard]] QStringList serverUrls() const;
    [[nodiscard]] static bool healthy(const Entry &entry);

    QList<Entry> m_entries;
    std::function<QDateTime()> m_clock = [] {
        return QDateTime::currentDateTime();
    };
    bool m_allOk = true;
};

} // namespace tarvo
