/*
 * Keeps the live order list and merges each new list into it with the smallest row signals, so
 * views keep their place instead of seeing a reset. Orders and their key texts sit in two parallel
 * lists that must change together, row for row. Action failures, wait notes and automatic
 * acceptances are held apart from the orders, by key text, so they follow an order when its row
 * moves. Their setters store first and then signal the one role affected, which makes the view
 * call data() again.
 */
#include "presentation/order_list_model.h"

#include "models/order_key.h"
#include "presentation/order_presenter.h"
#include "printing/print_failure.h"
#include "reporting/failure_reporter.h"

namespace tarvo {
namespace {

using Stage = OrderStatus::Stage;
// StageRole hands the stage out as a plain int, so both enums must agree in value; a change to
// just one of them stops the build here.
static_assert(int(Stage::Processing) == OrderListModel::Processing &&
              int(Stage::Accepted) == OrderListModel::Accepted &&
              int(Stage::Completed) == OrderListModel::Completed &&
              int(Stage::Ended) == OrderListModel::Ended && int(Stage::Other) == OrderListModel::Other);

} // namespace

OrderListModel::OrderListModel(QObject *parent)
    : QAbstractListModel(parent) {
    // Print notes are not stored in this model: data() asks PrintFailure for them each time. These
    // signals are what tells views to ask again when a failure starts or ends.
    const FailureReporter &reporter = FailureReporter::instance();
    connect(&reporter, &FailureReporter::failureStarted, this, &OrderListModel::onPrintNoteChanged);
    connect(&reporter, &FailureReporter::failureCleared, this, &OrderListModel::onPrintNoteChanged);
}

void OrderListModel::onPrintNoteChanged(const QString &key) {
    for (int row = 0; row < rowCount(); ++row) {
        const QString &order = m_keys.at(row);
        // An order can have a failure under either of two keys, unconfirmed or failed, and both
        // feed the same note. Keys belonging to neither match no row and are ignored.
        if (PrintFailure::unconfirmedOrderKey(order) == key || PrintFailure::failedOrderKey(order) == key)
            emit dataChanged(index(row), index(row), {PrintNoteRole});
    }
}

int OrderListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_orders.size());
}

QVariant OrderListModel::data(const QModelIndex &index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const OrderModel &order = m_orders.at(index.row());
    switch (role) {
    case OrderIdRole:
        return order.order_id.value_or(QString());
    case OrderKeyRole:
        return m_keys.at(index.row());
    case OrderStatusRole:
        return order.order_status.value_or(QString());
    case PlacedTimeRole:
        return OrderPresenter::placedClock(order);
    case DueTimeRole:
        return OrderPresenter::dueClock(order);
    case DeliveryCollectionRole:
        return order.delivery_collection.value_or(QString());
    case SummaryLineRole:
        return OrderPresenter::summaryLine(order);
    case CustomerLineRole:
        return OrderPresenter::customerLine(order);
    case CustomerNameRole:
        return order.customer_name.value_or(QString());
    case CustomerTelRole:
        return order.customer_tel.value_or(QString());
    case StageRole:
        return static_cast<int>(OrderPresenter::stage(order));
    case StatusLabelRole:
        return OrderPresenter::statusLabel(order);
    case ServerLabelRole:
        return OrderPresenter::serverLabel(order, m_servers);
    case PrintNoteRole:
        return PrintFailure::note(order);
    case ActionFailureRole:
        return m_actionFailures.value(m_keys.at(index.row()));
    case WaitNoteRole:
        return m_waitNotes.value(m_keys.at(index.row()));
    case AcceptNoteRole:
        return m_acceptedAutomatically.contains(m_keys.at(index.row()))
                   ? QStringLiteral("Accepted automatically")
                   : QString();
    default:
        return {};
    }
}

