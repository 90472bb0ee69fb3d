// Two devices: one account on two instances of the app, each in its own home, on its own
// display and behind its own network to the service. A note written on the first reaches the
// second; both edit it while the second is offline, and once it is back both hold the same
// text, byte for byte, with each side's typed words once. A task and a pasted image written
// on the first device reach the second. A recap made on the first device keeps its lines on
// both when a note it read is hidden and the second device signs in while notes still arrive.
#include "testing/journeys/journey.h"
#include "testing/journeys/keyring_session.h"
#include "testing/journeys/recap_steps.h"
#include "testing/journeys/service_session.h"
#include "testing/journeys/sharing_steps.h"
#include "testing/journeys/sign_in_steps.h"

#include "ai/recaps/recap_rows.h"
#include "core/json/json.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

using namespace tuvo;
using namespace tuvo::journeys;

namespace two_devices_journey {

const QString kEmail = QStringLiteral("ann@example.org");
const QString kTitle = QStringLiteral("Shared plan");

std::optional<Note> titled(const Stored &s) { return s.titled(kTitle); }

QString bodyOf(const Stored &s) { return s.bodyOf(kTitle); }

// A small picture with a pattern of its own, as PNG bytes on disk.
QString writePicture(const QString &path) {
  QImage image(48, 32, QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(x * 5, y * 7, (x ^ y) * 9));
  return image.save(path, "PNG") ? path : QString();
}

// Whether the device's files hold the attachment whole: a file named by its hash, with bytes
// of that hash.
bool holdsFile(const QString &folder, const QString &hash) {
  QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    if (!it.next().section(u'/', -1).startsWith(hash)) continue;
    QFile file(it.filePath());
    if (file.open(QIODevice::ReadOnly) &&
        QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex() == hash.toLatin1())
      return true;
  }
  return false;
}

constexpr uint32_t kMenuItem = 35;  // the accessibility role of a menu's item

// The latest answer of the month's recap chat on the device.
QString latestRecap(Journey &j) {
  const std::optional<Chat> chat = storedRecapChat(j);
  return chat ? chat->latestAnswerText().value_or(QString()) : QString();
}

// Moves the open note to Hidden Notes from the page's menu, behind a new PIN.
bool hideOpenNote(Journey &j) {
  j.waitPixelsSettle({}, 2000);
  std::optional<QRect> item;
  for (int tries = 0; tries < 3 && !item; ++tries) {
    if (!j.clickOn(QStringLiteral("More"))) return false;
    item = j.find(QStringLiteral("Move to Hidden Notes"), 2000, [](const AccessibleNode &n) { return n.role == kMenuItem; });
    j.shot(QStringLiteral("page-menu"));
  }
  if (!item) return false;
  j.click(item->center());
  if (!j.find(QStringLiteral("Confirm PIN"), 3000)) return false;
  j.clickOn(QStringLiteral("PIN"));
  j.type(QStringLiteral("2468"));
  j.clickOn(QStringLiteral("Confirm PIN"));
  j.type(QStringLiteral("2468"));
  return j.clickOn(QStringLiteral("Create PIN"));
}

// Both displays up and the service with a relay for each device, the first behind relay 1.
bool startBoth(Journey &one, Journey &two, ServiceSession &service) {
  if (!one.start() || !two.start() || !service.start(2)) return false;
  service.pointAt(one, 1);
  service.pointAt(two, 2);
  return true;
}


