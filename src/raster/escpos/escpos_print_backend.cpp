#include "escpos/escpos_print_backend.h"

#include <algorithm>
#include <array>

#include "errors.h"
#include "escpos/device_file_link.h"
#include "escpos/escpos_commands.h"
#include "escpos/printer_status.h"
#include "escpos/tcp_link.h"

namespace tarvo {

EscPosPrintBackend::EscPosPrintBackend(PrinterDevice device, int widthDots, Timing timing)
    : m_device(std::move(device))
    , m_widthDots(widthDots)
    , m_timing(timing)
    , m_raster(std::make_shared<ReceiptRaster>()) {}

std::shared_ptr<EscPosPrintBackend> EscPosPrintBackend::fromConfig(const StationConfig &config) {
    const Timing timing{std::max(config.requestDeadline, config.transferTimeout), config.transferTimeout};
    return std::make_shared<EscPosPrintBackend>(PrinterDevice::parse(config.printDevice),
                                                config.printWidthDots, timing);
}

QCoro::Task<QList<PrinterInfo>> EscPosPrintBackend::listPrinters() {
    co_return QList<PrinterInfo>{
        {m_device.shown(), QStringLiteral("receipt printer ") + m_device.shown(), true}};
}

QCoro::Task<> EscPosPrintBackend::printPdf(QString, QByteArray, QString, QSizeF) {
    throw IoError(
        QStringLiteral("the receipt printer %1 prints receipts from their layout, not PDF documents")
            .arg(m_device.shown()));
    co_return;
}

int EscPosPrintBackend::widthDots(const PrinterSetting &setting) const {
    if (m_widthDots > 0)
        return m_widthDots;
    return PageFormat::fromSetting(setting.pageFormat).width < PageFormat::fromSetting({}).width
               ? narrowWidthDots
               : wideWidthDots;
}

std::optional<PageFormat> EscPosPrintBackend::paintedPageFormat(const PrinterSetting &setting) const {
    return ReceiptRaster::rollFormat(widthDots(setting));
}

std::shared_ptr<FallbackGlyphs> EscPosPrintBackend::fallbackGlyphs() const {
    return m_raster->fallback();
}

QImage EscPosPrintBackend::picture(const ReceiptDocument &receipt) {
    // The receipt was laid out on rollFormat(): its width gives the dots back exactly.
    return m_raster->paint(receipt, ReceiptRaster::widthDotsOf(receipt.pages.front().format));
}

QByteArray EscPosPrintBackend::receiptBytes(const ReceiptDocument &receipt) {
    return EscPosCommands::receipt(picture(receipt));
}

void EscPosPrintBackend::LinkDeleter::operator()(EscPosLink *link) const {
    if (auto *object = dynamic_cast<QObject *>(link))
        object->deleteLater();
    else
        delete link;
}

EscPosPrintBackend::LinkPointer EscPosPrintBackend::makeLink() const {
    if (m_device.isNetwork())
        return LinkPointer(new TcpLink(m_device.host, m_device.port, m_timing.stall));
    return LinkPointer(new DeviceFileLink(m_device.path, m_timing.stall));
}

QCoro::Task<> EscPosPrintBackend::printLayout(QString, std::shared_ptr<const ReceiptDocument> receipt,
                                              QString) {
    const QByteArray bytes = receiptBytes(*receipt);
    const QDeadlineTimer deadline(m_timing.deadline);
    const LinkPointer link = makeLink();
    co_await link->open(deadline);
    co_await checkStatus(*link, deadline, false);
    co_await link->write(bytes, deadline);
    co_await checkStatus(*link, deadline, true);
}

QCoro::Task<> EscPosPrintBackend::checkStatus(EscPosLink &link, QDeadlineTimer deadline, bool afterJob) {
    if (!link.carriesAnswers())
        co_return;
    // A printer that is there answers at once, even when stopped; the job's deadline still rules.
    const QDeadlineTimer statusDeadline = std::min(deadline, QDeadlineTimer(statusTime));
    QByteArray answers;
    // Not a braced list in the loop: GCC 12 loses such a temporary across a co_await.
    static constexpr std::array requests{EscPosCommands::Status::Printer, EscPosCommands::Status::Offline,
                                         EscPosCommands::Status::Paper};
    for (const EscPosCommands::Status which : requests) {
        const QByteArray request = EscPosCommands::statusRequest(which);
        const std::optional<QByteArray> answer = co_await link.ask(request, 1, statusDeadline);
        if (!answer)
            throw IoError(afterJob
                              ? QStringLiteral("no status answer after the receipt: it may not have printed")
                              : QStringLiteral("no status answer: the printer is off or busy"));
        answers += *answer;
    }
    const std::optional<PrinterStatus> status = PrinterStatus::fromAnswers(answers);
    if (!status)
        throw IoError(
            QStringLiteral("the printer answers status requests with bytes that are not ESC/POS status"));
    if (const std::optional<QString> problem = status->problem())
        throw IoError(*problem);
}

} // namespace tarvo
