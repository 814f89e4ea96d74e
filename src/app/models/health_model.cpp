/*
 * Presents the station's health as a flat list: followed servers first, then printer and alert,
 * then the shop register and its peer stations. Printer and peer rows keep their state in their
 * Entry, while server, alert and shop rows are read live from the followed objects, whose signals
 * make the rows redraw. Since servers come and go above the other rows, positions shift, and
 * updates look a row up by kind or id each time. The overall verdict is cached, so its signal goes
 * out when it flips and not at each change.
 */
#include "models/health_model.h"

#include <algorithm>

#include "intake/incoming_orders.h"
#include "intake/server_poller.h"
#include "models/server_label.h"
#include "printing/print_failure.h"
#include "printing/printer_condition.h"
#include "reporting/failure_reporter.h"
#include "services/audio_service.h"
#include "shop/shop_register.h"

namespace tarvo {
namespace {

// An invalid time formats to an empty text, and the day is not shown: five past nine of any day
// reads "09:05".
QString clock(const QDateTime &at) {
    return at.toString(QStringLiteral("HH:mm"));
}

} // namespace

HealthModel::HealthModel(QObject *parent)
    : QAbstractListModel(parent) {
    // These two rows are there from the start and are not removed later, so kindRow() finds them
    // whenever change() is called for the printer or the alert.
    m_entries = {Entry{Kind::Printer}, Entry{Kind::Alert}};
    // The printer's failures are told through the reporter, once per run.
    FailureReporter &reporter = FailureReporter::instance();
    connect(&reporter, &FailureReporter::failureStarted, this, &HealthModel::onFailureStarted);
    connect(&reporter, &FailureReporter::failureCleared, this, &HealthModel::onFailureCleared);
}

int HealthModel::rowCount(const QModelIndex &parent) const {
    // A valid parent is a row of this list, and rows have no children.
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
    // Rejects a row outside the list before m_entries.at() is reached, which requires a valid
    // position.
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
        return tone(entry);
    }
    return {};
}

namespace {

const QString green = QStringLiteral("#2E7D32");
const QString red = QStringLiteral("#C62828");
const QString orange = QStringLiteral("#E65100");
const QString grey = QStringLiteral("#757575");

} // namespace

// Shop, peer and alert rows, and servers in the states named here, return before the entry's own
// state is read; the last switch serves the printer.
QString HealthModel::tone(const Entry &entry) const {
    if (entry.kind == Kind::Shop)
        return m_shop && !m_shop->isAnswering() ? red : green;
    if (entry.kind == Kind::Peer)
        return grey;
    if (entry.kind == Kind::Alert)
        return alertMuted() ? red : green;
    if (entry.kind == Kind::Server) {
        const OrderServer *server = serverOf(entry);
        // A row whose server the poller no longer knows is treated as checking, so it shows grey
        // and not red until syncServers() removes it.
        switch (server ? server->state() : OrderServer::State::Checking) {
        case OrderServer::State::Checking:
            return grey;
        case OrderServer::State::Listing:
            return green;
        case OrderServer::State::Failing:
            return red;
        case OrderServer::State::TokenRefused:
        case OrderServer::State::LoginRefused:
            return orange;
        }
    }
    // Grey even after a good print as long as the printer's status cannot be read; a failure still
    // gets through to red.
    if (entry.kind == Kind::Printer && !entry.statusKnown && entry.state != State::Failing)
        return grey;
    switch (entry.state) {
    case State::Ok:
        return green;
    case State::Failing:
        return red;
    case State::Refused:
        return orange;
    case State::Unknown:
        return grey;
    }
    return grey;
}

bool HealthModel::allOk() const {
    return std::all_of(m_entries.cbegin(), m_entries.cend(),
                       [this](const Entry &entry) { return healthy(entry); });
}

// Not knowing yet counts as healthy: a server still checking and a printer in the unknown state
// leave allOk() true. A grey tone is therefore no sign of trouble, while a refused token or login,
// shown orange, is.
bool HealthModel::healthy(const Entry &entry) const {
    if (entry.kind == Kind::Shop)
        return !m_shop || m_shop->isAnswering();
    if (entry.kind == Kind::Peer)
        return true;
    if (entry.kind == Kind::Alert)
        return !alertMuted();
    if (entry.kind == Kind::Server) {
        const OrderServer *server = serverOf(entry);
        return !server || server->state() == OrderServer::State::Checking ||
               server->state() == OrderServer::State::Listing;
    }
    return entry.state == State::Ok || entry.state == State::Unknown;
}

// Null when no poller is followed or it has no server with this id, so callers have to test the
// result.
const OrderServer *HealthModel::serverOf(const Entry &entry) const {
    return m_poller ? m_poller->server(entry.serverId) : nullptr;
}

