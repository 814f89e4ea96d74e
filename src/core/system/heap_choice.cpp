/*
 * Limits glibc's malloc to one arena unless GLIBC_TUNABLES mentions arena_max; without glibc, does
 * nothing.
 */
#include "system/heap_choice.h"

#include <QByteArray>
#include <QtGlobal>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace tarvo {

void HeapChoice::oneForAllThreads() {
#ifdef __GLIBC__
    if (qgetenv("GLIBC_TUNABLES").contains("arena_max"))
        return;
    mallopt(M_ARENA_MAX, 1);
#endif
}

} // namespace tarvo
