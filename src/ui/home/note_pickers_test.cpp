/*
 * Covers three areas: the type groups offered to a file chooser, the trip from the home workspace
 * through a dialog port and back to a callback, and the choice of an attachment limit. The fixture
 * tests call the workspace, then play the dialog's part by taking the stored callback out of the
 * fake and running it with a result. A chooser failure shows up in Qt's log, so one test collects
 * log messages while it answers. The table tests at the end call the limit functions directly,
 * without a workspace.
 */
#include "ui/home/note_pickers.h"

#include "sharing/sharing_records.h"

#include "testing/home/home_fixture.h"

#include <QtGlobal>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// A Qt message handler is a plain function pointer and can't capture anything, so the list it
// fills is reached through this global. It points to a local of the running test and must be null
// again before that local goes away.
QStringList *g_pickerLog = nullptr;

void keepPickerLog(QtMsgType, const QMessageLogContext &, const QString &message) {
  if (g_pickerLog) g_pickerLog->append(message);
}

TEST(NotePickers, TypeGroups) {
  EXPECT_FALSE(pickerTypeGroup(NotePicker::files));
  const PickerTypeGroup images = *pickerTypeGroup(NotePicker::images);
  EXPECT_EQ(images.label, u"Images"_s);
  EXPECT_EQ(images.mimeTypes, QStringList{u"image/*"_s});
  EXPECT_EQ(images.typeIdentifiers, QStringList{u"public.image"_s});
  EXPECT_EQ(images.extensions.join(u','), u"png,jpg,jpeg,webp,gif,bmp,tif,tiff,heic,heif"_s);
  const PickerTypeGroup videos = *pickerTypeGroup(NotePicker::videos);
  EXPECT_EQ(videos.label, u"Videos"_s);
  EXPECT_EQ(videos.mimeTypes.join(u','), u"video/mp4,video/x-m4v,video/quicktime"_s);
  EXPECT_EQ(videos.typeIdentifiers, QStringList{u"public.movie"_s});
  EXPECT_EQ(videos.extensions.join(u','), u"mp4,m4v,mov"_s);
}

class NotePickersHome : public testing::HomeFixture {
protected:
  // Shows Hidden with the hidden note "h" selected.
  void showHidden() {
    library.notes["h"] = HomeNote{"h", "Secret", false, true};
    start();
    home->pickNote("h");
    // Answers the pending unlock with success. std::exchange empties the slot before the callback
    // runs, so a request stored during the call would not be wiped afterwards.
    std::exchange(lock.pending, nullptr)(true);
    ASSERT_EQ(home->collection(), NotesShow::hidden);
  }
};

TEST_F(NotePickersHome, TheHiddenHoldLastsThePickerAndIsReleasedOnFailure) {
  showHidden();
  // The "unset" entry tells a callback that ran with an empty list from one that never ran.
  QStringList chosen{u"unset"_s};
  home->pickForNote(NotePicker::images, "h", [&chosen](QStringList files) { chosen = files; });
  EXPECT_EQ(dialogs.picked, NotePicker::images);
  // Switching away while the chooser is open keeps Hidden.
  home->onLifecycleChanged(false);
  EXPECT_EQ(home->collection(), NotesShow::hidden);
  std::exchange(dialogs.pendingPick, nullptr)({{u"/tmp/a.png"_s}, std::nullopt});
  EXPECT_EQ(chosen, QStringList{u"/tmp/a.png"_s});
  // With the pick finished, the same switch away that kept Hidden above now falls back to all
  // notes.
  home->onLifecycleChanged(true);
  home->onLifecycleChanged(false);
  EXPECT_EQ(home->collection(), NotesShow::all);

  // A failing chooser chooses nothing and lets go of the hold.
  showHidden();
  home->pickForNote(NotePicker::images, "h", [&chosen](QStringList files) { chosen = files; });
  QStringList log;
  g_pickerLog = &log;
  const QtMessageHandler previous = qInstallMessageHandler(keepPickerLog);
  // The result carries both a file and an error. The error wins: the callback still runs, but with
  // an empty list, and /tmp/b.png is dropped.
  std::exchange(dialogs.pendingPick, nullptr)({{u"/tmp/b.png"_s}, u"portal gone"_s});
  qInstallMessageHandler(previous);
  g_pickerLog = nullptr;
  // Compares the whole list, so any further message logged while the callback ran would fail the
  // test too.
  EXPECT_EQ(log, QStringList{u"VeveRized: image picker failed: portal gone"_s});
  EXPECT_TRUE(chosen.isEmpty());
  home->onLifecycleChanged(false);
  EXPECT_EQ(home->collection(), NotesShow::all);
}

