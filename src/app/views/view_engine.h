#pragma once

class QQmlEngine;

namespace tarvo {

/// What an engine needs before it loads the station's views: Qt 6.4 does not look for the
/// "Tarvo" module in the resources by itself.
class ViewEngine {
public:
    static void prepare(QQmlEngine &engine);
};

} // namespace tarvo
