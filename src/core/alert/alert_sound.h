#pragma once

#include <QUrl>

namespace tarvo {

/// What the alert's player is asked to play: which clip, how loud, and whether round and round.
struct AlertSound {
    QUrl clip;
    int volume = 100;  ///< in percent of the output's full volume, as a listener hears it
    bool once = false; ///< played to its end once (the settings page's test), not repeated

    friend bool operator==(const AlertSound &, const AlertSound &) = default;
};

} // namespace tarvo
