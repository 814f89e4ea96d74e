#include <QGuiApplication>

#include "station.h"

int main(int argc, char *argv[]) {
    QGuiApplication app(argc, argv);
    tarvo::Station station;
    return 0;
}
