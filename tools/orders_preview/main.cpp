// Shows the main window with simulated orders and saves a picture of it:
//   tarvo-preview <file.png> [<width>x<height>]
// The orders are what three servers would send; the station's own list model and presenter turn
// them into cards and details, so the picture shows what the station shows.
#include <QGuiApplication>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlExtensionPlugin>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QStringList>
#include <QTimer>

#include "models/order_key.h"
#include "presentation/order_list_model.h"
#include "presentation/order_presenter.h"
#include "station.h"
#include "system/json.h"

// Turns a fixed table of orders into JSON elements, has OrderModel read them and fills an
// OrderListModel with the result. PreviewOrders owns that list and offers it to Preview.qml, along
// with a lookup that builds the details of one order from its key. main sets up style, import path
// and context property before it loads the QML, then lets the event loop run until a timer grabs
// the window, saves the image and ends the program with an exit code.
Q_IMPORT_QML_PLUGIN(TarvoPlugin)

namespace {

// These three must stay above the table: its rows bind references to them, and objects in one
// source file are initialized from top to bottom.
const QString north = QStringLiteral("https://north.orders.example");
const QString south = QStringLiteral("https://south.orders.example");
const QString east = QStringLiteral("https://east.orders.example");

struct Simulated {
    const char *id;
    const QString &server;
    const char *status;
    // Hours and minutes only; orderOf adds the day and the seconds, so "19:02" becomes "2024-03-01
    // 19:02:00".
    const char *placed;
    const char *due;
    const char *kind;
    const char *total;
    const char *payment;
    const char *name;
    const char *tel;
};

// Newest first by time placed, with the servers mixed. An order is looked up by its key, so a new
// row needs an id its server does not have yet.
const Simulated simulated[] = {
    {"1045", north, "processing", "19:02", "19:45", "Delivery", "26.00", "Card", "Zoë Hart", "07700 900123"},
    {"2210", south, "accepted", "18:51", "19:20", "Collection", "12.00", "Cash", "Sam Okafor",
     "07700 900456"},
    {"3307", east, "accepted", "18:47", "19:30", "Delivery", "22.40", "Card", "Lena Vogel", "07700 900246"},
    {"1044", north, "accepted", "18:40", "19:25", "Delivery", "31.75", "Card", "Priya Shah", "07700 900789"},
    {"2209", south, "cancelled", "18:25", "19:00", "Delivery", "17.20", "Card", "Aiko Tanaka",
     "07700 900987"},
    {"1043", north, "completed", "18:12", "18:45", "Collection", "8.40", "Card", "Tom Byrne", "07700 900321"},
    {"2208", south, "completed", "17:58", "18:40", "Delivery", "19.90", "Cash", "Ana Costa", "07700 900654"},
};

// Address, discount, note and items are the same for all rows, while the total comes from the row
// and is not summed from the items. The delivery charge follows the kind: "Delivery" gives 2.50,
// anything else 0.
tarvo::OrderModel orderOf(const Simulated &order) {
    tarvo::Json element = tarvo::Json::object();
    // Amounts and times go in as text too, like the names.
    const auto set = [&element](const char *key, const QString &value) {
        element[key] = tarvo::jsonFromText(value);
    };
    set("order_id", QString::fromUtf8(order.id));
    set("order_status", QString::fromUtf8(order.status));
    set("order_time", QStringLiteral("2024-03-01 %1:00").arg(QString::fromUtf8(order.placed)));
    set("order_for_time", QStringLiteral("2024-03-01 %1:00").arg(QString::fromUtf8(order.due)));
    set("delivery_collection", QString::fromUtf8(order.kind));
    set("order_total", QString::fromUtf8(order.total));
    set("payment_method", QString::fromUtf8(order.payment));
    set("customer_name", QString::fromUtf8(order.name));
    set("customer_tel", QString::fromUtf8(order.tel));
    set("delAdd", QStringLiteral("Flat 2<br>14 Mill Lane<br>Leeds LS1 4AB"));
    set("discount_value", QStringLiteral("1.50"));
    set("delivery_value", QString::fromUtf8(order.kind) == QLatin1String("Delivery") ? QStringLiteral("2.50")
                                                                                     : QStringLiteral("0"));
    set("order_note", QStringLiteral("Please ring the bell twice, the knocker is broken. "
                                     "Allergic to peanuts: no nuts in anything, please."));
    set("items", QStringLiteral("2x Cheese Burger - 11.00~no onions, extra cheese<br>"
                                "1 x Large Fries - 3.50<br>Extra Mayo<br>"
                                "2x Cola 330ml - 3.00~no ice<br>"
                                "1x Chocolate Brownie with Vanilla Ice Cream and Hot Fudge Sauce - 4.50"));
    // The element has no field for its server, so the address is passed beside it.
    return tarvo::OrderModel::fromJson(element, order.server);
}

} // namespace

