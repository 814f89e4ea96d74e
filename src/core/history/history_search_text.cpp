/*
 * Builds the folded text that is kept for an order and folds typed words in the same way. Both
 * must go through fold(), or a search would miss text that differs in form alone.
 */
#include "history/history_search_text.h"

namespace tarvo {
namespace {

QString digitsOf(const QString &text) {
    QString digits;
    for (const QChar c : text) {
        if (c.isDigit())
            digits.append(c);
    }
    return digits;
}

} // namespace

QString HistorySearchText::fold(const QString &text) {
    QString folded;
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    folded.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        // Decomposition has split "é" into "e" and a combining accent, so dropping the accent
        // leaves the plain letter.
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        folded.append(c.isSpace() || c.category() == QChar::Other_Control ? QChar(u' ') : c);
    }
    return folded.toCaseFolded().simplified();
}

QString HistorySearchText::of(const OrderModel &order) {
    const QString tel = order.customer_tel.value_or(QString());
    QString address = order.delAdd.value_or(QString());
    address.replace(QStringLiteral("<br>"), QStringLiteral(" "));
    // A typed word holds no blank, so with " | " between the parts it cannot match across two of
    // them.
    const QStringList parts{order.order_id.value_or(QString()), order.customer_name.value_or(QString()), tel,
                            digitsOf(tel), address};
    return fold(parts.join(QStringLiteral(" | ")));
}

QStringList HistorySearchText::words(const QString &typed) {
    return fold(typed).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace tarvo
