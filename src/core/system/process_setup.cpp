/*
 * Applies three process-wide settings in a fixed order and keeps no state of its own.
 */
#include "system/process_setup.h"

#include "system/event_loop_choice.h"
#include "system/heap_choice.h"
#include "system/local_zone.h"

namespace tarvo {

void ProcessSetup::forStation() {
    LocalZone::pinToComputer();
    EventLoopChoice::preferQtsOwn();
    HeapChoice::oneForAllThreads();
}

} // namespace tarvo
