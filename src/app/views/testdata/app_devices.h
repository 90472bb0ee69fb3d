#pragma once

// Devices of one account as a person has them: each a whole application started in this
// process, offscreen, in its own data folder with its own keyring, reaching the stand-in
// through a network link of its own that a test can cut.
#include "account/session/controller/session_controller.h"
#include "app/app_account.h"
#include "app/views/app_entry.h"
#include "app/views/testdata/in_process_app.h"
#include "editor/field/views/editor_text_field.h"
#include "editor/note/views/note_editor.h"
#include "model/note_store.h"
#include "sync/client/network_watch.h"
#include "sync/engine/sync_engine.h"
#include "testing/account/memory_secure_storage.h"
#include "testing/platform/fake_platform_channels.h"
#include "testing/stand_in/stand_in_server.h"
#include "testing/stand_in/switchable_link.h"
#include "testing/voice/await_task.h"
#include "testing/wait_for.h"
#include "ui/home/home_workspace.h"
#include "ui/home/views/home_workspace_view.h"
#include "ui/home/views/panes_area.h"

#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <memory>

namespace tuvo::testing {

inline const QString kDevicesPassphrase = QStringLiteral("correct horse battery staple");

struct AppDevice {
  explicit AppDevice(standin::StandInServer &server) : link(server.port()) {
    EXPECT_TRUE(link.listen());
  }
  ~AppDevice() { quit(); }

  void start() {
    AppEntryOptions options = standInAppOptions(channels, keyring, link.baseUrl());
    options.folder = dir.path();
    options.network = &network;
    options.openUrl = [this](const QUrl &url) {
      opened.append(url);
      return true;
    };
    if (adjust) adjust(options);
    app = std::make_unique<AppEntry>(QStringList{}, options);
    waitFor(app->start());
    spinEvents();
  }
  void quit() {
    if (!app) return;
    waitFor(app->saveBeforeQuit());
    app.reset();
  }

  [[nodiscard]] session::SessionController &controller() const { return app->account()->controller(); }
  [[nodiscard]] sync::SyncEngine *engine() const { return controller().engine(); }
  [[nodiscard]] NoteStore &notes() const { return app->notes(); }
  [[nodiscard]] QString body(const QString &id) const {
    const std::optional<Note> note = notes().findNote(id);
    return note ? (*note)->body : QString();
  }

  // Signs in with a mailed code; the first device of the account makes its keys, a later
  // one unlocks with the passphrase. Ends with the engine connected.
  void signIn(standin::StandInServer &server, const QString &email, bool firstDevice) {
    session::SessionController &c = controller();
    waitUntil([&] { return c.state() == session::AccountState::signedOut; });
    const bool sent = awaitTask(c.sendSignInCode(email));
    ASSERT_TRUE(sent) << c.errorMessage().value_or(QString()).toStdString();
    awaitTask(c.signInWithCode(server.service().latestCode(email), email));
    if (firstDevice) {
      ASSERT_EQ(c.state(), session::AccountState::needsProfile);
      ASSERT_TRUE(awaitTask(c.updateProfileName(std::nullopt, QStringLiteral("Ann Lee"), false)));
      ASSERT_TRUE(awaitTask(c.createKeys(kDevicesPassphrase)).has_value());
    } else {
      waitUntil([&] { return c.state() != session::AccountState::restoring; });
      ASSERT_TRUE(awaitTask(c.unlockWithPassphrase(kDevicesPassphrase)));
    }
    ASSERT_EQ(c.state(), session::AccountState::ready);
    waitUntil([&] { return engine() && engine()->socketConnected(); });
  }

  // The network cut or back, as the device's network information tells it too.
  void setOnline(bool online) {
    link.setOnline(online);
    network.setState(online ? sync::NetworkState::up : sync::NetworkState::down);
  }

  // The note open in this device's window; gives its editor.
  NoteEditor *open(const QString &id) {
    app->home()->openNoteById(id);
    NoteEditor *editor = nullptr;
    waitUntil([&] {
      editor = qobject_cast<NoteEditor *>(app->homeView()->panesArea()->editorOf(id));
      return editor && editor->isVisible();
    });
    if (editor) editor->textField().setFocus();
    return editor;
  }

  QTemporaryDir dir;
  FakePlatformChannels channels;
  MemorySecureStorage keyring;
  standin::SwitchableLink link;
  sync::NetworkWatch network;
  std::unique_ptr<AppEntry> app;
  QList<QUrl> opened;  // what the desktop was asked to open
  std::function<void(AppEntryOptions &)> adjust;  // a test's own options, set before start()
};

// Keys into a note's text field, as typed: a key with modifiers, or text character by character.
inline void pressKey(NoteEditor &editor, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QTest::keyClick(&editor.textField(), key, modifiers);
}
inline void typeText(NoteEditor &editor, const QString &text) {
  for (const QChar c : text) {
    if (c == u'\n')
      QTest::keyClick(&editor.textField(), Qt::Key_Return);
    else if (c.unicode() < 0x80)
      QTest::keyClicks(&editor.textField(), QString(c));
    else
      QTest::sendKeyEvent(QTest::Click, &editor.textField(), Qt::Key_unknown, QString(c), Qt::NoModifier);
  }
}

}  // namespace tuvo::testing
