// Quitting the whole application while the Hidden Notes lock is still asking: its dialog
// open, its keyring call or its hashing still out. The lock's work outlives the window and
// must end quietly, and the next start finds the PIN as it was.
#include "account/hidden/hidden_notes_lock.h"
#include "app/views/app_entry.h"
#include "app/views/testdata/in_process_app.h"
#include "testing/account/memory_secure_storage.h"
#include "ui/home/home_workspace.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// The keyring entry that holds the lock's credential. Cases plant a broken value under it or make
// its read fail, and the loop removes it where the next start should find no PIN.
const QString kCredential = u"veverized.hiddenNotesCredential"_s;

// Holds what must survive a quit: the data folder, the channels and the keyring stay while `app`
// is destroyed and launched again, so the second start sees what the first left. `app` is declared
// last and so would be destroyed first, before the keyring it points to.
class AppHiddenQuitTest : public ::testing::Test {
public:  // the cases below drive it
  ScopedAppDataHome home;
  FakePlatformChannels channels;
  MemorySecureStorage keyring;
  std::unique_ptr<AppEntry> app;

  // Also ends the application when a failed assertion has left the test early.
  void TearDown() override { app.reset(); }

  void launch() {
    app = launchInProcessApp(channels, [this](AppEntryOptions &options) { options.keyring = &keyring; });
  }
  HomeWorkspace &workspace() { return *app->home(); }
  // A route's barrier may carry its dialog's field name: the widget of that type is meant.
  template <typename W = QLineEdit>
  W *shown(const QString &name) {
    W *found = nullptr;
    const auto look = [&] {
      // Several widgets may share the name, and a hidden one does not count.
      for (W *each : app->window()->findChildren<W *>(name)) {
        if (each->isVisible()) return (found = each) != nullptr;
      }
      return false;
    };
    waitUntil(look);
    // Looks once more after the wait, which may have run out; the pointer returned is to a widget
    // visible now, or null.
    return look() ? found : nullptr;
  }
  // Returns right after Return is pressed, without waiting for the outcome. Cases use this to quit
  // while a PIN is still being checked or hashed.
  void enter(const QString &name, const QString &pin) {
    QLineEdit *field = shown(name);
    ASSERT_TRUE(field) << name.toStdString() << " never showed";
    field->clear();
    field->setFocus();
    QTest::keyClicks(field, pin);
    QTest::keyClick(field, Qt::Key_Return);
  }
  // Sets the PIN through the dialogs and waits until Hidden opens, which shows that it was taken.
  // It then goes back to all notes, so that a case's own request for Hidden starts from outside
  // it.
  void makePin(const QString &pin) {
    workspace().showCollection(NotesShow::hidden);
    enter(u"hidden-pin-create"_s, pin);
    enter(u"hidden-pin-confirm"_s, pin);
    waitUntil([&] { return workspace().collection() == NotesShow::hidden; });
    ASSERT_EQ(workspace().collection(), NotesShow::hidden);
    workspace().showCollection(NotesShow::all);
    waitUntil([&] { return workspace().collection() != NotesShow::hidden; });
  }
  // The lock's change of PIN, asked over the window's own dialogs.
  void changePin() {
    auto *view = app->window()->findChild<HiddenLockView *>();
    ASSERT_TRUE(view);
    ASSERT_TRUE(app->hiddenLock());
    (void)app->hiddenLock()->changePin(view);
  }
};

struct QuitCase {
  const char *name;
  // Whether 2468 is set as the PIN before `ask` runs.
  bool pinFirst;
  std::function<void(AppHiddenQuitTest &)> ask;  // leaves the lock waiting on something
  // Runs once the application is gone. It is empty in the cases that hold no keyring call back,
  // hence the test before it is called.
  std::function<void(MemorySecureStorage &)> afterQuit;
  const char *expectedPin;  // the PIN that opens Hidden on the next start; none: it asks for a new one
};

