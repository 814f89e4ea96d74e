#pragma once

namespace tarvo {

/// How the station's heap is shared between its threads.
///
/// glibc gives each thread that allocates while another holds the heap a heap of its own, and each
/// keeps what its thread freed. The station's threads other than the window's (the network, the
/// QML type loader, the sound, the receipt writer) allocate little, but the writer's heap kept the
/// megabyte that a receipt with a large font took. One heap for all threads held 0.9 MB less at a
/// start with 500 listed orders; the threads seldom allocate at once.
class HeapChoice {
public:
    /// One heap for every thread, unless the user's glibc tunables say how many; call before any
    /// thread is made.
    static void oneForAllThreads();
};

} // namespace tarvo
