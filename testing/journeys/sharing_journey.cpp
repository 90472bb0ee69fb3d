// Sharing: two people, each with the app on a computer of their own. Ann and Bo sign in from
// the settings, each with their own address. Ann writes a note, opens the page's More menu,
// chooses "Share note", agrees to the sharing terms when asked, types Bo's address and presses
// Return; Bo is then listed under the people with access, waiting to join. Bo's app counts the
// invitation on its Shared tile; Bo opens Shared, accepts the invitation (agreeing to the terms
// too), finds the note there and opens it with Ann's text, then types a word into it, which
// Ann's app stores. Ann then lets Bo only view the note from the same dialog: Bo's note says
// so, its editor turns read-only, and what Bo types there is stored nowhere.
#include "sharing/space_store.h"
#include "store/json_file_store.h"
#include "testing/journeys/journey.h"
#include "testing/journeys/keyring_session.h"
#include "testing/journeys/service_session.h"
#include "testing/journeys/sign_in_steps.h"

#include <gtest/gtest.h>

using namespace tuvo;
using namespace tuvo::journeys;

namespace {

constexpr uint32_t kButton = 43;
constexpr uint32_t kMenuItem = 35;
constexpr uint32_t kListItem = 32;

const QString kAnn = QStringLiteral("ann@example.org");
const QString kBo = QStringLiteral("bo@example.org");
const QString kTitle = QStringLiteral("Trip plan");
const QString kLine = QStringLiteral("pack the tent");

// The showing names, for a step that did not find what it looked for.
QString shownNames(Journey &j) {
  QStringList names;
  for (const AccessibleNode &n : j.accessible())
    if (!n.name.isEmpty() && names.size() < 80) names.append(n.name.left(40));
  return names.join(QStringLiteral(" | "));
}

auto ofRole(uint32_t role) {
  return [role](const AccessibleNode &n) { return n.role == role; };
}

// The account's role in a space, as the app's stored list of spaces gives it.
std::optional<sharing::SpaceRole> roleIn(Journey &j, const QString &spaceId) {
  std::optional<sharing::SpaceRole> role;
  j.readStores([&](JsonFileStore &store) {
    const std::optional<json::Object> cached = store.getObject(sharing::SpaceStore::kKey);
    if (!cached) return;
    for (const json::Value &entry : cached->value(u"value")[u"spaces"].toArray())
      if (const std::optional<sharing::Space> space = sharing::Space::fromJson(entry); space && space->id == spaceId)
        role = space->role;
  });
  return role;
}

std::optional<Note> titled(const Stored &s) { return s.titled(kTitle); }

QString bodyOf(const Stored &s) { return s.bodyOf(kTitle); }

QString spaceOf(const Stored &s) {
  const std::optional<Note> n = titled(s);
  return n ? (*n)->spaceId.value_or(QString()) : QString();
}

// An entry of the page's More menu.
bool pageMenu(Journey &j, const QString &entry) {
  j.waitPixelsSettle({}, 2000);
  if (!j.clickOn(QStringLiteral("More"))) return false;
  const std::optional<QRect> at = j.find(entry, 3000, ofRole(kMenuItem));
  if (at) j.click(at->center());
  return at.has_value();
}

// The sharing terms, agreed to with "I agree"; false when they were not asked for.
bool agreeToTerms(Journey &j) {
  if (!j.clickOn(QStringLiteral("I agree"), 5000)) return false;
  return j.waitUntil([&] { return !j.find(QStringLiteral("I agree"), 0).has_value(); }, 5000);
}

}  // namespace