QHash<int, QByteArray> OrderListModel::roleNames() const {
    return {{OrderIdRole, "orderId"},
            {OrderStatusRole, "orderStatus"},
            {PlacedTimeRole, "placedTime"},
            {DueTimeRole, "dueTime"},
            {DeliveryCollectionRole, "deliveryCollection"},
            {SummaryLineRole, "summaryLine"},
            {CustomerLineRole, "customerLine"},
            {CustomerNameRole, "customerName"},
            {CustomerTelRole, "customerTel"},
            {OrderKeyRole, "orderKey"},
            {StageRole, "stage"},
            {StatusLabelRole, "statusLabel"},
            {ServerLabelRole, "serverLabel"},
            {PrintNoteRole, "printNote"},
            {ActionFailureRole, "actionFailure"},
            {WaitNoteRole, "waitNote"},
            {AcceptNoteRole, "acceptNote"}};
}

// Goes in three steps: drop the rows whose key is gone, settle the rows from the top down, cut
// what is left over. With A B C shown and C A D arriving, B is removed, C moves above A, A is
// matched in place and D is inserted. aboutToMerge comes before any row changes and merged after
// the last one, while countChanged is sent at most once, for the net difference.
void OrderListModel::replaceAll(const QList<OrderModel> &orders) {
    emit aboutToMerge();
    const int countBefore = rowCount();
    // Each order is keyed once; the merge then compares texts and looks them up in hashes, so it
    // grows with the orders listed, not with their square.
    QStringList keys;
    keys.reserve(orders.size());
    QHash<QString, int> wanted;
    for (const OrderModel &order : orders) {
        keys.append(OrderKey::of(order).text());
        ++wanted[keys.constLast()];
    }
    removeRowsNotIn(wanted);
    QHash<QString, int> waiting; // rows not yet placed, by key
    for (const QString &key : std::as_const(m_keys))
        ++waiting[key];
    // Once a pass ends, rows 0 to row hold their final orders, so later passes only need to look
    // below.
    for (int row = 0; row < orders.size(); ++row) {
        if (row < m_keys.size() && m_keys.at(row) == keys.at(row))
            replaceRow(row, orders.at(row));
        else
            moveOrInsert(row, orders.at(row), keys.at(row), waiting);
        // Counts down one placed row of this key. At zero the key goes, so a further order with
        // the same key is inserted without a search.
        if (auto placed = waiting.find(keys.at(row)); placed != waiting.end() && --*placed == 0)
            waiting.erase(placed);
    }
    // Duplicates of one order in the old list may be left at the end.
    if (m_orders.size() > orders.size()) {
        // The keys of these rows are still listed above, so the notes held by key are left alone,
        // unlike in removeRowsNotIn().
        beginRemoveRows({}, static_cast<int>(orders.size()), rowCount() - 1);
        m_orders.resize(orders.size());
        m_keys.resize(orders.size());
        endRemoveRows();
    }
    if (rowCount() != countBefore)
        emit countChanged();
    emit merged();
}

void OrderListModel::removeRowsNotIn(const QHash<QString, int> &wanted) {
    // Runs of rows that go are removed together, from the bottom up.
    for (int last = rowCount() - 1; last >= 0; --last) {
        if (wanted.contains(m_keys.at(last)))
            continue;
        int first = last;
        while (first > 0 && !wanted.contains(m_keys.at(first - 1)))
            --first;
        // Notes go with the order, so one that leaves and later returns starts without them. Keys
        // must be read before the rows are removed below. Wait notes are not touched, as
        // setWaitNotes() replaces them as a whole.
        for (int row = first; row <= last; ++row) {
            m_actionFailures.remove(m_keys.at(row));
            m_acceptedAutomatically.remove(m_keys.at(row));
        }
        beginRemoveRows({}, first, last);
        m_orders.remove(first, last - first + 1);
        m_keys.remove(first, last - first + 1);
        endRemoveRows();
        // The loop's own decrement then steps to the row above the removed run. With A B C D and
        // only A and D wanted, rows 1 to 2 go in one removal and the check resumes at row 0.
        last = first;
    }
}