TEST(TwoDevices, OneNoteEditedApartConvergesTasksAndImagesArrive) {
  Journey one(QStringLiteral("two_devices.one"), {.session = true}, 130);
  Journey two(QStringLiteral("two_devices.two"), {.session = true}, 130);
  ServiceSession service(one);
  ASSERT_TRUE(startBoth(one, two, service));
  ASSERT_TRUE(one.startApp());
  ASSERT_TRUE(two.startApp());
  QString passphrase;
  ASSERT_TRUE(signInFromSettings(one, service, kEmail, true, passphrase));
  ASSERT_TRUE(signInFromSettings(two, service, kEmail, false, passphrase));
  const std::map<ShortcutAction, KeyCombo> table = one.shortcutTable();

  // Written on the first device, key by key, it reaches the second.
  one.chord(table.at(ShortcutAction::newNote));
  one.waitPixelsSettle();
  one.write(kTitle + QStringLiteral("{Return}alpha line{Return}beta line"));
  const QString base = kTitle + QStringLiteral("\nalpha line\nbeta line");
  ASSERT_TRUE(one.step(QStringLiteral("two_devices.written"),
                       one.waitStored([&](const Stored &s) { return bodyOf(s).startsWith(base); }, 5000),
                       QStringLiteral("the first device stored \"%1\"").arg(bodyOf(one.stored()))));
  const QString id = (*titled(one.stored()))->id;
  const QString written = bodyOf(one.stored());
  ASSERT_TRUE(two.step(QStringLiteral("two_devices.arrives"),
                       two.waitStored([&](const Stored &s) { return bodyOf(s) == bodyOf(one.stored()); }, 15000),
                       QStringLiteral("the second device holds \"%1\"").arg(bodyOf(two.stored()))));

  // Opened on the second device from the note finder.
  two.chord(table.at(ShortcutAction::findNotes));
  two.waitPixelsSettle();
  two.type(kTitle);
  two.waitPixelsSettle();
  two.key(QStringLiteral("Return"));
  ASSERT_TRUE(two.step(QStringLiteral("two_devices.opened"),
                       two.waitStored([&](const Stored &s) { return s.selected() && (*s.selected())->id == id; }, 5000),
                       QStringLiteral("the finder did not open the note")));
  two.waitPixelsSettle();
  two.waitStoreQuiet();
  two.step(QStringLiteral("two_devices.opened-unchanged"), bodyOf(two.stored()) == written,
           QStringLiteral("opened, the note is \"%1\"").arg(bodyOf(two.stored())));

  // Apart: the second device offline writes on the first line, the first at the end.
  ASSERT_TRUE(service.setOnline(2, false));
  two.key(QStringLiteral("ctrl+Home End"));
  two.type(QStringLiteral(" TWO"));
  one.key(QStringLiteral("ctrl+End"));
  one.type(QStringLiteral(" ONE"));
  two.step(QStringLiteral("two_devices.offline-edit-kept"),
           two.waitStored([](const Stored &s) { return bodyOf(s).contains(u"TWO"); }, 5000),
           QStringLiteral("the offline device stored \"%1\"").arg(bodyOf(two.stored())));
  one.step(QStringLiteral("two_devices.online-edit-kept"),
           one.waitStored([](const Stored &s) { return bodyOf(s).contains(u"ONE"); }, 5000),
           QStringLiteral("the online device stored \"%1\"").arg(bodyOf(one.stored())));
  // Each side holds what it had with its own words in, nothing else; so does the merge.
  const QString apartOne = bodyOf(one.stored());
  const QString apartTwo = bodyOf(two.stored());
  const auto without = [](QString text, const QString &typed) { return text.remove(typed); };
  one.step(QStringLiteral("two_devices.online-edit-exact"), without(apartOne, QStringLiteral(" ONE")) == written,
           QStringLiteral("\"%1\" from \"%2\"").arg(apartOne, written));
  // Opened there to type in, the note shows a blank line at its end; typed above it, the blank
  // line stays the editor's and never reaches the stored note.
  two.step(QStringLiteral("two_devices.offline-edit-exact"), without(apartTwo, QStringLiteral(" TWO")) == written,
           QStringLiteral("\"%1\" from \"%2\"").arg(apartTwo, written));
  ASSERT_TRUE(service.setOnline(2, true));
  const auto agree = [&] {
    const QString a = bodyOf(one.stored());
    return !a.isEmpty() && a == bodyOf(two.stored()) && a.contains(u"ONE") && a.contains(u"TWO");
  };
  const bool converged = one.waitUntil(agree, 20000);
  one.shot(QStringLiteral("converged"));
  two.shot(QStringLiteral("converged"));
  const QString merged = bodyOf(one.stored());
  ASSERT_TRUE(one.step(QStringLiteral("two_devices.converge"), converged,
                       QStringLiteral("\"%1\" and \"%2\"").arg(merged, bodyOf(two.stored()))));
  one.step(QStringLiteral("two_devices.each-once"), merged.count(u"ONE") == 1 && merged.count(u"TWO") == 1,
           QStringLiteral("merged \"%1\"").arg(merged));
  one.step(QStringLiteral("two_devices.nothing-else"),
           without(without(merged, QStringLiteral(" TWO")), QStringLiteral(" ONE")) == written,
           QStringLiteral("merged \"%1\" from \"%2\"").arg(merged, written));

  // A task: a checklist line on the first device is a task on the second.
  one.key(QStringLiteral("ctrl+End Return"));
  one.chord(table.at(ShortcutAction::formatChecklist));
  one.type(QStringLiteral("Buy milk"));
  const QString taskLine = QStringLiteral("- [ ] Buy milk");
  const auto tasksOf = [&](const Stored &s) {
    QStringList ids;
    if (!bodyOf(s).contains(taskLine)) return ids;
    for (const json::Value &entry : s.settings.value(u"tasks.v1").toObject().value(u"entries").toArray())
      if (entry.toObject().value(u"payload").toObject().value(u"noteId").toString() == id)
        ids.append(entry.toObject().value(u"id").toString());
    return ids;
  };
  const bool taskWritten = one.waitStored([&](const Stored &s) { return !tasksOf(s).isEmpty(); }, 5000);
  const QStringList task = tasksOf(one.stored());
  one.step(QStringLiteral("two_devices.task-written"), taskWritten,
           QStringLiteral("no task on the first device: \"%1\"").arg(bodyOf(one.stored())));
  two.step(QStringLiteral("two_devices.task-arrives"),
           two.waitStored([&](const Stored &s) { return taskWritten && tasksOf(s) == task; }, 15000),
           QStringLiteral("the second device has tasks %1 for \"%2\"").arg(tasksOf(two.stored()).join(u','), bodyOf(two.stored())));

  // An image pasted on the first device, its file on the second.
  const QString picture = writePicture(one.homeFolder("home") + QStringLiteral("/picture.png"));
  ASSERT_FALSE(picture.isEmpty());
  QProcess *clipboard = one.startHelper(QStringLiteral("xclip"), {QStringLiteral("-quiet"), QStringLiteral("-selection"),
                                                            QStringLiteral("clipboard"), QStringLiteral("-t"),
                                                            QStringLiteral("image/png"), QStringLiteral("-i"), picture},
                                  false);
  ASSERT_NE(clipboard, nullptr);
  one.key(QStringLiteral("ctrl+End Return Return ctrl+v"));
  const auto imageOf = [&](const Stored &s) -> QString {
    const std::optional<Note> n = titled(s);
    if (!n) return {};
    for (const Attachment &a : (*n)->attachments)
      if (a.kind() == AttachmentKind::image) return a.hash();
    return {};
  };
  const bool pasted = one.waitStored([&](const Stored &s) { return !imageOf(s).isEmpty(); }, 5000);
  one.stopHelper(clipboard);
  one.shot(QStringLiteral("image"));
  ASSERT_TRUE(one.step(QStringLiteral("two_devices.image-pasted"), pasted, QStringLiteral("no image on the note")));
  const QString hash = imageOf(one.stored());
  const bool reached = two.waitUntil(
      [&] { return imageOf(two.stored()) == hash && holdsFile(two.homeFolder("data"), hash); }, 20000);
  two.waitPixelsSettle();
  two.shot(QStringLiteral("image"));
  two.step(QStringLiteral("two_devices.image-arrives"), reached,
           QStringLiteral("the second device has %1").arg(imageOf(two.stored())));
  two.step(QStringLiteral("two_devices.same-text"), one.waitUntil([&] { return bodyOf(one.stored()) == bodyOf(two.stored()); }, 10000),
           QStringLiteral("\"%1\" and \"%2\"").arg(bodyOf(one.stored()), bodyOf(two.stored())));
  EXPECT_EQ(two.endApp(), 0);
  EXPECT_EQ(one.endApp(), 0);
}

