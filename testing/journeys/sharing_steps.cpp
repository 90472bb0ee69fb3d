/*
 * Drives running apps through sign-in, note writing, sharing and accepting by finding accessible
 * names and roles on screen, clicking them, then checking the screen or the stored notes. The
 * calls build on one another: both apps are started and signed in first, the written note stays
 * open to be shared, and its id is what the invited side must end up having selected. The longer
 * flows report their checks through Journey::step under the caller's prefix and return at a failed
 * one, so later clicks do not land on an unexpected screen. Screenshots are taken before the step
 * that judges them, so a failure has its picture too.
 */
#include "testing/journeys/sharing_steps.h"

#include "testing/journeys/journey.h"
#include "testing/journeys/keyring_session.h"
#include "testing/journeys/service_session.h"
#include "testing/journeys/sign_in_steps.h"

#include <QStringList>

namespace tuvo::journeys {

// Both caps keep a failure message bounded: 80 names of 40 characters with their separators come
// to at most 3437 characters.
QString shownNames(Journey &j) {
  QStringList names;
  for (const AccessibleNode &n : j.accessible())
    if (!n.name.isEmpty() && names.size() < 80) names.append(n.name.left(40));
  return names.join(QStringLiteral(" | "));
}

std::function<bool(const AccessibleNode &)> ofRole(uint32_t role) {
  return [role](const AccessibleNode &n) { return n.role == role; };
}

// True means the entry was found and clicked, not that what it opens has appeared, so callers look
// for that themselves. When the entry is missing, the menu is left open.
bool pageMenu(Journey &j, const QString &entry) {
  j.waitPixelsSettle({}, 2000);
  if (!j.clickOn(QStringLiteral("More"))) return false;
  const std::optional<QRect> at = j.find(entry, 3000, ofRole(kMenuItemRole));
  if (at) j.click(at->center());
  return at.has_value();
}

bool agreeToTerms(Journey &j) {
  if (!j.clickOn(QStringLiteral("I agree"), 5000)) return false;
  // The click alone does not count: the button must also be gone within 5 seconds. The 0 makes
  // each look immediate and leaves the waiting to waitUntil.
  return j.waitUntil([&] { return !j.find(QStringLiteral("I agree"), 0).has_value(); }, 5000);
}

bool startAnnAndBo(Journey &ann, Journey &bo, ServiceSession &service, bool sharingTerms) {
  if (!ann.start() || !bo.start() || !service.start(2, sharingTerms)) return false;
  // Each app is pointed at its relay before startApp, so it has its route to the service from its
  // first moment.
  service.pointAt(ann, 1);
  service.pointAt(bo, 2);
  if (!ann.startApp() || !bo.startApp()) return false;
  QString annPassphrase;
  QString boPassphrase;
  return signInFromSettings(ann, service, kAnnEmail, true, annPassphrase, QStringLiteral("Ann Lee")) &&
         signInFromSettings(bo, service, kBoEmail, true, boPassphrase, QStringLiteral("Bo Park"));
}

QString writeNote(Journey &j, const QString &title, const QString &line, const QString &prefix) {
  j.chord(j.shortcutTable().at(ShortcutAction::newNote));
  j.waitPixelsSettle();
  j.write(title + QStringLiteral("{Return}") + line);
  const QString written = title + u'\n' + line;
  // A prefix match lets the stored body carry more after the typed text: "Trip plan\npack the
  // tent\n" passes for "Trip plan" and "pack the tent".
  const bool stored = j.waitStored([&](const Stored &s) { return s.bodyOf(title).startsWith(written); }, 5000);
  if (!j.step(prefix + QStringLiteral(".written"), stored,
              QStringLiteral("the app stored \"%1\"").arg(j.stored().bodyOf(title))))
    return {};
  // The optional is dereferenced unchecked, relying on the step above having just seen this title
  // in the store.
  return (*j.stored().titled(title))->id;
}

bool shareOpenNote(Journey &owner, const QString &email, const QString &prefix) {
  const bool opened = pageMenu(owner, QStringLiteral("Share note")) &&
                      owner.find(QStringLiteral("Add people by email"), 3000).has_value();
  owner.waitPixelsSettle();
  owner.shot(QStringLiteral("share-dialog"));
  if (!owner.step(prefix + QStringLiteral(".dialog-opens"), opened,
                  QStringLiteral("no share dialog with an address field: ") + shownNames(owner)))
    return false;
  owner.clickOn(QStringLiteral("Add people by email"));
  owner.type(email);
  owner.key(QStringLiteral("Return"));
  // The terms must come up here: with a service started without sharingTerms, agreeToTerms finds
  // no button and this step fails.
  if (!owner.step(prefix + QStringLiteral(".terms-agreed"), agreeToTerms(owner),
                  QStringLiteral("no sharing terms to agree to: ") + shownNames(owner)))
    return false;
  // The person's row: the address, waiting to join, with the invitation's menu.
  const bool listed = owner.find(email, 8000, ofRole(20)).has_value() &&
                      owner.find(QStringLiteral("Can edit · waiting to join"), 3000).has_value();
  owner.waitPixelsSettle();
  owner.shot(QStringLiteral("invited"));
  if (!owner.step(prefix + QStringLiteral(".invited-listed"), listed,
                  QStringLiteral("%1 is not under the people with access: ").arg(email) + shownNames(owner)))
    return false;
  owner.clickOn(QStringLiteral("Done"));
  return true;
}

bool acceptAndOpen(Journey &invitee, const QString &inviterName, const QString &title, const QString &noteId,
                   const std::function<bool(const Stored &)> &arrived, const QString &prefix) {
  // The count is part of the name, so the invitee must have exactly one invitation pending.
  const QString tile = QStringLiteral("Shared with me, 1 invitation");
  const bool counted = invitee.find(tile, 10000, ofRole(kButtonRole)).has_value();
  invitee.shot(QStringLiteral("invitation-counted"));
  if (!invitee.step(prefix + QStringLiteral(".invitation-counted"), counted,
                    QStringLiteral("the Shared tile counts no invitation: ") + shownNames(invitee)))
    return false;
  invitee.clickOn(tile);
  invitee.waitPixelsSettle();
  // In a narrow window the list of Shared is behind its button.
  if (!invitee.find(QStringLiteral("Accept"), 1000).has_value()) invitee.clickOn(QStringLiteral("Show notes"));
  // Accept is clicked only once the card with this inviter's name has been found.
  const bool card = invitee.find(inviterName + QStringLiteral(" invited you to share notes"), 3000).has_value() &&
                    invitee.clickOn(QStringLiteral("Accept"));
  invitee.shot(QStringLiteral("invitation-card"));
  if (!invitee.step(prefix + QStringLiteral(".invitation-card"), card,
                    QStringLiteral("no invitation card to accept: ") + shownNames(invitee)))
    return false;
  if (!invitee.step(prefix + QStringLiteral(".invitee-terms-agreed"), agreeToTerms(invitee),
                    QStringLiteral("no sharing terms to agree to: ") + shownNames(invitee)))
    return false;
  const bool came = invitee.waitStored(arrived, 15000);
  // The star lets the row's name go on after the title.
  const std::optional<QRect> row = invitee.find(title + u'*', 5000, ofRole(kListItemRole));
  invitee.waitPixelsSettle();
  invitee.shot(QStringLiteral("listed-under-shared"));
  if (!invitee.step(prefix + QStringLiteral(".arrived"), came,
                    QStringLiteral("the invitee's app holds \"%1\"").arg(invitee.stored().bodyOf(title))))
    return false;
  if (!invitee.step(prefix + QStringLiteral(".listed-under-shared"), row.has_value(),
                    QStringLiteral("the note is not listed under Shared: ") + shownNames(invitee)))
    return false;
  invitee.click(row->center());
  // Comparing ids keeps another note with the same title from passing.
  const bool shown =
      invitee.waitStored([&](const Stored &s) { return s.selected() && (*s.selected())->id == noteId; }, 5000);
  invitee.waitPixelsSettle();
  invitee.shot(QStringLiteral("opened"));
  return invitee.step(prefix + QStringLiteral(".opened"), shown, QStringLiteral("the invitee's app did not open the note"));
}

}  // namespace tuvo::journeys
