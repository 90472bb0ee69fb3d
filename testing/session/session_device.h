#pragma once

// A session controller on its own settings file, document folder and keyring, talking to a
// stand-in service: one "device" of an account in tests.
#include "account/session/auth_client.h"
#include "ai/chats/chat_store.h"
#include "core/time/clock.h"
#include "account/session/controller/session_controller.h"
#include "account/session/key_vault.h"
#include "account/session/keyring_warning.h"
#include "account/session/secure_storage.h"
#include "account/session/secure_store.h"
#include "model/note_store.h"
#include "model/records/day_tabs_store.h"
#include "model/records/folder_store.h"
#include "model/records/note_day_store.h"
#include "model/records/tag_store.h"
#include "store/json_file_store.h"
#include "sync/client/sync_api_client.h"
#include "sync/store/sync_state.h"
#include "tasks/task_tracker.h"
#include "testing/voice/await_task.h"
#include "testing/wait_for.h"

#include <QNetworkAccessManager>

#include <functional>
#include <memory>

namespace tuvo::testing {

// One "device" of an account: its own settings file and document folder, its own keyring
// (in memory unless a real one is given) and a session controller on a stand-in service.
// A device can be dropped and built again on the same folder and keyring, as after a restart.

struct SessionDevice {
  // One network client for every device of the program, as in the application: requests of
  // a device that is gone may still end after it.
  static QNetworkAccessManager &sharedNetwork() {
    static QNetworkAccessManager network;
    return network;
  }

  SessionDevice(const QString &folder, SecureStorage &storage, const QUrl &base, Scheduler *scheduler = nullptr,
                std::function<void(sync::SyncEngineOptions &)> tuneEngine = {})
      : secure(storage, keyring), vault(secure), nam(sharedNetwork()), auth(base, &nam, std::chrono::seconds(10)) {
    file = std::make_unique<JsonFileStore>(QStringLiteral("tuvo-notes.json"),
                                           JsonFileStoreOptions{folder, nullptr, nullptr, nullptr});
    waitFor(file->load());
    notes = std::make_unique<NoteStore>(*file);
    waitFor(notes->load());
    syncState = std::make_unique<SyncState>(*file);
    syncState->load();
    TaskTrackerOptions options;
    options.docFolder = folder + QStringLiteral("/tuvo-docs");
    tasks = std::make_unique<TaskTracker>(*notes, *syncState, *file, options);
    tags = std::make_unique<TagStore>(*file);
    folders = std::make_unique<FolderStore>(*file);
    noteDays = std::make_unique<NoteDayStore>(*file);
    dayTabs = std::make_unique<DayTabsStore>(*file);
    NoteStore *loaded = notes.get();
    chats = std::make_unique<ChatStore>(*file, [loaded] { return loaded->isLoaded(); }, SystemClock::instance());
    session::SessionControllerOptions o;
    o.auth = &auth;
    o.vault = &vault;
    o.notes = notes.get();
    o.syncState = syncState.get();
    o.settings = file.get();
    o.tasks = tasks.get();
    o.tags = tags.get();
    o.folders = folders.get();
    o.noteDays = noteDays.get();
    o.dayTabs = dayTabs.get();
    o.chats = chats.get();
    o.scheduler = scheduler;
    o.tuneEngine = std::move(tuneEngine);
    SyncState *state = syncState.get();
    o.syncClientFor = [this, base, state](const QString &token) {
      sync::SyncApiClientConfig config;
      config.baseAddress = base;
      config.tokenSource = [token]() -> QCoro::Task<std::optional<QString>> {
        if (token.isEmpty()) co_return std::nullopt;
        co_return token;
      };
      config.deviceId = [state] { return state->ensureDeviceId(); };
      config.keyGenerationSource = [state] { return state->keyGeneration(); };
      config.httpClient = &nam;
      config.timeout = std::chrono::seconds(10);
      config.stallTimeout = std::chrono::seconds(10);
      return std::make_unique<sync::SyncApiClient>(config);
    };
    controller = std::make_unique<session::SessionController>(std::move(o));
  }
  ~SessionDevice() {
    controller.reset();
    tasks->dispose();
    waitFor(file->flush());
  }

  void restore() { awaitTask(controller->restore()); }
  // Code sign-in through the stand-in's mailbox.
  template <typename Service>
  void signIn(Service &service, const QString &email) {
    ASSERT_TRUE(awaitTask(controller->sendSignInCode(email)));
    awaitTask(controller->signInWithCode(service.latestCode(email), email));
  }
  [[nodiscard]] session::AccountState state() const { return controller->state(); }

  KeyringWarning keyring;
  SecureStore secure;
  KeyVault vault;
  QNetworkAccessManager &nam;
  AuthClient auth;
  std::unique_ptr<JsonFileStore> file;
  std::unique_ptr<NoteStore> notes;
  std::unique_ptr<SyncState> syncState;
  std::unique_ptr<TaskTracker> tasks;
  std::unique_ptr<TagStore> tags;
  std::unique_ptr<FolderStore> folders;
  std::unique_ptr<NoteDayStore> noteDays;
  std::unique_ptr<DayTabsStore> dayTabs;
  std::unique_ptr<ChatStore> chats;
  std::unique_ptr<session::SessionController> controller;
};

}  // namespace tuvo::testing
