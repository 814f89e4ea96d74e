#include "escpos/windows_spooler_link.h"

#ifdef Q_OS_WIN

#include <windows.h>
#include <winspool.h>

#include <QFuture>
#include <QtConcurrent>

#include <QCoroFuture>

#include "errors.h"

namespace tarvo {
namespace {

QString lastError() {
    return QString::fromStdString(std::system_category().message(static_cast<int>(GetLastError())));
}

} // namespace

WindowsSpoolerLink::WindowsSpoolerLink(QString printerName, std::chrono::milliseconds stallTime)
    : m_printerName(std::move(printerName))
    , m_stallTime(stallTime) {}

WindowsSpoolerLink::~WindowsSpoolerLink() {
    endJob();
}

void WindowsSpoolerLink::endJob() {
    if (!m_printer)
        return;
    // Ending the document hands the job to the printer; closing alone would leave it in the queue.
    if (m_inDocument) {
        EndPagePrinter(m_printer);
        EndDocPrinter(m_printer);
    }
    ClosePrinter(m_printer);
    m_printer = nullptr;
    m_inDocument = false;
}

QCoro::Task<> WindowsSpoolerLink::open(QDeadlineTimer deadline) {
    Q_UNUSED(deadline)
    std::wstring name = m_printerName.toStdWString();
    HANDLE printer = nullptr;
    if (!OpenPrinterW(name.data(), &printer, nullptr))
        throw IoError(QStringLiteral("cannot open the printer %1: %2").arg(m_printerName, lastError()));
    m_printer = printer;
    wchar_t documentName[] = L"Receipt";
    wchar_t dataType[] = L"RAW"; // the bytes go to the printer as they are
    DOC_INFO_1W document{documentName, nullptr, dataType};
    if (StartDocPrinterW(m_printer, 1, reinterpret_cast<LPBYTE>(&document)) == 0 ||
        !StartPagePrinter(m_printer))
        throw IoError(QStringLiteral("the printer %1 refuses a job: %2").arg(m_printerName, lastError()));
    m_inDocument = true;
    co_return;
}

QCoro::Task<> WindowsSpoolerLink::write(QByteArray bytes, QDeadlineTimer deadline) {
    // WritePrinter blocks until the spooler took the bytes, which it keeps on its own disk: off the
    // thread that runs the window. A call cannot be cancelled, so the deadline is not enforced here;
    // the spooler itself answers at once or reports the error.
    Q_UNUSED(deadline)
    HANDLE printer = m_printer;
    struct Outcome {
        DWORD count = 0;
        QString error; // GetLastError belongs to the thread that failed
    };
    QFuture<Outcome> running = QtConcurrent::run([printer, bytes] {
        Outcome outcome;
        if (!WritePrinter(printer, const_cast<char *>(bytes.constData()), static_cast<DWORD>(bytes.size()),
                          &outcome.count))
            outcome.error = lastError();
        return outcome;
    });
    const Outcome outcome = co_await running;
    m_taken = outcome.count;
    if (outcome.count != static_cast<DWORD>(bytes.size()))
        throw IoError(QStringLiteral("the printer %1 took %2 of %3 bytes: %4")
                          .arg(m_printerName)
                          .arg(outcome.count)
                          .arg(bytes.size())
                          .arg(outcome.error));
    endJob();
}

QCoro::Task<std::optional<char>> WindowsSpoolerLink::ask(QByteArray request, AnswerTest isAnswer,
                                                         QDeadlineTimer deadline) {
    Q_UNUSED(request)
    Q_UNUSED(isAnswer)
    Q_UNUSED(deadline)
    co_return std::nullopt;
}

} // namespace tarvo

#endif