void OrderListModel::moveOrInsert(int row, const OrderModel &order, const QString &key,
                                  const QHash<QString, int> &waiting) {
    // Only an order still waiting below is searched for: a new one is inserted at once.
    if (waiting.contains(key)) {
        // The search starts below row because the caller has already found that row itself does
        // not match.
        const qsizetype from = m_keys.indexOf(key, row + 1);
        if (from > row) {
            // Qt wants the move announced before the lists change, with a destination that is not
            // the moved row or the one after it; from > row guarantees that.
            beginMoveRows({}, int(from), int(from), {}, row);
            m_orders.move(from, row);
            m_keys.move(from, row);
            endMoveRows();
            replaceRow(row, order);
            return;
        }
    }
    beginInsertRows({}, row, row);
    m_orders.insert(row, order);
    m_keys.insert(row, key);
    endInsertRows();
}

// The server's own version of an order settles what a failed action left on it.
void OrderListModel::replaceRow(int row, const OrderModel &order) {
    // An identical copy sends no signal and leaves the action failure standing, so only a copy
    // that differs clears it.
    if (m_orders.at(row) == order)
        return;
    m_actionFailures.remove(m_keys.at(row));
    m_orders[row] = order;
    emit dataChanged(index(row), index(row));
}

void OrderListModel::setActionFailure(const OrderKey &key, const QString &text) {
    // A key without an entry reads as empty text, so clearing a failure that was never set ends
    // here.
    if (m_actionFailures.value(key.text()) == text)
        return;
    if (text.isEmpty())
        m_actionFailures.remove(key.text());
    else
        m_actionFailures.insert(key.text(), text);
    redrawKey(key.text(), ActionFailureRole);
}

void OrderListModel::setWaitNotes(const QHash<QString, QString> &notes) {
    if (notes == m_waitNotes)
        return;
    QSet<QString> changed;
    // Two passes are needed: this one finds notes that are new or reworded, the next finds those
    // that disappeared. Going from A and B to an unchanged A plus C marks C, then B, and leaves A
    // undrawn.
    for (auto it = notes.cbegin(); it != notes.cend(); ++it) {
        if (m_waitNotes.value(it.key()) != it.value())
            changed.insert(it.key());
    }
    for (auto it = m_waitNotes.cbegin(); it != m_waitNotes.cend(); ++it) {
        if (!notes.contains(it.key()))
            changed.insert(it.key());
    }
    // Must precede the redraws, since views may read the new note while dataChanged is being
    // handled.
    m_waitNotes = notes;
    for (const QString &key : changed)
        redrawKey(key, WaitNoteRole);
}

void OrderListModel::setAcceptedAutomatically(const OrderKey &key) {
    if (m_acceptedAutomatically.contains(key.text()))
        return;
    m_acceptedAutomatically.insert(key.text());
    redrawKey(key.text(), AcceptNoteRole);
}

void OrderListModel::redrawKey(const QString &key, int role) {
    // A key that is not listed is no error: its note stays stored and shows if the order is
    // inserted later.
    const qsizetype row = m_keys.indexOf(key);
    if (row >= 0)
        emit dataChanged(index(static_cast<int>(row)), index(static_cast<int>(row)), {role});
}

void OrderListModel::setServers(const QStringList &baseUrls) {
    if (baseUrls == m_servers)
        return;
    m_servers = baseUrls;
    // A server registered or removed can change how every other server's label reads.
    if (rowCount() > 0)
        emit dataChanged(index(0), index(rowCount() - 1), {ServerLabelRole});
}

// Returns a copy, which later merges do not alter; if a key is listed twice, the upper row is
// taken.
std::optional<OrderModel> OrderListModel::find(const OrderKey &key) const {
    const qsizetype row = m_keys.indexOf(key.text());
    if (row < 0)
        return std::nullopt;
    return m_orders.at(row);
}

} // namespace tarvo
