#pragma once

#include <optional>

#include <QByteArray>
#include <QDeadlineTimer>

#include <QCoroTask>

namespace tarvo {

/// The way bytes reach a receipt printer and its answers come back: a network connection or a
/// device file. Every wait ends by its deadline; none blocks the thread.
class EscPosLink {
public:
    virtual ~EscPosLink() = default;

    /// Throws IoError when the printer cannot be reached by `deadline`.
    [[nodiscard]] virtual QCoro::Task<> open(QDeadlineTimer deadline) = 0;
    /// Completes once the printer has taken every byte. Throws IoError when the link drops, or when
    /// the printer stops taking bytes for the stall time or has not taken them all by `deadline`.
    [[nodiscard]] virtual QCoro::Task<> write(QByteArray bytes, QDeadlineTimer deadline) = 0;
    /// Sends `request` and reads an answer of `size` bytes; none when none came by `deadline` or the
    /// link cannot carry answers. Throws IoError when the link drops.
    [[nodiscard]] virtual QCoro::Task<std::optional<QByteArray>> ask(QByteArray request, qsizetype size,
                                                                     QDeadlineTimer deadline) = 0;
    /// Whether answers can come back at all: a device file written to carries none.
    [[nodiscard]] virtual bool carriesAnswers() const = 0;
};

} // namespace tarvo
