// Starts: the window shows at every start of a profile used for a while (its window left
// elsewhere than where a new one goes), and what is typed into the quick capture as soon as it
// shows, over a notes file of 40,000 notes, all reaches the capture's note and nothing else.
#include "testing/journeys/journey.h"
#include "testing/used_profile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

using namespace tuvo;
using namespace tuvo::journeys;

namespace starts_journey {

void writeProfile(Journey &j, const UsedProfile &profile) {
  const QString folder = j.homeFolder("data") + QStringLiteral("/tuvo-notes");
  QDir().mkpath(folder);
  QFile file(folder + QStringLiteral("/tuvo-notes.json"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(profile.settingsFile());
}

// How many starts; TUVO_JOURNEY_STARTS runs more by hand (200 on a loaded machine).
int startCount() {
  bool ok = false;
  const int asked = qEnvironmentVariableIntValue("TUVO_JOURNEY_STARTS", &ok);
  return ok && asked > 0 ? asked : 50;
}

// Waits for the app's window to be managed and viewable; how long that took, or -1.
qint64 msUntilShown(Journey &j, int ms) {
  QElapsedTimer shown;
  shown.start();
  const qint64 pid = j.app().processId();
  if (!j.waitUntil([&] { return j.x().windowOf(pid).has_value(); }, ms)) return -1;
  return shown.elapsed();
}


TEST(Starts, TheWindowShowsAtEveryStart) {
  const int starts = startCount();
  Journey j(QStringLiteral("starts"), {}, 30 + starts * 4);
  ASSERT_TRUE(j.start());
  UsedProfile profile;
  profile.fillers = 200;
  writeProfile(j, profile);
  int shown = 0;
  int within3s = 0;
  qint64 slowest = 0;
  for (int i = 0; i < starts; ++i) {
    ASSERT_TRUE(j.startApp({}, false));
    const qint64 ms = msUntilShown(j, 15000);
    if (ms >= 0) ++shown;
    if (ms >= 0 && ms <= 3000) ++within3s;
    slowest = std::max(slowest, ms);
    if (ms < 0) {
      j.shot(QStringLiteral("not-shown-%1").arg(i + 1));
      j.note(QStringLiteral("start %1: the window did not show").arg(i + 1));
    }
    const int end = j.endApp();
    if (end != 0) j.note(QStringLiteral("start %1 ended with %2").arg(i + 1).arg(j.endDescription()));
  }
  j.note(QStringLiteral("%1 of %2 starts shown, %3 within 3 s, slowest %4 ms").arg(shown).arg(starts).arg(within3s).arg(slowest));
  j.step(QStringLiteral("starts.every-start-shows"), shown == starts,
         QStringLiteral("%1 of %2 starts showed the window").arg(shown).arg(starts));

  // A second start once the first listens for later starts: handed over, and the window shows.
  ASSERT_TRUE(j.startApp({}, false));
  const QString socket = j.homeFolder("runtime") + QStringLiteral("/tuvo-notes.instance");
  j.step(QStringLiteral("starts.first-listens"), j.waitUntil([&] { return QFile::exists(socket); }),
         QStringLiteral("no instance socket"));
  const int second = j.runSecondStart({}, 10000);
  j.step(QStringLiteral("starts.second-start-handed-over"), second == 0, QStringLiteral("exit %1").arg(second));
  j.step(QStringLiteral("starts.second-start-shows"), msUntilShown(j, 15000) >= 0, QStringLiteral("no window"));
  j.step(QStringLiteral("starts.first-lives"), j.appRunning(), QStringLiteral("the first app ended"));
  EXPECT_EQ(j.endApp(), 0);
}

TEST(Starts, QuickCaptureKeepsEveryKeyOverALargeFile) {
  Journey j(QStringLiteral("starts_capture"), {}, 80);
  ASSERT_TRUE(j.start());
  UsedProfile profile;
  profile.fillers = 40000;
  writeProfile(j, profile);
  ASSERT_TRUE(j.startApp({}, false));
  ASSERT_GE(msUntilShown(j, 15000), 0) << "the quick capture did not show";
  // Typed as soon as it shows: the notes are still being read, then the main view comes.
  const QString typed = QStringLiteral("captured early text typed on while the notes are read");
  j.type(typed, 25);
  const auto captured = [&typed](const Stored &s) -> std::optional<Note> {
    for (const Note &n : s.live())
      if (n->body.startsWith(typed.left(4))) return n;
    return std::nullopt;
  };
  j.waitStored([&](const Stored &s) { return captured(s) && (*captured(s))->body == typed; }, 20000);
  j.waitStoreQuiet();
  const Stored after = j.stored();
  const std::optional<Note> note = captured(after);
  j.step(QStringLiteral("starts.capture-every-key"), note && (*note)->body == typed,
         QStringLiteral("the capture's note holds \"%1\"").arg(note ? (*note)->body : QString()));
  j.step(QStringLiteral("starts.capture-no-other-note"), after.bodyOf(QStringLiteral("Shopping")) == profile.openNoteBody,
         QStringLiteral("the open note became \"%1\"").arg(after.bodyOf(QStringLiteral("Shopping"))));
  // The main view opens the capture's note once it has read the 40,000 notes, which on a loaded
  // core can come after the keys are stored and the file has been still a moment.
  const bool opened = note && j.waitStored([&](const Stored &s) { return s.selected() && (*s.selected())->id == (*note)->id; },
                                           20000);
  j.step(QStringLiteral("starts.capture-note-opened"), opened,
         QStringLiteral("another note is open: \"%1\"").arg(j.stored().selectedBody().left(40)));
  j.shot(QStringLiteral("captured"));
  // The caret is after the text: typing goes on there.
  j.type(QStringLiteral(" and on"), 25);
  // A write of the 40,000 notes, and each read of them here, take seconds on a loaded core.
  const bool goesOn = j.waitStored([&](const Stored &s) {
    return captured(s) && (*captured(s))->body == typed + QStringLiteral(" and on");
  }, 30000);
  j.step(QStringLiteral("starts.capture-typing-goes-on"), goesOn,
         QStringLiteral("the words typed next went elsewhere: the capture's note holds \"%1\"")
             .arg(captured(j.stored()) ? (*captured(j.stored()))->body : QString()));
  EXPECT_EQ(j.endApp(), 0);
}

}  // namespace starts_journey