TEST_F(NotePickersHome, TheCameraGetsTheLimitAndRemembersVideoMode) {
  start();
  EXPECT_EQ(home->attachmentLimit("a"), 26'214'400);
  QStringList captured{u"unset"_s};
  // An unknown note answers at once with an empty list and opens no camera.
  home->openCamera("missing", [&captured](QStringList files) { captured = files; });
  EXPECT_TRUE(captured.isEmpty());
  EXPECT_FALSE(dialogs.camera);

  home->openCamera("a", [&captured](QStringList files) { captured = files; });
  ASSERT_TRUE(dialogs.camera);
  EXPECT_EQ(dialogs.camera->maxBytes, 26'214'400);
  EXPECT_FALSE(dialogs.camera->startInVideo);
  // The second call repeats the value already set, so only one settings write is counted. The
  // camera opened further down then starts in video.
  EXPECT_TRUE(dialogs.camera->setVideo(true));
  EXPECT_TRUE(dialogs.camera->setVideo(true));
  EXPECT_EQ(settings.videoWrites, 1);
  std::exchange(dialogs.pending, nullptr)({u"/tmp/c.jpg"_s});
  EXPECT_EQ(captured, QStringList{u"/tmp/c.jpg"_s});
  home->openCamera("a", [](QStringList) {});
  EXPECT_TRUE(dialogs.camera->startInVideo);
}

TEST_F(NotePickersHome, ASpaceLimitHoldsForItsNotes) {
  // The workspace receives its ports on construction, so this test builds one with the limit
  // lookup in place instead of calling the fixture's start().
  HomePorts ports{&library, &settings, &recorder, &editors, &toasts, &dialogs, &lock, &calendar, &scheduler, &days};
  // "a" lies in another person's space that takes 10 MiB; the account sets no limit.
  ports.attachmentLimits = [](const QString &noteId) {
    AttachmentLimits limits;
    if (noteId == "a") limits = {std::nullopt, 10'485'760, false};
    return limits;
  };
  home = std::make_unique<HomeWorkspace>(ports, storage, QString(), LaunchIntent{});
  home->start();
  frame();
  EXPECT_EQ(home->attachmentLimit("a"), 10'485'760);
  EXPECT_EQ(home->attachmentLimit("b"), 26'214'400);
}

// The account's limit holds for the person's own notes, the space's for notes of others'
// spaces; the other one stands in for an unknown one, and 25 MiB for neither.
TEST(NotePickers, TheAttachmentLimitOfANote) {
  // The limits are given as account limit, space limit and whether the note is the person's own.
  // 52'428'800 is 50 MiB, 10'485'760 is 10 MiB.
  struct Case {
    const char *name;
    AttachmentLimits limits;
    qint64 expected;
  };
  const Case cases[] = {
      {"nothing known", {}, 26'214'400},
      {"own note, account limit", {52'428'800, 10'485'760, true}, 52'428'800},
      {"own note, account unknown", {std::nullopt, 10'485'760, true}, 10'485'760},
      {"others' space", {52'428'800, 10'485'760, false}, 10'485'760},
      {"others' space, its limit unknown", {52'428'800, std::nullopt, false}, 52'428'800},
      {"a zero limit counts as unknown", {0, std::nullopt, true}, 26'214'400},
  };
  for (const Case &c : cases) EXPECT_EQ(attachmentLimitOf(c.limits), c.expected) << c.name;
}

TEST(NotePickers, TheLimitsOfANoteAmongTheAccountsSpaces) {
  sharing::Space personal;
  personal.id = u"p"_s;
  personal.kind = sharing::SpaceKind::personal;
  personal.role = sharing::SpaceRole::owner;
  personal.attachmentMaxBytes = 104'857'600;
  sharing::Space mine;
  mine.id = u"mine"_s;
  mine.kind = sharing::SpaceKind::team;
  mine.role = sharing::SpaceRole::owner;
  mine.attachmentMaxBytes = 10'485'760;
  // A copy of "mine" with another id and role, so the role alone explains why one gives the
  // account's 100 MiB and the other the space's 10 MiB.
  sharing::Space theirs = mine;
  theirs.id = u"theirs"_s;
  theirs.role = sharing::SpaceRole::member;
  const QList<sharing::Space> spaces{personal, mine, theirs};
  EXPECT_EQ(attachmentLimitOf(attachmentLimitsIn(spaces, std::nullopt)), 104'857'600) << "a personal note";
  EXPECT_EQ(attachmentLimitOf(attachmentLimitsIn(spaces, u"mine"_s)), 104'857'600) << "a space the person owns";
  EXPECT_EQ(attachmentLimitOf(attachmentLimitsIn(spaces, u"theirs"_s)), 10'485'760);
  EXPECT_EQ(attachmentLimitOf(attachmentLimitsIn(spaces, u"gone"_s)), 104'857'600) << "an unknown space";
  // With no spaces there is neither an account limit nor a space limit to find, which leaves the
  // 25 MiB fallback.
  EXPECT_EQ(attachmentLimitOf(attachmentLimitsIn({}, u"theirs"_s)), 26'214'400) << "signed out";
}

}  // namespace
}  // namespace tuvo
