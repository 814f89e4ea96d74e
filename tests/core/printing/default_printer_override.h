/*
 * Wraps a print backend and rewrites which listed printer is marked as the default, while print
 * jobs pass unchanged to the wrapped backend.
 */
#pragma once

#include <memory>
#include <optional>

#include "printing/print_backend.h"

namespace tarvo::test {

/// A real backend whose default-printer mark is moved to another printer, or removed.
class DefaultPrinterOverride : public PrintBackend {
public:
    DefaultPrinterOverride(std::shared_ptr<PrintBackend> real, std::optional<QString> defaultId)
        : m_real(std::move(real))
        , m_defaultId(std::move(defaultId)) {}

    QCoro::Task<QList<PrinterInfo>> listPrinters() override {
        // Copied into the coroutine, so that what runs after the co_await does not depend on this
        // object still being alive.
        const auto real = m_real;
        const auto defaultId = m_defaultId;
        QList<PrinterInfo> printers = co_await real->listPrinters();
        // An unset id clears every mark, and so does an id that no printer has.
        for (PrinterInfo &printer : printers)
            printer.isDefault = defaultId && printer.id == *defaultId;
        co_return printers;
    }

    QCoro::Task<> printPdf(QString printerId, QByteArray pdf, QString jobName, QSizeF pageSize) override {
        return m_real->printPdf(std::move(printerId), std::move(pdf), std::move(jobName), pageSize);
    }

private:
    std::shared_ptr<PrintBackend> m_real;
    std::optional<QString> m_defaultId;
};

} // namespace tarvo::test
