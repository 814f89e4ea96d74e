/*
 * Builds one fixed order for the receipt layout to show, with enough variety to exercise a note,
 * options, an unpriced line, a delivery charge and a discount.
 */
#include "receipt/preview_sample.h"

namespace tarvo {

OrderModel PreviewSample::order() {
    OrderModel order;
    order.order_id = QStringLiteral("1001");
    order.customer_name = QStringLiteral("Sam Sample");
    order.customer_tel = QStringLiteral("07700 900456");
    order.delAdd = QStringLiteral("12 Market Street<br>Flat 3<br>AB1 2CD");
    order.order_note = QStringLiteral("Please ring the bell twice, the door is round the back.");
    order.items = QStringLiteral("2x Margherita pizza - 9.50~thin base<br>1x Extra large stuffed crust "
                                 "pepperoni pizza - 18.99~no onions, extra hot~large<br>1x Garlic bread - "
                                 "3.25<br>Free dip<br>2x Cola - 1.20");
    order.order_status = QStringLiteral("processing");
    order.delivery_collection = QStringLiteral("Delivery");
    order.delivery_value = QStringLiteral("2.50");
    order.discount_value = QStringLiteral("2.00");
    // The total agrees with the lines above, so change them together: 19.00 + 18.99 + 3.25 + 2.40
    // = 43.64, plus 2.50 delivery, less 2.00 discount, is 44.14.
    order.order_total = QStringLiteral("44.14");
    order.payment_method = QStringLiteral("cash");
    order.order_time = QStringLiteral("2024-03-01 18:05:00");
    order.order_for_time = QStringLiteral("2024-03-01 18:45:00");
    order.url = QStringLiteral("https://orders.example");
    return order;
}

} // namespace tarvo