QString HealthModel::label(const Entry &entry) const {
    switch (entry.kind) {
    case Kind::Server: {
        const OrderServer *server = serverOf(entry);
        // Built from this URL together with those of all server rows, so a server coming or going
        // may change the label of another.
        return ServerLabel::of(server ? server->shownUrl() : QString(), serverUrls());
    }
    case Kind::Printer:
        return QStringLiteral("Printer");
    case Kind::Alert:
        return QStringLiteral("Alert");
    case Kind::Shop:
        return QStringLiteral("Shop register");
    case Kind::Peer:
        return entry.name;
    }
    return {};
}

QString HealthModel::word(const Entry &entry) const {
    if (entry.kind == Kind::Shop)
        return shopWord();
    if (entry.kind == Kind::Peer)
        return QStringLiteral("station");
    if (entry.kind == Kind::Alert)
        return alertWord();
    if (entry.kind == Kind::Server) {
        const OrderServer *server = serverOf(entry);
        switch (server ? server->state() : OrderServer::State::Checking) {
        case OrderServer::State::Checking:
            return QStringLiteral("checking");
        case OrderServer::State::Listing:
            return QStringLiteral("ok");
        case OrderServer::State::Failing:
            return QStringLiteral("no answer");
        case OrderServer::State::TokenRefused:
            return QStringLiteral("token refused");
        case OrderServer::State::LoginRefused:
            return QStringLiteral("login refused");
        }
    }
    // A reason that is a known printer condition becomes the word itself. detail() makes the same
    // test and then leaves the reason out; change both together, or the row says it twice or not
    // at all.
    if (entry.kind == Kind::Printer && entry.state == State::Failing && PrinterCondition::names(entry.reason))
        return entry.reason;
    if (entry.kind == Kind::Printer && !entry.statusKnown && entry.state != State::Failing)
        return QStringLiteral("status not known");
    switch (entry.state) {
    case State::Unknown:
        return entry.kind == Kind::Server ? QStringLiteral("checking") : QStringLiteral("ready");
    case State::Ok:
        return entry.kind == Kind::Server ? QStringLiteral("ok") : QStringLiteral("ready");
    case State::Failing:
        // Naming each kind without a default lets the compiler warn here when a new kind is added.
        switch (entry.kind) {
        case Kind::Server:
            return QStringLiteral("no answer");
        case Kind::Printer:
            return QStringLiteral("failing");
        case Kind::Alert:
        case Kind::Shop:
        case Kind::Peer:
            break;
        }
        break;
    case State::Refused:
        return QStringLiteral("login refused");
    }
    return {};
}

QString HealthModel::detail(const Entry &entry) const {
    if (entry.kind == Kind::Shop)
        return shopDetail();
    // Peer rows keep the time the station was last seen in lastGood, converted here to local time.
    if (entry.kind == Kind::Peer)
        return QStringLiteral("last seen ") + clock(entry.lastGood.toLocalTime());
    if (entry.kind == Kind::Alert)
        return alertDetail();
    if (entry.kind == Kind::Server) {
        const OrderServer *server = serverOf(entry);
        // A missing server takes the checking branch and returns there, so the branches below may
        // use the pointer untested.
        switch (server ? server->state() : OrderServer::State::Checking) {
        case OrderServer::State::Checking:
            return {};
        case OrderServer::State::Listing:
            return QStringLiteral("last good poll ") + clock(server->lastGood());
        case OrderServer::State::Failing:
            // Both values go into one arg() call, which fills the places in a single pass: a
            // reason that itself contains "%1" stays as it is. Chained calls would replace it.
            return QStringLiteral("since %1: %2").arg(clock(server->since()), server->reason());
        case OrderServer::State::TokenRefused:
            return QStringLiteral("logging in again");
        case OrderServer::State::LoginRefused:
            return QStringLiteral("log in again");
        }
    }
    switch (entry.state) {
    case State::Unknown:
        return entry.kind == Kind::Printer ? entry.name : QString();
    case State::Ok:
        if (entry.kind == Kind::Server)
            return QStringLiteral("last good poll ") + clock(entry.lastGood);
        return entry.kind == Kind::Printer ? entry.name : QString();
    case State::Failing:
        if (entry.kind == Kind::Printer && PrinterCondition::names(entry.reason))
            return QStringLiteral("since %1").arg(clock(entry.since));
        return QStringLiteral("since %1: %2").arg(clock(entry.since), entry.reason);
    case State::Refused:
        return QStringLiteral("log in again");
    }
    return {};
}

QStringList HealthModel::serverUrls() const {
    QStringList urls;
    for (const Entry &entry : m_entries) {
        if (const OrderServer *server = entry.kind == Kind::Server ? serverOf(entry) : nullptr)
            urls.append(server->shownUrl());
    }
    return urls;
}

