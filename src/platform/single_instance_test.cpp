#include "platform/single_instance.h"

#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

#include "testing/wait_for.h"

using namespace tuvo;

namespace {

class SingleInstanceTest : public ::testing::Test {
protected:
  QTemporaryDir dir;
  [[nodiscard]] QString socketPath() const { return dir.filePath(QStringLiteral("instance")); }
};

TEST_F(SingleInstanceTest, ALaterStartHandsItsArgumentOver) {
  SingleInstance running(socketPath());
  ASSERT_TRUE(running.listen());
  EXPECT_EQ(QFile::permissions(socketPath()) & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup), 0);
  QSignalSpy spy(&running, &SingleInstance::received);
  const QString path = socketPath();
  // The later start blocks while it waits; it runs beside this event loop.
  QFuture<bool> taken = QtConcurrent::run([path] { return SingleInstance(path).handOver(QStringLiteral("--new-note")); });
  waitUntil([&] { return taken.isFinished(); });
  EXPECT_TRUE(taken.result());
  waitUntil([&] { return spy.count() == 1; });
  EXPECT_EQ(spy.at(0).at(0).toString(), u"--new-note");
}

TEST_F(SingleInstanceTest, NobodyRunningOrALeftoverSocket) {
  EXPECT_FALSE(SingleInstance(socketPath()).handOver(QStringLiteral("x"), 200));
  QFile leftover(socketPath());
  ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
  leftover.close();
  EXPECT_FALSE(SingleInstance(socketPath()).handOver(QStringLiteral("x"), 200));
  SingleInstance running(socketPath());
  EXPECT_TRUE(running.listen());
}

// Two starts at once: the first found nobody and is about to listen when the second looks.
// The second waits for it and hands over, instead of finding nobody and listening in its place.
TEST_F(SingleInstanceTest, AStartThatComesWhileTheFirstIsAboutToListenHandsOverToIt) {
  SingleInstance first(socketPath());
  ASSERT_FALSE(first.handOver(QString()));
  const QString path = socketPath();
  QFuture<bool> second = QtConcurrent::run([path] { return SingleInstance(path).handOver(QStringLiteral("--new-note")); });
  // Not answered while the first has not listened yet (nobody to answer it).
  runEventsUntil([&] { return second.isFinished(); }, 300);
  EXPECT_FALSE(second.isFinished() && !second.result()) << "the second start found nobody and would run on its own";
  QSignalSpy spy(&first, &SingleInstance::received);
  ASSERT_TRUE(first.listen());
  waitUntil([&] { return second.isFinished(); });
  EXPECT_TRUE(second.result());
  waitUntil([&] { return spy.count() == 1; });
  EXPECT_EQ(spy.at(0).at(0).toString(), u"--new-note");
}

TEST_F(SingleInstanceTest, MessagesPastTheCapAreDropped) {
  SingleInstance running(socketPath());
  ASSERT_TRUE(running.listen());
  QSignalSpy spy(&running, &SingleInstance::received);
  QLocalSocket socket;
  socket.connectToServer(socketPath());
  ASSERT_TRUE(socket.waitForConnected(1000));
  socket.write(QByteArray(SingleInstance::kMaxMessageBytes + 10, 'a') + '\n');
  waitUntil([&] { return socket.bytesToWrite() == 0 && socket.state() == QLocalSocket::UnconnectedState; });
  settleEvents();
  EXPECT_EQ(spy.count(), 0);
}

}  // namespace
