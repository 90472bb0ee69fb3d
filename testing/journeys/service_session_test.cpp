// The journeys' service: the stand-in program answers through each relay until the relay is
// cut, and again once it is restored; the other relay is not touched.
#include "testing/journeys/journey.h"
#include "testing/journeys/service_session.h"

#include <QTcpSocket>
#include <QUrl>

#include <gtest/gtest.h>

using namespace tuvo::journeys;

namespace service_session_test {

// Whether an HTTP request through `base` gets an answer.
bool answers(const QString &base) {
  QTcpSocket socket;
  socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(QUrl(base).port()));
  if (!socket.waitForConnected(2000)) return false;
  socket.write("GET /api/auth/get-session HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
  socket.waitForBytesWritten(2000);
  QByteArray reply;
  while (socket.waitForReadyRead(2000)) reply += socket.readAll();
  reply += socket.readAll();
  return reply.startsWith("HTTP/1.1 ");
}


TEST(ServiceSession, RelaysCarryRequestsUntilCutAndAfterRestored) {
  Journey j(QStringLiteral("service-session"), {}, 30);
  ServiceSession service(j);
  ASSERT_TRUE(service.start(2));
  const struct {
    int cut;
    bool online;
    bool direct, first, second;
  } cases[] = {
      {0, true, true, true, true},
      {1, false, true, false, true},
      {2, false, true, false, false},
      {1, true, true, true, false},
      {2, true, true, true, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "relay " << c.cut << (c.online ? " restored" : " cut"));
    if (c.cut > 0) {
      ASSERT_TRUE(service.setOnline(c.cut, c.online));
    }
    EXPECT_EQ(answers(service.baseUrl(0)), c.direct);
    EXPECT_EQ(answers(service.baseUrl(1)), c.first);
    EXPECT_EQ(answers(service.baseUrl(2)), c.second);
  }
  EXPECT_FALSE(service.setOnline(3, false)) << "there is no third relay";
}

// "ai/answer" scripted from the journey: the busy answers come first, each saying when to try
// again, and the service counts what it was asked.
TEST(ServiceSession, AnswersAreScriptedBusyFirstAndCounted) {
  Journey j(QStringLiteral("service-session"), {}, 30);
  ServiceSession service(j);
  ASSERT_TRUE(service.start());
  EXPECT_EQ(service.answersAsked(), std::make_pair(0, 0));
  ASSERT_TRUE(service.answerBusy(1, 2));
  ASSERT_TRUE(service.queueAnswer(QStringLiteral("TITLE: A week\nNEXT: Rest")));
  const auto ask = [&] {
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(QUrl(service.baseUrl()).port()));
    if (!socket.waitForConnected(2000)) return QByteArray();
    socket.write("POST /ai/answer HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                 "Content-Length: 2\r\nConnection: close\r\n\r\n{}");
    socket.waitForBytesWritten(2000);
    QByteArray reply;
    while (socket.waitForReadyRead(2000)) reply += socket.readAll();
    return reply + socket.readAll();
  };
  const QByteArray busy = ask();
  EXPECT_TRUE(busy.startsWith("HTTP/1.1 429")) << busy.left(200).toStdString();
  EXPECT_TRUE(busy.toLower().contains("retry-after: 2\r\n")) << busy.left(300).toStdString();
  const QByteArray next = ask();
  EXPECT_FALSE(next.startsWith("HTTP/1.1 429")) << "one busy answer only";
  EXPECT_EQ(service.answersAsked(), std::make_pair(2, 1));
  EXPECT_FALSE(service.answerBusy(0, 1)) << "no busy answers is no script";
}

}  // namespace service_session_test
