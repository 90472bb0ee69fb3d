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
#include "testing/journeys/sharing_steps.h"

#include <gtest/gtest.h>

using namespace tuvo;
using namespace tuvo::journeys;

namespace sharing_journey {

const QString kTitle = QStringLiteral("Trip plan");
const QString kLine = QStringLiteral("pack the tent");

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


TEST(Sharing, ANoteSharedByAddressIsEditedByBothThenOnlyViewed) {
  Journey ann(QStringLiteral("sharing.ann"), {.session = true}, 80);
  Journey bo(QStringLiteral("sharing.bo"), {.session = true}, 80);
  ServiceSession service(ann);
  ASSERT_TRUE(startAnnAndBo(ann, bo, service));

  // Ann writes the note and shares it from the page's menu.
  const QString noteId = writeNote(ann, kTitle, kLine, QStringLiteral("sharing"));
  ASSERT_FALSE(noteId.isEmpty());
  const QString written = kTitle + u'\n' + kLine;
  ASSERT_TRUE(shareOpenNote(ann, kBoEmail, QStringLiteral("sharing")));
  ann.step(QStringLiteral("sharing.note-in-space"),
           ann.waitStored([&](const Stored &s) { return !spaceOf(s).isEmpty() && bodyOf(s).startsWith(written); }, 5000),
           QStringLiteral("Ann's stored note is in no shared space"));

  // Bo sees the invitation, accepts it and opens the note.
  ASSERT_TRUE(acceptAndOpen(bo, QStringLiteral("Ann Lee"), kTitle, noteId,
                            [&](const Stored &s) { return bodyOf(s) == bodyOf(ann.stored()); },
                            QStringLiteral("sharing")));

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
  const std::optional<QRect> role = ann.find(QStringLiteral("Can edit"), 5000, ofRole(kButtonRole));
  ann.waitPixelsSettle();
  ann.shot(QStringLiteral("manage"));
  ASSERT_TRUE(ann.step(QStringLiteral("sharing.member-listed"), managed && role.has_value(),
                       QStringLiteral("no menu for Bo's access: ") + shownNames(ann)));
  ann.click(role->center());
  const std::optional<QRect> viewOnly = ann.find(QStringLiteral("Can view"), 3000, ofRole(kMenuItemRole));
  if (viewOnly) ann.click(viewOnly->center());
  const bool changed = viewOnly && ann.find(QStringLiteral("Can view"), 8000, ofRole(kButtonRole)).has_value();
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
                        return n.role == kListItemRole && n.name.contains(u"View only");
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

}  // namespace sharing_journey
