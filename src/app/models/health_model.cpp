#include "models/health_model.h"

#include <algorithm>

#include <QQmlEngine>

#include "models/server_label.h"
#include "printing/print_failure.h"
#include "reporting/failure_reporter.h"
#include "services/audio_service.h"
#include "station.h"

namespace tarvo {
namespace {

QString clock(const QDateTime &at) {
    return at.toString(QStringLiteral("HH:mm"));
}

} // namespace

HealthModel::HealthModel(QObject *parent)
    : QAbstractListModel(parent) {
    m_entries = {Entry{Kind::Printer, {}}, Entry{Kind::Alert, {}}};
    // The printer's and the alert's failures are told through the reporter, once per run.
    FailureReporter &reporter = FailureReporter::instance();
    connect(&reporter, &FailureReporter::failureStarted, this, &HealthModel::onFailureStarted);
    connect(&reporter, &FailureReporter::failureCleared, this, &HealthModel::onFailureCleared);
}

HealthModel *HealthModel::create(QQmlEngine *, QJSEngine *) {
    HealthModel *model = Station::instance().health();
    QQmlEngine::setObjectOwnership(model, QQmlEngine::CppOwnership);
    return model;
}

int HealthModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_entries.size());
}

QHash<int, QByteArray> HealthModel::roleNames() const {
    return {{LabelRole, "label"},
            {WordRole, "word"},
            {DetailRole, "detail"},
            {HealthyRole, "healthy"},
            {ToneRole, "tone"}};
}

QVariant HealthModel::data(const QModelIndex &index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Entry &entry = m_entries.at(index.row());
    switch (role) {
    case LabelRole:
        return label(entry);
    case WordRole:
        return word(entry);
    case DetailRole:
        return detail(entry);
    case HealthyRole:
        return healthy(entry);
    case ToneRole:
        switch (entry.state) {
        case State::Ok:
            return QStringLiteral("#2E7D32");
        case State::Failing:
            return QStringLiteral("#C62828");
        case State::Refused:
            return QStringLiteral("#E65100");
        case State::Unknown:
            return QStringLiteral("#757575");
        }
    }
    return {};
}

bool HealthModel::allOk() const {
    return std::all_of(m_entries.cbegin(), m_entries.cend(), healthy);
}

bool HealthModel::healthy(const Entry &entry) {
    return entry.state == State::Ok || entry.state == State::Unknown;
}

QString HealthModel::label(const Entry &entry) const {
    switch (entry.kind) {
    case Kind::Server:
        return ServerLabel::of(entry.key, serverUrls());
    case Kind::Printer:
        return QStringLiteral("Printer");
    case Kind::Alert:
        return QStringLiteral("Alert");
    }
    return {};
}

QString HealthModel::word(const Entry &entry) const {
    switch (entry.state) {
    case State::Unknown:
        return entry.kind == Kind::Server ? QStringLiteral("checking") : QStringLiteral("ready");
    case State::Ok:
        return entry.kind == Kind::Server ? QStringLiteral("ok") : QStringLiteral("ready");
    case State::Failing:
        switch (entry.kind) {
        case Kind::Server:
            return QStringLiteral("no answer");
        case Kind::Printer:
            return QStringLiteral("failing");
        case Kind::Alert:
            return QStringLiteral("muted");
        }
        break;
    case State::Refused:
        return QStringLiteral("login refused");
    }
    return {};
}

QString HealthModel::detail(const Entry &entry) const {
    switch (entry.state) {
    case State::Unknown:
        return entry.kind == Kind::Printer ? entry.name : QString();
    case State::Ok:
        if (entry.kind == Kind::Server)
            return QStringLiteral("last good poll ") + clock(entry.lastGood);
        return entry.kind == Kind::Printer ? entry.name : QString();
    case State::Failing:
        if (entry.kind == Kind::Alert)
            return entry.reason;
        return QStringLiteral("since %1: %2").arg(clock(entry.since), entry.reason);
    case State::Refused:
        return QStringLiteral("log in again");
    }
    return {};
}

