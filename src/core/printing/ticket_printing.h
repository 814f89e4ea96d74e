#pragma once

#include <memory>

#include <QByteArray>
#include <QString>

#include <QCoroTask>

#include "models/order_model.h"
#include "models/printer_setting.h"
#include "models/printer_ticket.h"
#include "printing/print_backend.h"
#include "receipt/receipt_document.h"

namespace tarvo {

/// How `ticket` looks on `backend` with `setting` (PrinterDefinition::settingFrom): a customer
/// receipt as generatePDF lays it out, a kitchen ticket on the setting's paper, or at the width of
/// a printer that paints. Throws what the layouts throw for an order they cannot use.
[[nodiscard]] ReceiptDocument ticketDocument(const OrderModel &order, const PrinterTicket &ticket,
                                             const PrinterSetting &setting, const PrintBackend &backend,
                                             const QString &serverLabel = {},
                                             const QString &reprintMark = {});

/// A kitchen ticket as PDF bytes, on the setting's paper.
[[nodiscard]] QByteArray kitchenTicketPdf(const OrderModel &order, const PrinterTicket &ticket,
                                          const PrinterSetting &setting, const QString &serverLabel = {},
                                          const QString &reprintMark = {});

/// Prints `ticket` on `backend` (PrintBackendFactory::create for its printer), once per copy of the
/// printer's setting made from the printer panel's `panel`. A customer receipt is exactly what
/// generatePDF prints; a kitchen ticket's copies are each a job named "Document" followed by the
/// log line "Kitchen ticket printed to <printer>". Fails as generatePDF does.
QCoro::Task<> printTicket(OrderModel order, PrinterTicket ticket, std::shared_ptr<PrintBackend> backend,
                          PrinterSetting panel, QString serverLabel = {}, QString reprintMark = {});

} // namespace tarvo
