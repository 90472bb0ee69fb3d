// Two devices of one account, each the whole application, syncing through the stand-in over
// real HTTP and the socket: edits made apart merge once, whatever their shape.
#include "app/onboarding.h"
#include "app/views/testdata/app_devices.h"
#include "core/text/attachment_char.h"
#include "ui/home/home_workspace.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tuvo {
namespace {

using testing::AppDevice;

class AppSyncTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(server.listen());
    server.service().limits().codeResendAfter = 0s;
  }
  void TearDown() override {
    second.reset();
    first.reset();
  }
  // Both devices started and signed in, the first one making the account's keys.
  void startBoth() {
    first = std::make_unique<AppDevice>(server);
    second = std::make_unique<AppDevice>(server);
    first->start();
    first->signIn(server, kEmail, true);
    second->start();
    second->signIn(server, kEmail, false);
  }
  // Waits until both devices hold the same text of the note, and gives it.
  QString converged(const QString &id, std::chrono::milliseconds limit = 10s) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < limit.count()) {
      const QString a = first->body(id);
      if (!a.isEmpty() && a == second->body(id)) return a;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    ADD_FAILURE() << "no agreement: \"" << first->body(id).toStdString() << "\" and \""
                  << second->body(id).toStdString() << "\"";
    return {};
  }

  const QString kEmail = u"ann@example.org"_s;
  standin::StandInServer server;
  ScopedAppDataHome home;
  std::unique_ptr<AppDevice> first;
  std::unique_ptr<AppDevice> second;
};

TEST_F(AppSyncTest, ConcurrentOfflineEditsMergeOnce) {
  startBoth();
  const QString base = u"Second merge\nalpha line\nbeta line\ngamma line\n"_s;
  const QString id = first->notes().createNote(base)->id;
  EXPECT_EQ(converged(id), base);
  NoteEditor *one = first->open(id);
  NoteEditor *two = second->open(id);
  ASSERT_TRUE(one && two);
  second->setOnline(false);
  testing::pressKey(*two, Qt::Key_Home, Qt::ControlModifier);
  testing::pressKey(*two, Qt::Key_Down);
  testing::pressKey(*two, Qt::Key_End);
  testing::typeText(*two, u" TWO"_s);
  testing::pressKey(*one, Qt::Key_Home, Qt::ControlModifier);
  testing::pressKey(*one, Qt::Key_Down);
  testing::pressKey(*one, Qt::Key_Down);
  testing::pressKey(*one, Qt::Key_End);
  testing::typeText(*one, u" ONE"_s);
  spinEvents(300);
  qDebug() << "one" << first->body(id) << "two" << second->body(id);
  second->setOnline(true);
  EXPECT_EQ(converged(id), u"Second merge\nalpha line TWO\nbeta line ONE\ngamma line\n"_s);
}

}  // namespace
}  // namespace tuvo