/// An order controller's visible state on a busy evening, for Preview.qml.
class PreviewOrders : public QObject {
    Q_OBJECT
    Q_PROPERTY(tarvo::OrderListModel *orders READ orders CONSTANT)

public:
    PreviewOrders() {
        QList<tarvo::OrderModel> orders;
        for (const Simulated &order : simulated)
            orders.append(orderOf(order));
        m_orders->setServers({north, south, east});
        m_orders->replaceAll(orders);
    }

    // The pointer stays the same for the object's lifetime, which is what CONSTANT promises to
    // QML.
    [[nodiscard]] tarvo::OrderListModel *orders() const { return m_orders; }

    /// The details panel's view of the listed order with this key.
    Q_INVOKABLE tarvo::OrderDetailsView details(const QString &orderKey) const {
        const std::optional<tarvo::OrderKey> key = tarvo::OrderKey::fromText(orderKey);
        // The test keeps an empty key from being dereferenced. A text that gives no key and a key
        // that is not listed both end in a default-constructed view.
        const std::optional<tarvo::OrderModel> order = key ? m_orders->find(*key) : std::nullopt;
        return order ? tarvo::OrderPresenter::details(*order, m_orders->servers())
                     : tarvo::OrderDetailsView();
    }

private:
    // Deleted by its parent, this object.
    tarvo::OrderListModel *m_orders = new tarvo::OrderListModel(this);
};

int main(int argc, char *argv[]) {
    QGuiApplication app(argc, argv);
    // "1280x800" splits into two parts and is accepted; "1280" gives one part and ends in the
    // usage message with exit code 2.
    const QStringList size =
        argc == 3 ? QString::fromLocal8Bit(argv[2]).split(QLatin1Char('x')) : QStringList();
    if ((argc != 2 && argc != 3) || (argc == 3 && size.size() != 2)) {
        qCritical("usage: tarvo-preview <file.png> [<width>x<height>]");
        return 2;
    }
    const QString output = QString::fromLocal8Bit(argv[1]);
    tarvo::Station station;
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    // Declared before the engine and so destroyed after it: the QML never outlives the object it
    // is bound to.
    PreviewOrders orders;
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    // Set before load, so that bindings find the name when they are first evaluated.
    engine.rootContext()->setContextProperty(QStringLiteral("previewOrders"), &orders);
    engine.load(QUrl(QStringLiteral("qrc:/preview/Preview.qml")));
    auto *window =
        engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    // Null when loading failed or when the root object is not a window.
    if (!window)
        return 1;
    if (!size.isEmpty())
        window->resize(size.at(0).toInt(), size.at(1).toInt());
    // Long enough for the first frames, the icons and the pulsing notice to be drawn.
    QTimer::singleShot(1500, &app, [window, output] {
        const QImage image = window->grabWindow();
        // QImage picks the file format from the suffix of the output name. A failed grab or save
        // makes exec return 1.
        QCoreApplication::exit(!image.isNull() && image.save(output) ? 0 : 1);
    });
    return QGuiApplication::exec();
}

#include "main.moc"