TEST(Sharing, ANoteSharedByAddressIsEditedByBothThenOnlyViewed) {
  Journey ann(QStringLiteral("sharing.ann"), {.session = true}, 80);
  Journey bo(QStringLiteral("sharing.bo"), {.session = true}, 80);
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

  // Ann writes the note and shares it from the page's menu.
  ann.chord(ann.shortcutTable().at(ShortcutAction::newNote));
  ann.waitPixelsSettle();
  ann.write(kTitle + QStringLiteral("{Return}") + kLine);
  const QString written = kTitle + u'\n' + kLine;
  ASSERT_TRUE(ann.step(QStringLiteral("sharing.written"),
                       ann.waitStored([&](const Stored &s) { return bodyOf(s).startsWith(written); }, 5000),
                       QStringLiteral("Ann's app stored \"%1\"").arg(bodyOf(ann.stored()))));
  const QString noteId = (*titled(ann.stored()))->id;
  const bool opened = pageMenu(ann, QStringLiteral("Share note")) &&
                      ann.find(QStringLiteral("Add people by email"), 3000).has_value();
  ann.waitPixelsSettle();
  ann.shot(QStringLiteral("share-dialog"));
  ASSERT_TRUE(ann.step(QStringLiteral("sharing.dialog-opens"), opened,
                       QStringLiteral("no share dialog with an address field: ") + shownNames(ann)));
  ann.clickOn(QStringLiteral("Add people by email"));
  ann.type(kBo);
  ann.key(QStringLiteral("Return"));
  ASSERT_TRUE(ann.step(QStringLiteral("sharing.terms-agreed"), agreeToTerms(ann),
                       QStringLiteral("no sharing terms to agree to: ") + shownNames(ann)));
  // Bo's row: the address, waiting to join, with the invitation's menu.
  const bool listed =
      ann.find(kBo, 8000, ofRole(20)).has_value() && ann.find(QStringLiteral("Can edit · waiting to join"), 3000).has_value();
  ann.waitPixelsSettle();
  ann.shot(QStringLiteral("invited"));
  ASSERT_TRUE(ann.step(QStringLiteral("sharing.invited-listed"), listed,
                       QStringLiteral("Bo is not under the people with access: ") + shownNames(ann)));
  ann.step(QStringLiteral("sharing.note-in-space"),
           ann.waitStored([&](const Stored &s) { return !spaceOf(s).isEmpty() && bodyOf(s).startsWith(written); }, 5000),
           QStringLiteral("Ann's stored note is in no shared space"));
  ann.clickOn(QStringLiteral("Done"));

  // Bo sees the invitation, accepts it and opens the note.
  const bool counted = bo.find(QStringLiteral("Shared with me, 1 invitation"), 10000, ofRole(kButton)).has_value();
  bo.shot(QStringLiteral("invitation-counted"));
  ASSERT_TRUE(bo.step(QStringLiteral("sharing.invitation-counted"), counted,
                      QStringLiteral("the Shared tile counts no invitation: ") + shownNames(bo)));
  bo.clickOn(QStringLiteral("Shared with me, 1 invitation"));
  bo.waitPixelsSettle();
  // In a narrow window the list of Shared is behind its button.
  if (!bo.find(QStringLiteral("Accept"), 1000).has_value()) bo.clickOn(QStringLiteral("Show notes"));
  const bool card = bo.find(QStringLiteral("Ann Lee invited you to share notes"), 3000).has_value() &&
                    bo.clickOn(QStringLiteral("Accept"));
  bo.shot(QStringLiteral("invitation-card"));
  ASSERT_TRUE(bo.step(QStringLiteral("sharing.invitation-card"), card,
                      QStringLiteral("no invitation card to accept: ") + shownNames(bo)));
  ASSERT_TRUE(bo.step(QStringLiteral("sharing.bo-terms-agreed"), agreeToTerms(bo),
                      QStringLiteral("no sharing terms to agree to: ") + shownNames(bo)));
  const bool arrived = bo.waitStored([&](const Stored &s) { return bodyOf(s) == bodyOf(ann.stored()); }, 15000);
  const std::optional<QRect> row = bo.find(kTitle + u'*', 5000, ofRole(kListItem));
  bo.waitPixelsSettle();
  bo.shot(QStringLiteral("listed-under-shared"));
  ASSERT_TRUE(bo.step(QStringLiteral("sharing.arrived"), arrived,
                      QStringLiteral("Bo's app holds \"%1\"").arg(bodyOf(bo.stored()))));
  ASSERT_TRUE(bo.step(QStringLiteral("sharing.listed-under-shared"), row.has_value(),
                      QStringLiteral("the note is not listed under Shared: ") + shownNames(bo)));
  bo.click(row->center());
  const bool shown = bo.waitStored([&](const Stored &s) { return s.selected() && (*s.selected())->id == noteId; }, 5000);
  bo.waitPixelsSettle();
  bo.shot(QStringLiteral("opened"));
  ASSERT_TRUE(bo.step(QStringLiteral("sharing.opened"), shown, QStringLiteral("Bo's app did not open the note")));

  // Bo writes at the end of Ann's line; Ann's app stores the word.
  const QString before = bodyOf(bo.stored());
  const QString edited = QString(before).replace(kLine, kLine + QStringLiteral(" canoe"));
  bo.key(QStringLiteral("ctrl+Home Down End"));
  bo.type(QStringLiteral(" canoe"));
  bo.step(QStringLiteral("sharing.bo-typed"),
          bo.waitStored([&](const Stored &s) { return bodyOf(s) == edited; }, 5000),
          QStringLiteral("Bo's app stored \"%1\"").arg(bodyOf(bo.stored())));
  const bool converged = ann.waitUntil([&] {
    const QString a = bodyOf(ann.stored());
    return a.contains(u"canoe") && a == bodyOf(bo.stored());
  }, 15000);
  ann.waitPixelsSettle();
  ann.shot(QStringLiteral("converged"));
  ASSERT_TRUE(ann.step(QStringLiteral("sharing.converged"), converged,
                       QStringLiteral("Ann's app holds \"%1\", Bo's \"%2\"").arg(bodyOf(ann.stored()), bodyOf(bo.stored()))));
  const QString together = bodyOf(ann.stored());
  ann.step(QStringLiteral("sharing.text-exact"), together == edited,
           QStringLiteral("\"%1\" from \"%2\"").arg(together, before));

  // Ann lets Bo only view it.
  const bool managed = pageMenu(ann, QStringLiteral("Manage sharing"));
  const std::optional<QRect> role = ann.find(QStringLiteral("Can edit"), 5000, ofRole(kButton));
  ann.waitPixelsSettle();
  ann.shot(QStringLiteral("manage"));
  ASSERT_TRUE(ann.step(QStringLiteral("sharing.member-listed"), managed && role.has_value(),
                       QStringLiteral("no menu for Bo's access: ") + shownNames(ann)));
  ann.click(role->center());
  const std::optional<QRect> viewOnly = ann.find(QStringLiteral("Can view"), 3000, ofRole(kMenuItem));
  if (viewOnly) ann.click(viewOnly->center());
  const bool changed = viewOnly && ann.find(QStringLiteral("Can view"), 8000, ofRole(kButton)).has_value();
  ann.waitPixelsSettle();
  ann.shot(QStringLiteral("viewer"));
  ASSERT_TRUE(ann.step(QStringLiteral("sharing.role-changed"), changed,
                       QStringLiteral("Bo's access is not \"Can view\": ") + shownNames(ann)));
  ann.clickOn(QStringLiteral("Done"));

  // Bo's app learns it; the open note takes no more typing, and its card says so.
  const QString spaceId = spaceOf(ann.stored());
  const bool learnt =
      bo.waitUntil([&] { return roleIn(bo, spaceId) == sharing::SpaceRole::viewer; }, 15000);
  ASSERT_TRUE(bo.step(QStringLiteral("sharing.bo-learns-viewer"), learnt,
                      QStringLiteral("Bo's stored spaces give no viewer's role in %1").arg(spaceId)));
  bo.type(QStringLiteral(" kayak"));
  bo.waitStoreQuiet();
  bo.waitPixelsSettle();
  bo.shot(QStringLiteral("typed-in-view-only"));
  bo.step(QStringLiteral("sharing.read-only"), bodyOf(bo.stored()) == together,
          QStringLiteral("Bo's app stored \"%1\"").arg(bodyOf(bo.stored())));
  bo.clickOn(QStringLiteral("Show notes"));
  const bool said = bo.find(kTitle + u'*', 5000, [](const AccessibleNode &n) {
                        return n.role == kListItem && n.name.contains(u"View only");
                      }).has_value();
  bo.waitPixelsSettle();
  bo.shot(QStringLiteral("view-only"));
  bo.step(QStringLiteral("sharing.card-says-view-only"), said,
          QStringLiteral("Bo's list does not say the note is view only: ") + shownNames(bo));
  ann.waitStoreQuiet();
  ann.step(QStringLiteral("sharing.ann-unchanged"), bodyOf(ann.stored()) == together,
           QStringLiteral("Ann's app stored \"%1\"").arg(bodyOf(ann.stored())));
  EXPECT_EQ(bo.endApp(), 0);
  EXPECT_EQ(ann.endApp(), 0);
}
