/*
 * Works out the settings a printer's tickets are made with and describes the printer in one line.
 * settingFrom starts from the panel's settings, or from the defaults for a kitchen ticket, and
 * lays the paper, copies and width named here over them.
 */
#include "models/printer_definition.h"

#include <QStringList>

#include "models/printer_device.h"

namespace tarvo {

PrinterSetting PrinterDefinition::settingFrom(const PrinterSetting &panel) const {
    if (fromPrintingSection)
        return panel; // an installation that names no printers prints exactly as it always did
    PrinterSetting setting = kind == Kind::Kitchen ? PrinterSetting{} : panel;
    // An empty format or absent copies leaves the starting value, which for a kitchen ticket is
    // the 80mm page and one copy.
    if (!pageFormat.isEmpty())
        setting.pageFormat = pageFormat;
    if (copies)
        setting.copies = *copies;
    if (kind == Kind::Kitchen) {
        // Copied even when 0, which leaves the width to the page size.
        setting.headDots = widthDots;
        setting.fitPageToReceipt = true;
    } else if (setting.headDots == 0) {
        // The panel's head width comes first, as it always did for the one receipt printer.
        setting.headDots = widthDots;
    }
    return setting;
}

QString PrinterDefinition::kindName(Kind kind) {
    return kind == Kind::Kitchen ? QStringLiteral("kitchen ticket") : QStringLiteral("customer receipt");
}

QString PrinterDefinition::shown() const {
    QString where;
    switch (backend) {
    case Backend::Cups:
        where =
            queue.isEmpty() ? QStringLiteral("the default printer") : QStringLiteral("CUPS queue ") + queue;
        break;
    case Backend::Folder:
        where = QStringLiteral("folder ") +
                (folder.isEmpty() ? QStringLiteral("receipts (data folder)") : folder);
        break;
    case Backend::EscPos:
        where = QStringLiteral("ESC/POS ") + PrinterDevice::parse(device).shown();
        break;
    }
    QStringList parts{kindName(kind), where};
    // A width in dots hides the page format here; otherwise "Page size 80mm" is shortened to
    // "80mm".
    if (widthDots > 0)
        parts << QStringLiteral("%1 dots").arg(widthDots);
    else if (!pageFormat.isEmpty())
        parts << QString(pageFormat).remove(QStringLiteral("Page size "));
    else
        parts << QStringLiteral("paper of the printer panel");
    if (copies)
        parts << (*copies == 1 ? QStringLiteral("1 copy") : QStringLiteral("%1 copies").arg(*copies));
    else
        parts << QStringLiteral("copies of the printer panel");
    parts << items.shown();
    // A receipt printer "Bar" with 80mm paper and two copies reads "Bar: customer receipt, the
    // default printer, 80mm, 2 copies, all items".
    return name + QStringLiteral(": ") + parts.join(QStringLiteral(", "));
}

} // namespace tarvo
