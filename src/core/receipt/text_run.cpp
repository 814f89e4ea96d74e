/*
 * Recovers a run's text, decoding its bytes unless fallback text is set.
 */
#include "receipt/text_run.h"

#include "receipt/windows_1252.h"

namespace tarvo {

QString TextRun::text() const {
    return fallback.isEmpty() ? Windows1252::decode(bytes) : fallback;
}

} // namespace tarvo
