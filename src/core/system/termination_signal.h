#pragma once

namespace tarvo {

/// Ends the event loop on SIGTERM or SIGINT as closing the window would, so that a station stopped
/// by the session's logout, a service manager or Ctrl+C tidies up (frees its name in the shop)
/// rather than dying on the spot.
class TerminationSignal {
public:
    /// Installs the handlers; call once the application object exists.
    static void quitOnIt();
};

} // namespace tarvo
