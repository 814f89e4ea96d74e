/*
 * Gives the station its libcups functions as pointers filled in at run time. One macro list drives
 * both halves: the class body expands it into a null pointer for each name, and the constructor
 * expands it again to look each name up in the opened library. Callers go through get(), which
 * builds the instance on first use and hands it out const, so the pointers can be called but not
 * changed.
 */
#pragma once

#include <cups/cups.h>
#include <cups/pwg.h>

#include "system/late_library.h"

// X is a macro applied to each name in turn. A libcups function gets a pointer only by standing in
// this list; its type comes from the CUPS headers, so adding one takes a single line.
#define TARVO_CUPS_FUNCTIONS(X)                                                                              \
    X(cupsAddOption)                                                                                         \
    X(cupsCancelDestJob)                                                                                     \
    X(cupsCopyDestInfo)                                                                                      \
    X(cupsCreateDestJob)                                                                                     \
    X(cupsEncryption)                                                                                        \
    X(cupsFinishDestDocument)                                                                                \
    X(cupsFreeDestInfo)                                                                                      \
    X(cupsFreeDests)                                                                                         \
    X(cupsFreeOptions)                                                                                       \
    X(cupsGetDests2)                                                                                         \
    X(cupsGetNamedDest)                                                                                      \
    X(cupsGetOption)                                                                                         \
    X(cupsLastError)                                                                                         \
    X(cupsLastErrorString)                                                                                   \
    X(cupsServer)                                                                                            \
    X(cupsStartDestDocument)                                                                                 \
    X(cupsWriteRequestData)                                                                                  \
    X(httpClose)                                                                                             \
    X(httpConnect2)                                                                                          \
    X(httpSetTimeout)                                                                                        \
    X(ippPort)                                                                                               \
    X(pwgFormatSizeName)

namespace tarvo {

/// The libcups calls the station makes, from libcups.so.2 opened at the first of them. Linked
/// directly, libcups would bring GnuTLS and its helpers into every station at start, printing
/// through CUPS or not.
class CupsLibrary {
public:
    /// The library, opened on first use from any thread; throws IoError when it cannot be.
    [[nodiscard]] static const CupsLibrary &get();

// For cupsServer this gives "decltype(&::cupsServer) cupsServer = nullptr;". The "::" picks the
// global function, not the member being declared, and decltype only reads its type, so the symbol
// is not needed at link time.
#define TARVO_CUPS_FUNCTION_POINTER(name) decltype(&::name) name = nullptr;
    TARVO_CUPS_FUNCTIONS(TARVO_CUPS_FUNCTION_POINTER)
#undef TARVO_CUPS_FUNCTION_POINTER

private:
    // Private, so that callers start from get(). The pointers are resolved in its body, after
    // m_library has been constructed.
    CupsLibrary();

    LateLibrary m_library;
};

} // namespace tarvo
