/*
 * Builds the list of printers a reprint offers and reads the choice back out of it. `of` settles
 * the order, the availability and the initial checks; `asks` and `checkedNames` work on the
 * options alone, so they also serve a list whose checks the operator has changed.
 */
#include "printing/reprint_choice.h"

#include <algorithm>

#include "printing/ticket_routing.h"

namespace tarvo {
namespace {

ReprintOption optionFor(const OrderModel &order, const PrinterDefinition &printer) {
    // Filled by position, so the values must follow the order of ReprintOption's fields; the empty
    // last one leaves the printer offered.
    ReprintOption option{printer.name, printer.kind, printer.kind == PrinterDefinition::Kind::Receipt, {}};
    if (printer.kind != PrinterDefinition::Kind::Kitchen)
        return option;
    try {
        if (TicketRouting::itemsFor(order, printer).isEmpty())
            option.unavailable = QStringLiteral("No items of this order");
    } catch (const std::exception &) {
        // An order whose items cannot be read is offered: printing it says why it cannot.
    }
    return option;
}

} // namespace

QList<ReprintOption> ReprintChoice::of(const OrderModel &order, const QList<PrinterDefinition> &printers) {
    QList<ReprintOption> options;
    for (const PrinterDefinition::Kind kind :
         {PrinterDefinition::Kind::Receipt, PrinterDefinition::Kind::Kitchen}) {
        for (const PrinterDefinition &printer : printers) {
            if (printer.kind == kind)
                options.append(optionFor(order, printer));
        }
    }
    const bool anyChecked =
        std::any_of(options.cbegin(), options.cend(), [](const ReprintOption &o) { return o.checked; });
    if (!anyChecked) {
        // Reached only without a receipt printer, since `optionFor` checks each of those. With
        // kitchen printers A (no items) and B (two items), B gets checked; if none can print,
        // nothing is.
        const auto first =
            std::find_if(options.begin(), options.end(), [](const ReprintOption &o) { return o.offered(); });
        if (first != options.end())
            first->checked = true;
    }
    return options;
}

bool ReprintChoice::asks(const QList<ReprintOption> &options) {
    return std::count_if(options.cbegin(), options.cend(),
                         [](const ReprintOption &o) { return o.offered(); }) > 1;
}

QStringList ReprintChoice::checkedNames(const QList<ReprintOption> &options) {
    QStringList names;
    for (const ReprintOption &option : options) {
        if (option.checked && option.offered())
            names.append(option.printer);
    }
    return names;
}

} // namespace tarvo
