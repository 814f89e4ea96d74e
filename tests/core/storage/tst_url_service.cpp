/*
 * Checks how UrlService reads and changes the register of servers, a JSON array in the data
 * directory. Most tests write the file raw or through save(), call the service, and compare either
 * the parsed entries or the exact bytes left on disk. Several go through two services, or change
 * the file behind a service's back, because the file and not the object holds the truth. The
 * address tests add a PrintJournal, whose line about a move has to be written before the register
 * changes.
 */
#include <QtTest>

#include "config/data_directory.h"
#include "errors.h"
#include "printing/print_journal.h"
#include "scratch_data_dir.h"
#include "storage/url_service.h"

using namespace tarvo;
using tarvo::test::readRaw;
using tarvo::test::writeRaw;

namespace {

RemoteSource source(int id, const QString &url, const QString &jwt = QStringLiteral("t"),
                    qint64 expireAt = 1) {
    return RemoteSource{id, url, jwt, expireAt};
}

} // namespace

class TestUrlService : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls this before each test function and each data row, so no register, journal or
    // stray file carries over from one case to the next.
    void init() { test::resetDataDirectory(); }

    void emptyRegisters_data() {
        QTest::addColumn<QByteArray>("content"); // null: no file
        QTest::addColumn<bool>("success");
        QTest::newRow("absent") << QByteArray() << false;
        QTest::newRow("empty text") << QByteArray("") << false;
        QTest::newRow("empty array") << QByteArray("[]") << true;
    }

    void emptyRegisters() {
        QFETCH(QByteArray, content);
        QFETCH(bool, success);
        // A null QByteArray and an empty one differ here: null leaves the file absent, while ""
        // creates a file of zero bytes. Both must give the same answer.
        if (!content.isNull())
            writeRaw(DataDirectory::urlsFile(), content);
        const UrlService urls;
        const Result result = urls.get();
        QCOMPARE(result.success, success);
        // Only a readable array counts as success, even with nothing in it. In the failing cases
        // the result still carries an empty list, so the dereference below is valid in all three
        // rows.
        QCOMPARE(result.message, success ? std::nullopt : std::optional(QStringLiteral("No URL Saved")));
        QVERIFY(result.dataAs<QList<RemoteSource>>()->isEmpty());
        QVERIFY(!urls.urlExists());
    }

    void readsInFileOrderAndDropsUnknownMembers() {
        writeRaw(DataDirectory::urlsFile(),
                 "[{\"jwt\":\"b\",\"extra\":1,\"expireAt\":20,\"baseUrl\":\"https://b\",\"id\":2},"
                 "{\"id\":1,\"baseUrl\":\"https://a\",\"jwt\":\"a\",\"expireAt\":10}]");
        const UrlService urls;
        QVERIFY(urls.urlExists());
        QCOMPARE(urls.sources(), (QList{source(2, "https://b", "b", 20), source(1, "https://a", "a", 10)}));
        // Saving what was read shows the written form: members in the order id, baseUrl, jwt,
        // expireAt, no spaces, and "extra" gone. The entries stay in file order, 2 before 1.
        urls.save(urls.sources());
        const QByteArray saved("[{\"id\":2,\"baseUrl\":\"https://b\",\"jwt\":\"b\",\"expireAt\":20},"
                               "{\"id\":1,\"baseUrl\":\"https://a\",\"jwt\":\"a\",\"expireAt\":10}]");
        QCOMPARE(readRaw(DataDirectory::urlsFile()), saved);
    }

    // An entry without an id of its own gets one, kept from read to read; an id already held by an
    // earlier entry stays with that one.
    void idsOfTheirOwnAreDrawnAndWrittenBack_data() {
        QTest::addColumn<QByteArray>("ids");    // one "id" member each, in register order
        QTest::addColumn<QList<bool>>("keeps"); // whether each entry keeps its id
        QTest::newRow("missing") << QByteArray("5,-") << QList<bool>{true, false};
        QTest::newRow("null") << QByteArray("null,5") << QList<bool>{false, true};
        QTest::newRow("copied entry") << QByteArray("5,6,5") << QList<bool>{true, true, false};
        QTest::newRow("three alike") << QByteArray("4,4,4") << QList<bool>{true, false, false};
        QTest::newRow("all of their own") << QByteArray("1,2") << QList<bool>{true, true};
    }

    // Builds one entry per item of the list, then checks that the drawn ids are distinct, that
    // entries with an id of their own keep it, and that a second call has nothing left to do.
    void idsOfTheirOwnAreDrawnAndWrittenBack() {
        QFETCH(QByteArray, ids);
        QFETCH(QList<bool>, keeps);
        QByteArrayList entries;
        int index = 0;
        for (const QByteArray &id : ids.split(',')) {
            // "-" leaves the id member out altogether, while "null" is written as a JSON null.
            // "5,-" thus gives one entry with "id":5 and one with no id.
            const QByteArray member = id == "-" ? QByteArray() : "\"id\":" + id + ",";
            entries.append("{" + member + "\"baseUrl\":\"https://s" + QByteArray::number(index++) +
                           ".example\",\"jwt\":\"t\",\"expireAt\":0}");
        }
        writeRaw(DataDirectory::urlsFile(), "[" + entries.join(',') + "]");
        const UrlService urls;
        // The return value tells whether any id was drawn, which is the case exactly when some
        // entry of the row does not keep its own.
        QCOMPARE(urls.storeDrawnIds(), keeps.contains(false));
        const QList<RemoteSource> stored = urls.sources();
        QSet<int> distinct;
        for (qsizetype at = 0; at < stored.size(); ++at) {
            distinct.insert(stored.at(at).id);
            // The address carries the entry's index, so this catches entries that were reordered
            // or mixed up while ids were drawn.
            QCOMPARE(stored.at(at).baseUrl, QStringLiteral("https://s%1.example").arg(at));
            if (keeps.at(at))
                QCOMPARE(QByteArray::number(stored.at(at).id), ids.split(',').at(at));
        }
        QCOMPARE(distinct.size(), stored.size());
        // Written back: the next read finds the same ids and draws nothing.
        QCOMPARE(urls.storeDrawnIds(), false);
        QCOMPARE(urls.sources(), stored);
    }

    void damagedRegisters_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("formatError"); // else TypeError
        QTest::newRow("not JSON") << QByteArray("[{") << true;
        QTest::newRow("not an array") << QByteArray("{\"id\":1}") << false;
        QTest::newRow("element not an object") << QByteArray("[1]") << false;
        // 1.0 equals a whole number but is written as a fraction, and the register takes only
        // integers here.
        QTest::newRow("fractional expireAt")
            << QByteArray("[{\"id\":1,\"baseUrl\":\"u\",\"jwt\":\"\",\"expireAt\":1.0}]") << false;
        QTest::newRow("id as string")
            << QByteArray("[{\"id\":\"1\",\"baseUrl\":\"u\",\"jwt\":\"\",\"expireAt\":1}]") << false;
        QTest::newRow("missing jwt") << QByteArray("[{\"id\":1,\"baseUrl\":\"u\",\"expireAt\":1}]") << false;
        QTest::newRow("null baseUrl")
            << QByteArray("[{\"id\":1,\"baseUrl\":null,\"jwt\":\"\",\"expireAt\":1}]") << false;
        // 99999999999 is above 2147483647, the largest 32-bit int. It must be refused, since
        // cutting it down to fit would give the entry some other id.
        QTest::newRow("id out of range")
            << QByteArray("[{\"id\":99999999999,\"baseUrl\":\"u\",\"jwt\":\"\",\"expireAt\":1}]") << false;
    }

    // Text that does not parse is a FormatError; JSON that parses but has the wrong shape is a
    // TypeError. The change below is checked against their common handling as TarvoError.
    void damagedRegisters() {
        QFETCH(QByteArray, content);
        QFETCH(bool, formatError);
        writeRaw(DataDirectory::urlsFile(), content);
        const UrlService urls;
        if (formatError)
            QVERIFY_THROWS_EXCEPTION(FormatError, std::ignore = urls.get());
        else
            QVERIFY_THROWS_EXCEPTION(TypeError, std::ignore = urls.get());
        // A change never overwrites a register it cannot read.
        QVERIFY_THROWS_EXCEPTION(TarvoError, urls.add(source(1, "x")));
        QCOMPARE(readRaw(DataDirectory::urlsFile()), content);
    }

    // Two services work on one file, and neither may write back a list it read earlier. The new
    // tokens must reach server 1, while the added server and the edited address of server 2
    // survive.
    void changesRereadTheFile() {
        const UrlService settingsSide;
        const UrlService renewalSide;
        settingsSide.save({source(1, "https://a", "old"), source(2, "https://b", "old")});

        // The renewal logged in to both; meanwhile the settings added one server and edited another.
        const QList<RemoteSource> loggedIn{source(1, "https://a", "new", 5),
                                           source(2, "https://b", "new", 5)};
        // Id 1 is asked for but already held, so add() has to draw another; the entry it returns
        // carries the id really stored.
        const RemoteSource added = settingsSide.add(source(1, "https://c", "c"));
        settingsSide.replaceById(2, source(2, "https://b2", "old"));
        renewalSide.updateTokens(loggedIn);

        QCOMPARE(renewalSide.sources(),
                 (QList{source(1, "https://a", "new", 5), added, source(2, "https://b2", "old")}));
        QVERIFY(added.id != 1 && added.id != 2);
    }

    // The register is kept in memory between polls: any change on disk, however it was made, shows
    // at the next read.
    void registerChangedOnDiskIsReadAgain_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("rewritten in place, same size") << "in place";
        QTest::newRow("replaced by another file") << "replaced";
        QTest::newRow("removed") << "removed";
    }

    void registerChangedOnDiskIsReadAgain() {
        QFETCH(QString, how);
        const UrlService urls;
        urls.save({source(1, "https://a", "one")});
        // This read matters beyond its check: it gives the service a register to hold in memory,
        // without which the later read could not be stale.
        QCOMPARE(urls.sources(), QList{source(1, "https://a", "one")});
        const QString path = DataDirectory::urlsFile();
        // "one" and "two" have the same length, so the file size does not change and cannot reveal
        // the edit.
        const QByteArray edited = readRaw(path).replace("\"one\"", "\"two\"");
        if (how == "in place") {
            // ReadWrite does not truncate, so the same file is overwritten from its start. The
            // QFile closes at the end of this block, which puts the buffered bytes on disk before
            // the next read.
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QCOMPARE(file.write(edited), edited.size());
        } else if (how == "replaced") {
            // The new content is written under another name and then renamed, so the path leads to
            // a different file. QFile::rename does not overwrite, hence the removal first.
            writeRaw(path + ".new", edited);
            QVERIFY(QFile::remove(path));
            QVERIFY(QFile::rename(path + ".new", path));
        } else {
            QVERIFY(QFile::remove(path));
        }
        const QList<RemoteSource> expected =
            how == "removed" ? QList<RemoteSource>{} : QList{source(1, "https://a", "two")};
        QCOMPARE(urls.sources(), expected);
        // A new service has nothing in memory, so it shows that the expectation matches the file
        // itself.
        QCOMPARE(UrlService().sources(), expected);
    }

    // An edit to another server's address, as the operator answered: a moved server keeps its id
    // and its printed orders, and its move is in the journal while the register still names the old
    // address (a crash between the two loses nothing); another server starts with nothing of the
    // old entry's, not its id, and writes no journal line.
    void readdressing_data() {
        QTest::addColumn<bool>("sameServer");
        QTest::newRow("the same server at a new address") << true;
        QTest::newRow("another server") << false;
    }

    // Order 42 is recorded as printed at the old address, then the entry is readdressed. Whether
    // the journal finds that order at the new address tells the two answers apart.
    void readdressing() {
        QFETCH(bool, sameServer);
        const UrlService urls;
        const RemoteSource edited = source(7, "https://old.example", "old", 5);
        const RemoteSource other = source(9, "https://b.example", "b", 2);
        urls.save({edited, other});
        const QByteArray before = readRaw(DataDirectory::urlsFile());
        const PrintJournal journal;
        PrintedCopy printed;
        printed.order = OrderKey{edited.baseUrl, QStringLiteral("42")};
        journal.record(printed);
        // Stays null unless the callback runs; when it runs, it holds the register's bytes as they
        // were at that moment.
        QByteArray registerWhenRecorded;

        // Typed in capitals with its default port: the journal and the register know it as one server.
        const Result stored = urls.readdress(edited, source(0, "https://NEW.example:443/", "new", 8),
                                             sameServer ? UrlService::NewAddress::SameServerMoved
                                                        : UrlService::NewAddress::AnotherServer,
                                             [&](const QString &formerUrl, const QString &newUrl) {
                                                 registerWhenRecorded = readRaw(DataDirectory::urlsFile());
                                                 journal.recordServerMoved(formerUrl, newUrl);
                                             });

        QVERIFY(stored.success);
        const QList<RemoteSource> now = urls.sources();
        QCOMPARE(now.size(), 2);
        // The readdressed entry was first and now stands last, so the untouched server 9 moves to
        // the front. Code that remembers positions in the list would pick the wrong server.
        QCOMPARE(now.first(), other);
        QCOMPARE(*stored.dataAs<RemoteSource>(), now.last());
        QCOMPARE(now.last().baseUrl, QStringLiteral("https://NEW.example:443/"));
        QCOMPARE(now.last().jwt, QStringLiteral("new"));
        QCOMPARE(now.last().expireAt, 8);
        // The register keeps the address as typed, but the key is looked up in lower case and
        // without :443, so the journal has to match both spellings.
        const OrderKey atNewAddress{QStringLiteral("https://new.example"), QStringLiteral("42")};
        QCOMPARE(journal.lookUp(atNewAddress).allCopiesSent, sameServer);
        if (sameServer) {
            // The id 0 passed in with the new data is ignored: a moved server keeps 7, and another
            // server gets one that is neither 7 nor 9.
            QCOMPARE(now.last().id, 7);
            QCOMPARE(registerWhenRecorded, before);
        } else {
            QVERIFY(now.last().id != 7 && now.last().id != 9);
            QVERIFY(registerWhenRecorded.isNull());
        }
    }

    // A move the journal cannot take leaves the register as it was: at the new address the
    // server's orders would print again.
    void moveThatCannotBeRecordedChangesNothing() {
        const UrlService urls;
        urls.save({source(7, "https://old.example", "old", 5)});
        const QByteArray before = readRaw(DataDirectory::urlsFile());
        // A file where the journal's folder should be: no line can be written there.
        writeRaw(DataDirectory::filePath(QStringLiteral("not-a-folder")), "x");
        const PrintJournal journal(
            DataDirectory::filePath(QStringLiteral("not-a-folder/print_journal.jsonl")));

        // The callback returns nothing, so a failed journal write has to leave it as an exception.
        // readdress() must turn that into a failed result with a message and not touch the
        // register.
        const Result stored =
            urls.readdress(urls.sources().first(), source(0, "https://new.example", "new", 8),
                           UrlService::NewAddress::SameServerMoved,
                           [&journal](const QString &formerUrl, const QString &newUrl) {
                               journal.recordServerMoved(formerUrl, newUrl);
                           });

        QVERIFY(!stored.success);
        QVERIFY(!stored.messageText().isEmpty());
        QCOMPARE(readRaw(DataDirectory::urlsFile()), before);
    }

    // Duplicate ids can stand in the file, as save() writes the list as given. Removing id 1 takes
    // both "a" and "c"; removing the unknown id 7 changes nothing and does not throw.
    void removeByIdRemovesEveryEntryWithIt() {
        const UrlService urls;
        urls.save({source(1, "a"), source(2, "b"), source(1, "c")});
        urls.removeById(1);
        QCOMPARE(urls.sources(), QList{source(2, "b")});
        urls.removeById(7);
        QCOMPARE(urls.sources(), QList{source(2, "b")});
    }

    void freeIdAvoidsTakenIds() {
        QList<RemoteSource> taken;
        // Takes 0 to 998, with 999 in place of 500. Of the ids 0 to 999 just 500 is left, so the
        // search has to find the single gap.
        for (int id = 0; id < 999; ++id)
            taken.append(source(id == 500 ? 999 : id, "u"));
        QCOMPARE(UrlService::freeId(taken), 500);
    }

    // The file holds login tokens, so group and others must not be able to read it. The mask looks
    // at their read bits alone.
    void registerIsOwnerOnly() {
        UrlService().save({source(1, "a")});
        QCOMPARE(QFileInfo(DataDirectory::urlsFile()).permissions() & (QFile::ReadGroup | QFile::ReadOther),
                 QFileDevice::Permissions());
    }
};

QTEST_GUILESS_MAIN(TestUrlService)
#include "tst_url_service.moc"
