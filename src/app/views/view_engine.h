#pragma once

class QQmlEngine;

namespace tarvo {

/// What an engine needs before it loads the station's views: where the "Tarvo" module is, and
/// the pictures the views paint (image://shadow).
class ViewEngine {
public:
    static void prepare(QQmlEngine &engine);
};

} // namespace tarvo
