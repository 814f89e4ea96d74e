/*
 * Keeps the listed orders as rows and merges each new list into them, so a view gets single
 * removals, moves, inserts and changes instead of a reset. replaceAll drives the merge through
 * moveOrInsert and replaceRow, while data builds each role's value on demand from the stored
 * order, the server list and the map of action failures. That map is keyed by the order key's text
 * and lives beside the rows, so it has to be tidied when an order leaves or changes. Print notes
 * are not stored here: signals of the failure reporter make views read them again.
 */
#include "models/order_list_model.h"

#include "models/order_key.h"
#include "models/order_presenter.h"
#include "printing/print_failure.h"
#include "reporting/failure_reporter.h"

namespace tarvo {
namespace {

// The same order id can come from two servers; an order is known by both.
bool sameOrder(const OrderModel &a, const OrderModel &b) {
    return OrderKey::of(a) == OrderKey::of(b);
}

using Stage = OrderStatus::Stage;
// StageRole hands the presenter's stage to views as a plain int, to be compared with the model's
// own enumerators. A renumbering on either side stops the build here instead of showing a wrong
// stage.
static_assert(int(Stage::Processing) == OrderListModel::Processing &&
              int(Stage::Accepted) == OrderListModel::Accepted &&
              int(Stage::Completed) == OrderListModel::Completed &&
              int(Stage::Ended) == OrderListModel::Ended && int(Stage::Other) == OrderListModel::Other);

} // namespace

OrderListModel::OrderListModel(QObject *parent)
    : QAbstractListModel(parent) {
    // Both the start and the end of a failure change the note, so both signals lead to the same
    // slot.
    const FailureReporter &reporter = FailureReporter::instance();
    connect(&reporter, &FailureReporter::failureStarted, this, &OrderListModel::onPrintNoteChanged);
    connect(&reporter, &FailureReporter::failureCleared, this, &OrderListModel::onPrintNoteChanged);
}

void OrderListModel::onPrintNoteChanged(const QString &key) {
    for (int row = 0; row < rowCount(); ++row) {
        const QString order = OrderKey::of(m_orders.at(row)).text();
        // The key names a failure, not an order, so it is compared with both failure keys that can
        // be built from the row's order. A key that fits no row passes without a signal.
        if (PrintFailure::unconfirmedOrderKey(order) == key || PrintFailure::failedOrderKey(order) == key)
            emit dataChanged(index(row), index(row), {PrintNoteRole});
    }
}

int OrderListModel::rowCount(const QModelIndex &parent) const {
    // A valid parent is a row of this flat list, and a row has no children.
    return parent.isValid() ? 0 : static_cast<int>(m_orders.size());
}

QVariant OrderListModel::data(const QModelIndex &index, int role) const {
    // Turns away an index that is invalid, out of range, of another model or below a parent, which
    // keeps the at() that follows within bounds.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const OrderModel &order = m_orders.at(index.row());
    switch (role) {
    case OrderIdRole:
        return order.order_id.value_or(QString());
    case OrderKeyRole:
        return OrderKey::of(order).text();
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
        return m_actionFailures.value(OrderKey::of(order).text());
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
            {ActionFailureRole, "actionFailure"}};
}

// After the step for a row, the rows up to it match the new list. Example: A B C becoming D C A
// first loses B, then D is inserted at row 0 (D A C), C moves from row 2 to row 1 (D C A), and A
// is compared in place.
void OrderListModel::replaceAll(const QList<OrderModel> &orders) {
    emit aboutToMerge();
    const int countBefore = rowCount();
    // Runs backwards so that a removal does not shift the rows still to be visited.
    for (int row = rowCount() - 1; row >= 0; --row) {
        const bool kept = std::any_of(orders.cbegin(), orders.cend(), [&](const OrderModel &order) {
            return sameOrder(order, m_orders.at(row));
        });
        if (!kept) {
            // The key is read from the row, so this has to come before the row is removed.
            m_actionFailures.remove(OrderKey::of(m_orders.at(row)).text());
            beginRemoveRows({}, row, row);
            m_orders.removeAt(row);
            endRemoveRows();
        }
    }
    for (int row = 0; row < orders.size(); ++row) {
        if (row < m_orders.size() && sameOrder(m_orders.at(row), orders.at(row))) {
            replaceRow(row, orders.at(row));
        } else {
            moveOrInsert(row, orders.at(row));
        }
    }
    // Duplicates of one order in the old list may be left at the end.
    if (m_orders.size() > orders.size()) {
        // The last row is inclusive: five rows against three orders remove rows 3 to 4.
        beginRemoveRows({}, static_cast<int>(orders.size()), rowCount() - 1);
        m_orders.resize(orders.size());
        endRemoveRows();
    }
    // A merge that swaps one order for another keeps the count and sends no countChanged.
    if (rowCount() != countBefore)
        emit countChanged();
    emit merged();
}

void OrderListModel::moveOrInsert(int row, const OrderModel &order) {
    // Rows before this one are already settled and replaceAll has found that this one does not
    // match, so the search starts just after it.
    for (int from = row + 1; from < m_orders.size(); ++from) {
        if (sameOrder(m_orders.at(from), order)) {
            // The target is counted before the move. As from is larger than row, the order lands
            // exactly at row, and the targets Qt refuses, from and from + 1, cannot occur.
            beginMoveRows({}, from, from, {}, row);
            m_orders.move(from, row);
            endMoveRows();
            // The moved row still holds the old content; an inserted one is new already.
            replaceRow(row, order);
            return;
        }
    }
    beginInsertRows({}, row, row);
    m_orders.insert(row, order);
    endInsertRows();
}

// The server's own version of an order settles what a failed action left on it.
void OrderListModel::replaceRow(int row, const OrderModel &order) {
    // Returning here also keeps a recorded action failure, so a poll that brings the same order
    // does not wipe its text.
    if (m_orders.at(row) == order)
        return;
    m_actionFailures.remove(OrderKey::of(order).text());
    m_orders[row] = order;
    emit dataChanged(index(row), index(row));
}

void OrderListModel::setActionFailure(const OrderKey &key, const QString &text) {
    // An absent key gives a null string, which equals an empty one, so clearing a failure that is
    // not there ends here.
    if (m_actionFailures.value(key.text()) == text)
        return;
    if (text.isEmpty())
        m_actionFailures.remove(key.text());
    else
        m_actionFailures.insert(key.text(), text);
    // Goes through all rows, as the list may hold duplicates. For an order that is not listed the
    // text is stored without a signal.
    for (int row = 0; row < rowCount(); ++row) {
        if (key.names(m_orders.at(row)))
            emit dataChanged(index(row), index(row), {ActionFailureRole});
    }
}

// An empty model sends nothing, since index(0) and index(-1) would be invalid.
void OrderListModel::setServers(const QStringList &baseUrls) {
    if (baseUrls == m_servers)
        return;
    m_servers = baseUrls;
    // A server registered or removed can change how every other server's label reads.
    if (rowCount() > 0)
        emit dataChanged(index(0), index(rowCount() - 1), {ServerLabelRole});
}

// Gives a copy, which stays usable when a later merge moves or removes the row.
std::optional<OrderModel> OrderListModel::find(const OrderKey &key) const {
    for (const OrderModel &order : m_orders) {
        if (key.names(order))
            return order;
    }
    return std::nullopt;
}

} // namespace tarvo
