#pragma once

// Work that may take a while, off the interface thread, on threads that give way to it: on a
// shared core the window keeps most of the time it asks for.
#include <QThreadPool>

namespace tuvo {

// Lowers the calling thread's priority to `niceness` (Linux threads have one each), once per
// thread.
void giveWay(int niceness = 10);

// One thread for such work, shared by those that use it; its tasks call giveWay first. Made
// on first use and never freed.
[[nodiscard]] QThreadPool &givingWayPool();

}  // namespace tuvo
