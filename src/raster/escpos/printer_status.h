#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

namespace tarvo {

/// What a receipt printer answers to the real-time status requests for its state, the cause of
/// being offline and its paper (DLE EOT 1, 2 and 4), read together.
struct PrinterStatus {
    bool offline = false;
    bool coverOpen = false;
    bool paperOut = false;
    bool failed = false; ///< an error the printer stopped for (cutter, head temperature)

    /// From the three answer bytes in the order asked; none when one of them is not a status byte.
    [[nodiscard]] static std::optional<PrinterStatus> fromAnswers(const QByteArray &answers);

    /// Whether `byte` can be an answer to a status request, rather than stray data.
    [[nodiscard]] static bool isAnswer(char byte);

    /// Why nothing can print now, as the operator is told it; none when it can.
    [[nodiscard]] std::optional<QString> problem() const;
};

} // namespace tarvo
