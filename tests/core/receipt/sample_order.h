#pragma once

#include <QString>
#include <QStringList>

#include "models/order_model.h"
#include "models/printer_setting.h"
#include "receipt/receipt_document.h"

namespace tarvo::test {

/// A complete delivery order of 1 March 2024, 2:05 PM, paid by card, three items.
OrderModel sampleOrder(const QString &id = QStringLiteral("101"));

/// `count` priced item lines "1x Item <n> - 2.50" joined as an order's `items` text.
QString itemLines(int count);

/// Writes the print settings file with these values.
void writeSettings(const PrinterSetting &setting);

/// The texts of every run of a laid-out page, in drawing order.
QStringList runTexts(const ReceiptPage &page);
/// The texts of every run of every page, in printing order.
QStringList runTexts(const ReceiptDocument &document);

} // namespace tarvo::test
