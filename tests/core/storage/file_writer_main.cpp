// Writes data files in a loop until it is killed; the crash-safety test checks what survives.
//   tarvo_file_writer replace <path>   rewrites <path> with ever newer complete JSON documents
//   tarvo_file_writer journal          journals the receipt of orders 1, 2, 3... of one server and
//                                      prints each id on stdout once its line was appended
#include <cstdio>

#include <QCoreApplication>
#include <QString>

#include "printing/print_journal.h"
#include "system/data_file.h"

namespace {

QByteArray document(int generation) {
    // Large enough that a write takes several pages, so a kill can land in the middle of one.
    return QStringLiteral("{\"generation\":%1,\"padding\":\"%2\"}")
        .arg(generation)
        .arg(QString(200000, QLatin1Char('a' + generation % 26)))
        .toUtf8();
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == QLatin1String("replace")) {
        for (int generation = 1;; ++generation)
            tarvo::DataFile::replace(args[2], document(generation));
    }
    if (args.size() == 2 && args[1] == QLatin1String("journal")) {
        const tarvo::PrintJournal journal;
        for (int id = 1;; ++id) {
            journal.record(tarvo::PrintedCopy{{QStringLiteral("https://orders.example"), QString::number(id)},
                                              1,
                                              1,
                                              QStringLiteral("Counter"),
                                              true,
                                              {},
                                              {}});
            std::printf("%d\n", id);
            std::fflush(stdout);
        }
    }
    std::fprintf(stderr, "usage: tarvo_file_writer replace <path> | journal\n");
    return 2;
}
