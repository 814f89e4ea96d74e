#include "escpos/printer_status.h"

#include "printing/printer_condition.h"

namespace tarvo {
namespace {

// Every answer byte has bits 1 and 4 set and bits 0 and 7 clear, which tells it from stray data.
constexpr unsigned fixedMask = 0x93;
constexpr unsigned fixedBits = 0x12;

constexpr unsigned offlineBit = 0x08;   // printer status
constexpr unsigned coverOpenBit = 0x04; // offline cause
constexpr unsigned paperStopBit = 0x20; // offline cause: stopped at the paper's end
constexpr unsigned errorBit = 0x40;     // offline cause
constexpr unsigned paperEndBits = 0x60; // paper sensor

} // namespace

bool PrinterStatus::isAnswer(char byte) {
    return (static_cast<unsigned char>(byte) & fixedMask) == fixedBits;
}

std::optional<PrinterStatus> PrinterStatus::fromAnswers(const QByteArray &answers) {
    if (answers.size() != 3)
        return std::nullopt;
    for (const char answer : answers) {
        if (!isAnswer(answer))
            return std::nullopt;
    }
    const auto bits = [&answers](int index) {
        return static_cast<unsigned char>(answers.at(index));
    };
    PrinterStatus status;
    status.offline = (bits(0) & offlineBit) != 0;
    status.coverOpen = (bits(1) & coverOpenBit) != 0;
    status.paperOut = (bits(1) & paperStopBit) != 0 || (bits(2) & paperEndBits) != 0;
    status.failed = (bits(1) & errorBit) != 0;
    return status;
}

std::optional<QString> PrinterStatus::problem() const {
    // The most specific cause first: an open cover or no paper also put the printer offline.
    if (coverOpen)
        return PrinterCondition::coverOpen();
    if (paperOut)
        return PrinterCondition::paperOut();
    if (failed)
        return QStringLiteral("printer error (cutter jammed or head too hot): switch the printer off and on");
    if (offline)
        return PrinterCondition::offline();
    return std::nullopt;
}

} // namespace tarvo
