#pragma once

#include <QtGlobal>

#ifdef Q_OS_WIN

#include <chrono>

#include <QString>

#include "escpos/escpos_link.h"

namespace tarvo {

/// A receipt printer installed in the Windows spooler, sent the same ESC/POS bytes as one job of
/// the RAW data type, so that no driver renders them. The spooler carries no answers: the
/// printer's status stays unknown, as with a device file.
///
/// Written and reviewed by reading; it is built on Windows only.
class WindowsSpoolerLink : public EscPosLink {
public:
    WindowsSpoolerLink(QString printerName, std::chrono::milliseconds stallTime);
    ~WindowsSpoolerLink() override;
    WindowsSpoolerLink(const WindowsSpoolerLink &) = delete;
    WindowsSpoolerLink &operator=(const WindowsSpoolerLink &) = delete;

    [[nodiscard]] QCoro::Task<> open(QDeadlineTimer deadline) override;
    [[nodiscard]] QCoro::Task<> write(QByteArray bytes, QDeadlineTimer deadline) override;
    [[nodiscard]] QCoro::Task<std::optional<char>> ask(QByteArray request, AnswerTest isAnswer,
                                                       QDeadlineTimer deadline) override;
    [[nodiscard]] bool carriesAnswers() const override { return false; }
    [[nodiscard]] qint64 taken() const override { return m_taken; }

private:
    void endJob();

    QString m_printerName;
    std::chrono::milliseconds m_stallTime;
    void *m_printer = nullptr; ///< the spooler's HANDLE
    bool m_inDocument = false;
    qint64 m_taken = 0;
};

} // namespace tarvo

#endif
