#pragma once

#include <QFuture>

namespace tuvo {

class JsonFileStore;

// The last save before the application quits: waits for every write already started and
// for the pending changes; a failure is retried once and then logged as "could not finish
// saving before quit: ". The value is false when the changes did not reach the disk, so
// the caller can tell the person instead of quitting as if all were saved.
[[nodiscard]] QFuture<bool> saveBeforeQuit(JsonFileStore &store);

}  // namespace tuvo
