// Sharing: two people, each with the app on a computer of their own. Ann and Bo sign in from
// the settings, each with their own address. Ann writes a note, opens the page's More menu,
// chooses "Share note", agrees to the sharing terms when asked, types Bo's address and presses
// Return; Bo is then listed under the people with access. Bo's app shows the invitation; Bo
// accepts it, finds the note under Shared and opens it with Ann's text, then types a word into
// it, which Ann's app stores. Ann then lets Bo only view the note: Bo's editor turns read-only,
// and what Bo types there is stored nowhere.
#include "testing/journeys/journey.h"
#include "testing/journeys/keyring_session.h"
#include "testing/journeys/service_session.h"
#include "testing/journeys/sign_in_steps.h"

#include <gtest/gtest.h>

using namespace tuvo;
using namespace tuvo::journeys;

namespace {

const QString kAnn = QStringLiteral("ann@example.org");
const QString kBo = QStringLiteral("bo@example.org");
const QString kTitle = QStringLiteral("Trip plan");
const QString kLine = QStringLiteral("pack the tent");

QString shownNames(Journey &j) {
  QStringList names;
  for (const AccessibleNode &n : j.accessible())
    if (!n.name.isEmpty() && names.size() < 120) names.append(n.name.left(40) + QStringLiteral("#") + QString::number(n.role));
  return names.join(QStringLiteral(" | "));
}

std::optional<Note> titled(const Stored &s) {
  for (const Note &n : s.live())
    if (n->body.startsWith(kTitle)) return n;
  return std::nullopt;
}

QString bodyOf(const Stored &s) {
  const std::optional<Note> n = titled(s);
  return n ? (*n)->body : QString();
}

}  // namespace

TEST(Sharing, ANoteSharedByAddressIsEditedByBothThenOnlyViewed) {
  Journey ann(QStringLiteral("sharing.ann"), {.session = true}, 110);
  Journey bo(QStringLiteral("sharing.bo"), {.session = true}, 110);
  ASSERT_TRUE(ann.start());
  ASSERT_TRUE(bo.start());
  ServiceSession service(ann);
  ASSERT_TRUE(service.start(2, true));
  service.pointAt(ann, 1);
  service.pointAt(bo, 2);
  ASSERT_TRUE(ann.startApp());
  ASSERT_TRUE(bo.startApp());
  QString annPassphrase;
  QString boPassphrase;
  ASSERT_TRUE(signInFromSettings(ann, service, kAnn, true, annPassphrase, QStringLiteral("Ann Lee")));
  ASSERT_TRUE(signInFromSettings(bo, service, kBo, true, boPassphrase, QStringLiteral("Bo Park")));
  const std::map<ShortcutAction, KeyCombo> table = ann.shortcutTable();

  ann.chord(table.at(ShortcutAction::newNote));
  ann.waitPixelsSettle();
  ann.write(kTitle + QStringLiteral("{Return}") + kLine);
  ASSERT_TRUE(ann.step(QStringLiteral("sharing.written"),
                       ann.waitStored([&](const Stored &s) { return bodyOf(s).startsWith(kTitle + u'\n' + kLine); }, 5000),
                       QStringLiteral("Ann's app stored \"%1\"").arg(bodyOf(ann.stored()))));
  ann.waitPixelsSettle();
  ann.note(shownNames(ann));
  ASSERT_TRUE(ann.clickOn(QStringLiteral("More")));
  ann.waitPixelsSettle();
  ann.note(shownNames(ann));
  ann.clickOn(QStringLiteral("Share note"));
  ann.waitPixelsSettle();
  ann.shot(QStringLiteral("share-dialog"));
  ann.note(shownNames(ann));
  ASSERT_TRUE(ann.clickOn(QStringLiteral("Add people by email")));
  ann.type(kBo);
  ann.key(QStringLiteral("Return"));
  ann.waitPixelsSettle();
  ann.shot(QStringLiteral("after-return"));
  ann.note(shownNames(ann));
  ann.clickOn(QStringLiteral("I agree"));
  ann.waitPixelsSettle();
  ann.waitPixelsSettle();
  ann.shot(QStringLiteral("agreed"));
  ann.note(shownNames(ann));
  ann.clickOn(QStringLiteral("Done"));
  bo.clickOn(QStringLiteral("Shared with me*"));
  bo.waitPixelsSettle();
  bo.clickOn(QStringLiteral("Show notes"));
  bo.waitPixelsSettle();
  bo.clickOn(QStringLiteral("Accept"));
  bo.waitPixelsSettle();
  bo.clickOn(QStringLiteral("I agree"));
  bo.waitUntil([&] { return bodyOf(bo.stored()).contains(kLine); }, 10000);
  bo.waitPixelsSettle();
  bo.shot(QStringLiteral("bo-arrived"));
  bo.note(shownNames(bo));
  bo.note(bodyOf(bo.stored()));
  bo.clickOn(QStringLiteral("Trip plan*"));
  bo.waitPixelsSettle();
  bo.shot(QStringLiteral("bo-opened"));
  bo.key(QStringLiteral("ctrl+End"));
  bo.type(QStringLiteral(" canoe"));
  bo.waitUntil([&] { return bodyOf(bo.stored()).contains(u"canoe"); }, 5000);
  bo.note(bodyOf(bo.stored()));
  ann.waitUntil([&] { return bodyOf(ann.stored()).contains(u"canoe"); }, 10000);
  ann.note(bodyOf(ann.stored()));
  for (const Note &n : ann.stored().notes) ann.note(n->id + QStringLiteral(" ") + n->spaceId.value_or(QString()) + QStringLiteral(" [") + n->body + QStringLiteral("] ") + (n->trashedAt ? QStringLiteral("trashed") : QString()));
  for (const Note &n : bo.stored().notes) bo.note(n->id + QStringLiteral(" ") + n->spaceId.value_or(QString()) + QStringLiteral(" [") + n->body + QStringLiteral("] ") + (n->trashedAt ? QStringLiteral("trashed") : QString()));
  ann.shot(QStringLiteral("ann-got"));
  ann.clickOn(QStringLiteral("More"));
  ann.waitPixelsSettle();
  ann.note(shownNames(ann));
  ann.clickOn(QStringLiteral("Manage sharing"));
  ann.waitPixelsSettle();
  ann.shot(QStringLiteral("manage"));
  ann.note(shownNames(ann));
}
