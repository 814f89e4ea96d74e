#pragma once

#include <libpq-fe.h>

#include "system/late_library.h"

#define TARVO_PQ_FUNCTIONS(X)                                                                                \
    X(PQclear)                                                                                               \
    X(PQconnectPoll)                                                                                         \
    X(PQconnectStartParams)                                                                                  \
    X(PQconninfoFree)                                                                                        \
    X(PQconninfoParse)                                                                                       \
    X(PQconsumeInput)                                                                                        \
    X(PQerrorMessage)                                                                                        \
    X(PQfinish)                                                                                              \
    X(PQflush)                                                                                               \
    X(PQfreemem)                                                                                             \
    X(PQgetResult)                                                                                           \
    X(PQgetvalue)                                                                                            \
    X(PQisBusy)                                                                                              \
    X(PQnfields)                                                                                             \
    X(PQntuples)                                                                                             \
    X(PQresultErrorMessage)                                                                                  \
    X(PQresultStatus)                                                                                        \
    X(PQsendPrepare)                                                                                         \
    X(PQsendQueryParams)                                                                                     \
    X(PQsendQueryPrepared)                                                                                   \
    X(PQsetNoticeProcessor)                                                                                  \
    X(PQsetnonblocking)                                                                                      \
    X(PQsocket)                                                                                              \
    X(PQstatus)

namespace tarvo {

/// The libpq calls of the shop register, from libpq.so.5 opened at the first of them. Linked
/// directly, libpq would bring its Kerberos, LDAP and GnuTLS libraries into every station at
/// start, with a shop database set or not.
class PqLibrary {
public:
    /// The library, opened on first use; throws IoError when it cannot be.
    [[nodiscard]] static const PqLibrary &get();

#define TARVO_PQ_FUNCTION_POINTER(name) decltype(&::name) name = nullptr;
    TARVO_PQ_FUNCTIONS(TARVO_PQ_FUNCTION_POINTER)
#undef TARVO_PQ_FUNCTION_POINTER

private:
    PqLibrary();

    LateLibrary m_library;
};

} // namespace tarvo
