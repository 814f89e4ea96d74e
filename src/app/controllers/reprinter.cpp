/*
 * Turns an order and the printers' options for it into a question, a print run and a dialog for
 * each failure. Both ways of printing end in printOn(): printChecked() gives it the names checked
 * by default, and an answer to question() can supply other names. The options are asked of the
 * printer service afresh in each method, so nothing is remembered between the question and the
 * print. Success is silent here.
 */
#include "controllers/reprinter.h"

#include <QDebug>

#include "models/order_key.h"
#include "printing/reprint_choice.h"
#include "reporting/log_service.h"
#include "services/dialog_service.h"
#include "storage/url_service.h"

namespace tarvo {
namespace {

QString kindText(PrinterDefinition::Kind kind) {
    return kind == PrinterDefinition::Kind::Kitchen ? QStringLiteral("Kitchen ticket")
                                                    : QStringLiteral("Customer receipt");
}

} // namespace

Reprinter::Reprinter(PrinterService printer, DialogService *dialogs)
    : m_printer(std::move(printer))
    , m_dialogs(dialogs) {}

// The title leaves out the separator when the server has no label: "Order 42 · Main" becomes
// "Order 42". An order without a URL or an id counts as having an empty one.
std::optional<ReprintChoiceView> Reprinter::question(const OrderModel &order) const {
    const QList<ReprintOption> options = m_printer.reprintOptions(order);
    if (!ReprintChoice::asks(options))
        return std::nullopt;
    const QString server = UrlService().serverLabel(order.url.value_or(QString()));
    ReprintChoiceView view{OrderKey::of(order).text(),
                           QStringLiteral("Order ") + order.order_id.value_or(QString()) +
                               (server.isEmpty() ? QString() : QStringLiteral(" · ") + server),
                           {}};
    for (const ReprintOption &option : options)
        view.printers.append(
            {option.printer, kindText(option.kind), option.checked, option.offered(), option.unavailable});
    return view;
}

QCoro::Task<> Reprinter::printChecked(OrderModel order) {
    // The names must be taken before the order is moved into printOn(). An empty list is passed on
    // too, and printOn() tells the operator.
    QStringList printers = ReprintChoice::checkedNames(m_printer.reprintOptions(order));
    co_await printOn(std::move(order), std::move(printers));
}

QCoro::Task<> Reprinter::printOn(OrderModel order, QStringList printers) {
    // From here to the end the coroutine uses only its own locals and parameters, so it doesn't
    // need this object after the wait. The guarded pointer turns null if the dialog service is
    // destroyed meanwhile, hence the check before each dialog.
    const QPointer<DialogService> dialogs = m_dialogs;
    // Read before the order is moved away below; the failure texts need each printer's kind.
    const QList<ReprintOption> options = m_printer.reprintOptions(order);
    if (printers.isEmpty()) {
        if (dialogs)
            dialogs->showErrorDialog(
                QStringLiteral("No printer of this station prints any item of this order."));
        co_return;
    }
    PrinterService printer = m_printer;
    ReprintOutcome outcome;
    try {
        outcome = co_await printer.reprint(std::move(order), std::move(printers));
    } catch (const std::exception &error) {
        // The print settings could not be read: no printer was tried.
        LogService::save(QStringLiteral("Printing an order again failed: ") +
                         QString::fromUtf8(error.what()));
        if (dialogs)
            dialogs->showErrorDialog(QStringLiteral("The receipt could not be printed: ") +
                                     QString::fromUtf8(error.what()));
        co_return;
    }
    // A name that matches no printer goes to the log only, and the other printers' failures are
    // still told.
    for (const QString &gone : outcome.unknown)
        LogService::save(
            QStringLiteral("A reprint asked for the printer %1, which this station does not have").arg(gone));
    for (const ReprintOutcome::Failure &failure : outcome.failed) {
        qWarning().noquote() << "Printing an order again failed on" << failure.printer << ":"
                             << failure.reason;
        if (!dialogs)
            continue;
        // A failed printer may be absent from the options; the text then says "receipt". A kitchen
        // printer named Grill that fails with "no paper" gives "The kitchen ticket could not be
        // printed on Grill: no paper".
        const auto option =
            std::find_if(options.cbegin(), options.cend(),
                         [&failure](const ReprintOption &o) { return o.printer == failure.printer; });
        // One printer: the words it always had.
        if (options.size() == 1)
            dialogs->showErrorDialog(QStringLiteral("The receipt could not be printed: ") + failure.reason);
        else
            dialogs->showErrorDialog(
                QStringLiteral("The %1 could not be printed on %2: %3")
                    .arg(option != options.cend() && option->kind == PrinterDefinition::Kind::Kitchen
                             ? QStringLiteral("kitchen ticket")
                             : QStringLiteral("receipt"),
                         failure.printer, failure.reason));
    }
}

} // namespace tarvo
