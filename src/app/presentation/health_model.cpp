/*
 * Keeps the rows of the health strip: servers first, then printers, the alert, and, once a shop
 * register is followed, its row and the other stations. Server, shop and alert rows store no state
 * of their own: data() asks the followed objects each time, and their signals only cause a redraw.
 * Printer and peer rows hold copies, which the printer calls, the failure reporter and syncPeers()
 * update. Methods find their place by searching for a kind, id or key, so the order of the groups
 * must hold. After a state change the rows are weighed again and allOkChanged is sent if the
 * overall result flipped.
 */
#include "presentation/health_model.h"

#include <algorithm>

#include "alert/audio_service.h"
#include "flow/order_flow.h"
#include "intake/server_poller.h"
#include "models/server_label.h"
#include "printing/print_failure.h"
#include "printing/printer_condition.h"
#include "reporting/failure_reporter.h"
#include "shop/shop_register.h"

namespace tarvo {
HealthModel::HealthModel(QObject *parent)
    : QAbstractListModel(parent) {
    // A printer row stands here from the start, before setPrinters() names the real ones, so the
    // calls without a key have a row to act on.
    PrinterDefinition legacy;
    legacy.fromPrintingSection = true;
    m_entries = {printerEntry(legacy), Entry{Health::Kind::Alert}};
    // The printer's failures are told through the reporter, once per run.
    FailureReporter &reporter = FailureReporter::instance();
    connect(&reporter, &FailureReporter::failureStarted, this, &HealthModel::onFailureStarted);
    connect(&reporter, &FailureReporter::failureCleared, this, &HealthModel::onFailureCleared);
}

int HealthModel::rowCount(const QModelIndex &parent) const {
    // The list is flat: a valid parent is itself a row, and rows have no children.
    return parent.isValid() ? 0 : static_cast<int>(m_entries.size());
}

QHash<int, QByteArray> HealthModel::roleNames() const {
    return {{LabelRole, "label"}, {KindRole, "kind"},         {StatusRole, "status"},
            {SinceRole, "since"}, {LastSeenRole, "lastSeen"}, {ReasonRole, "reason"},
            {NameRole, "name"},   {WaitingRole, "waiting"},   {NoteRole, "note"}};
}

QVariant HealthModel::data(const QModelIndex &index, int role) const {
    // Also refuses a row past the end, so the at() below stays in range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Entry &entry = m_entries.at(index.row());
    // The waiting count and the sound note belong to the alert row alone; other rows, and an alert
    // with no flow yet, give 0 and an empty text.
    const bool alert = entry.kind == Health::Kind::Alert && m_incoming;
    switch (role) {
    case LabelRole:
        return label(entry);
    case KindRole:
        return QVariant::fromValue(entry.kind);
    case StatusRole:
        return QVariant::fromValue(statusOf(entry));
    case SinceRole:
        return since(entry);
    case LastSeenRole:
        return lastSeen(entry);
    case ReasonRole:
        return reason(entry);
    case NameRole:
        return name(entry);
    case WaitingRole:
        return alert ? m_incoming->waitingOrders() : 0;
    case NoteRole:
        return alert ? m_incoming->alert().soundNote() : QString();
    }
    return {};
}

Health::Status HealthModel::statusOf(const Entry &entry) const {
    switch (entry.kind) {
    case Health::Kind::Server:
        return serverStatus(entry);
    case Health::Kind::Printer:
        return printerStatus(entry);
    case Health::Kind::Alert:
        return alertStatus();
    case Health::Kind::Shop:
        return m_shop && !m_shop->isAnswering() ? Health::Status::NoAnswer : Health::Status::Ok;
    case Health::Kind::Peer:
        return Health::Status::Seen;
    }
    return Health::Status::Checking;
}

Health::Status HealthModel::serverStatus(const Entry &entry) const {
    const OrderServer *server = serverOf(entry);
    // A server the poller does not know counts as still being checked, which does not clear allOk.
    switch (server ? server->state() : OrderServer::State::Checking) {
    case OrderServer::State::Checking:
        return Health::Status::Checking;
    case OrderServer::State::Listing:
        return Health::Status::Ok;
    case OrderServer::State::Failing:
        return Health::Status::NoAnswer;
    case OrderServer::State::TokenRefused:
        return Health::Status::TokenRefused;
    case OrderServer::State::LoginRefused:
        return Health::Status::LoginRefused;
    }
    return Health::Status::Checking;
}

Health::Status HealthModel::printerStatus(const Entry &entry) const {
    // The reason text decides between the two: one that PrinterCondition recognises as a printer's
    // own cause gives Stopped, any other gives Failing. Whether the status is known matters only
    // while the printer is not failing.
    if (entry.failing)
        return PrinterCondition::names(entry.reason) ? Health::Status::Stopped : Health::Status::Failing;
    return entry.statusKnown ? Health::Status::Ready : Health::Status::Unverified;
}

Health::Status HealthModel::alertStatus() const {
    if (!m_incoming)
        return Health::Status::Silent;
    // Silenced and urgent ringing show only while orders wait. With the alert silenced and 0
    // orders waiting the row reads Silent; with 2 waiting it reads Silenced.
    const bool waiting = m_incoming->waitingOrders() > 0;
    switch (m_incoming->alert().state()) {
    case AudioService::State::Silent:
        return m_incoming->isSilenced() && waiting ? Health::Status::Silenced : Health::Status::Silent;
    case AudioService::State::Ringing:
        return m_incoming->isEscalated() && waiting ? Health::Status::RingingUrgently
                                                    : Health::Status::Ringing;
    case AudioService::State::Muted:
        return Health::Status::Muted;
    }
    return Health::Status::Silent;
}

// Checking and a printer that cannot tell its status are not known to fail.
bool HealthModel::isFine(Health::Status status) {
    // A status not listed here counts as fine, so a new status that means trouble must be added to
    // the list.
    switch (status) {
    case Health::Status::NoAnswer:
    case Health::Status::TokenRefused:
    case Health::Status::LoginRefused:
    case Health::Status::Failing:
    case Health::Status::Stopped:
    case Health::Status::Muted:
        return false;
    default:
        return true;
    }
}

bool HealthModel::allOk() const {
    return std::all_of(m_entries.cbegin(), m_entries.cend(),
                       [this](const Entry &entry) { return isFine(statusOf(entry)); });
}

// The alert and peer rows have no start time and give a null date. A printer's time stays in its
// row after it recovers, so it is to be read together with the status.
QVariant HealthModel::since(const Entry &entry) const {
    switch (entry.kind) {
    case Health::Kind::Server:
        if (const OrderServer *server = serverOf(entry))
            return server->since();
        break;
    case Health::Kind::Printer:
        return entry.since;
    case Health::Kind::Shop:
        if (m_shop)
            return m_shop->downSince();
        break;
    case Health::Kind::Alert:
    case Health::Kind::Peer:
        break;
    }
    return QDateTime();
}

QVariant HealthModel::lastSeen(const Entry &entry) const {
    if (entry.kind == Health::Kind::Peer)
        return entry.lastSeen;
    const OrderServer *server = entry.kind == Health::Kind::Server ? serverOf(entry) : nullptr;
    // For a server this is the time of its last good answer, taken from the poller's object.
    return server ? server->lastGood() : QDateTime();
}

QString HealthModel::reason(const Entry &entry) const {
    switch (entry.kind) {
    case Health::Kind::Server:
        if (const OrderServer *server = serverOf(entry))
            return server->reason();
        break;
    case Health::Kind::Printer:
        // The stored reason outlives the failure, so it is held back once the printer works again.
        return entry.failing ? entry.reason : QString();
    case Health::Kind::Alert:
        return m_incoming ? m_incoming->alert().muteReason() : QString();
    case Health::Kind::Shop:
    case Health::Kind::Peer:
        break;
    }
    return {};
}

QString HealthModel::name(const Entry &entry) const {
    // The shop row carries this station's own name. A peer's name is its label instead, so its
    // name role stays empty.
    if (entry.kind == Health::Kind::Shop)
        return m_shop ? m_shop->station() : QString();
    return entry.kind == Health::Kind::Printer ? entry.name : QString();
}

const OrderServer *HealthModel::serverOf(const Entry &entry) const {
    // Looked up by id on each call rather than kept as a pointer, so a server the poller has
    // dropped gives null, which the callers handle.
    return m_poller ? m_poller->server(entry.serverId) : nullptr;
}

QString HealthModel::label(const Entry &entry) const {
    switch (entry.kind) {
    case Health::Kind::Server: {
        const OrderServer *server = serverOf(entry);
        // The addresses of all server rows go in along with this one, so a label can depend on the
        // other servers. That is why syncServers() redraws every server row and not just the new
        // ones.
        return ServerLabel::of(server ? server->shownUrl() : QString(), serverUrls());
    }
    case Health::Kind::Printer:
        return entry.printerLabel.isEmpty() ? QStringLiteral("Printer") : entry.printerLabel;
    case Health::Kind::Alert:
        return QStringLiteral("Alert");
    case Health::Kind::Shop:
        return QStringLiteral("Shop register");
    case Health::Kind::Peer:
        return entry.name;
    }
    return {};
}

QStringList HealthModel::serverUrls() const {
    QStringList urls;
    for (const Entry &entry : m_entries) {
        if (const OrderServer *server = entry.kind == Health::Kind::Server ? serverOf(entry) : nullptr)
            urls.append(server->shownUrl());
    }
    return urls;
}

int HealthModel::serverRow(int id) const {
    for (int row = 0; row < m_entries.size(); ++row) {
        if (m_entries.at(row).kind == Health::Kind::Server && m_entries.at(row).serverId == id)
            return row;
    }
    return -1;
}

int HealthModel::kindRow(Health::Kind kind) const {
    for (int row = 0; row < m_entries.size(); ++row) {
        if (m_entries.at(row).kind == kind)
            return row;
    }
    return -1;
}

// For changes inside one existing row; adding or removing rows needs the begin and end calls
// instead. The row must be valid, since it is not checked here. An empty edit serves for rows
// whose state lives in a followed object: it just redraws the row and updates the overall result.
void HealthModel::change(int row, const std::function<void(Entry &)> &edit) {
    edit(m_entries[row]);
    emit dataChanged(index(row), index(row));
    updateAllOk();
}

void HealthModel::updateAllOk() {
    // m_allOk is the last value announced, so a second printer failing while the first still fails
    // sends no further signal.
    if (m_allOk != allOk()) {
        m_allOk = allOk();
        emit allOkChanged();
    }
}

void HealthModel::followServers(const ServerPoller *poller) {
    // Without this a poller followed earlier would go on triggering updates here. A null poller is
    // allowed and removes all server rows.
    if (m_poller)
        disconnect(m_poller, nullptr, this, nullptr);
    m_poller = poller;
    if (poller) {
        connect(poller, &ServerPoller::serversChanged, this, &HealthModel::syncServers);
        connect(poller, &ServerPoller::serverChanged, this, &HealthModel::serverChanged);
    }
    syncServers();
}

// One row per followed server, in the poller's order, before the printer's and the alert's rows.
void HealthModel::syncServers() {
    QList<int> ids;
    if (m_poller) {
        for (const OrderServer *server : m_poller->servers())
            ids.append(server->id());
    }
    // Goes from the end so that a removal does not shift the rows still to be looked at.
    for (int row = static_cast<int>(m_entries.size()) - 1; row >= 0; --row) {
        const Entry &entry = m_entries.at(row);
        if (entry.kind == Health::Kind::Server && !ids.contains(entry.serverId)) {
            beginRemoveRows({}, row, row);
            m_entries.removeAt(row);
            endRemoveRows();
        }
    }
    // Before each step, rows 0 to next - 1 already match the ids. With rows for 1, 2, 3 and wanted
    // ids 3, 1, 4, the loop above drops 2; then 3 moves to row 0, 1 is found in place at row 1,
    // and 4 is inserted at row 2, just before the first printer.
    for (int next = 0; next < ids.size(); ++next) {
        const int row = serverRow(ids.at(next));
        if (row == next)
            continue;
        if (row >= 0) {
            // With distinct ids a misplaced row lies below its target, so it only ever moves up.
            // There beginMoveRows() and QList::move() take the same target; for a move down they
            // would differ by one.
            beginMoveRows({}, row, row, {}, next);
            m_entries.move(row, next);
            endMoveRows();
            continue;
        }
        beginInsertRows({}, next, next);
        m_entries.insert(next, Entry{Health::Kind::Server, ids.at(next)});
        endInsertRows();
    }
    // A server that now names another server keeps its row but starts anew.
    if (!ids.isEmpty())
        emit dataChanged(index(0), index(static_cast<int>(ids.size()) - 1));
    emit countChanged();
    updateAllOk();
}

void HealthModel::followShop(const ShopRegister *shop) {
    // The first register given is kept: a later call does nothing, so there is never a second shop
    // row or a second set of connections.
    if (!shop || m_shop)
        return;
    m_shop = shop;
    // Appended at the very end, because syncPeers() takes everything after this row to be a peer.
    const int row = static_cast<int>(m_entries.size());
    beginInsertRows({}, row, row);
    m_entries.append(Entry{Health::Kind::Shop});
    endInsertRows();
    connect(shop, &ShopRegister::answeringChanged, this,
            [this] { change(kindRow(Health::Kind::Shop), [](Entry &) {}); });
    connect(shop, &ShopRegister::peersChanged, this, &HealthModel::syncPeers);
    syncPeers();
    emit countChanged();
}

// The other stations follow the shop register's row, by name; their rows change in place.
void HealthModel::syncPeers() {
    const QList<ShopRegister::Peer> peers = m_shop ? m_shop->peers() : QList<ShopRegister::Peer>();
    const int first = kindRow(Health::Kind::Shop) + 1;
    // Without a shop row kindRow() gives -1, so first is 0 and there is nowhere to put peers.
    if (first <= 0)
        return;
    const int shown = static_cast<int>(m_entries.size()) - first;
    const int wanted = static_cast<int>(peers.size());
    // Surplus rows are cut from the end. With first 5, 3 shown and 1 wanted, rows 6 and 7 go and
    // row 5 is refilled below.
    if (wanted < shown) {
        beginRemoveRows({}, first + wanted, first + shown - 1);
        m_entries.remove(first + wanted, shown - wanted);
        endRemoveRows();
    }
    // Rows are refilled by position, so a row may stand for a different station afterwards.
    for (int n = 0; n < std::min(shown, wanted); ++n) {
        Entry &entry = m_entries[first + n];
        entry.name = peers.at(n).name;
        entry.lastSeen = peers.at(n).lastSeen;
    }
    if (std::min(shown, wanted) > 0)
        emit dataChanged(index(first), index(first + std::min(shown, wanted) - 1));
    // The reverse case: with first 5, 1 shown and 3 wanted, rows 6 and 7 are added.
    if (wanted > shown) {
        beginInsertRows({}, first + shown, first + wanted - 1);
        for (int n = shown; n < wanted; ++n) {
            Entry entry{Health::Kind::Peer};
            entry.name = peers.at(n).name;
            entry.lastSeen = peers.at(n).lastSeen;
            m_entries.append(entry);
        }
        endInsertRows();
    }
    if (wanted != shown)
        emit countChanged();
}

void HealthModel::serverChanged(int id) {
    const int row = serverRow(id);
    if (row < 0)
        return;
    emit dataChanged(index(row), index(row));
    updateAllOk();
}

HealthModel::Entry HealthModel::printerEntry(const PrinterDefinition &printer) {
    Entry entry{Health::Kind::Printer};
    // The same key the failure reporter's signals carry, which is how a reported failure finds its
    // row.
    entry.printerKey = PrintFailure::printerKey(printer);
    if (!printer.fromPrintingSection)
        entry.printerLabel = printer.name;
    return entry;
}

int HealthModel::printerRow(const QString &key) const {
    for (int row = 0; row < m_entries.size(); ++row) {
        if (m_entries.at(row).kind == Health::Kind::Printer && m_entries.at(row).printerKey == key)
            return row;
    }
    return -1;
}

// The printer rows stand where the first one stood, before the alert's.
void HealthModel::setPrinters(const QList<PrinterDefinition> &printers) {
    // An empty list leaves the rows as they are. At least one printer row therefore remains, which
    // the calls without a key rely on.
    if (printers.isEmpty())
        return;
    const int first = kindRow(Health::Kind::Printer);
    int shown = 0;
    while (first + shown < m_entries.size() && m_entries.at(first + shown).kind == Health::Kind::Printer)
        ++shown;
    QList<Entry> wanted;
    for (const PrinterDefinition &printer : printers) {
        Entry entry = printerEntry(printer);
        // A printer failing now shows so at once.
        const FailureReporter &reporter = FailureReporter::instance();
        if (reporter.isFailing(entry.printerKey)) {
            entry.failing = true;
            // The time this row learns of the failure; the reporter is asked only whether it fails
            // and why.
            entry.since = m_clock();
            entry.reason = reporter.reason(entry.printerKey);
        }
        wanted.append(entry);
    }
    // The printer rows are replaced as a block, so the names and status knowledge of the old ones
    // are gone until reported again. With two servers, one printer shown and three wanted, row 2
    // is removed, rows 2 to 4 are inserted and the alert ends up at row 5.
    beginRemoveRows({}, first, first + shown - 1);
    m_entries.remove(first, shown);
    endRemoveRows();
    beginInsertRows({}, first, first + static_cast<int>(wanted.size()) - 1);
    for (qsizetype n = 0; n < wanted.size(); ++n)
        m_entries.insert(first + n, wanted.at(n));
    endInsertRows();
    emit countChanged();
    updateAllOk();
}

void HealthModel::printerReady(const QString &name) {
    // Without a key the first printer row is meant.
    printerReady(m_entries.at(kindRow(Health::Kind::Printer)).printerKey, name);
}

void HealthModel::printerFailed(const QString &reason) {
    printerFailed(m_entries.at(kindRow(Health::Kind::Printer)).printerKey, reason);
}

void HealthModel::printerStatusKnown(bool known) {
    printerStatusKnown(m_entries.at(kindRow(Health::Kind::Printer)).printerKey, known);
}

void HealthModel::printerReady(const QString &key, const QString &name) {
    const int row = printerRow(key);
    // A key with no row belongs to a printer that is not shown, and is ignored.
    if (row < 0)
        return;
    change(row, [&](Entry &entry) {
        entry.failing = false;
        // onFailureCleared() passes no name; the one already shown then stays.
        if (!name.isEmpty())
            entry.name = name;
    });
}

void HealthModel::printerFailed(const QString &key, const QString &reason) {
    const int row = printerRow(key);
    if (row < 0)
        return;
    const QDateTime now = m_clock();
    change(row, [&](Entry &entry) {
        // The start time is set only on the step from working to failing. A printer that fails at
        // 12:00 and again at 12:05 with another reason keeps 12:00 and shows the newer reason.
        if (!entry.failing)
            entry.since = now;
        entry.failing = true;
        entry.reason = reason;
    });
}

void HealthModel::printerStatusKnown(const QString &key, bool known) {
    const int row = printerRow(key);
    if (row >= 0)
        change(row, [&](Entry &entry) { entry.statusKnown = known; });
}

void HealthModel::followAlert(const OrderFlow *incoming) {
    if (m_incoming)
        disconnect(m_incoming, nullptr, this, nullptr);
    m_incoming = incoming;
    const auto redraw = [this] {
        change(kindRow(Health::Kind::Alert), [](Entry &) {});
    };
    connect(incoming, &OrderFlow::alertChanged, this, redraw);
    // Drawn at once, since the flow may already be ringing when it is followed.
    redraw();
}

void HealthModel::onFailureStarted(const QString &key, const QString &reason) {
    // The reporter's keys are not taken to be printers: only those PrintFailure recognises reach a
    // printer row.
    if (PrintFailure::isPrinterKey(key))
        printerFailed(key, reason);
}

void HealthModel::onFailureCleared(const QString &key) {
    if (PrintFailure::isPrinterKey(key))
        printerReady(key, QString());
}

} // namespace tarvo
