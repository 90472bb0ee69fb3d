#pragma once

// What a sign-in on this device leaves for the next start of the application.
#include "store/json_file_store.h"
#include "sync/store/sync_state.h"
#include "testing/account/memory_secure_storage.h"
#include "testing/wait_for.h"

#include <QStandardPaths>

namespace tuvo::testing {

// The account in the sync state of the settings file (in the app's data folder unless
// `folder` is given) and the session token in the keyring, both there before the start: the
// app restores a session only when the last run left one, so setting them after its start
// would race that check.
inline void leaveSignedInSession(MemorySecureStorage &keyring, const QString &userId, const QString &token,
                                 QString folder = {}) {
  if (folder.isEmpty()) folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  keyring.entries.insert(QStringLiteral("veverized.sessionToken"), token);
  JsonFileStoreOptions options;
  options.folder = folder;
  JsonFileStore file(QStringLiteral("tuvo-notes.json"), options);
  // The store finds its file only by loading it; a write before that goes nowhere.
  waitFor(file.load());
  SyncState state(file);
  state.load();
  state.switchAccount(userId);
  const QFuture<bool> written = file.flush();
  waitFor(written);
  ASSERT_TRUE(written.result()) << "the settings file was not written";
}

}  // namespace tuvo::testing
