/*
 * Lowers a thread's priority once and keeps a one-thread pool for background tasks.
 */
#include "core/give_way.h"

#include <sys/resource.h>
#include <unistd.h>

namespace tuvo {

void giveWay(int niceness) {
  thread_local bool lowered = false;
  if (lowered) return;
  // A later call on this thread does nothing, even with another niceness.
  lowered = true;
  (void)::setpriority(PRIO_PROCESS, id_t(::gettid()), niceness);
}

QThreadPool &givingWayPool() {
  static QThreadPool *const pool = [] {
    auto *made = new QThreadPool;
    made->setMaxThreadCount(1);
    return made;
  }();
  return *pool;
}

}  // namespace tuvo
