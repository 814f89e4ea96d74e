#pragma once

#include <memory>

#include <QByteArray>

#include <QCoroTask>

#include "models/order_model.h"
#include "models/printer_setting.h"
#include "printing/print_backend.h"
#include "receipt/receipt_document.h"

namespace tarvo {

/// The receipt of one order as PDF bytes, laid out with the given settings, `serverLabel` naming its
/// server at the top. Throws what ReceiptLayout::layOut throws for an order it cannot use, IoError
/// when the PDF cannot be written.
[[nodiscard]] QByteArray receiptPdf(const OrderModel &order, const PrinterSetting &setting,
                                    const QString &serverLabel = {}, const QString &reprintMark = {});

/// Prints the order's receipt with `setting` on the default printer, once per copy, each copy a job
/// named "Document" followed by the log line "Order printed to <printer>".
///
/// `serverLabel` names the order's server at the top of the receipt (ServerLabel). Everything that can
/// fail before printing (the order's values, no default printer) fails before the first copy; a
/// refused copy ends it with that error.
/// `reprintMark`, when not empty, stands above everything (ReceiptLayout::setReprintMark).
QCoro::Task<> generatePDF(OrderModel order, std::shared_ptr<PrintBackend> backend, PrinterSetting setting,
                          QString serverLabel = {}, QString reprintMark = {});

/// Prints a laid-out document (not an order's receipt) on the default printer, once per copy of
/// `copies`, each copy a job named "Document" followed by the log line `logged` and the printer's name.
QCoro::Task<> printDocument(ReceiptDocument document, std::shared_ptr<PrintBackend> backend, double copies,
                            QString logged);

} // namespace tarvo
