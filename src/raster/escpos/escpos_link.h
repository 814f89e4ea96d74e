#pragma once

#include <functional>
#include <optional>

#include <QByteArray>
#include <QDeadlineTimer>

#include <QCoroTask>

namespace tarvo {

/// The way bytes reach a receipt printer and its answers come back: a network connection or a
/// device file. Every wait ends by its deadline; none blocks the thread.
class EscPosLink {
public:
    /// Whether a byte that came back is the answer looked for, not stray data.
    using AnswerTest = std::function<bool(char)>;

    virtual ~EscPosLink() = default;

    /// Throws IoError when the printer cannot be reached by `deadline`.
    [[nodiscard]] virtual QCoro::Task<> open(QDeadlineTimer deadline) = 0;
    /// Completes once the printer has taken every byte. Throws IoError when the link drops before
    /// it did, or when the printer stops taking bytes for the stall time or has not taken them all
    /// by `deadline`; taken() then says how many it took.
    [[nodiscard]] virtual QCoro::Task<> write(QByteArray bytes, QDeadlineTimer deadline) = 0;
    /// Sends `request` and reads until a byte that `isAnswer` accepts, skipping others; none when
    /// none came by `deadline` or the link cannot carry answers. Throws IoError when the link drops.
    [[nodiscard]] virtual QCoro::Task<std::optional<char>> ask(QByteArray request, AnswerTest isAnswer,
                                                               QDeadlineTimer deadline) = 0;
    /// Whether answers can come back at all: a device file written to carries none.
    [[nodiscard]] virtual bool carriesAnswers() const = 0;
    /// How many bytes of the last write the printer took.
    [[nodiscard]] virtual qint64 taken() const = 0;
};

} // namespace tarvo
