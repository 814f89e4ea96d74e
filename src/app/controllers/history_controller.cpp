#include "controllers/history_controller.h"

#include <QDebug>
#include <QPointer>

#include "config/data_directory.h"
#include "errors.h"
#include "history/day_totals_csv.h"
#include "history/order_history.h"
#include "models/order_key.h"
#include "models/penny_amount.h"
#include "presentation/order_presenter.h"
#include "presentation/printed_tickets_lines.h"
#include "reporting/log_service.h"
#include "services/dialog_service.h"
#include "system/data_file.h"

namespace tarvo {
namespace {

QList<TotalsGroupView> groupsView(const QList<DayTotals::Group> &groups) {
    QList<TotalsGroupView> shown;
    for (const DayTotals::Group &group : groups)
        shown.append({group.name, group.orders, PennyAmount::shown(group.pennies)});
    return shown;
}

void logError(const QString &what, const std::exception &error) {
    const QString text = what + QString::fromUtf8(error.what());
    LogService::save(text);
    qWarning().noquote() << text;
}

} // namespace

HistoryController::HistoryController(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_reprinter(m_services.printer, m_services.dialogs)
    , m_orders(new HistoryListModel(this)) {
    connect(m_services.history, &OrderHistory::recorded, this, &HistoryController::refresh);
    connect(m_services.history, &OrderHistory::availabilityChanged, this, [this] {
        emit availableChanged();
        // Figures that could not be read show as soon as the file can be read again.
        if (available())
            refresh();
    });
    refresh();
}

void HistoryController::setQuery(const QString &query) {
    if (query == m_query)
        return;
    m_query = query;
    emit queryChanged();
    // The list alone follows the search: the selected order stays selected even when the new query
    // does not find it.
    m_orders->replaceAll(m_services.history->search(m_query));
}

bool HistoryController::available() const {
    return m_services.history->isAvailable();
}

void HistoryController::refresh() {
    m_orders->replaceAll(m_services.history->search(m_query));
    if (m_selected) {
        // The selected order shows its newest status and receipts.
        m_selected =
            m_services.history->find(m_selected->server(), m_selected->order.order_id.value_or(QString()))
                .value_or(*m_selected);
        emit selectedOrderChanged();
    }
    // A newly recorded order or receipt may belong to the day on show, so the totals are reread as
    // well.
    readTotals();
}

QString HistoryController::selectedOrderKey() const {
    return m_selected ? OrderKey::of(m_selected->order).text() : QString();
}

OrderDetailsView HistoryController::selectedOrderView() const {
    return m_selected ? OrderPresenter::details(m_selected->order, m_orders->servers()) : OrderDetailsView();
}

QStringList HistoryController::selectedReceipts() const {
    return m_selected ? PrintedTicketsLines::of(m_selected->tickets) : QStringList();
}

QString HistoryController::dayLabel() const {
    return HistoryListModel::dayLabel(m_day);
}

std::optional<HistoryEntry> HistoryController::entryOf(const QString &orderKey) const {
    const std::optional<OrderKey> key = OrderKey::fromText(orderKey);
    // The history is searched by server and order id, so a key without an id has nothing to look
    // up.
    if (!key || !key->orderId)
        return std::nullopt;
    // The loaded list is tried first. The history is asked when the order is not in it, for
    // example because the current search leaves it out.
    for (const HistoryEntry &entry : m_orders->entries()) {
        if (key->names(entry.order))
            return entry;
    }
    return m_services.history->find(key->baseUrl, *key->orderId);
}

void HistoryController::selectOrder(const QString &orderKey) {
    // A key that leads to no entry clears the selection, and the signal goes out in either case.
    m_selected = entryOf(orderKey);
    emit selectedOrderChanged();
}

void HistoryController::printOrder(const QString &orderKey) {
    const std::optional<HistoryEntry> entry = entryOf(orderKey);
    if (!entry)
        return;
    if (const std::optional<ReprintChoiceView> question = m_reprinter.question(entry->order))
        emit reprintAsked(*question);
    else
        m_reprinter.printChecked(entry->order);
}

void HistoryController::printOrderOn(const QString &orderKey, const QStringList &printers) {
    if (const std::optional<HistoryEntry> entry = entryOf(orderKey))
        m_reprinter.printOn(entry->order, printers);
}

void HistoryController::showDay(const QString &isoDay) {
    // Text that is no real date, such as "2023-02-30", gives an invalid QDate and leaves the day
    // as it was.
    const QDate day = QDate::fromString(isoDay, Qt::ISODate);
    if (day.isValid())
        showDate(day);
}

void HistoryController::showDate(QDate day) {
    // Choosing the day already shown does not reread its figures; refresh() and the print and
    // export paths do that.
    if (day == m_day || !day.isValid())
        return;
    m_day = day;
    // Sent before the figures are read: a listener that asks for the totals here still gets those
    // of the former day, and dayTotalsChanged follows with the new ones.
    emit dayChanged();
    readTotals();
}

void HistoryController::readTotals() {
    // No value means the day could not be read, an empty list means it had no orders. Without a
    // value the totals are built from an empty list, so figures of another day do not linger in
    // m_totals.
    const std::optional<QList<HistoryEntry>> entries = m_services.history->day(m_day);
    m_totals = DayTotals::of(m_day, entries.value_or(QList<HistoryEntry>()));
    m_totalsProblem.clear();
    if (!entries) {
        // A problem "disk error" is added as " (disk error)"; an empty one adds nothing, so no
        // empty brackets show.
        const QString problem = m_services.history->problem();
        m_totalsProblem =
            QStringLiteral("The figures of %1 cannot be read: the order history %2 cannot be used now%3. "
                           "They show again once it can be read.")
                .arg(dayLabel(), m_services.history->path(),
                     problem.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(problem));
    }
    emit dayTotalsChanged();
}

bool HistoryController::readTotalsFor(const QString &refusal) {
    // Read at the press, not when the page opened: what is printed or saved is the file's now.
    readTotals();
    if (m_totalsProblem.isEmpty())
        return true;
    // The refusal brings its own closing space, as both callers' texts do, so the two sentences
    // can simply be joined.
    const QString message = refusal + m_totalsProblem;
    LogService::save(message);
    if (m_services.dialogs)
        m_services.dialogs->showErrorDialog(message);
    return false;
}

DayTotalsView HistoryController::dayTotalsView() const {
    // No figures rather than zeros: a day that cannot be read is not a day without orders.
    if (!m_totalsProblem.isEmpty())
        return {};
    DayTotalsView shown;
    shown.orders = m_totals.orders;
    shown.total = PennyAmount::shown(m_totals.total);
    shown.paid = PennyAmount::shown(m_totals.paid);
    shown.toPay = PennyAmount::shown(m_totals.toPay);
    shown.byPayment = groupsView(m_totals.byPayment);
    shown.byFulfilment = groupsView(m_totals.byFulfilment);
    shown.byServer = groupsView(m_totals.byServer);
    shown.discounts = PennyAmount::shown(m_totals.discounts);
    shown.deliveryCharges = PennyAmount::shown(m_totals.deliveryCharges);
    shown.receipts = m_totals.receipts;
    shown.reprints = m_totals.reprints;
    shown.ended = m_totals.ended;
    for (const DayTotals::Unreadable &entry : m_totals.unreadable)
        shown.unreadable.append(QStringLiteral("%1 %2 \"%3\"").arg(entry.order, entry.field, entry.text));
    return shown;
}

void HistoryController::printDaySummary() {
    // The totals are handed over by value: a refresh or a change of day during printing does not
    // alter the summary being printed.
    if (readTotalsFor(QStringLiteral("The day summary was not printed. ")))
        printSummary(m_totals);
}

QCoro::Task<> HistoryController::printSummary(DayTotals totals) {
    // The same pattern as in reprint(): locals before the wait, and the dialog only if the
    // controller still exists.
    QPointer<HistoryController> self(this);
    PrinterService printer = m_services.printer;
    DialogService *dialogs = m_services.dialogs;
    try {
        co_await printer.printDaySummary(std::move(totals));
    } catch (const std::exception &error) {
        logError(QStringLiteral("Printing the day summary failed: "), error);
        if (self && dialogs)
            dialogs->showErrorDialog(QStringLiteral("The day summary could not be printed: ") +
                                     QString::fromUtf8(error.what()));
    }
}

QString HistoryController::exportDayCsv() {
    if (!readTotalsFor(QStringLiteral("The day totals were not saved. ")))
        return {};
    // The name depends on the day alone, so exporting the same day again replaces the earlier
    // file.
    const QString path = DataDirectory::filePath(QStringLiteral("exports/") + DayTotalsCsv::fileName(m_day));
    try {
        DataFile::replace(path, DayTotalsCsv::write(m_totals));
    } catch (const TarvoError &error) {
        logError(QStringLiteral("Exporting the day totals failed: "), error);
        if (m_services.dialogs)
            m_services.dialogs->showErrorDialog(QStringLiteral("The day totals could not be saved: ") +
                                                error.text());
        return {};
    }
    if (m_services.dialogs)
        m_services.dialogs->showSuccess(QStringLiteral("The day totals were saved as ") + path);
    return path;
}

} // namespace tarvo