TEST_F(AppHiddenQuitTest, QuittingWhileTheLockWaitsEndsCleanly) {
  const auto release = [](MemorySecureStorage &k) { k.release(); };
  const QuitCase cases[] = {
      {"the PIN dialog open", true,
       [](AppHiddenQuitTest &t) {
         t.workspace().showCollection(NotesShow::hidden);
         ASSERT_TRUE(t.shown(u"hidden-pin-unlock"_s));
       },
       {}, "2468"},
      {"the PIN dialog checking the right PIN", true,
       [](AppHiddenQuitTest &t) {
         t.workspace().showCollection(NotesShow::hidden);
         t.enter(u"hidden-pin-unlock"_s, u"2468"_s);
       },
       {}, "2468"},
      {"the new PIN dialog open", false,
       [](AppHiddenQuitTest &t) {
         t.workspace().showCollection(NotesShow::hidden);
         ASSERT_TRUE(t.shown(u"hidden-pin-create"_s));
       },
       {}, nullptr},
      {"the new PIN being hashed", false,
       [](AppHiddenQuitTest &t) {
         t.workspace().showCollection(NotesShow::hidden);
         t.enter(u"hidden-pin-create"_s, u"1357"_s);
         t.enter(u"hidden-pin-confirm"_s, u"1357"_s);
       },
       {}, nullptr},
      {"the damaged credential's message open", false,
       [](AppHiddenQuitTest &t) {
         // Planted after the launch but before Hidden is asked for, so the lock's read meets it.
         t.keyring.entries.insert(kCredential, u"{not a credential"_s);
         t.workspace().showCollection(NotesShow::hidden);
         ASSERT_TRUE(t.shown<QPushButton>(u"hidden-notes-message-ok"_s));
       },
       {}, nullptr},
      {"the keyring failing its read after the quit", true,
       [](AppHiddenQuitTest &t) {
         // Held before Hidden is asked for, so the read stays unanswered until `release` runs
         // after the quit.
         t.keyring.hold = true;
         t.keyring.failReadsOf.insert(kCredential);
         t.workspace().showCollection(NotesShow::hidden);
         spinEvents();
       },
       release, "2468"},
      {"the keyring answering its read after the quit", true,
       [](AppHiddenQuitTest &t) {
         t.keyring.hold = true;
         t.workspace().showCollection(NotesShow::hidden);
         spinEvents();
       },
       release, "2468"},
      {"a change of PIN asking the old one", true,
       [](AppHiddenQuitTest &t) {
         t.changePin();
         ASSERT_TRUE(t.shown(u"hidden-pin-unlock"_s));
       },
       {}, "2468"},
      {"a change of PIN asking the new one", true,
       [](AppHiddenQuitTest &t) {
         t.changePin();
         t.enter(u"hidden-pin-unlock"_s, u"2468"_s);
         // The old PIN has been accepted but no new one given, so 2468 must still open Hidden.
         ASSERT_TRUE(t.shown(u"hidden-pin-create"_s));
       },
       {}, "2468"},
      {"a change of PIN saving the new one", true,
       [](AppHiddenQuitTest &t) {
         t.changePin();
         t.enter(u"hidden-pin-unlock"_s, u"2468"_s);
         t.enter(u"hidden-pin-create"_s, u"1357"_s);
         const int writes = t.keyring.writes;
         // Held only now, because the earlier steps need the keyring to answer. The write is
         // counted even while held, so the wait below ends once the save has begun; quitting
         // sooner could leave 2468 in place, where this case expects 1357.
         t.keyring.hold = true;
         t.enter(u"hidden-pin-confirm"_s, u"1357"_s);
         waitUntil([&] { return t.keyring.writes > writes; });
         ASSERT_GT(t.keyring.writes, writes);
       },
       release, "1357"},
  };
  for (const QuitCase &c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one keyring, so a PIN from the case before must not carry over.
    keyring.entries.clear();
    launch();
    if (c.pinFirst) makePin(u"2468"_s);
    c.ask(*this);
    app.reset();
    if (c.afterQuit) c.afterQuit(keyring);
    // The lock's work resumes here, with the application gone.
    spinEvents(300);
    // Holding is switched off before the last release, so that no call stays stuck and the next
    // start gets its answers.
    keyring.hold = false;
    keyring.release();
    keyring.failReadsOf.clear();
    // Work finished after the quit may have stored a credential, as when 1357 was being hashed,
    // and the damaged one is still there. Removing it makes the next start ask for a new PIN
    // either way.
    if (!c.expectedPin) keyring.entries.remove(kCredential);

    launch();
    workspace().showCollection(NotesShow::hidden);
    if (c.expectedPin) {
      enter(u"hidden-pin-unlock"_s, QString::fromLatin1(c.expectedPin));
      waitUntil([&] { return workspace().collection() == NotesShow::hidden; });
      EXPECT_EQ(workspace().collection(), NotesShow::hidden);
    } else {
      EXPECT_TRUE(shown(u"hidden-pin-create"_s));
    }
    app.reset();
    // Lets leftover work finish before the next case clears the keyring.
    spinEvents();
  }
}

}  // namespace
}  // namespace tuvo
