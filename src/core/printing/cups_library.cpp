#include "printing/cups_library.h"

namespace tarvo {

const CupsLibrary &CupsLibrary::get() {
    // A failed load throws out of the initialisation, so the next call tries again.
    static const CupsLibrary library;
    return library;
}

CupsLibrary::CupsLibrary()
    : m_library(QStringLiteral("cups"), 2, QStringLiteral("the CUPS client library")) {
#define TARVO_CUPS_RESOLVE(name) m_library.resolve(#name, name);
    TARVO_CUPS_FUNCTIONS(TARVO_CUPS_RESOLVE)
#undef TARVO_CUPS_RESOLVE
}

} // namespace tarvo
