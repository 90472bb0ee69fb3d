/*
 * Drives the lock dialogs through real key presses and clicks, with fake storage, clock and
 * scheduler behind a real HiddenNotesLock. The fixture wires these together and finds the visible
 * widgets by object name. The tests then follow the futures that the lock or view returns, through
 * PIN setup, failed tries with a countdown, a message, and a window destroyed while a question is
 * open.
 */
#include "account/crypto/primitives.h"
#include "account/hidden/lock_secure_store.h"
#include "account/hidden/system_authenticator.h"
#include "account/hidden/views/hidden_pin_dialogs.h"
#include "account/session/keyring_warning.h"
#include "testing/account/memory_secure_storage.h"
#include "testing/fake_clock.h"
#include "testing/wait_for.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tuvo {
namespace {

// The future is already finished when it is returned, so hashing adds no wait of its own. The salt
// is part of the digest, so equal PINs with different salts give different bytes.
QFuture<QByteArray> quickDialogHash(QString pin, QByteArray salt) {
  return QtFuture::makeReadyFuture(crypto::sha256(pin.toUtf8() + salt));
}

// Member order matters: the scheduler, authenticator, store and lock are built from members
// declared above them. Destruction runs in reverse, so the window and its child dialogs go before
// the lock and scheduler they were using.
struct DialogFixture {
  MemorySecureStorage storage;
  KeyringWarning keyring;
  testing::FakeClock clock;
  testing::FakeScheduler scheduler{clock};
  SystemAuthentication platform;
  SystemAuthenticator authenticator{platform};
  LockSecureStore store{storage, keyring};
  HiddenNotesLock lock{store, authenticator, clock, quickDialogHash};
  QWidget window;
  WindowHiddenLockView *view = nullptr;

