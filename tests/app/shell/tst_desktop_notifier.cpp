/*
 * Tests DesktopNotifier against a D-Bus session bus that the test starts itself, so that neither
 * the desktop's real notification service nor its absence matters. One connection plays the
 * desktop and, in one row, exports a fake service; a second connection is handed to the notifier,
 * so calls and signals really travel through the daemon. The daemon outlives the rows, which is
 * why a row has to give back the service name it took. Results are read from the fake's recorded
 * texts, the notifier's signal and the log file.
 */
#include <memory>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QtTest>

#include "config/data_directory.h"
#include "platform/desktop_notifier.h"
#include "scratch_data_dir.h"

using namespace tarvo;

namespace {

// Only the id differs between orders. The total is "12.5" with one decimal on purpose: the
// notification has to show it as £12.50.
OrderModel order(const QString &id) {
    OrderModel model;
    model.url = QStringLiteral("https://shop.example");
    model.order_id = id;
    model.order_status = QStringLiteral("processing");
    model.order_total = QStringLiteral("12.5");
    model.order_for_time = QStringLiteral("2024-03-01 19:30:00");
    return model;
}

// Reads the file afresh at each call, so it can be polled by QTRY_COMPARE. Skipping empty parts
// drops the piece after the final line break: "a\n" counts as one line, not two.
QStringList logLines() {
    return QString::fromUtf8(test::readRaw(DataDirectory::logFile()))
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

/// The desktop's notification service as far as the station uses it: it records each notification.
class FakeNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    // Both lists grow together in Notify, so the same index in each belongs to the same
    // notification.
    QStringList summaries;
    QStringList bodies;

public slots:
    // Qt derives the D-Bus signature from these parameter types, so the unused ones must stay, in
    // this order, for the call to find the slot.
    uint Notify(const QString &, uint, const QString &, const QString &summary, const QString &body,
                const QStringList &, const QVariantMap &, int) {
        summaries.append(summary);
        bodies.append(body);
        // Counted after the append: the first notification gets 1 + 40 = 41, the second 42. The
        // click below relies on 41.
        return static_cast<uint>(summaries.size()) + 40;
    }
};

// On a private session bus of its own: with a fake notification service, and with none at all.
class TestDesktopNotifier : public QObject {
    Q_OBJECT

private:
    QProcess m_bus;
    QString m_address;

private slots:
    void initTestCase() {
        // With --nofork the daemon stays the direct child, so terminate() reaches it. Descriptor 1
        // is its standard output, where m_bus can read the address.
        m_bus.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address=1"});
        QVERIFY(m_bus.waitForStarted());
        // The address comes some time after the process has started; a whole line must be there
        // before it is read.
        QTRY_VERIFY(m_bus.canReadLine());
        m_address = QString::fromUtf8(m_bus.readLine()).trimmed();
    }

    void cleanupTestCase() {
        m_bus.terminate();
        m_bus.waitForFinished();
    }

    // The log must start empty for each row, because the test counts its lines.
    void init() { test::resetDataDirectory(); }

    void newOrderShowsOnceAndItsClickNamesIt_data() {
        QTest::addColumn<bool>("serviceAnswers");
        QTest::newRow("service answers") << true;
        QTest::newRow("no service") << false;
    }

    void newOrderShowsOnceAndItsClickNamesIt() {
        QFETCH(bool, serviceAnswers);
        // Qt keeps connections by name for the whole process, and connecting again under a used
        // name returns the old one. The row's tag keeps the names apart.
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-');
        QDBusConnection serviceBus =
            QDBusConnection::connectToBus(m_address, QStringLiteral("service-") + tag);
        QDBusConnection stationBus =
            QDBusConnection::connectToBus(m_address, QStringLiteral("station-") + tag);
        QVERIFY(serviceBus.isConnected() && stationBus.isConnected());
        FakeNotifications service;
        if (serviceAnswers) {
            // The object is exported before the name is taken, so a caller that sees the name also
            // finds the object behind it.
            QVERIFY(serviceBus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &service,
                                              QDBusConnection::ExportAllSlots));
            QVERIFY(serviceBus.registerService(QStringLiteral("org.freedesktop.Notifications")));
        }
        DesktopNotifier notifier(stationBus);
        QSignalSpy activated(&notifier, &DesktopNotifier::activated);
        // Order 1045 is shown twice and 1046 once: three calls, of which two may become
        // notifications.
        notifier.show(order(QStringLiteral("1045")), {QStringLiteral("https://shop.example")});
        notifier.show(order(QStringLiteral("1045")), {QStringLiteral("https://shop.example")});
        notifier.show(order(QStringLiteral("1046")), {QStringLiteral("https://shop.example")});

        if (!serviceAnswers) {
            QTRY_COMPARE(logLines().size(), 1);
            QVERIFY2(logLines().first().startsWith(QStringLiteral("Desktop notifications are not shown: ")),
                     qPrintable(logLines().first()));
            // The three calls may leave one log line between them. The pause gives a late second
            // line time to appear before the count is checked again.
            QTest::qWait(200);
            QCOMPARE(logLines().size(), 1);
            serviceBus.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
            return;
        }
        QTRY_COMPARE(service.summaries.size(), 2);
        QCOMPARE(service.summaries.first(), QStringLiteral("New order #1045 · shop.example"));
        QVERIFY2(service.bodies.first().startsWith(QStringLiteral("Due ")),
                 qPrintable(service.bodies.first()));
        QVERIFY2(service.bodies.first().endsWith(QStringLiteral(" · £12.50")),
                 qPrintable(service.bodies.first()));

        // The click on the first one: the service's id 41 names order 1045 of its server.
        QDBusMessage click = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                        QStringLiteral("org.freedesktop.Notifications"),
                                                        QStringLiteral("ActionInvoked"));
        // The cast matters: the signal's id is an unsigned 32-bit number on D-Bus, and a plain int
        // would be sent with another signature.
        click << uint(41) << QStringLiteral("default");
        QTest::qWait(100); // the replies that carry the ids are in
        QVERIFY(serviceBus.send(click));
        QTRY_COMPARE(activated.size(), 1);
        QCOMPARE(activated.first().first().value<OrderKey>(),
                 (OrderKey{QStringLiteral("https://shop.example"), QStringLiteral("1045")}));
        QVERIFY(logLines().isEmpty());
        // The named connection stays open after this function returns. Without this the name would
        // still be owned on the shared daemon when a later row expects no service.
        serviceBus.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
        serviceBus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
    }
};

QTEST_MAIN(TestDesktopNotifier)
#include "tst_desktop_notifier.moc"
