#pragma once

namespace tarvo {

/// The computer's time zone, read once a run.
///
/// Without TZ the C library looks at /etc/localtime again at every local time it works out: a poll
/// of 200 orders read it 200 times. Named as the C library's own default, the zone stays what the
/// computer says, and Qt still finds its name; a zone changed while the station runs shows at the
/// next start.
class LocalZone {
public:
    /// Sets TZ to the computer's default zone where it is not set; call before any thread starts.
    static void pinToComputer();
};

} // namespace tarvo
