#include "receipt/page_format.h"

namespace tarvo {

PageFormat PageFormat::fromSetting(const QString &pageFormat) {
    // The two heights really differ (842.0 and 841.89); each roll keeps its own.
    if (pageFormat == QLatin1String("Page size 52mm"))
        return {149.055, 842.0};
    return {210.0, 841.89};
}

} // namespace tarvo
