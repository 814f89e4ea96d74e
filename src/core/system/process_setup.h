#pragma once

namespace tarvo {

/// What the station's process sets for itself before anything else runs: the zone read once a run
/// (LocalZone), Qt's own event loop (EventLoopChoice) and one heap for all threads (HeapChoice).
/// The benches that stand in for the station's road set the same, so that they measure the process
/// the station is.
class ProcessSetup {
public:
    /// Call at the top of main, before the application object and any thread are made.
    static void forStation();
};

} // namespace tarvo
