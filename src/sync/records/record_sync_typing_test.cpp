// Typing into a note while signed in: record sync pulls with its timed runs, not once per
// keystroke.
#include "testing/device/sharing_devices_fixture.h"

namespace tuvo::sharing {
namespace {

TEST_F(SharingDevicesTest, TypingPullsRecordsAtMostOncePerTimerPeriod) {
  std::unique_ptr<DeviceProcess> a = signedIn(u"a"_s, u"a@example.org"_s, u"Ann"_s);
  ASSERT_FALSE(HasFailure());
  const QString note = a->command(u"new Typed"_s);
  ASSERT_EQ(a->command(u"idle 10000"_s), u"idle"_s);
  const auto pulls = [&] {
    int n = 0;
    for (const standin::LoggedRequest &request : server.service().requestLog())
      n += request.method == "GET" && request.path == u"tasks"_s ? 1 : 0;
    return n;
  };
  const int before = pulls();
  QElapsedTimer typing;
  typing.start();
  const QString typed = u"thirty-five characters, one by one"_s;
  for (const QChar c : typed) ASSERT_EQ(a->command(u"type "_s + note + u" end "_s + c), u"ok"_s);
  ASSERT_EQ(a->command(u"idle 10000"_s), u"idle"_s);
  // One run a second at most, and one more for the run going when typing began.
  const qint64 periods = typing.elapsed() / 1000 + 1;
  EXPECT_LE(pulls() - before, periods + 1) << typed.size() << " keystrokes in " << typing.elapsed() << " ms";
  a->quit();
}

}  // namespace
}  // namespace tuvo::sharing
