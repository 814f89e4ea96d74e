#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace tarvo::week {

/// One cut as a printer saw it: when, on which printer, the picture before it (by digest), and
/// whether paper came out (not while it was out of paper, its cover open, or the head too narrow).
struct PaperCut {
    qint64 atMs = 0;
    int printer = 0;
    QByteArray digest;
    int widthDots = 0;
    int rows = 0;
    int headDots = 576; ///< what the printer's head prints across
    bool cameOut = true;
};

/// An order as its server had it, or its kitchen ticket, and how long it stayed "processing" while
/// the shop could print it.
struct WeekOrder {
    QString key; ///< "<server>/<id>"
    QString server;
    QString id;
    qint64 printableMs = 0;
    QString lastStatus;
    int copies = 0; ///< how many copies it is to have; 0: WeekRecord::copiesEach
};

/// What a run saw, for the verdict: the printers' own record, the orders, the station folders.
struct WeekRecord {
    quint32 seed = 0;
    int copiesEach = 2;
    qint64 dueAfterMs = 0; ///< one lease and one poll
    qint64 graceMs = 0;    ///< how long a database outage may still print alone after it ends
    QList<WeekOrder> orders;
    QHash<QByteArray, QString> pictureOwners; ///< expected picture digest -> order key
    QList<PaperCut> cuts;
    QList<QPair<qint64, qint64>> databaseAway;
    QStringList stationHomes;
    QStringList secrets;
    int eventsPlayed = 0;
    qint64 maxResidentKb = 0;
    QStringList timeline;
};

} // namespace tarvo::week