QStringList HealthModel::serverUrls() const {
    QStringList urls;
    for (const Entry &entry : m_entries) {
        if (entry.kind == Kind::Server)
            urls.append(entry.key);
    }
    return urls;
}

int HealthModel::serverRow(const QString &baseUrl) const {
    for (int row = 0; row < m_entries.size(); ++row) {
        if (m_entries.at(row).kind == Kind::Server && m_entries.at(row).key == baseUrl)
            return row;
    }
    return -1;
}

int HealthModel::kindRow(Kind kind) const {
    for (int row = 0; row < m_entries.size(); ++row) {
        if (m_entries.at(row).kind == kind)
            return row;
    }
    return -1;
}

void HealthModel::change(int row, const std::function<void(Entry &)> &edit) {
    edit(m_entries[row]);
    emit dataChanged(index(row), index(row));
    if (m_allOk != allOk()) {
        m_allOk = allOk();
        emit allOkChanged();
    }
}

void HealthModel::setServers(const QStringList &baseUrls) {
    for (int row = static_cast<int>(m_entries.size()) - 1; row >= 0; --row) {
        if (m_entries.at(row).kind == Kind::Server && !baseUrls.contains(m_entries.at(row).key)) {
            beginRemoveRows({}, row, row);
            m_entries.removeAt(row);
            endRemoveRows();
        }
    }
    int next = 0;
    for (const QString &url : baseUrls) {
        if (serverRow(url) >= 0) {
            next = serverRow(url) + 1;
            continue;
        }
        beginInsertRows({}, next, next);
        m_entries.insert(next, Entry{Kind::Server, url});
        endInsertRows();
        ++next;
    }
    // A server that comes or goes on the same host as another changes the other's label.
    if (!m_entries.isEmpty())
        emit dataChanged(index(0), index(static_cast<int>(m_entries.size()) - 1), {LabelRole});
    emit countChanged();
    if (m_allOk != allOk()) {
        m_allOk = allOk();
        emit allOkChanged();
    }
}

void HealthModel::serverPolled(const QString &baseUrl, Poll outcome, const QString &reason) {
    if (serverRow(baseUrl) < 0)
        setServers(serverUrls() << baseUrl);
    const QDateTime now = m_clock();
    change(serverRow(baseUrl), [&](Entry &entry) {
        switch (outcome) {
        case Poll::Ok:
            entry.state = State::Ok;
            entry.lastGood = now;
            break;
        case Poll::Failed:
            if (entry.state != State::Failing)
                entry.since = now;
            entry.state = State::Failing;
            entry.reason = reason;
            break;
        case Poll::Refused:
            entry.state = State::Refused;
            break;
        }
    });
}

void HealthModel::printerReady(const QString &name) {
    change(kindRow(Kind::Printer), [&](Entry &entry) {
        entry.state = State::Ok;
        if (!name.isEmpty())
            entry.name = name;
    });
}

void HealthModel::printerFailed(const QString &reason) {
    const QDateTime now = m_clock();
    change(kindRow(Kind::Printer), [&](Entry &entry) {
        if (entry.state != State::Failing)
            entry.since = now;
        entry.state = State::Failing;
        entry.reason = reason;
    });
}

void HealthModel::alertReady() {
    change(kindRow(Kind::Alert), [](Entry &entry) { entry.state = State::Ok; });
}

void HealthModel::alertMuted(const QString &reason) {
    change(kindRow(Kind::Alert), [&](Entry &entry) {
        entry.state = State::Failing;
        entry.reason = reason;
    });
}

void HealthModel::onFailureStarted(const QString &key, const QString &reason) {
    if (key == PrintFailure::printerKey())
        printerFailed(reason);
    else if (key == AudioService::failureKey())
        alertMuted(reason);
}

void HealthModel::onFailureCleared(const QString &key) {
    if (key == PrintFailure::printerKey())
        printerReady(QString());
    else if (key == AudioService::failureKey())
        alertReady();
}

} // namespace tarvo
