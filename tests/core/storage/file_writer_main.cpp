// Writes data files in a loop until it is killed; the crash-safety test checks what survives.
//   tarvo_file_writer replace <path>   rewrites <path> with ever newer complete JSON documents
//   tarvo_file_writer register         appends ids 1, 2, 3... to the printed-order register and
//                                      prints each id on stdout once the append returned
#include <cstdio>

#include <QCoreApplication>
#include <QString>

#include "storage/local_data_service.h"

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
    if (args.size() == 2 && args[1] == QLatin1String("register")) {
        const tarvo::LocalDataService files;
        for (int id = 1;; ++id) {
            files.addToPrintedId(QString::number(id));
            std::printf("%d\n", id);
            std::fflush(stdout);
        }
    }
    std::fprintf(stderr, "usage: tarvo_file_writer replace <path> | register\n");
    return 2;
}
