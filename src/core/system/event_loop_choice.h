#pragma once

namespace tarvo {

/// Which event loop the station's threads run.
///
/// GLib's loop, Qt's default where GLib is present, writes to a thread's wake-up descriptor for
/// every event posted to that thread: a poll's reply, handed from the network thread to the
/// window's thread in pieces, cost about a hundred such writes, reads and polls. Qt's own loop
/// wakes a sleeping thread once, however many events wait for it. Nothing in the station needs
/// GLib's loop: sound goes to PulseAudio on its own thread, and no GTK dialog is used.
class EventLoopChoice {
public:
    /// Chooses Qt's own loop where nothing else was asked for; call before the application object
    /// and any thread are made.
    static void preferQtsOwn();
};

} // namespace tarvo
