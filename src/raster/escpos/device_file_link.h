#pragma once

#include <chrono>

#include <QObject>
#include <QString>

#include "escpos/escpos_link.h"

namespace tarvo {

/// A receipt printer reached through a device file (/dev/usb/lp0, a serial port, a pipe): written
/// without blocking, and carrying no answers, so the printer's status stays unknown.
class DeviceFileLink : public QObject, public EscPosLink {
    Q_OBJECT

public:
    DeviceFileLink(QString path, std::chrono::milliseconds stallTime);
    ~DeviceFileLink() override;
    DeviceFileLink(const DeviceFileLink &) = delete;
    DeviceFileLink &operator=(const DeviceFileLink &) = delete;

    [[nodiscard]] QCoro::Task<> open(QDeadlineTimer deadline) override;
    [[nodiscard]] QCoro::Task<> write(QByteArray bytes, QDeadlineTimer deadline) override;
    [[nodiscard]] QCoro::Task<std::optional<char>> ask(QByteArray request, AnswerTest isAnswer,
                                                       QDeadlineTimer deadline) override;
    [[nodiscard]] bool carriesAnswers() const override { return false; }
    [[nodiscard]] qint64 taken() const override { return m_taken; }

signals:
    /// The device takes bytes again.
    void writable();

private:
    QString m_path;
    std::chrono::milliseconds m_stallTime;
    int m_fd = -1;
    qint64 m_taken = 0;
};

} // namespace tarvo