// The month's recap made on the first device, then a note it read hidden there: the recap is
// rewritten without that note's lines. The second device signs in while two of the month's notes
// are still on their way to it (the service holds them back): the hidden one, which arrives
// first, and another one the recap tells of. Nothing that device writes cuts the other note's
// lines: the recap on both keeps every line that is not about the hidden note.
TEST(TwoDevices, ARecapKeepsItsLinesWhileASecondDeviceCatchesUp) {
  Journey one(QStringLiteral("two_devices_recap.one"), {.session = true}, 140);
  Journey two(QStringLiteral("two_devices_recap.two"), {.session = true}, 140);
  ServiceSession service(one);
  ASSERT_TRUE(startBoth(one, two, service));
  ASSERT_TRUE(one.step(QStringLiteral("two_devices_recap.month-written"), writeTheMonth(one, kGardenMonth),
                       QStringLiteral("the notes of the month could not be written")));
  ASSERT_TRUE(one.startApp());
  QString passphrase;
  ASSERT_TRUE(signInFromSettings(one, service, kEmail, true, passphrase));
  ASSERT_TRUE(one.resizeWindow(QSize(1200, 800)));

  // The recap, from the month's icon in the notes list.
  const QString ready = QStringLiteral("Make a recap of ") + recapPeriodSpokenLabel(recapMonthPeriod());
  const std::optional<QRect> icon = findMonthIcon(one, ready);
  ASSERT_TRUE(one.step(QStringLiteral("two_devices_recap.icon"), icon.has_value(), shownNames(one)));
  ASSERT_TRUE(queueGardenMonthAnswers(service));
  one.click(icon->center());
  ASSERT_TRUE(one.clickOn(QStringLiteral("Create recap"), 5000));
  ASSERT_TRUE(one.step(QStringLiteral("two_devices_recap.made"),
                       one.find(QStringLiteral("Watch recap"), 20000).has_value(), shownNames(one)));
  QString made;
  one.waitUntil([&] { return (made = latestRecap(one)).contains(kGardenMonthTitle); }, 5000);
  ASSERT_TRUE(one.step(QStringLiteral("two_devices_recap.stored"),
                       made.contains(u"Garden plan") && made.contains(u"Allotment meeting"), made));
  one.key(QStringLiteral("Escape"));
  one.waitPixelsSettle({}, 2000);

  // "Garden plan" hidden on the first device: its lines leave the recap there.
  const Stored written = one.stored();
  ASSERT_TRUE(written.titled(QStringLiteral("Garden plan")) && written.titled(QStringLiteral("Allotment meeting")));
  const QString hidden = (*written.titled(QStringLiteral("Garden plan")))->id;
  const QString meeting = (*written.titled(QStringLiteral("Allotment meeting")))->id;
  one.chord(one.shortcutTable().at(ShortcutAction::findNotes));
  one.waitPixelsSettle();
  one.type(QStringLiteral("Garden plan"));
  one.waitPixelsSettle();
  one.key(QStringLiteral("Return"));
  ASSERT_TRUE(one.step(
      QStringLiteral("two_devices_recap.opened"),
      one.waitStored([&](const Stored &s) { return s.selected() && (*s.selected())->id == hidden; }, 5000),
      shownNames(one)));
  ASSERT_TRUE(one.step(QStringLiteral("two_devices_recap.hide"), hideOpenNote(one), shownNames(one)));
  const auto isHidden = [](const Stored &s, const QString &id) {
    const std::optional<Note> n = s.note(id);
    return n && (*n)->hiddenAt.has_value();
  };
  ASSERT_TRUE(one.step(QStringLiteral("two_devices_recap.hidden"),
                       one.waitStored([&](const Stored &s) { return isHidden(s, hidden); }, 5000),
                       QStringLiteral("the note is not hidden")));
  QString rewritten;
  one.waitUntil([&] { return (rewritten = latestRecap(one)) != made; }, 5000);
  ASSERT_TRUE(one.step(QStringLiteral("two_devices_recap.rewritten"),
                       !rewritten.contains(u"Garden plan") && rewritten.contains(u"Allotment meeting"), rewritten));
  one.waitStoreQuiet();

  // The second device signs in while both notes are still on their way.
  ASSERT_TRUE(service.holdNotes({hidden, meeting}));
  ASSERT_TRUE(two.startApp());
  ASSERT_TRUE(signInFromSettings(two, service, kEmail, false, passphrase));
  const auto holds = [](const Stored &s, const QString &id) { return s.note(id).has_value(); };
  ASSERT_TRUE(two.step(QStringLiteral("two_devices_recap.recap-arrives"),
                       two.waitUntil([&] {
                         return latestRecap(two) == rewritten && two.stored().titled(QStringLiteral("Bird feeder"));
                       }, 20000),
                       QStringLiteral("the second device's recap: ") + latestRecap(two)));
  two.step(QStringLiteral("two_devices_recap.notes-on-their-way"),
           !holds(two.stored(), hidden) && !holds(two.stored(), meeting), QStringLiteral("a held note arrived"));
  // Each let go in turn; a lost connection brings the device to pull again.
  const auto arrives = [&](const QString &id, const QString &name) {
    if (!service.holdNotes({id}, false) || !service.setOnline(2, false) || !service.setOnline(2, true)) return false;
    const bool came = two.waitStored([&](const Stored &s) { return holds(s, id); }, 20000);
    two.waitStoreQuiet();
    return two.step(QStringLiteral("two_devices_recap.") + name + QStringLiteral("-arrives"), came,
                    QStringLiteral("the note never reached the second device"));
  };
  ASSERT_TRUE(arrives(hidden, QStringLiteral("hidden")));
  two.step(QStringLiteral("two_devices_recap.hidden-there"), isHidden(two.stored(), hidden),
           QStringLiteral("the note is not hidden on the second device"));
  two.step(QStringLiteral("two_devices_recap.kept-while-missing"), latestRecap(two) == rewritten,
           QStringLiteral("\"%1\", was \"%2\"").arg(latestRecap(two), rewritten));
  ASSERT_TRUE(arrives(meeting, QStringLiteral("last")));
  one.waitStoreQuiet();
  two.step(QStringLiteral("two_devices_recap.kept-there"), latestRecap(two) == rewritten,
           QStringLiteral("\"%1\", was \"%2\"").arg(latestRecap(two), rewritten));
  one.step(QStringLiteral("two_devices_recap.kept-here"), latestRecap(one) == rewritten,
           QStringLiteral("\"%1\", was \"%2\"").arg(latestRecap(one), rewritten));
  EXPECT_EQ(two.endApp(), 0);
  EXPECT_EQ(one.endApp(), 0);
}

}  // namespace two_devices_journey
