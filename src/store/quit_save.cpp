/*
 * Flushes the store up to twice and reports through one future. The second flush starts only when
 * the first leaves the store unsaved.
 */
#include "store/quit_save.h"

#include "core/log.h"
#include "store/json_file_store.h"

#include <QPointer>
#include <QPromise>

#include <memory>

namespace tuvo {

namespace {

// A store still dirty after a successful write counts as unsaved.
bool saved(const JsonFileStore &store, bool lastWriteOk) {
  return lastWriteOk && !store.isDirty() && store.status() != StoreWrite::failed;
}

}  // namespace

QFuture<bool> saveBeforeQuit(JsonFileStore &store) {
  // QPromise is move-only, while finish is copied into both continuations, so they share it.
  auto promise = std::make_shared<QPromise<bool>>();
  promise->start();
  // Taken now, because finish also logs when the guard finds the store gone.
  const QString name = store.name();
  auto finish = [promise, name](bool ok) {
    if (!ok) {
      logFailure(QStringLiteral("could not finish saving before quit: "),
                 QStringLiteral("the last write of %1 failed").arg(name));
    }
    promise->addResult(ok);
    promise->finish();
  };
  QPointer<JsonFileStore> guard(&store);
  store.flush().then(&store, [guard, finish](bool ok) {
    JsonFileStore *s = guard.data();
    if (!s) return finish(false);
    if (saved(*s, ok)) return finish(true);
    s->flush().then(s, [guard, finish](bool retried) {
      const JsonFileStore *again = guard.data();
      finish(again != nullptr && saved(*again, retried));
    });
  });
  return promise->future();
}

}  // namespace tuvo
