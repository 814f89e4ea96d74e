#include "printing/cups_print_backend.h"

#include <cmath>
#include <memory>

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include "errors.h"
#include "printing/cups_library.h"

namespace tarvo {
namespace {

// How long one call may wait on the scheduler before the job counts as failed.
constexpr int connectTimeoutMs = 30000;
constexpr double ioTimeoutSeconds = 30.0;

const CupsLibrary &cups() {
    return CupsLibrary::get();
}

// Opens libcups, on the pool thread so that its first load never holds up the window; a station
// that cannot open it says why instead of printing.
QString cupsMissing() {
    try {
        (void)cups();
        return {};
    } catch (const IoError &error) {
        return error.text();
    }
}

struct DestsDeleter {
    int count = 1;
    void operator()(cups_dest_t *dests) const { cups().cupsFreeDests(count, dests); }
};
using DestsPtr = std::unique_ptr<cups_dest_t, DestsDeleter>;

struct HttpDeleter {
    void operator()(http_t *http) const { cups().httpClose(http); }
};
using HttpPtr = std::unique_ptr<http_t, HttpDeleter>;

struct InfoDeleter {
    void operator()(cups_dinfo_t *info) const { cups().cupsFreeDestInfo(info); }
};
using InfoPtr = std::unique_ptr<cups_dinfo_t, InfoDeleter>;

// The job's options, freed with the job's request.
class JobOptions {
public:
    JobOptions(const JobOptions &) = delete;
    JobOptions &operator=(const JobOptions &) = delete;
    ~JobOptions() { cups().cupsFreeOptions(m_count, m_options); }

    // Paper of the document's own page size (a PWG custom size, in hundredths of a millimetre) and
    // no scaling: the printer's default paper must neither shrink nor move the receipt.
    explicit JobOptions(QSizeF pagePoints) {
        const auto hundredthsOfMm = [](double points) {
            return static_cast<int>(std::lround(points * 2540.0 / 72.0));
        };
        char media[IPP_MAX_NAME];
        cups().pwgFormatSizeName(media, sizeof media, "custom", nullptr, hundredthsOfMm(pagePoints.width()),
                                 hundredthsOfMm(pagePoints.height()), "mm");
        add("media", media);
        add("print-scaling", "none");
    }

    [[nodiscard]] int count() const { return m_count; }
    [[nodiscard]] cups_option_t *options() const { return m_options; }

private:
    void add(const char *name, const char *value) {
        m_count = cups().cupsAddOption(name, value, m_count, &m_options);
    }

    int m_count = 0;
    cups_option_t *m_options = nullptr;
};

// Results cross from the pool thread as values: an exception would reach the UI thread only as
// QUnhandledException.
struct Listing {
    QList<PrinterInfo> printers;
    QString error;
};

QString lastError() {
    return QString::fromUtf8(cups().cupsLastErrorString());
}

bool failed(ipp_status_t status) {
    return status > IPP_STATUS_OK_CONFLICTING;
}

PrinterInfo toPrinterInfo(const cups_dest_t &dest) {
    QString id = QString::fromUtf8(dest.name);
    if (dest.instance)
        id += QLatin1Char('/') + QString::fromUtf8(dest.instance);
    const QString info =
        QString::fromUtf8(cups().cupsGetOption("printer-info", dest.num_options, dest.options));
    return {id, info.isEmpty() ? id : info, dest.is_default != 0};
}

Listing readDestinations() {
    if (QString missing = cupsMissing(); !missing.isEmpty())
        return {{}, std::move(missing)};
    cups_dest_t *raw = nullptr;
    const int count = cups().cupsGetDests2(CUPS_HTTP_DEFAULT, &raw);
    const DestsPtr dests(raw, DestsDeleter{count});
    Listing listing;
    // No destination at all is either an empty system or a scheduler that did not answer.
    if (count == 0 && failed(cups().cupsLastError()) && cups().cupsLastError() != IPP_STATUS_ERROR_NOT_FOUND)
        listing.error = QStringLiteral("cannot list printers: ") + lastError();
    for (int i = 0; i < count; ++i)
        listing.printers.append(toPrinterInfo(raw[i]));
    return listing;
}

QString sendDocument(http_t *http, cups_dest_t *dest, cups_dinfo_t *info, int job, const QByteArray &pdf,
                     const QByteArray &title) {
    if (cups().cupsStartDestDocument(http, dest, info, job, title.constData(), CUPS_FORMAT_PDF, 0, nullptr,
                                     1) != HTTP_STATUS_CONTINUE)
        return lastError();
    if (cups().cupsWriteRequestData(http, pdf.constData(), static_cast<size_t>(pdf.size())) !=
        HTTP_STATUS_CONTINUE)
        return lastError();
    if (failed(cups().cupsFinishDestDocument(http, dest, info)))
        return lastError();
    return {};
}

// Every request goes to the scheduler (CUPS_SERVER or the client configuration) over one connection
// of this job's own, so a timeout applies and nothing is shared with other threads.
QString submitJob(const QString &printerId, const QByteArray &pdf, const QString &jobName, QSizeF pageSize) {
    if (QString missing = cupsMissing(); !missing.isEmpty())
        return missing;
    const HttpPtr http(cups().httpConnect2(cups().cupsServer(), cups().ippPort(), nullptr, AF_UNSPEC,
                                           cups().cupsEncryption(), 1, connectTimeoutMs, nullptr));
    if (!http)
        return QStringLiteral("cannot reach the print scheduler: ") + lastError();
    cups().httpSetTimeout(http.get(), ioTimeoutSeconds, nullptr, nullptr);
    const QByteArray name = printerId.section(QLatin1Char('/'), 0, 0).toUtf8();
    const QByteArray instance = printerId.section(QLatin1Char('/'), 1).toUtf8();
    const DestsPtr dest(cups().cupsGetNamedDest(http.get(), name.constData(),
                                                instance.isEmpty() ? nullptr : instance.constData()));
    if (!dest)
        return QStringLiteral("no printer %1: %2").arg(printerId, lastError());
    const InfoPtr info(cups().cupsCopyDestInfo(http.get(), dest.get()));
    if (!info)
        return QStringLiteral("cannot read printer %1: %2").arg(printerId, lastError());
    const QByteArray title = jobName.toUtf8();
    int job = 0;
    const JobOptions options(pageSize);
    if (failed(cups().cupsCreateDestJob(http.get(), dest.get(), info.get(), &job, title.constData(),
                                        options.count(), options.options())))
        return QStringLiteral("printer %1 refused the job: %2").arg(printerId, lastError());
    const QString error = sendDocument(http.get(), dest.get(), info.get(), job, pdf, title);
    if (error.isEmpty())
        return {};
    // A job the document never fully reached would wait in the queue for ever.
    cups().cupsCancelDestJob(http.get(), dest.get(), job);
    return QStringLiteral("printer %1 did not take the document: %2").arg(printerId, error);
}

} // namespace

QCoro::Task<QList<PrinterInfo>> CupsPrintBackend::listPrinters() {
    const Listing listing = co_await QtConcurrent::run(&readDestinations);
    if (!listing.error.isEmpty())
        throw IoError(listing.error);
    co_return listing.printers;
}

QCoro::Task<> CupsPrintBackend::printPdf(QString printerId, QByteArray pdf, QString jobName,
                                         QSizeF pageSize) {
    const QString error = co_await QtConcurrent::run(&submitJob, printerId, pdf, jobName, pageSize);
    if (!error.isEmpty())
        throw IoError(error);
}

} // namespace tarvo
