#pragma once

#include <QString>

#include <cstdint>
#include <functional>

namespace tuvo::journeys {

class Journey;
class ServiceSession;
struct AccessibleNode;
struct Stored;

// Roles of the accessibility bus a journey asks for.
inline constexpr uint32_t kButtonRole = 43;
inline constexpr uint32_t kMenuItemRole = 35;
inline constexpr uint32_t kListItemRole = 32;

// The showing names, for a step that did not find what it looked for.
[[nodiscard]] QString shownNames(Journey &j);
[[nodiscard]] std::function<bool(const AccessibleNode &)> ofRole(uint32_t role);
// Chooses `entry` from the page's More menu; false when there is no such entry.
bool pageMenu(Journey &j, const QString &entry);
// The sharing terms, agreed to with "I agree"; false when they were not asked for.
bool agreeToTerms(Journey &j);

inline const QString kAnnEmail = QStringLiteral("ann@example.org");
inline const QString kBoEmail = QStringLiteral("bo@example.org");

// Ann's and Bo's apps, each on a display of its own and reaching the stand-in service (which
// asks for the sharing terms when `sharingTerms`) through a relay of its own, signed in from
// the settings as "Ann Lee" and "Bo Park". False after a failed step.
bool startAnnAndBo(Journey &ann, Journey &bo, ServiceSession &service, bool sharingTerms = true);

// A new note typed as `title`, Return and `line`; its id once stored, else empty after a
// failed step.
QString writeNote(Journey &j, const QString &title, const QString &line, const QString &prefix);

// Shares the open note with `email` as a person does: "Share note" from the page's More menu,
// the address typed into the dialog, the sharing terms agreed to; the person is then listed as
// waiting to join and the dialog is closed. Step ids start with `prefix`. False after a failed step.
bool shareOpenNote(Journey &owner, const QString &email, const QString &prefix);

// The invited person's side: the Shared tile counts the invitation of `inviterName`, which is
// accepted (the terms agreed to); once the stored notes satisfy `arrived`, the note `title` is
// opened from the list of Shared and becomes the selected note `noteId`. False after a failed step.
bool acceptAndOpen(Journey &invitee, const QString &inviterName, const QString &title, const QString &noteId,
                   const std::function<bool(const Stored &)> &arrived, const QString &prefix);

}  // namespace tuvo::journeys