int HealthModel::serverRow(int id) const {
    for (int row = 0; row < m_entries.size(); ++row) {
        if (m_entries.at(row).kind == Kind::Server && m_entries.at(row).serverId == id)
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

// The row must exist, as it is not checked here. The edit comes before the signal, so views that
// read the row at once get the new values. An empty edit is a plain redraw, used for rows whose
// state lives elsewhere.
void HealthModel::change(int row, const std::function<void(Entry &)> &edit) {
    edit(m_entries[row]);
    emit dataChanged(index(row), index(row));
    updateAllOk();
}

void HealthModel::updateAllOk() {
    if (m_allOk != allOk()) {
        m_allOk = allOk();
        emit allOkChanged();
    }
}

void HealthModel::followServers(const ServerPoller *poller) {
    // Without this the old poller would go on changing the rows, and following the same one twice
    // would run each slot twice.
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
    // Removes, then moves or inserts until the first rows match the poller. With rows 1, 2, 3 and
    // a poller listing 3, 1, 4: row 2 goes, 3 moves to the top, 1 is then in place, and 4 is
    // inserted at position 2, before the printer.
    QList<int> ids;
    if (m_poller) {
        for (const OrderServer *server : m_poller->servers())
            ids.append(server->id());
    }
    // Runs backwards, so a removal does not shift the rows still to be looked at.
    for (int row = static_cast<int>(m_entries.size()) - 1; row >= 0; --row) {
        const Entry &entry = m_entries.at(row);
        if (entry.kind == Kind::Server && !ids.contains(entry.serverId)) {
            beginRemoveRows({}, row, row);
            m_entries.removeAt(row);
            endRemoveRows();
        }
    }
    for (int next = 0; next < ids.size(); ++next) {
        const int row = serverRow(ids.at(next));
        if (row == next)
            continue;
        if (row >= 0) {
            // Positions before next are already settled, so a row found elsewhere lies further
            // down and moves up. For an upward move the model's destination row and the list's
            // target index are the same number; a downward move would need one more.
            beginMoveRows({}, row, row, {}, next);
            m_entries.move(row, next);
            endMoveRows();
            continue;
        }
        beginInsertRows({}, next, next);
        m_entries.insert(next, Entry{Kind::Server, ids.at(next)});
        endInsertRows();
    }
    // A server that now names another server keeps its row but starts anew.
    if (!ids.isEmpty())
        emit dataChanged(index(0), index(static_cast<int>(ids.size()) - 1));
    emit countChanged();
    updateAllOk();
}

QString HealthModel::shopWord() const {
    return m_shop && !m_shop->isAnswering() ? QStringLiteral("no answer") : QStringLiteral("ok");
}

QString HealthModel::shopDetail() const {
    if (!m_shop)
        return {};
    if (!m_shop->isAnswering())
        return QStringLiteral("since ") + clock(m_shop->downSince());
    return QStringLiteral("this station: ") + m_shop->station();
}

void HealthModel::followShop(const ShopRegister *shop) {
    // The first register followed stays: a later call with another one, or with null, changes
    // nothing.
    if (!shop || m_shop)
        return;
    m_shop = shop;
    const int row = static_cast<int>(m_entries.size());
    beginInsertRows({}, row, row);
    m_entries.append(Entry{Kind::Shop});
    endInsertRows();
    // The row reads its state from the register, so the empty edit just redraws it and works out
    // the overall verdict again.
    connect(shop, &ShopRegister::answeringChanged, this,
            [this] { change(kindRow(Kind::Shop), [](Entry &) {}); });
    connect(shop, &ShopRegister::peersChanged, this, &HealthModel::syncPeers);
    // Needs the shop row in place, since peer rows are counted from it.
    syncPeers();
    emit countChanged();
}

// The other stations follow the shop register's row, by name; their rows change in place.
void HealthModel::syncPeers() {
    const QList<ShopRegister::Peer> peers = m_shop ? m_shop->peers() : QList<ShopRegister::Peer>();
    // Without a shop row kindRow() gives -1, so first becomes 0 and the method returns.
    const int first = kindRow(Kind::Shop) + 1;
    if (first <= 0)
        return;
    // All rows after the shop row are peers. With the shop at row 4 and 7 entries, first is 5 and
    // shown is 2; if 3 peers are wanted, rows 5 and 6 are rewritten and row 7 is inserted.
    const int shown = static_cast<int>(m_entries.size()) - first;
    const int wanted = static_cast<int>(peers.size());
    if (wanted < shown) {
        beginRemoveRows({}, first + wanted, first + shown - 1);
        m_entries.remove(first + wanted, shown - wanted);
        endRemoveRows();
    }
    // shown still holds the count from before any removal, so the smaller of the two numbers is
    // how many old rows remain.
    for (int n = 0; n < std::min(shown, wanted); ++n) {
        Entry &entry = m_entries[first + n];
        entry.name = peers.at(n).name;
        entry.lastGood = peers.at(n).lastSeen;
    }
    if (std::min(shown, wanted) > 0)
        emit dataChanged(index(first), index(first + std::min(shown, wanted) - 1));
    if (wanted > shown) {
        beginInsertRows({}, first + shown, first + wanted - 1);
        for (int n = shown; n < wanted; ++n) {
            Entry entry{Kind::Peer};
            entry.name = peers.at(n).name;
            entry.lastGood = peers.at(n).lastSeen;
            m_entries.append(entry);
        }
        endInsertRows();
    }
    // The overall verdict needs no update here, because peer rows count as healthy whatever they
    // show.
    if (wanted != shown)
        emit countChanged();
}

void HealthModel::serverChanged(int id) {
    const int row = serverRow(id);
    // A server without a row yet is passed over; syncServers() adds the row and reads the state
    // then.
    if (row < 0)
        return;
    emit dataChanged(index(row), index(row));
    updateAllOk();
}

void HealthModel::printerReady(const QString &name) {
    change(kindRow(Kind::Printer), [&](Entry &entry) {
        entry.state = State::Ok;
        // An empty name keeps the one known before: a cleared failure arrives without a name.
        if (!name.isEmpty())
            entry.name = name;
    });
}

void HealthModel::printerFailed(const QString &reason) {
    const QDateTime now = m_clock();
    change(kindRow(Kind::Printer), [&](Entry &entry) {
        // Tested before the state is overwritten, so the time marks the start of the failure.
        // Failing at 10:00 and again at 10:05 for another reason shows the new reason, still since
        // 10:00.
        if (entry.state != State::Failing)
            entry.since = now;
        entry.state = State::Failing;
        entry.reason = reason;
    });
}

void HealthModel::printerStatusKnown(bool known) {
    change(kindRow(Kind::Printer), [&](Entry &entry) { entry.statusKnown = known; });
}

void HealthModel::followAlert(const IncomingOrders *incoming) {
    if (m_incoming)
        disconnect(m_incoming, nullptr, this, nullptr);
    m_incoming = incoming;
    const auto redraw = [this] {
        change(kindRow(Kind::Alert), [](Entry &) {});
    };
    connect(incoming, &IncomingOrders::alertChanged, this, redraw);
    // Shows the present state at once instead of waiting for the next signal.
    redraw();
}

bool HealthModel::alertMuted() const {
    return m_incoming && m_incoming->alert().state() == AudioService::State::Muted;
}

QString HealthModel::alertWord() const {
    switch (m_incoming ? m_incoming->alert().state() : AudioService::State::Silent) {
    case AudioService::State::Silent:
        return QStringLiteral("silent");
    case AudioService::State::Ringing:
        return QStringLiteral("ringing");
    case AudioService::State::Muted:
        return QStringLiteral("muted");
    }
    return {};
}

QString HealthModel::alertDetail() const {
    if (!m_incoming)
        return {};
    QStringList parts;
    const int waiting = m_incoming->waitingOrders();
    const QString orders =
        waiting == 1 ? QStringLiteral("1 order") : QStringLiteral("%1 orders").arg(waiting);
    switch (m_incoming->alert().state()) {
    case AudioService::State::Silent:
        // The silence can outlast its orders, as their keys stay in the set until the time is up;
        // hence the test for orders still waiting. With two waiting the text is "silenced for 2
        // orders".
        if (m_incoming->isSilenced() && waiting > 0)
            parts.append(QStringLiteral("silenced for ") + orders);
        break;
    case AudioService::State::Ringing:
        if (waiting > 0)
            parts.append(
                (m_incoming->isEscalated() ? QStringLiteral("urgently for ") : QStringLiteral("for ")) +
                orders);
        break;
    case AudioService::State::Muted:
        parts.append(m_incoming->alert().muteReason());
        break;
    }
    // The chosen sound could not be used: the strip says so while the bundled one stands in.
    if (!m_incoming->alert().soundNote().isEmpty())
        parts.append(m_incoming->alert().soundNote());
    return parts.join(QStringLiteral("; "));
}

void HealthModel::onFailureStarted(const QString &key, const QString &reason) {
    // The reporter is shared by the whole process, so failures under other keys are passed over.
    if (key == PrintFailure::printerKey())
        printerFailed(reason);
}

void HealthModel::onFailureCleared(const QString &key) {
    if (key == PrintFailure::printerKey())
        printerReady(QString());
}

} // namespace tarvo
