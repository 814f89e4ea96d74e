#include "escpos/escpos_print_backend.h"

#include <algorithm>
#include <array>

#include "errors.h"
#include "escpos/device_file_link.h"
#include "escpos/escpos_commands.h"
#include "escpos/printer_status.h"
#include "escpos/tcp_link.h"
#include "printing/uncertain_print.h"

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
    // The printer panel's choice, which its preview shows, before the installation's.
    if (setting.headDots > 0)
        return setting.headDots;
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
    // Painted a band of the printer's commands at a time, each band's dots put straight after the
    // last: the receipt is never held as a whole picture.
    const int width = ReceiptRaster::widthDotsOf(receipt.pages.front().format);
    const QByteArray start = EscPosCommands::initialize();
    const QByteArray end = EscPosCommands::feedAndCut();
    QByteArray bytes;
    bytes.reserve(start.size() + EscPosCommands::rasterSize(width, ReceiptRaster::heightOf(receipt)) +
                  end.size());
    bytes += start;
    m_raster->paintBands(receipt, width, EscPosCommands::bandRows,
                         [&bytes](const QImage &band) { EscPosCommands::appendRaster(bytes, band); });
    bytes += end;
    return bytes;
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

std::chrono::milliseconds EscPosPrintBackend::jobTime(int rows) const {
    // Rows at the pace of the slowest printer in use: a long receipt gets the time its paper needs.
    const double dotsPerMm = ReceiptRaster::dotsPerInch / 25.4;
    const auto printing =
        std::chrono::milliseconds(static_cast<qint64>(1000.0 * rows / (slowestMmPerSecond * dotsPerMm)));
    return m_timing.deadline + printing;
}

std::chrono::milliseconds EscPosPrintBackend::longestCopy(const ReceiptDocument *painted) const {
    if (!painted)
        return {};
    return jobTime(ReceiptRaster::heightOf(*painted)) + statusTime;
}

QCoro::Task<> EscPosPrintBackend::printLayout(QString, std::shared_ptr<const ReceiptDocument> receipt,
                                              QString) {
    const QByteArray job = receiptBytes(*receipt);
    const QDeadlineTimer deadline(jobTime(ReceiptRaster::heightOf(*receipt)));
    const LinkPointer link = makeLink();
    co_await link->open(deadline);
    co_await checkStatus(*link, deadline);
    const QByteArray owed = m_owed;
    try {
        co_await link->write(owed + job, deadline);
    } catch (const IoError &) {
        keepEnding(owed, job, link->taken());
        throw;
    }
    m_owed.clear();
    co_await confirm(*link);
}

void EscPosPrintBackend::keepEnding(const QByteArray &owed, const QByteArray &job, qint64 taken) {
    // A network printer that hangs up or is left starts afresh on the next connection; a device
    // file is one stream, where the next job would continue the picture this one left unfinished.
    if (m_device.isNetwork())
        return;
    m_owed = taken < owed.size() ? owed.mid(taken) : EscPosCommands::ending(job, taken - owed.size());
}

QCoro::Task<> EscPosPrintBackend::confirm(EscPosLink &link) {
    if (!link.carriesAnswers())
        co_return;
    // The printer took the whole receipt: only a status that says so makes it a failure, and it is
    // asked once the picture left, so it answers at once.
    std::optional<QString> problem;
    try {
        problem = co_await askStatus(link, QDeadlineTimer(statusTime));
    } catch (const IoError &error) {
        throw UncertainPrint(
            QStringLiteral("%1 after the receipt: it may not have printed; check the printer")
                .arg(error.text()));
    }
    if (problem)
        throw IoError(*problem);
}

QCoro::Task<> EscPosPrintBackend::checkStatus(EscPosLink &link, QDeadlineTimer deadline) {
    if (!link.carriesAnswers())
        co_return;
    // A printer that is there answers at once, even when stopped; the job's deadline still rules.
    const QDeadlineTimer statusDeadline = std::min(deadline, QDeadlineTimer(statusTime));
    const std::optional<QString> problem = co_await askStatus(link, statusDeadline);
    if (problem)
        throw IoError(*problem);
}

QCoro::Task<std::optional<QString>> EscPosPrintBackend::askStatus(EscPosLink &link, QDeadlineTimer deadline) {
    QByteArray answers;
    // Not a braced list in the loop: GCC 12 loses such a temporary across a co_await.
    static constexpr std::array requests{EscPosCommands::Status::Printer, EscPosCommands::Status::Offline,
                                         EscPosCommands::Status::Paper};
    for (const EscPosCommands::Status which : requests) {
        const QByteArray request = EscPosCommands::statusRequest(which);
        const std::optional<char> answer = co_await link.ask(request, &PrinterStatus::isAnswer, deadline);
        if (!answer)
            throw IoError(QStringLiteral("no status answer from the printer %1").arg(m_device.shown()));
        answers += *answer;
    }
    const std::optional<PrinterStatus> status = PrinterStatus::fromAnswers(answers);
    if (!status)
        throw IoError(
            QStringLiteral("the printer answers status requests with bytes that are not ESC/POS status"));
    co_return status->problem();
}

} // namespace tarvo
