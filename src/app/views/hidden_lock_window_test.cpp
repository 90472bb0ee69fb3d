// The application's window with the real Hidden Notes lock behind the Hidden view, over an
// in-memory keyring: a PIN is made the first time, a wrong one is counted, the right one
// opens; without a keyring the start-up says so once.
#include "app/views/app_entry.h"

#include "testing/account/log_capture.h"
#include "testing/account/memory_secure_storage.h"
#include "testing/platform/fake_platform_channels.h"
#include "ui/home/home_workspace.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "testing/wait_for.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// Each launch in a test shares the temporary data folder, the channels and the keyring, so what
// one application stored is there for the next. As members they outlive the applications held in a
// test's own variables, which get pointers to the channels and the keyring.
class HiddenLockWindowTest : public ::testing::Test {
protected:
  QTemporaryDir home;
  QByteArray previousXdg;
  FakePlatformChannels channels;
  MemorySecureStorage keyring;

  void SetUp() override {
    previousXdg = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
  }
  void TearDown() override { qputenv("XDG_DATA_HOME", previousXdg); }
  std::unique_ptr<AppEntry> launch() {
    AppEntryOptions options;
    options.channels = &channels;
    options.testHarness = true;
    options.keyring = &keyring;
    auto entry = std::make_unique<AppEntry>(QStringList{}, options);
    waitFor(entry->start());
    settleEvents();
    return entry;
  }
  static QLineEdit *shownField(QWidget *window, const QString &name) {
    QLineEdit *field = nullptr;
    // The search runs again on each pass because the field may not exist yet; the last result
    // stays in field, null when nothing was found.
    waitUntil([&] { return (field = window->findChild<QLineEdit *>(name)) && field->isVisible(); });
    return field;
  }
  static void enter(QLineEdit *field, const QString &pin) {
    if (field == nullptr) {
      ADD_FAILURE() << "the PIN field never showed";
      return;
    }
    // Digits still there from an earlier try would otherwise come before the new PIN, as in
    // 11112468.
    field->clear();
    field->setFocus();
    QTest::keyClicks(field, pin);
    QTest::keyClick(field, Qt::Key_Return);
  }
};

TEST_F(HiddenLockWindowTest, HiddenOpensOnlyThroughTheLock) {
  auto app = launch();
  HomeWorkspace *workspace = app->home();
  ASSERT_NE(workspace, nullptr);
  workspace->showCollection(NotesShow::hidden);
  enter(shownField(app->window(), u"hidden-pin-create"_s), u"2468"_s);
  enter(shownField(app->window(), u"hidden-pin-confirm"_s), u"2468"_s);
  waitUntil([&] { return workspace->collection() == NotesShow::hidden; });
  EXPECT_TRUE(keyring.entries.contains(u"veverized.hiddenNotesCredential"_s));
  // Leaving the view first makes the next request meet the lock again, now with a PIN already set.
  workspace->showCollection(NotesShow::all);
  waitUntil([&] { return workspace->collection() != NotesShow::hidden; });

  workspace->showCollection(NotesShow::hidden);
  QLineEdit *entry = shownField(app->window(), u"hidden-pin-unlock"_s);
  enter(entry, u"1111"_s);
  // The stored count shows that the wrong PIN has been judged. Checked sooner, the view could
  // still be closed only because nothing had happened yet.
  waitUntil([&] { return keyring.entries.value(u"veverized.hiddenNotesAttempts"_s) == uR"({"wrong":1,"lockouts":0})"_s; });
  EXPECT_NE(workspace->collection(), NotesShow::hidden);
  enter(entry, u"2468"_s);
  waitUntil([&] { return workspace->collection() == NotesShow::hidden; });
  app.reset();

  // Last: the missing keyring is remembered for the rest of the process.
  channels.keyring = FakePlatformChannels::Reply<bool>::of(false);
  // Capture starts before the launch, so that the start-up's message is counted.
  LogCapture log;
  app = launch();
  waitUntil([&] { return log.count(u"keyring is not running"_s) == 1; });
  // The reset comes first because the assignment alone would build the new application while the
  // old one still lived.
  app.reset();
  app = launch();
  settleEvents();
  // A second message from this launch would make the count 2.
  EXPECT_EQ(log.count(u"keyring is not running"_s), 1);
}

}  // namespace
}  // namespace tuvo
