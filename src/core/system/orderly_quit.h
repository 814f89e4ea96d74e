#pragma once

#include <chrono>
#include <functional>

#include <QCoroTask>

namespace tarvo {

/// Ends the event loop on SIGTERM or SIGINT as closing the window does, so that a station stopped
/// by the session's logout, a service manager or Ctrl+C tidies up rather than dying on the spot:
/// the receipt it is printing goes out whole and is recorded, and it frees its name in the shop.
class OrderlyQuit {
public:
    /// What must not be cut off half way; awaited before the loop ends.
    using Finishing = std::function<QCoro::Task<>()>;
    /// A receipt printing at a slow printer's pace ends well within this.
    static constexpr std::chrono::seconds longestFinish{60};

    /// Installs the handlers; call once the application object exists.
    static void onTerminationSignal(Finishing finishing = {});
    /// Quits once the finishing work is done, or after `longestFinish` at the latest. Asked again
    /// meanwhile (a second Ctrl+C), it quits at once.
    static void request();
};

} // namespace tarvo