  DialogFixture() {
    installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
    window.resize(800, 600);
    window.show();
    view = new WindowHiddenLockView(&window, scheduler);
  }
  template <typename T = QWidget>
  T *find(const QString &name) {
    // Dialogs that closed may linger until deleted; the shown one counts.
    T *found = nullptr;
    // Polls because a dialog may appear only after events have run. The result is reset on each
    // pass, so a widget hidden since the last poll is not returned, and it stays null if nothing
    // matched.
    waitUntil([&] {
      found = nullptr;
      for (T *each : window.findChildren<T *>(name)) {
        if (each->isVisible()) found = each;
      }
      return found != nullptr;
    });
    return found;
  }
  void type(QLineEdit *field, const QString &keys) {
    field->setFocus();
    QTest::keyClicks(field, keys);
  }
};

TEST(HiddenPinDialogs, SetUpThenEntryDrivenByKeys) {
  DialogFixture f;
  // Storage starts empty, so this first unlock asks for a new PIN and its future stays open while
  // the test types.
  QFuture<bool> first = f.lock.unlock(f.view);
  auto *pin = f.find<QLineEdit>(u"hidden-pin-create"_s);
  auto *confirm = f.find<QLineEdit>(u"hidden-pin-confirm"_s);
  f.type(pin, u"12ab345"_s);
  EXPECT_EQ(pin->text(), u"1234"_s);  // no letters, no fifth digit
  EXPECT_EQ(pin->echoMode(), QLineEdit::Password);
  f.type(confirm, u"1243"_s);
  QTest::keyClick(confirm, Qt::Key_Return);
  EXPECT_EQ(f.find<QLabel>(u"hidden-pin-error"_s)->text(), u"The PINs do not match."_s);
  confirm->clear();
  f.type(confirm, u"1234"_s);
  QTest::keyClick(confirm, Qt::Key_Return);
  EXPECT_TRUE(resultOf(first));

  // The PIN is now stored, so the same call asks for it instead of creating one.
  QFuture<bool> second = f.lock.unlock(f.view);
  auto *entry = f.find<QLineEdit>(u"hidden-pin-unlock"_s);
  f.type(entry, u"123"_s);
  QTest::keyClick(entry, Qt::Key_Return);
  EXPECT_EQ(f.find<QLabel>(u"hidden-pin-error"_s)->text(), u"Enter your four-digit PIN."_s);
  // The first clear removes the 123 left from the short entry. Waiting for the field to empty
  // marks the try as answered, so keys for the next try do not land in the middle of a check. Five
  // wrong tries bring the 30 s wait.
  for (int i = 0; i < 5; ++i) {
    entry->clear();
    f.type(entry, u"0000"_s);
    QTest::keyClick(entry, Qt::Key_Return);
    waitUntil([&] { return entry->text().isEmpty(); });
  }
  auto *line = f.find<QLabel>(u"hidden-pin-error"_s);
  waitUntil([&] { return line->text() == u"Too many tries. Try again in 30 s."_s; });
  EXPECT_FALSE(entry->isEnabled());
  f.scheduler.advance(1s);
  EXPECT_EQ(line->text(), u"Too many tries. Try again in 29 s."_s);
  // Cancel is taken as the first button found under the dialog, so a button added ahead of it
  // would change what is clicked.
  auto *cancel = f.find<QWidget>(u"hidden-pin-unlock-dialog"_s)->findChildren<QPushButton *>().first();
  QTest::mouseClick(cancel, Qt::LeftButton);
  EXPECT_FALSE(resultOf(second));
  EXPECT_EQ(f.scheduler.pendingCount(), 0);  // the countdown went with the dialog
  // One of the 30 seconds has already passed, so this moves beyond the 29 that remain.
  f.clock.advance(30s);

  QFuture<bool> third = f.lock.unlock(f.view);
  entry = f.find<QLineEdit>(u"hidden-pin-unlock"_s);
  f.type(entry, u"1234"_s);
  QTest::keyClick(entry, Qt::Key_Return);
  EXPECT_TRUE(resultOf(third));
}

TEST(HiddenPinDialogs, MessagesCloseWithOk) {
  DialogFixture f;
  // Must come before unlock, which then shows the keyring message in place of a PIN dialog and
  // answers false.
  f.keyring.warnKeyringMissing();
  QFuture<bool> opening = f.lock.unlock(f.view);
  auto *text = f.find<QLabel>(u"hidden-notes-message-text"_s);
  EXPECT_TRUE(text->text().startsWith(u"Your system's keyring (GNOME Keyring or KWallet) isn't running"_s));
  QTest::mouseClick(f.find<QPushButton>(u"hidden-notes-message-ok"_s), Qt::LeftButton);
  EXPECT_FALSE(resultOf(opening));
}

// A dialog torn down with its window, as at quit, still answers, and answers no: a
// cancelled future would leave whoever waits reading a result that is not there.
TEST(HiddenPinDialogs, ADialogGoneWithItsWindowAnswersNo) {
  // Each ask starts one question and fills in check. The table holds plain QFuture<void>, which
  // drops the result type, so check captures the typed future to read the answer later.
  struct Ask {
    const char *name;
    const char *shownName;
    std::function<QFuture<void>(DialogFixture &, HiddenLockView &, std::function<void()> &check)> ask;
  };
  const Ask asks[] = {
      {"new PIN", "hidden-pin-create",
       [](DialogFixture &, HiddenLockView &view, std::function<void()> &check) {
         QFuture<std::optional<QString>> asked = view.askNewPin(false);
         check = [asked] {
           ASSERT_FALSE(asked.isCanceled());
           ASSERT_EQ(asked.resultCount(), 1);
           EXPECT_EQ(asked.result(), std::nullopt);
         };
         return QFuture<void>(asked);
       }},
      {"PIN", "hidden-pin-unlock",
       [](DialogFixture &f, HiddenLockView &view, std::function<void()> &check) {
         // The check would accept any PIN, so a false answer here cannot come from a rejected one.
         QFuture<bool> asked = view.askPin(f.lock.attempts(), [](QString) { return QtFuture::makeReadyFuture(true); });
         check = [asked] {
           ASSERT_FALSE(asked.isCanceled());
           ASSERT_EQ(asked.resultCount(), 1);
           EXPECT_FALSE(asked.result());
         };
         return QFuture<void>(asked);
       }},
      {"message", "hidden-notes-message-ok",
       [](DialogFixture &, HiddenLockView &view, std::function<void()> &check) {
         QFuture<void> asked = view.showLockMessage(u"Hidden Notes stayed locked."_s);
         check = [asked] { EXPECT_FALSE(asked.isCanceled()); };
         return asked;
       }},
  };
  DialogFixture f;
  for (const Ask &a : asks) {
    SCOPED_TRACE(a.name);
    // A window of its own for each round lets the test destroy it while the fixture, with its lock
    // and scheduler, lives on.
    auto window = std::make_unique<QWidget>();
    window->resize(800, 600);
    window->show();
    auto *view = new WindowHiddenLockView(window.get(), f.scheduler);
    std::function<void()> check;
    const QFuture<void> asked = a.ask(f, *view, check);
    waitUntil([&] {
      for (QWidget *each : window->findChildren<QWidget *>(QString::fromLatin1(a.shownName))) {
        if (each->isVisible()) return true;
      }
      return false;
    });
    // Still open at this point, which shows that destroying the window is what produces the
    // answer.
    ASSERT_FALSE(asked.isFinished());
    window.reset();
    // Nothing waits here: the answer has to arrive while the window is being destroyed, not on a
    // later event loop turn.
    EXPECT_TRUE(asked.isFinished());
    check();
  }
}

}  // namespace
}  // namespace tuvo
