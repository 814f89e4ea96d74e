#include "shop/pq_library.h"

namespace tarvo {

const PqLibrary &PqLibrary::get() {
    // A failed load throws out of the initialisation, so the next call tries again.
    static const PqLibrary library;
    return library;
}

PqLibrary::PqLibrary()
    : m_library(QStringLiteral("pq"), 5, QStringLiteral("the PostgreSQL client library")) {
#define TARVO_PQ_RESOLVE(name) m_library.resolve(#name, name);
    TARVO_PQ_FUNCTIONS(TARVO_PQ_RESOLVE)
#undef TARVO_PQ_RESOLVE
}

} // namespace tarvo
