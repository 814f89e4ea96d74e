/*
 * Makes up one order at a time as a JSON object in the shape that the order servers send, with
 * texts for its values, numbers included. Item lines are written first while their prices are
 * summed, then charges, times, customer and address are filled in around them. Each choice draws
 * from one seeded generator, so the sequence of draws is part of the result: adding, removing or
 * reordering a draw changes the later orders of the same seed.
 */
#include "order_generator.h"

#include <QStringList>

namespace tarvo::sim {
namespace {

struct Dish {
    const char *name;
    double price;
};

// Picked by index, so a change in the length or order of this table gives other orders for the
// same seed.
const Dish dishes[] = {
    {"Margherita", 9.50},  {"Pepperoni Pizza", 11.00}, {"Chicken Tikka Masala", 10.95},
    {"Pilau Rice", 3.20},  {"Garlic Naan", 2.80},      {"Chips", 2.50},
    {"Cod & Chips", 8.90}, {"Crème Brûlée", 4.75},     {"Cola", 1.50},
    {"Tea", 1.20},         {"Falafel Wrap", 6.40},     {"Onion Bhaji", 3.95},
};

const QStringList options{"no sugar", "extra cheese", "thin base", "mild", "extra hot", "no onions", "large"};

QString money(double amount) {
    return QString::number(amount, 'f', 2);
}

} // namespace

OrderGenerator::OrderGenerator(quint32 seed)
    : m_random(seed) {}

// The list must not be empty, since there would be no valid index to draw.
QString OrderGenerator::pick(const QStringList &choices) {
    return choices.at(m_random.bounded(int(choices.size())));
}

// Writes one item line and adds its price to total. The price counts even where the line leaves it
// out: two Chips add 5.00 whether the text is "2x Chips - 5.00", "2x Chips" or just "Chips".
QString OrderGenerator::itemLine(double &total) {
    const Dish &dish = dishes[m_random.bounded(int(std::size(dishes)))];
    const int quantity = 1 + m_random.bounded(3);
    // The price in the line is for the whole quantity, not for one piece.
    const double price = dish.price * quantity;
    total += price;
    const QString name = QString::fromUtf8(dish.name);
    QString line;
    switch (m_random.bounded(5)) {
    case 0: // the plain form
        line = QStringLiteral("%1x %2 - %3").arg(quantity).arg(name, money(price));
        break;
    case 1: // a quantity written with a blank before the x
        line = QStringLiteral("%1 x %2 - %3").arg(quantity).arg(name, money(price));
        break;
    case 2: // no price
        line = QStringLiteral("%1x %2").arg(quantity).arg(name);
        break;
    case 3: // no quantity
        line = QStringLiteral("%1 - %2").arg(name, money(price));
        break;
    default: // neither
        line = name;
        break;
    }
    // One line in four gets an option, as in "1x Tea - 1.20~no sugar".
    if (m_random.bounded(4) == 0)
        line += QLatin1Char('~') + pick(options);
    return line;
}

// Repeated words act as weights: "completed" comes up two times in five, the others once each.
QString OrderGenerator::pastStatus() {
    return pick({"accepted", "completed", "completed", "processing", "cancelled"});
}

Json OrderGenerator::order(int id, const QDateTime &placedAt, const QString &status) {
    static const QStringList names{"Zoë Brontë",     "José Álvarez", "Łukasz Nowak", "Siobhán Ó Briain",
                                   "Björn Ångström", "Aiko 田中",    "Tom Smith",    "Priya Patel"};
    static const QStringList streets{"10 High St", "Flat 2, 7 Mill Lane", "The Old Forge, Church Rd",
                                     "221B Baker St"};
    static const QStringList towns{"Leeds", "Bristol", "Cardiff", "Norwich"};
    static const QStringList notes{"",
                                   "",
                                   "Ring the bell twice",
                                   "Leave at the door, please",
                                   "Allergic to nuts!",
                                   "Café entrance round the back"};
    double total = 0;
    QStringList lines;
    const int count = 1 + m_random.bounded(5);
    for (int i = 0; i < count; ++i)
        lines.append(itemLine(total));
    const bool delivery = m_random.bounded(3) != 0;
    // The smallest possible total stays above zero: one Tea at 1.20 as a collection with 1.00 off
    // comes to 0.20.
    const double deliveryCharge = delivery ? 2.50 : 0.0;
    const double discount = m_random.bounded(4) == 0 ? 1.00 : 0.0;
    const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    // Due 25 to 64 minutes after placing, as bounded(40) gives 0 to 39.
    const QDateTime due = placedAt.addSecs(60 * (25 + m_random.bounded(40)));

    Json order = Json::object();
    order["order_id"] = QString::number(id).toStdString();
    order["customer_name"] = pick(names).toStdString();
    // Nine random digits after "07" make a number of eleven digits.
    order["customer_tel"] = QStringLiteral("07%1").arg(m_random.bounded(100000000, 999999999)).toStdString();
    order["items"] = lines.join(QStringLiteral("<br>")).toStdString();
    // Counts item lines, not pieces: a single line "3x Cola" gives "1".
    order["CNT"] = QString::number(count).toStdString();
    order["order_status"] = status.toStdString();
    order["delivery_collection"] = delivery ? "Delivery" : "Collection";
    order["delivery_value"] = money(deliveryCharge).toStdString();
    order["order_total"] = money(total + deliveryCharge - discount).toStdString();
    // Case and blanks vary on purpose of the data, so a reader cannot compare the word as it
    // stands.
    order["payment_method"] = pick({"cash", "Card", " CASH ", "card"}).toStdString();
    order["discount_value"] = money(discount).toStdString();
    order["order_time"] = placedAt.toString(format).toStdString();
    order["order_for_time"] = due.toString(format).toStdString();
    order["order_note"] = pick(notes).toStdString();
    order["delAdd"] = ""; // a collection has no address: the servers send an empty text
    if (delivery) {
        // These draws happen for deliveries only, so a collection uses up fewer random numbers.
        const QString street = pick(streets);
        const QString town = pick(towns);
        order["delAdd"] = QStringLiteral("%1<br>%2<br>LS%3 %4AB")
                              .arg(street, town)
                              .arg(1 + m_random.bounded(20))
                              .arg(m_random.bounded(10))
                              .toStdString();
    }
    return order;
}

} // namespace tarvo::sim
