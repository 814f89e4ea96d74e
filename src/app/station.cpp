#include "station.h"

#include "services/dialog_service.h"

namespace tarvo {
namespace {

Station *current = nullptr;

} // namespace

Station::Station(QObject *parent)
    : QObject(parent)
    , m_dialogs(new DialogService(this)) {
    Q_ASSERT(!current);
    current = this;
}

Station::~Station() {
    current = nullptr;
}

Station &Station::instance() {
    Q_ASSERT(current);
    return *current;
}

bool Station::exists() {
    return current != nullptr;
}

} // namespace tarvo
