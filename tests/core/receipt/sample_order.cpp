/*
 * Builds the orders, item lines and settings the receipt tests start from, and flattens laid-out
 * pages into plain string lists so that a test can compare text without walking the runs.
 */
#include "sample_order.h"

#include <QTest>

#include "models/settings_model.h"
#include "storage/settings_service.h"

namespace tarvo::test {

OrderModel sampleOrder(const QString &id) {
    OrderModel order;
    order.order_id = id;
    order.customer_name = QStringLiteral("Ann Lee");
    order.customer_tel = QStringLiteral("07700 900123");
    // Three item shapes split by <br>: quantity with price, quantity without price ("1x Cola"),
    // and price without quantity ("Chips - 2.00").
    order.items = QStringLiteral("2x Burger - 5.5<br>1x Cola<br>Chips - 2.00");
    order.order_status = QStringLiteral("processing");
    order.delivery_collection = QStringLiteral("Delivery");
    order.order_total = QStringLiteral("12.50");
    order.payment_method = QStringLiteral("card");
    order.discount_value = QStringLiteral("0.00");
    order.order_time = QStringLiteral("2024-03-01 14:05:00");
    order.order_for_time = QStringLiteral("2024-03-01 14:45:00");
    order.delAdd = QStringLiteral("10 High St<br>AB1 2CD");
    return order;
}

QString itemLines(int count) {
    QStringList lines;
    for (int n = 1; n <= count; ++n)
        lines << QStringLiteral("1x Item %1 - 2.50").arg(n);
    return lines.join(QStringLiteral("<br>"));
}

void writeSettings(const PrinterSetting &setting) {
    // QVERIFY expands to a bare return on failure, so it needs a void function and leaves only
    // this helper: the calling test runs on, already marked as failed.
    QVERIFY(SettingService().save(SettingsModel{setting}));
}

QStringList runTexts(const ReceiptPage &page) {
    QStringList texts;
    for (const TextRun &run : page.content.runs)
        texts << run.text();
    return texts;
}

QStringList runTexts(const ReceiptDocument &document) {
    QStringList texts;
    for (const ReceiptPage &page : document.pages)
        texts << runTexts(page);
    return texts;
}

} // namespace tarvo::test
