#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include "models/order_model.h"
#include "presentation/reprint_choice_view.h"
#include "printing/printer_service.h"

namespace tarvo {

class DialogService;

/// The "Print" of a details panel, for the orders page and the history alike: with one printer
/// that can print the order it prints at once; with more, it asks which (the view shows the
/// question); it then prints on the chosen ones and tells each printer that failed.
class Reprinter {
public:
    Reprinter(PrinterService printer, DialogService *dialogs);

    /// The question for `order`, none when there is nothing to choose.
    [[nodiscard]] std::optional<ReprintChoiceView> question(const OrderModel &order) const;
    /// Prints on the printers checked by default: what the operator gets without a question.
    QCoro::Task<> printChecked(OrderModel order);
    /// Prints on `printers`, and tells each failure in its own dialog.
    QCoro::Task<> printOn(OrderModel order, QStringList printers);

private:
    PrinterService m_printer;
    QPointer<DialogService> m_dialogs;
};

} // namespace tarvo
