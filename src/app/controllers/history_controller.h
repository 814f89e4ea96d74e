#pragma once

#include <optional>

#include <QDate>
#include <QObject>

#include <QCoroTask>

#include "controllers/reprinter.h"
#include "history/day_totals.h"
#include "history/history_entry.h"
#include "presentation/day_totals_view.h"
#include "presentation/history_list_model.h"
#include "presentation/order_details_view.h"
#include "presentation/reprint_choice_view.h"
#include "printing/printer_service.h"

namespace tarvo {

class DialogService;
class OrderHistory;

/// The History page's state: the kept orders newest first (or those the operator's search finds),
/// the details of the one selected with "Print", and a chosen day's totals with "Print day
/// summary" and a CSV export.
class HistoryController : public QObject {
    Q_OBJECT
    Q_PROPERTY(tarvo::HistoryListModel *orders READ orders CONSTANT)
    /// What the operator typed in the search field; the list follows it as it changes.
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    /// False while the history cannot be read or written: the page says so.
    Q_PROPERTY(bool available READ available NOTIFY availableChanged)
    Q_PROPERTY(QString selectedOrderKey READ selectedOrderKey NOTIFY selectedOrderChanged)
    Q_PROPERTY(bool hasSelectedOrder READ hasSelectedOrder NOTIFY selectedOrderChanged)
    /// The selected order as the details panel shows it (OrderPresenter::details, with its key).
    Q_PROPERTY(tarvo::OrderDetailsView selectedOrder READ selectedOrderView NOTIFY selectedOrderChanged)
    /// The prints of the selected order, one line each (PrintedTicketsLines): "Printed Fri 1st Mar
    /// on till-1: Counter 2 copies 6:05 PM, Kitchen 6:05 PM".
    Q_PROPERTY(QStringList selectedReceipts READ selectedReceipts NOTIFY selectedOrderChanged)
    /// The day whose totals show, "YYYY-MM-DD", and as the page heads it.
    Q_PROPERTY(QString day READ dayText NOTIFY dayChanged)
    Q_PROPERTY(QString dayLabel READ dayLabel NOTIFY dayChanged)
    /// The day's figures for the page: texts ready to show, lists of {name, orders, amount}.
    Q_PROPERTY(tarvo::DayTotalsView dayTotals READ dayTotalsView NOTIFY dayTotalsChanged)
    /// Why the day's figures cannot be read just now; empty while they can. The page shows this in
    /// their place, and neither the summary nor the CSV is made meanwhile.
    Q_PROPERTY(QString dayTotalsProblem READ dayTotalsProblem NOTIFY dayTotalsChanged)

public:
    struct Services {
        OrderHistory *history = nullptr;
        PrinterService printer;
        DialogService *dialogs = nullptr;
    };

    explicit HistoryController(Services services, QObject *parent = nullptr);

    [[nodiscard]] HistoryListModel *orders() const { return m_orders; }
    [[nodiscard]] const QString &query() const { return m_query; }
    void setQuery(const QString &query);
    [[nodiscard]] bool available() const;
    [[nodiscard]] QString selectedOrderKey() const;
    [[nodiscard]] bool hasSelectedOrder() const { return m_selected.has_value(); }
    [[nodiscard]] OrderDetailsView selectedOrderView() const;
    [[nodiscard]] QStringList selectedReceipts() const;
    [[nodiscard]] QString dayText() const { return m_day.toString(Qt::ISODate); }
    [[nodiscard]] QString dayLabel() const;
    [[nodiscard]] const DayTotals &totals() const { return m_totals; }
    [[nodiscard]] DayTotalsView dayTotalsView() const;
    [[nodiscard]] const QString &dayTotalsProblem() const { return m_totalsProblem; }

    Q_INVOKABLE void selectOrder(const QString &orderKey);
    /// Prints the kept order again, marked as a reprint: at once where one printer can print it,
    /// otherwise after asking which printers (reprintAsked).
    Q_INVOKABLE void printOrder(const QString &orderKey);
    /// The reprint dialog's answer: prints the kept order again on each of `printers`.
    Q_INVOKABLE void printOrderOn(const QString &orderKey, const QStringList &printers);
    /// Shows the totals of the day "YYYY-MM-DD"; another text changes nothing.
    Q_INVOKABLE void showDay(const QString &isoDay);
    Q_INVOKABLE void previousDay() { showDate(m_day.addDays(-1)); }
    Q_INVOKABLE void nextDay() { showDate(m_day.addDays(1)); }
    Q_INVOKABLE void printDaySummary();
    /// Writes the day's totals as "day-totals-YYYY-MM-DD.csv" in the data folder's "exports"
    /// folder and tells where; returns the path, empty when it could not be written or the history
    /// could not be read.
    Q_INVOKABLE QString exportDayCsv();

    /// Reads the list and the day's totals again.
    void refresh();
    QCoro::Task<> printSummary(DayTotals totals);

signals:
    void queryChanged();
    void availableChanged();
    void selectedOrderChanged();
    void dayChanged();
    void dayTotalsChanged();
    /// A reprint waits for the operator to choose its printers.
    void reprintAsked(const tarvo::ReprintChoiceView &choice);

private:
    void showDate(QDate day);
    void readTotals();
    /// Reads the day's figures again; when they cannot be read, logs and tells "<refusal> <why>"
    /// and returns false.
    [[nodiscard]] bool readTotalsFor(const QString &refusal);
    [[nodiscard]] std::optional<HistoryEntry> entryOf(const QString &orderKey) const;

    Services m_services;
    Reprinter m_reprinter;
    HistoryListModel *m_orders;
    QString m_query;
    std::optional<HistoryEntry> m_selected;
    QDate m_day = QDate::currentDate();
    DayTotals m_totals;
    QString m_totalsProblem;
};

} // namespace tarvo
