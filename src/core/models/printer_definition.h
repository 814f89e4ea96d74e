#pragma once

#include <optional>

#include <QString>

#include "models/item_filter.h"
#include "models/printer_setting.h"

namespace tarvo {

/// One printer of the installation: where it prints, on what paper, which kind of ticket, how many
/// copies, and which items of an order it takes.
///
/// An installation that names no printers has one: the customer receipt printer of its [printing]
/// settings, whose paper and copies are the printer panel's.
struct PrinterDefinition {
    enum class Kind {
        Receipt, ///< the customer's receipt, with prices and totals
        Kitchen, ///< a ticket to cook from: large, plain, no money
    };
    enum class Backend { Cups, Folder, EscPos };

    /// The name of the one printer of an installation that names none.
    static constexpr auto printingSectionName = "Receipt";

    QString name;
    Kind kind = Kind::Receipt;
    Backend backend = Backend::Cups;
    QString queue;     ///< a CUPS queue by name; empty: the computer's default printer
    QString folder;    ///< where the folder printer writes; empty: the data folder's "receipts"
    QString device;    ///< an ESC/POS printer: "tcp://HOST:PORT" or a device file (PrinterDevice)
    int widthDots = 0; ///< what an ESC/POS printer prints across; 0: from the paper
    /// "Page size 80mm" or "Page size 52mm"; empty: the printer panel's.
    QString pageFormat;
    std::optional<int> copies; ///< none: the printer panel's
    ItemFilter items;
    /// The printer of an installation that names none, made from [printing].
    bool fromPrintingSection = false;

    /// The print settings this printer's tickets are made with. A customer receipt takes the
    /// printer panel's `panel` with this printer's paper, width and copies where it names them; a
    /// kitchen ticket uses none of the panel's choices and always ends where the ticket does.
    [[nodiscard]] PrinterSetting settingFrom(const PrinterSetting &panel) const;

    /// "customer receipt" or "kitchen ticket".
    [[nodiscard]] static QString kindName(Kind kind);
    /// What --check-config says of it: kind, destination, paper, copies and items; never a secret.
    [[nodiscard]] QString shown() const;

    friend bool operator==(const PrinterDefinition &, const PrinterDefinition &) = default;
};

} // namespace tarvo
