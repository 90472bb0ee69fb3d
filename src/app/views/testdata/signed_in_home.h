#pragma once

// What a sign-in on this device leaves for the next start of the application, and the wait
// for that start to have taken it up.
#include "account/session/controller/session_controller.h"
#include "app/app_account.h"
#include "app/views/app_entry.h"
#include "store/json_file_store.h"
#include "sync/store/sync_state.h"
#include "testing/account/memory_secure_storage.h"
#include "testing/wait_for.h"

#include <QStandardPaths>

namespace tuvo::testing {

// The account in the sync state of the settings file, in the app's data folder unless
// `folder` is given: there before the start, as the app decides at its start whether the
// last run left a session (setting it after the start would race that check).
inline void leaveAccount(const QString &userId, QString folder = {}) {
  if (folder.isEmpty()) folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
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
  ASSERT_TRUE(written.isFinished() && written.result()) << "the settings file was not written";
}

// The account as above and its session token in the keyring.
inline void leaveSignedInSession(MemorySecureStorage &keyring, const QString &userId, const QString &token,
                                 QString folder = {}) {
  keyring.entries.insert(QStringLiteral("veverized.sessionToken"), token);
  leaveAccount(userId, std::move(folder));
}

// Until the account session of the started app has finished its restore, whatever it found.
inline void waitForRestore(AppEntry &app) {
  ASSERT_TRUE(app.account());
  const session::SessionController &controller = app.account()->controller();
  waitUntil([&] { return controller.state() != session::AccountState::restoring; });
}

}  // namespace tuvo::testing
