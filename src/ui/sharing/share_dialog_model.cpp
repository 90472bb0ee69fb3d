/*
 * Holds the state and actions behind the sharing dialog of one note, and turns notes, spaces,
 * members, presence and links into rows and sentences for a view. Derived getters read the ports
 * afresh, apart from two caches that change() drops. Signals from the ports arrive at change(),
 * which then notifies the view. Actions that alter sharing go through runAction(), which marks the
 * model busy, sends held removals first and turns an exception into m_error. Coroutines can
 * outlive the dialog, so after a co_await they check a QPointer to the model, and mostly m_shown,
 * before touching it.
 */
#include "ui/sharing/share_dialog_model.h"

#include "core/regex/regex.h"
#include "model/note_store.h"
#include "sharing/join_links.h"
#include "sharing/join_request_poller.h"
#include "sharing/sharing_controller.h"
#include "sharing/sharing_text.h"
#include "sync/client/service_error.h"

#include <QSet>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace tuvo {

using sharing::SentInvite;
using sharing::Space;
using sharing::SpaceMember;
using sharing::SpaceRole;

namespace {

// Throws the exception type used for a server's refusal without asking the server, so runAction()
// reports a hidden note the way it reports other failures.
[[noreturn]] void refuseHidden() {
  throw sync::ServerRefusal(409, u"hidden-note"_s);
}

QString roleNow(SpaceRole role) {
  return role == SpaceRole::viewer ? u"can view"_s : u"can edit"_s;
}

// "a", "a and b", "a and N others".
QString fewNames(const QStringList &names) {
  // Three names a, b, c give "a and 2 others": the first is spelled out and the rest are counted.
  if (names.isEmpty()) return {};
  if (names.size() == 1) return names.first();
  if (names.size() == 2) return names[0] + u" and "_s + names[1];
  return names[0] + u" and "_s + QString::number(names.size() - 1) + u" others"_s;
}

// A name that is blank or merely repeats the address in another letter case says nothing new, so
// the row falls back to the part of the address that emailLocalPart() gives.
QString rowName(const SpaceMember &m) {
  const QString name = m.name.trimmed();
  if (name.isEmpty() || name.compare(m.email, Qt::CaseInsensitive) == 0) return sharing::emailLocalPart(m.email);
  return name;
}

// Each action is a coroutine of its own with its arguments by value, handed over by a plain
// callable: GCC 12 loses the arguments of coroutine lambdas called through std::function.
using Sharing = QPointer<sharing::SharingController>;

// The helpers below call this when their QPointer to the controller or poller is null, so a
// vanished account surfaces as an ordinary failure instead of a null dereference.
[[noreturn]] void signedOut() {
  throw sync::SignedOutError(u"signed out"_s);
}

// Undoes a removal in one of two ways. While it is still held, undoHeldRemoval() drops it and
// nothing else is needed. Otherwise the note's held removals are sent first, so that none of them
// can follow and undo the new grant, and then the person is added again with the old role.
QCoro::Task<QString> undoneRemoval(Sharing sharing, QString noteId, QString email, SpaceRole role, QString name) {
  if (!sharing) signedOut();
  if (sharing->undoHeldRemoval(noteId, email)) co_return name + u" can see this note again"_s;
  co_await sharing->sendHeldRemovalsNow(noteId);
  // The controller can be destroyed while the coroutine is suspended, so the pointer is tested
  // again after the co_await and before it is next used.
  if (!sharing) signedOut();
  co_await sharing->addPersonToNote(noteId, email, role, false);
  // Adding someone may produce an invitation instead of a membership; the toast then must not
  // claim that they can already see the note.
  if (sharing && !sharing->memberOfNote(noteId, email))
    co_return u"Invited "_s + name + u" again. They can see the note once they accept."_s;
  co_return name + u" can see this note again"_s;
}

// Shares the note again with the people it had before stopSharing(). `names` runs parallel to
// `people`, index by index, because stopSharing() fills it in one loop over that list.
QCoro::Task<QString> undoneStop(Sharing sharing, QString noteId, sharing::People people, QStringList names,
                                QString who) {
  if (!sharing) signedOut();
  (void)co_await sharing->setPeople(noteId, people);
  QStringList invited;
  for (qsizetype i = 0; i < people.size(); ++i)
    if (sharing && !sharing->memberOfNote(noteId, people[i].first)) invited.append(names.value(i));
  // If one of three people has to accept again, the toast names that person alone; `who`, the
  // phrase for the whole group, is used when nobody does.
  if (!invited.isEmpty())
    co_return u"Invited "_s + fewNames(invited) + u" again. They can see the note once they accept."_s;
  co_return who + u" can see this note again"_s;
}

// Started by shown() without anyone awaiting it, so an exception has no one to go to and is
// dropped here. The dialog then keeps showing what the controller already holds.
QCoro::Task<void> refreshQuietly(Sharing sharing) {
  try {
    if (sharing) co_await sharing->refreshAll();
  } catch (...) {
  }
}

QCoro::Task<void> sendHeldQuietly(Sharing sharing, QString noteId) {
  try {
    if (sharing) co_await sharing->sendHeldRemovalsOfNote(noteId);
  } catch (...) {
  }
}

QCoro::Task<void> fetchLinkQuietly(QPointer<sharing::JoinRequestPoller> poller, QString spaceId) {
  try {
    if (poller) (void)co_await poller->getShareLink(spaceId);
  } catch (...) {
  }
}

QCoro::Task<void> nothingToDo() {
  co_return;
}

QCoro::Task<void> deleteLink(QPointer<sharing::JoinRequestPoller> poller, QString spaceId) {
  if (!poller) signedOut();
  co_await poller->deleteShareLink(spaceId);
}

QCoro::Task<void> setRole(Sharing sharing, QString noteId, QString email, SpaceRole role) {
  if (!sharing) signedOut();
  co_await sharing->setRoleForNote(noteId, email, role);
}

// Takes the toast and close callbacks by value because the model may be gone when blocking
// completes. The toast is raised here and not after runAction(), which returns false once the
// dialog is closed.
QCoro::Task<void> blockAndClose(Sharing sharing, QString email, QString display,
                                std::function<void(const ToastConfig &)> toast, std::function<void()> close) {
  if (!sharing) signedOut();
  co_await sharing->blockPerson(email);
  if (toast) toast({.message = u"Blocked "_s + display});
  if (close) close();
}

QCoro::Task<void> inviteAgain(Sharing sharing, QString spaceId, QString email, SpaceRole role) {
  if (!sharing) signedOut();
  (void)co_await sharing->inviteToSpace(spaceId, email, role);
}

QCoro::Task<void> cancelInvitationOf(Sharing sharing, QString spaceId, QString token) {
  if (!sharing) signedOut();
  co_await sharing->cancelInvite(spaceId, token);
}

// `keep` is the answer to the option in leave()'s question: whether private copies stay behind.
// The dialog closes after the space was left; a failure throws past close() and leaves the dialog
// open with its error.
QCoro::Task<void> leaveAndClose(Sharing sharing, QString spaceId, bool keep, std::function<void()> close) {
  if (!sharing) signedOut();
  co_await sharing->leaveSpace(spaceId, keep);
  if (close) close();
}

QCoro::Task<void> copyPrivately(Sharing sharing, QString noteId) {
  if (!sharing) signedOut();
  co_await sharing->makePrivateCopy(noteId);
}

}  // namespace

// Names a new space after the part of each address before the @, or the whole text if there is
// none. Up to three names are left to joinNames(). Four recipients a, b, c and d give "With a, b
// and 2 others", since two are spelled out and 4 - 2 are counted.
QString groupSpaceName(const QStringList &recipients) {
  QStringList names;
  for (const QString &r : recipients) {
    const qsizetype at = r.indexOf(u'@');
    names.append(at < 0 ? r : r.left(at));
  }
  if (names.size() < 4) return u"With "_s + sharing::joinNames(names);
  return u"With "_s + names[0] + u", "_s + names[1] + u" and "_s + QString::number(names.size() - 2) + u" others"_s;
}

// Runs an operation that belongs to no dialog, such as an Undo pressed in a toast, and reports
// success or failure in a new toast. Callers may drop the returned task: a QCoro task starts at
// once and runs on by itself, and its arguments live in the coroutine.
QCoro::Task<void> runWithToast(std::function<void(const ToastConfig &)> toast,
                               std::function<QCoro::Task<QString>()> operation) {
  ToastConfig config;
  try {
    config.message = co_await operation();
  } catch (...) {
    config.message = sharing::sharingProblemText(std::current_exception());
    config.error = true;
  }
  if (toast) toast(config);
}

// Gives "3 Mar" for a time in the same local year as `now`, and "28 Dec 2024" when `now` is in
// 2025. Both are converted to local time first, so the year compared is the one the reader sees.
// `time` must be valid, because the month serves as an index.
QString keyChangeDateText(const QDateTime &time, const QDateTime &now) {
  const QDateTime local = time.toLocalTime();
  static const char *const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  QString text = QString::number(local.date().day()) + u' ' + QString::fromLatin1(kMonths[local.date().month() - 1]);
  if (local.date().year() != now.toLocalTime().date().year()) text += u' ' + QString::number(local.date().year());
  return text;
}

// A port may be null, and its signal is then simply not connected. The connections are kept in a
// list so that closed() can cut them while the model itself still exists.
ShareDialogModel::ShareDialogModel(Note note, ShareDialogPorts ports, QObject *parent)
    : Observable(parent), m_note(std::move(note)), m_ports(std::move(ports)) {
  const auto rebuild = [this] { change(); };
  if (m_ports.sharing) m_listening.append(connect(m_ports.sharing, &Observable::changed, this, rebuild));
  if (m_ports.notes) m_listening.append(connect(m_ports.notes, &Observable::changed, this, rebuild));
  if (m_ports.syncChanges) m_listening.append(connect(m_ports.syncChanges, &Observable::changed, this, rebuild));
  if (m_ports.presenceChanges)
    m_listening.append(connect(m_ports.presenceChanges, &Observable::changed, this, rebuild));
  if (m_ports.poller) m_listening.append(connect(m_ports.poller, &Observable::changed, this, rebuild));
  if (m_ports.trust) m_listening.append(connect(m_ports.trust, &Observable::changed, this, rebuild));
}

ShareDialogModel::~ShareDialogModel() {
  closed();
}

// The one route by which the view learns of new state. The caches go before the m_shown test, so
// even a closed model computes from fresh data. This also ends the life of the references that
// known() and spaceNotes() returned, so they must not be held across a call.
void ShareDialogModel::change() {
  m_known.reset();
  m_spaceNotes.reset();
  if (!m_shown) return;
  // The note may have gained a space since the last call, and its link has then not been asked for
  // yet.
  loadLinkOnce();
  notifyChanged();
}

// Starts one refresh per model however often the view calls it. It does not wait for the result,
// which arrives through the controller's changed signal.
void ShareDialogModel::shown() {
  if (m_refreshed || !m_ports.sharing) return;
  m_refreshed = true;
  loadLinkOnce();
  refreshQuietly(m_ports.sharing);
}

// Ends the dialog's life once; the destructor calls it too, and the second call returns at the
// m_shown test. From here on change() notifies nobody and suspended actions stop at their own
// m_shown tests.
void ShareDialogModel::closed() {
  if (!m_shown) return;
  m_shown = false;
  for (const QMetaObject::Connection &c : std::as_const(m_listening)) disconnect(c);
  m_listening.clear();
  // The deferred call below may run after the model is destroyed, so it works on copies and not on
  // `this`.
  QPointer<sharing::SharingController> sharing = m_ports.sharing;
  const QString noteId = m_note->id;
  // After the dialog's own teardown; another note's removals keep their timers.
  QTimer::singleShot(0, sharing.data(), [sharing, noteId] {
    if (sharing) sendHeldQuietly(sharing, noteId);
  });
}

// Derived values.

Note ShareDialogModel::currentNote() const {
  // m_note is the note as it was handed to the constructor. The store's version wins, so edits and
  // a new space show up, and the old one remains as a fallback when the store no longer finds the
  // note.
  if (m_ports.notes)
    if (std::optional<Note> now = m_ports.notes->findNote(m_note->id)) return *now;
  return m_note;
}

std::optional<Space> ShareDialogModel::space() const {
  if (!m_ports.sharing) return std::nullopt;
  return m_ports.sharing->spaceOfNote(currentNote());
}

bool ShareDialogModel::hidden() const {
  return currentNote()->hiddenAt.has_value();
}

QString ShareDialogModel::accountId() const {
  return m_ports.sharing ? m_ports.sharing->accountId() : QString();
}

// A note without a space counts as manageable, since sharing it for the first time is up to this
// account. In a space, the account must be its owner.
bool ShareDialogModel::canManage() const {
  const std::optional<Space> s = space();
  return !s || s->role == SpaceRole::owner;
}

// Without a status port the model counts as online, so the actions stay available.
bool ShareDialogModel::offline() const {
  return m_ports.syncStatus && m_ports.syncStatus() == sync::SyncStatus::offline;
}

// False while an action runs, so that rows disable their menus and a second action is not started
// over the first.
bool ShareDialogModel::canAct() const {
  return !m_busy && !offline() && m_ports.sharing;
}

// Hidden is tested first: such a note cannot be shared, whatever the account's role.
QString ShareDialogModel::title() const {
  if (hidden()) return u"Private"_s;
  return canManage() ? u"Share"_s : u"Shared with you"_s;
}

QString ShareDialogModel::subtitle() const {
  return currentNote().displayTitle();
}

bool ShareDialogModel::showsMoreButton() const {
  return currentNote()->spaceId && !canManage();
}

// A note that is hidden or in no space gets no buttons. Owners can end the sharing, while others
// can copy the note or leave.
QList<ShareFooterAction> ShareDialogModel::footer() const {
  if (!currentNote()->spaceId || hidden()) return {};
  if (canManage()) return {{u"stop-sharing"_s, u"Stop sharing"_s}};
  return {{u"copy-note"_s, u"Make a private copy"_s}, {u"leave-space"_s, u"Leave"_s}};
}

bool ShareDialogModel::showsIntroCard() const {
  return m_ports.sharing && m_ports.sharing->teamSpaces().isEmpty() && !currentNote()->spaceId;
}

// The composer.

void ShareDialogModel::setEmailText(const QString &text) {
  // Setting the same text again must not wipe the messages: submit() empties the field and then
  // sets a notice, which would vanish if the view wrote the empty text back.
  if (text == m_emailText) return;
  m_emailText = text;
  m_error.reset();
  m_notice.reset();
  change();
}

void ShareDialogModel::setFieldFocus(bool focused) {
  if (std::exchange(m_fieldFocused, focused) != focused) change();
}

void ShareDialogModel::setInviteRole(SpaceRole role) {
  m_role = role;
  change();
}

void ShareDialogModel::setScope(ShareScope scope) {
  m_scope = scope;
  change();
}

QStringList ShareDialogModel::recipients() const {
  static const Regex kSeparators(uR"([,\s;]+)");
  QStringList out = m_chosen;
  for (const QString &piece : kSeparators.split(m_emailText)) {
    const QString address = piece.trimmed().toLower();
    if (!address.isEmpty()) out.append(address);
  }
  return out;
}

// Offers up to four known people who are not yet members, invited or chosen. The whole trimmed
// field is the query and matches inside a name or an address; an empty one matches everybody.
// Addresses are compared as they stand with lower-case ones, which relies on KnownPerson::email
// being lower case.
QList<sharing::KnownPerson> ShareDialogModel::suggestions() const {
  if (!m_ports.sharing) return {};
  QSet<QString> taken;
  if (const std::optional<Space> s = space()) {
    for (const SpaceMember &m : s->members)
      if (m.userId != accountId()) taken.insert(m.email.toLower());
    for (const SentInvite &i : s->invites) taken.insert(i.email.toLower());
  }
  const QString query = m_emailText.trimmed().toLower();
  QList<sharing::KnownPerson> out;
  for (const sharing::KnownPerson &p : known()) {
    if (taken.contains(p.email) || m_chosen.contains(p.email)) continue;
    if (!query.isEmpty() && !p.name.toLower().contains(query) && !p.email.contains(query)) continue;
    out.append(p);
    if (out.size() == 4) break;
  }
  return out;
}

bool ShareDialogModel::showsSuggestions() const {
  return m_fieldFocused || !m_emailText.isEmpty();
}

// Whatever was typed served as the search for this person, so it is cleared; otherwise
// recipients() would count it as a further address.
void ShareDialogModel::addSuggestion(const QString &email) {
  const QString address = email.trimmed().toLower();
  if (address.isEmpty()) return;
  if (!m_chosen.contains(address)) m_chosen.append(address);
  m_emailText.clear();
  m_error.reset();
  m_notice.reset();
  change();
}

void ShareDialogModel::removeChip(const QString &email) {
  if (m_chosen.removeOne(email)) change();
}

// Looks for an exact match, so pass the address in the spelling known() uses. Someone unknown, or
// known without a name, is shown by address.
QString ShareDialogModel::nameForAddress(const QString &email) const {
  if (!m_ports.sharing) return email;
  for (const sharing::KnownPerson &p : known()) {
    if (p.email != email) continue;
    const QString word = sharing::firstWord(p.name);
    return word.isEmpty() ? email : word;
  }
  return email;
}

QString ShareDialogModel::newPeopleText() const {
  QStringList names;
  for (const QString &r : recipients()) names.append(nameForAddress(r));
  return fewNames(names);
}

QString ShareDialogModel::peopleHereText() const {
  const std::optional<Space> s = space();
  const std::optional<QString> others = s ? sharing::othersSummary(*s, accountId()) : std::nullopt;
  return others.value_or(u"The people here"_s);
}

// With a single note in the space, "this note" and "all notes" mean the same, so the choice
// appears from two on.
bool ShareDialogModel::showsScopeChoice() const {
  const std::optional<Space> s = space();
  return s && spaceNotes().size() >= 2 && composing();
}

// Explains what else the people here already see before the scope is chosen. With one other note
// its title is given; with three others A, B and C the sentence says "A and 2 others".
QString ShareDialogModel::scopeSentence() const {
  const std::optional<Space> s = space();
  if (!s) return {};
  const Note note = currentNote();
  QStringList others;
  for (const Note &n : spaceNotes())
    if (n->id != note->id) others.append(n.displayTitle());
  QString rest = u"nothing else"_s;
  if (others.size() == 1) rest = others.first();
  if (others.size() == 2) rest = others.first() + u" and 1 other"_s;
  if (others.size() > 2) rest = others.first() + u" and "_s + QString::number(others.size() - 1) + u" others"_s;
  // An untitled note would leave the sentence without a subject.
  const QString title = note.displayTitle().trimmed().isEmpty() ? u"This note"_s : note.displayTitle();
  return title + u" is shared with "_s + peopleHereText() + u" together with "_s + rest + u". Give "_s +
         newPeopleText() + u":"_s;
}

// Counts this note as well: 2 gives "Both notes" and 3 gives "All 3 notes".
QString ShareDialogModel::scopeAllLabel() const {
  const std::optional<Space> s = space();
  const qsizetype count = s ? spaceNotes().size() : 0;
  return count == 2 ? u"Both notes"_s : u"All "_s + QString::number(count) + u" notes"_s;
}

// Computed on the first call after a change() and then reused, because suggestions() and
// nameForAddress() ask repeatedly within one rebuild. The reference stays good until the next
// change().
const QList<sharing::KnownPerson> &ShareDialogModel::known() const {
  if (!m_known)
    m_known = m_ports.sharing ? sharing::knownPeople(m_ports.sharing->teamSpaces(), accountId())
                              : QList<sharing::KnownPerson>{};
  return *m_known;
}

// Cached like known(). An unshared note or a missing controller caches an empty list, so callers
// need no test of their own.
const QList<Note> &ShareDialogModel::spaceNotes() const {
  if (!m_spaceNotes) {
    const std::optional<QString> spaceId = currentNote()->spaceId;
    m_spaceNotes = spaceId && m_ports.sharing ? m_ports.sharing->notesInSpace(*spaceId) : QList<Note>{};
  }
  return *m_spaceNotes;
}

// The people.

QList<SafetyNotice> ShareDialogModel::safetyNotices() const {
  // One notice per warning about this space. The person may have left the member list since, in
  // which case the warning's own address stands in for the name.
  const std::optional<Space> s = space();
  if (!s || !m_ports.trust) return {};
  QList<SafetyNotice> out;
  for (const sync::TrustChange &w : m_ports.trust->warningsFor(s->id)) {
    const SpaceMember *member = s->memberById(w.userId);
    const QString name = member ? rowName(*member) : w.email;
    QString text;
    // A recorded reset explains the new code, so the text can give its date. Without one the cause
    // is unknown, and the text asks for a comparison of codes without naming a reason.
    if (member && member->identityResetAt) {
      text =
          name + u" reset encryption on "_s +
          keyChangeDateText(*member->identityResetAt, QDateTime::currentDateTime()) +
          u", so their safety code changed. Shared notes aren’t affected. Compare safety codes before trusting it: "_s +
          w.current;
    } else {
      text = name +
             u"’s safety code changed. If they set up a new account, compare this safety code with them "
             u"before trusting it: "_s +
             w.current;
    }
    out.append({w, text});
  }
  return out;
}

// Passes back the same change that safetyNotices() put in the notice. The row then disappears
// through the trust port's changed signal if the acceptance alters the warnings.
void ShareDialogModel::trustSafetyCode(const sync::TrustChange &change) {
  if (m_ports.trust) m_ports.trust->acceptChange(change);
}

namespace {

// Builds one member's row. `s.role` is the role of the account looking at the list, while `m.role`
// belongs to the member shown; the menu's rights depend on the first.
AccessRowData memberRow(const Space &s, const SpaceMember &m, const QString &accountId,
                        const QList<CoEditor> &present, bool canAct, bool removing) {
  AccessRowData row;
  row.key = u"member-row-"_s + m.userId;
  row.name = rowName(m);
  row.picture = m.image;
  row.member = m;
  row.role = m.role;
  const bool mine = m.userId == accountId;
  if (mine) row.tag = u"You"_s;
  const auto here =
      std::find_if(present.begin(), present.end(), [&](const CoEditor &c) { return c.userId == m.userId; });
  row.present = here != present.end();
  // Being here outranks the rest. After that the key decides: hasKey shows the address, no public
  // key means the person has not unlocked yet, and a public key without hasKey means access is
  // still to be handed out.
  if (row.present)
    row.subtitle = here->typing ? u"Typing…"_s : u"Here now"_s;
  else if (m.hasKey)
    row.subtitle = m.email;
  else if (!m.x25519Public)
    row.subtitle = u"Hasn’t unlocked yet"_s;
  else
    row.subtitle = u"Waiting for access"_s;
  // The order matters: the own row and an owner's row show plain text even when a removal is under
  // way, and a row being removed loses its menu so that it cannot be acted on twice.
  if (mine) {
    row.trailingText = m.role == SpaceRole::owner ? u"Owner"_s : u"You"_s;
  } else if (m.role == SpaceRole::owner) {
    row.trailingText = u"Owner"_s;
  } else if (removing) {
    row.trailingText = u"Removing…"_s;
  } else {
    row.trailing = AccessRowData::Trailing::memberMenu;
    row.menuKey = u"member-menu-"_s + m.userId;
    row.menuEnabled = canAct;
    // People who do not own the space still get the menu, but without changing roles or removing.
    row.canChangeRole = row.canRemove = s.role == SpaceRole::owner;
  }
  return row;
}

}  // namespace

// Orders the rows as the account itself, people here now, other members and then open invitations,
// keeping the space's order within each group. Members bo, me and cy, with cy present, come out as
// me, cy, bo. `removal` may be empty, which means nobody is being removed.
QList<AccessRowData> spaceAccessRows(const Space &s, const QString &accountId, const QList<CoEditor> &present,
                                     bool canAct, const std::function<RowRemoval(const QString &email)> &removal) {
  QList<SpaceMember> mine, here, rest;
  for (const SpaceMember &m : s.members) {
    // A removal that is held or on its way already looks done, so the row is left out. One that is
    // being retried comes back as "Removing…".
    if (removal && removal(m.email) == RowRemoval::leaving) continue;
    if (m.userId == accountId)
      mine.append(m);
    else if (std::any_of(present.begin(), present.end(), [&](const CoEditor &c) { return c.userId == m.userId; }))
      here.append(m);
    else
      rest.append(m);
  }
  QList<AccessRowData> rows;
  for (const QList<SpaceMember> *group : {&mine, &here, &rest})
    for (const SpaceMember &m : *group)
      rows.append(memberRow(s, m, accountId, present, canAct, removal && removal(m.email) == RowRemoval::retrying));
  for (const SentInvite &i : s.invites) {
    AccessRowData row;
    row.key = u"invite-row-"_s + i.token;
    row.name = i.email;
    row.subtitle = sharing::roleLabel(i.role) + u" · waiting to join"_s;
    row.invitation = true;
    row.trailing = AccessRowData::Trailing::invitationMenu;
    row.menuKey = u"invite-menu-"_s + i.token;
    // An invitation's menu is shown to everybody in the list but works for the owner alone.
    row.menuEnabled = canAct && s.role == SpaceRole::owner;
    row.role = i.role;
    row.invite = i;
    rows.append(row);
  }
  return rows;
}

QList<AccessRowData> ShareDialogModel::accessRows() const {
  const std::optional<Space> s = space();
  if (!s) return {};
  const QList<CoEditor> present = m_ports.presence ? m_ports.presence(s->id) : QList<CoEditor>{};
  const QString noteId = currentNote()->id;
  const QPointer<sharing::SharingController> c = m_ports.sharing;
  // Translates the controller's flags into a row state. Not held gives none; held and either
  // waiting or in flight gives leaving; held but neither of the two gives retrying. The pointer is
  // tested in each call, as the controller may go away.
  const auto removal = [c, noteId](const QString &email) {
    if (!c || !c->isRemovalHeld(noteId, email)) return RowRemoval::none;
    return c->isRemovalWaiting(noteId, email) || c->isRemovalInFlight(noteId, email) ? RowRemoval::leaving
                                                                                     : RowRemoval::retrying;
  };
  return spaceAccessRows(*s, accountId(), present, canAct(), removal);
}

// True when the space has no key here and the account's own entry has none either, or is absent
// from a filled member list. An empty member list does not count, as it says nothing about the
// account.
bool ShareDialogModel::waitingForKey() const {
  const std::optional<Space> s = space();
  return s && !s->spaceKey && !s->members.isEmpty() && [&] {
    const SpaceMember *me = s->memberById(accountId());
    return !me || !me->hasKey;
  }();
}

// The list for people who cannot manage the space: the owner, then the account, then everyone
// else, with text in place of menus.
QList<AccessRowData> ShareDialogModel::memberViewRows() const {
  const std::optional<Space> s = space();
  if (!s) return {};
  QList<AccessRowData> rows;
  const auto plain = [](const SpaceMember &m, QString name, QString subtitle, QString trailing) {
    AccessRowData row;
    row.key = u"member-row-"_s + m.userId;
    row.name = std::move(name);
    row.subtitle = std::move(subtitle);
    row.trailingText = std::move(trailing);
    row.picture = m.image;
    row.member = m;
    row.role = m.role;
    return row;
  };
  // If the owner is not among the members, the row is skipped instead of showing an empty one.
  if (const SpaceMember *owner = s->memberById(s->ownerId))
    rows.append(plain(*owner, sharing::memberDisplayName(*owner), owner->email, u"Owner"_s));
  if (const SpaceMember *me = s->memberById(accountId())) {
    const bool viewer = me->role == SpaceRole::viewer;
    AccessRowData row =
        plain(*me, sharing::memberDisplayName(*me),
              viewer ? u"You can only view this note"_s : u"You can edit this note"_s, sharing::roleLabel(me->role));
    row.tag = u"You"_s;
    rows.append(row);
  }
  for (const SpaceMember &m : s->members) {
    // Leaves out those placed above, who would otherwise be listed twice, and others with the
    // owner role.
    if (m.userId == accountId() || m.userId == s->ownerId || m.role == SpaceRole::owner) continue;
    rows.append(plain(m, rowName(m), m.email, sharing::roleLabel(m.role)));
  }
  return rows;
}

QString ShareDialogModel::memberViewFootnote() const {
  const std::optional<Space> s = space();
  const QString owner = s ? sharing::shortName(*s, s->ownerId) : u"Someone"_s;
  return u"Only "_s + owner + u" can add people or change access."_s;
}

// The invite link.

std::optional<sharing::ShareLink> ShareDialogModel::link() const {
  // No space or no poller reads the same as a link that is off.
  const std::optional<QString> spaceId = currentNote()->spaceId;
  const sharing::JoinRequestPoller *poller = m_ports.poller.data();
  if (!spaceId || !poller) return std::nullopt;
  return poller->shareLinkOf(*spaceId);
}

QString ShareDialogModel::linkDetail() const {
  const std::optional<sharing::ShareLink> on = link();
  if (!on) return u"Off · Turn on to invite people without their email"_s;
  return (on->role == SpaceRole::viewer ? u"Anyone with the link can view"_s : u"Anyone with the link can edit"_s) +
         u" · they still need to sign in"_s;
}

// Warns that a link opens the whole space. One live note needs no warning, 2 give "both notes" and
// 5 give "all 5 notes".
std::optional<QString> ShareDialogModel::linkScopeLine() const {
  const std::optional<Space> s = space();
  if (!s || s->liveNotes < 2) return std::nullopt;
  const QString reach = s->liveNotes == 2 ? u"both notes"_s : u"all "_s + QString::number(s->liveNotes) + u" notes"_s;
  return u"The link opens "_s + reach + u" here, not only this one."_s;
}

// Runs on every change() while the dialog is shown, so it has to stop itself. It fetches when
// there is a poller and a space whose link state is unknown and not yet asked for.
void ShareDialogModel::loadLinkOnce() {
  const std::optional<QString> spaceId = currentNote()->spaceId;
  const sharing::JoinRequestPoller *poller = m_ports.poller.data();
  if (!poller || !spaceId || poller->hasShareLink(*spaceId) || m_linkRequestedFor == spaceId) return;
  // Set before the fetch starts, because a change of the poller leads back here through change().
  // It also means that a failed fetch is not repeated for the same space on each later change.
  m_linkRequestedFor = spaceId;
  fetchLinkQuietly(m_ports.poller, *spaceId);
}

// Actions.

QCoro::Task<std::optional<bool>> ShareDialogModel::ask(SharingQuestion question) {
  // Without a port nobody can confirm, and the empty answer counts as a dismissal for every
  // caller.
  if (!m_ports.ask) co_return std::nullopt;
  // Started apart from the co_await: GCC 12 frees the temporaries of a co_await expression twice.
  QCoro::Task<std::optional<bool>> asking = m_ports.ask(std::move(question));
  co_return co_await asking;
}

void ShareDialogModel::toast(const ToastConfig &config) {
  if (m_ports.toast) m_ports.toast(config);
}

// Runs one action with the dialog marked busy and returns whether it succeeded while the dialog
// was still shown. A false result therefore does not prove that nothing happened: the operation
// may have finished after the dialog closed. Anything that must be said in that case belongs
// inside the operation.
QCoro::Task<bool> ShareDialogModel::runAction(std::function<QCoro::Task<void>()> operation) {
  QPointer<ShareDialogModel> self(this);
  QPointer<sharing::SharingController> sharing = m_ports.sharing;
  m_busy = true;
  m_error.reset();
  m_notice.reset();
  change();
  // A co_await is not allowed in a catch handler, so the exception is kept and dealt with after
  // the block, where the terms can be asked for.
  std::exception_ptr failure;
  try {
    if (!sharing) throw sync::SignedOutError(u"signed out"_s);
    // Removals still waiting for their Undo go out first, so that the action meets the people as
    // the dialog shows them. A failure here stops the action before it starts.
    co_await sharing->sendHeldRemovalsNow(m_note->id);
    // The operation may have captured the model's `this`, so it is not called once the model is
    // gone.
    if (!self) co_return false;
    co_await operation();
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return false;
  // The sharing terms have to be accepted first: ask, and on a yes run the operation a second
  // time. Only the operation is repeated, so it must cope with being started again after a
  // refusal.
  if (failure && sharing::needsSharingTerms(failure) && m_shown) {
    m_busy = false;
    change();
    const bool agreed = m_ports.askTerms ? co_await m_ports.askTerms() : false;
    if (!self) co_return false;
    // Declining is not an error, so no message is set. A missing askTerms port counts as
    // declining.
    if (!agreed || !m_shown) {
      m_busy = false;
      change();
      co_return false;
    }
    m_busy = true;
    change();
    failure = nullptr;
    try {
      co_await operation();
    } catch (...) {
      failure = std::current_exception();
    }
    if (!self) co_return false;
  }
  // The result is for the view alone, so a closed dialog drops even a failure.
  if (!m_shown) co_return false;
  if (failure) m_error = sharing::sharingProblemText(failure);
  m_busy = false;
  // One call publishes the end of the busy state together with the error, or with a notice the
  // operation set itself, as turnLinkOn() does.
  change();
  co_return !failure;
}

QCoro::Task<void> ShareDialogModel::runWithNotice(std::function<QCoro::Task<void>()> operation, QString sentence) {
  QPointer<ShareDialogModel> self(this);
  const bool done = co_await runAction(std::move(operation));
  // The sentence is set after the action because runAction() clears m_notice when it begins.
  if (!self || !done || !m_shown) co_return;
  m_notice = std::move(sentence);
  change();
}

// Checks the recipients, shares, and clears the form after success. On a failure chips, text and
// scope stay, so the user can correct and try again.
QCoro::Task<void> ShareDialogModel::submit() {
  const QStringList list = recipients();
  if (list.isEmpty()) {
    m_error = u"Add someone's email first."_s;
    change();
    co_return;
  }
  // One bad address stops the whole submission before anything is sent, so a list is not shared in
  // part because of a typing mistake.
  for (const QString &address : list) {
    if (!sharing::looksLikeEmail(address)) {
      m_error = u"“"_s + sharing::addressForMessage(address) + u"” isn’t an email address."_s;
      change();
      co_return;
    }
  }
  const bool allNotes = m_scope == ShareScope::allNotes;
  // Several people on an unshared note get one new space together. A note that already has a space
  // keeps it, and a single person is left to addPersonToNote().
  const bool several = !currentNote()->spaceId && list.size() > 1;
  QPointer<ShareDialogModel> self(this);
  // Named first: GCC 12 frees the temporaries of a co_await expression twice.
  const std::function<QCoro::Task<void>()> action = [this, list, role = m_role, allNotes, several] {
    // Calls a member through `this`, which holds because runAction() tests the model before each
    // call of the operation. The list, role and scope are copies, so edits made meanwhile do not
    // alter what is sent.
    return shareWith(list, role, allNotes, several);
  };
  const bool done = co_await runAction(action);
  if (!self || !done || !m_shown) co_return;
  m_chosen.clear();
  m_emailText.clear();
  m_scope = ShareScope::thisNote;
  m_notice = u"Shared with "_s +
             (list.size() == 1 ? nameForAddress(list.first()) : QString::number(list.size()) + u" people"_s);
  change();
}

// Shares with a new group or adds people one by one. After the first co_await it uses nothing but
// locals and parameters, because the model may be destroyed while it waits.
QCoro::Task<void> ShareDialogModel::shareWith(QStringList list, SpaceRole role, bool allNotes, bool several) {
  QPointer<sharing::SharingController> sharing = m_ports.sharing;
  const QString noteId = m_note->id;
  if (hidden()) refuseHidden();
  if (several) {
    // The space is made and everyone invited before the note moves in, so a failed invitation
    // leaves the note where it was.
    const Space made = co_await sharing->createSpace(groupSpaceName(list));
    std::exception_ptr failure;
    try {
      for (const QString &address : list) {
        if (!sharing) throw sync::SignedOutError(u"signed out"_s);
        (void)co_await sharing->inviteToSpace(made.id, address, role);
      }
    } catch (...) {
      // Kept for later because discarding the space needs a co_await, which a handler may not
      // contain.
      failure = std::current_exception();
    }
    if (failure) {
      // Removed outright: stopping the space would wait for a quiet engine and may leave
      // the invitations already sent.
      try {
        if (sharing) co_await sharing->discardSpace(made.id);
      } catch (...) {
      }
      // A failure to discard was swallowed above, so the user hears about the original problem and
      // not about the cleanup.
      std::rethrow_exception(failure);
    }
    if (!sharing) throw sync::SignedOutError(u"signed out"_s);
    co_await sharing->moveNoteToSpace(noteId, made.id);
    co_return;
  }
  // Goes one address at a time and stops at the first failure. If the third of three fails, the
  // first two have already been added and stay so.
  for (const QString &address : list) {
    if (!sharing) throw sync::SignedOutError(u"signed out"_s);
    co_await sharing->addPersonToNote(noteId, address, role, allNotes);
  }
}

// Turning the link off needs an existing space and poller, without which there is nothing to do.
// Turning it on may first have to create a space, which turnLinkOn() does.
QCoro::Task<void> ShareDialogModel::setLink(bool on) {
  QPointer<ShareDialogModel> self(this);
  if (!on) {
    const std::optional<QString> spaceId = currentNote()->spaceId;
    if (!spaceId || !m_ports.poller) co_return;
    QPointer<sharing::JoinRequestPoller> poller = m_ports.poller;
    // Named first: GCC 12 frees the temporaries of a co_await expression twice.
    const std::function<QCoro::Task<void>()> action = [poller, id = *spaceId] { return deleteLink(poller, id); };
    const bool done = co_await runAction(action);
    if (self && done && m_shown) {
      m_notice = u"The link is off, so it lets nobody else in. Everyone already in stays."_s;
      change();
    }
    co_return;
  }
  // Named first: GCC 12 frees the temporaries of a co_await expression twice.
  const std::function<QCoro::Task<void>()> action = [this] { return turnLinkOn(); };
  (void)co_await runAction(action);
}

// Makes a link with the viewer role and copies its address. A shared note gets a link to its
// present space; an unshared one gets a new space, then the link, then the move.
QCoro::Task<void> ShareDialogModel::turnLinkOn() {
  QPointer<ShareDialogModel> self(this);
  QPointer<sharing::SharingController> sharing = m_ports.sharing;
  QPointer<sharing::JoinRequestPoller> poller = m_ports.poller;
  if (!poller) throw sync::SignedOutError(u"signed out"_s);
  const QString noteId = m_note->id;
  std::optional<sharing::ShareLink> made;
  if (const std::optional<QString> spaceId = currentNote()->spaceId) {
    made = co_await poller->newShareLink(*spaceId, false, SpaceRole::viewer);
  } else {
    if (hidden()) refuseHidden();
    // The controller was tested by runAction() just before this call, and nothing has been awaited
    // on this path since.
    const Space space = co_await sharing->createSpace(u"Shared by link"_s);
    std::exception_ptr failure;
    try {
      if (!poller || !sharing) throw sync::SignedOutError(u"signed out"_s);
      made = co_await poller->newShareLink(space.id, false, SpaceRole::viewer);
      if (!sharing) throw sync::SignedOutError(u"signed out"_s);
      // The note moves last, so if the link cannot be made the note has not moved, and the new
      // space is discarded below.
      co_await sharing->moveNoteToSpace(noteId, space.id);
    } catch (...) {
      failure = std::current_exception();
    }
    if (failure) {
      try {
        if (sharing) co_await sharing->discardSpace(space.id);
      } catch (...) {
      }
      std::rethrow_exception(failure);
    }
  }
  // Past this line the ports are read through `this`, so a destroyed model ends the coroutine
  // here, with the link already made.
  if (!self) co_return;
  if (m_ports.copyText) m_ports.copyText(made->url.toString());
  // No change() is needed: runAction() calls it once this returns, and it clears m_notice at the
  // start, not at the end.
  if (m_shown) m_notice = u"Link copied. Anyone who opens it can view, in Tuvo Notes."_s;
}

void ShareDialogModel::copyLink(const sharing::ShareLink &link) {
  if (m_ports.copyText) m_ports.copyText(link.url.toString());
  if (m_shown) toast({.message = u"Link copied"_s});
}

// A role applies to the whole space, so when other visible notes share it the user is asked first.
// With this note alone the change goes ahead without a question.
QCoro::Task<void> ShareDialogModel::changeRole(QString email, SpaceRole role) {
  QPointer<ShareDialogModel> self(this);
  const QString name = nameForAddress(email);
  const Note note = currentNote();
  QList<Note> others;
  if (const std::optional<Space> s = space())
    for (const Note &n : spaceNotes())
      if (!n->hiddenAt && n->id != note->id) others.append(n);
  if (!others.isEmpty()) {
    SharingQuestion q;
    q.confirmLabel = u"Change access"_s;
    q.title = role == SpaceRole::viewer ? u"Let "_s + name + u" only view?"_s : u"Let "_s + name + u" edit?"_s;
    // The size leaves out the current note: one other note is named and called "both", and two
    // others give "sees 3 notes".
    q.message = others.size() == 1 ? name + u" sees this note together with “"_s + others.first().displayTitle() +
                                         u"”, so the change is for both."_s
                                   : name + u" sees "_s + QString::number(others.size() + 1) +
                                         u" notes you share together, and the change is for all of them."_s;
    const std::optional<bool> answer = co_await ask(q);
    if (!self || !answer || !m_shown) co_return;
  }
  // Named first: GCC 12 frees the temporaries of a co_await expression twice.
  const std::function<QCoro::Task<void>()> action = [sharing = Sharing(m_ports.sharing), id = note->id, email, role] {
    return setRole(sharing, id, email, role);
  };
  const bool done = co_await runAction(action);
  if (self && done && m_shown) toast({.message = name + u' ' + roleNow(role) + u" now"_s});
}

// Asks, then holds the removal instead of sending it, which leaves time for Undo. Because
// runAction() sends held removals first, removing Bo and then Cy sends Bo's before Cy's is held.
QCoro::Task<void> ShareDialogModel::removePerson(SpaceMember member) {
  QPointer<ShareDialogModel> self(this);
  const QString name = sharing::firstWord(sharing::memberDisplayName(member));
  const SpaceRole role = member.role;
  SharingQuestion q;
  q.confirmLabel = u"Remove"_s;
  q.title = u"Remove "_s + name + u" from this note?"_s;
  q.message = name +
              u" stops seeing this note, and it leaves their devices. It stays in your notes, with everything "_s +
              name + u" wrote."_s;
  const std::optional<bool> answer = co_await ask(q);
  // An empty optional compares unequal to true, so this one test covers both a dismissal and a no.
  if (!self || answer != true || !m_shown) co_return;
  const QString noteId = currentNote()->id;
  // Named first: GCC 12 frees the temporaries of a co_await expression twice.
  const std::function<QCoro::Task<void>()> action = [this, noteId, member, name, role] {
    return holdRemoval(noteId, member, name, role);
  };
  (void)co_await runAction(action);
}

QCoro::Task<void> ShareDialogModel::holdRemoval(QString noteId, SpaceMember member, QString name, SpaceRole role) {
  QPointer<ShareDialogModel> self(this);
  {
    // Closing the dialog before this point cancels the removal, since the offer to undo it is made
    // from here.
    if (!m_shown) co_return;
    QPointer<sharing::SharingController> sharing = m_ports.sharing;
    if (!sharing) signedOut();
    // The callback may come long after this coroutine ended, hence the QPointer. It returns
    // whether the dialog took on the message: true when it is shown and displays the error, false
    // when the failure is left to the controller.
    sharing->holdRemoval(noteId, member.email, [self](std::exception_ptr failure) {
      ShareDialogModel *dialog = self.data();
      if (!dialog || !dialog->m_shown) return false;
      dialog->m_error = sharing::sharingProblemText(failure);
      dialog->change();
      return true;
    });
    // Copied out of the model because the toast, and with it Undo, can outlive the dialog.
    const std::function<void(const ToastConfig &)> rootToasts = m_ports.toast;
    ToastConfig config;
    config.message = u"Removed "_s + name + u" from this note"_s;
    config.actionLabel = u"Undo"_s;
    config.action = [sharing, rootToasts, noteId, email = member.email, role, name] {
      runWithToast(rootToasts,
                   [sharing, noteId, email, role, name] { return undoneRemoval(sharing, noteId, email, role, name); });
    };
    toast(config);
  }
}

// Blocking reaches beyond this note, which is why the question spells out what happens on both
// sides. The confirming toast and the closing are done inside blockAndClose().
QCoro::Task<void> ShareDialogModel::blockPerson(SpaceMember member) {
  QPointer<ShareDialogModel> self(this);
  const QString display = sharing::memberDisplayName(member);
  const QString shortName = sharing::firstWord(display);
  SharingQuestion q;
  q.confirmLabel = u"Block"_s;
  q.title = u"Block "_s + display + u"?"_s;
  q.message = shortName + u" loses access to everything you share, you leave what "_s + shortName +
              u" shares with you (keeping copies), and "_s + shortName + u" can’t invite you again."_s;
  const std::optional<bool> answer = co_await ask(q);
  if (!self || answer != true || !m_shown) co_return;
  const std::function<void(const ToastConfig &)> rootToasts = m_ports.toast;
  const std::function<void()> close = m_ports.close;
  // Named first: GCC 12 frees the temporaries of a co_await expression twice.
  const std::function<QCoro::Task<void>()> action = [sharing = Sharing(m_ports.sharing), email = member.email, display,
                                                     rootToasts, close] {
    return blockAndClose(sharing, email, display, rootToasts, close);
  };
  (void)co_await runAction(action);
}

// Goes past runAction(), so reporting neither marks the dialog busy nor sends held removals, and
// needs no sharing controller.
QCoro::Task<void> ShareDialogModel::reportPerson(SpaceMember member) {
  if (!m_ports.report) co_return;
  ShareReport r;
  r.target.kind = sharing::ReportKind::member;
  r.target.spaceId = currentNote()->spaceId;
  r.target.email = member.email;
  r.name = sharing::memberDisplayName(member);
  QCoro::Task<bool> reporting = m_ports.report(r);
  (void)co_await reporting;
}

QCoro::Task<void> ShareDialogModel::reportNote() {
  if (!m_ports.report) co_return;
  const Note note = currentNote();
  ShareReport r;
  r.target.kind = sharing::ReportKind::note;
  r.target.spaceId = note->spaceId;
  r.target.noteId = note->id;
  // The current text travels with the report, so later edits do not change what was reported.
  r.target.content = note->body;
  QCoro::Task<bool> reporting = m_ports.report(r);
  (void)co_await reporting;
}

void ShareDialogModel::copyInvitationLink(const QString &token) {
  if (m_ports.copyText && m_ports.links) m_ports.copyText(m_ports.links->invitationLinkFor(token));
  if (m_shown) toast({.message = u"Invitation link copied"_s});
}

// Sends a fresh invitation with the address and role of the old one. The space is read before
// anything is awaited, so the invitation goes to the space the row belonged to.
QCoro::Task<void> ShareDialogModel::resendInvitation(SentInvite invite) {
  QPointer<ShareDialogModel> self(this);
  const std::optional<QString> spaceId = currentNote()->spaceId;
  if (!spaceId) co_return;
  // Named first: GCC 12 frees the temporaries of a co_await expression twice.
  const std::function<QCoro::Task<void>()> action = [sharing = Sharing(m_ports.sharing), id = *spaceId, invite] {
    return inviteAgain(sharing, id, invite.email, invite.role);
  };
  const bool done = co_await runAction(action);
  if (self && done && m_shown) {
    m_notice = u"Sent again to "_s + invite.email;
    change();
  }
}

// Works on the space read before the question, even if the note changes spaces while the question
// is open.
QCoro::Task<void> ShareDialogModel::cancelInvitation(SentInvite invite) {
  QPointer<ShareDialogModel> self(this);
  const std::optional<QString> spaceId = currentNote()->spaceId;
  if (!spaceId) co_return;
  SharingQuestion q;
  q.confirmLabel = u"Cancel invitation"_s;
  q.title = u"Cancel the invitation to "_s + invite.email + u"?"_s;
  q.message = u"The invitation and its link stop working. The note stays as it is."_s;
  const std::optional<bool> answer = co_await ask(q);
  if (!self || answer != true || !m_shown) co_return;
  // Named first: GCC 12 frees the temporaries of a co_await expression twice.
  const std::function<QCoro::Task<void>()> action = [sharing = Sharing(m_ports.sharing), id = *spaceId,
                                                     token = invite.token] {
    return cancelInvitationOf(sharing, id, token);
  };
  const bool done = co_await runAction(action);
  if (self && done && m_shown) {
    m_notice = u"Invitation to "_s + invite.email + u" cancelled"_s;
    change();
  }
}

QCoro::Task<void> ShareDialogModel::stopSharing() {
  QPointer<ShareDialogModel> self(this);
  // Named first: GCC 12 frees the temporaries of a co_await expression twice.
  const std::function<QCoro::Task<void>()> action = [] { return nothingToDo(); };
  // An action that does nothing still makes runAction() send the held removals. People just
  // removed are then out of the list taken below, and Undo does not bring them back.
  const bool sent = co_await runAction(action);
  if (!self || !m_shown || !sent) co_return;
  const std::optional<Space> s = space();
  if (!s) co_return;
  // Taken before the sharing ends, since afterwards there is no space left to read the people and
  // roles from. Undo works from this copy. A space was found, so the controller exists.
  const sharing::People people = m_ports.sharing->peopleOf(*s);
  QStringList names;
  for (const auto &[email, role] : people) names.append(nameForAddress(email));
  // Counts the people besides the account to choose the verb: one person "loses" access, two or
  // more "lose" it.
  const qsizetype count = s->othersThan(accountId()).size();
  const QString who = peopleHereText();
  const QString title = currentNote().displayTitle();
  SharingQuestion q;
  q.confirmLabel = u"Stop sharing"_s;
  q.title = u"Stop sharing “"_s + title + u"”?"_s;
  q.message =
      who + (count < 2 ? u" loses"_s : u" lose"_s) + u" access. The note stays in your notes, with every change."_s;
  const std::optional<bool> answer = co_await ask(q);
  if (!self || answer != true || !m_shown) co_return;
  const QString noteId = currentNote()->id;
  // Named first: GCC 12 frees the temporaries of a co_await expression twice.
  const std::function<QCoro::Task<void>()> stop = [this, noteId, people, names, who, title] {
    return unshareAndTell(noteId, people, names, who, title);
  };
  (void)co_await runAction(stop);
}

// Ends the sharing and offers Undo in a toast. It runs inside the action so that the toast appears
// before runAction() reports back.
QCoro::Task<void> ShareDialogModel::unshareAndTell(QString noteId, sharing::People people, QStringList names,
                                                   QString who, QString title) {
  QPointer<ShareDialogModel> self(this);
  {
    QPointer<sharing::SharingController> sharing = m_ports.sharing;
    if (!sharing) signedOut();
    co_await sharing->unshareNote(noteId);
    // A dialog closed during the wait gets no toast, and with it no Undo, although the sharing has
    // ended.
    if (!self || !m_shown) co_return;
    const std::function<void(const ToastConfig &)> rootToasts = m_ports.toast;
    ToastConfig config;
    config.message = u"Stopped sharing “"_s + title + u"”"_s;
    config.actionLabel = u"Undo"_s;
    // Captures copies and no `this`, so Undo works after the model is gone. undoneStop() needs the
    // people, their names and the phrase for all of them.
    config.action = [sharing, rootToasts, noteId, people, names, who] {
      runWithToast(rootToasts,
                   [sharing, noteId, people, names, who] { return undoneStop(sharing, noteId, people, names, who); });
    };
    toast(config);
  }
}

// Leaving applies to the whole space, so the question depends on how many visible notes would go,
// this one included.
QCoro::Task<void> ShareDialogModel::leave() {
  QPointer<ShareDialogModel> self(this);
  const std::optional<Space> s = space();
  if (!s) co_return;
  const QString owner = [&] {
    const SpaceMember *m = s->memberById(s->ownerId);
    return m ? sharing::memberDisplayName(*m) : u"Someone"_s;
  }();
  qsizetype shared = 0;
  for (const Note &n : spaceNotes())
    if (!n->hiddenAt) ++shared;
  const QString title = currentNote().displayTitle();
  SharingQuestion q;
  q.confirmLabel = u"Leave"_s;
  if (shared < 2) {
    q.title = u"Leave “"_s + title + u"”?"_s;
    q.message = u"You stop seeing "_s + owner + u"’s changes. "_s + owner + u" keeps the note."_s;
    q.option = u"Keep a private copy in my notes"_s;
  } else {
    q.title = u"Leave "_s + QString::number(shared) + u" notes from "_s + owner + u"?"_s;
    // With three visible notes the title says "3 notes" and the message "together with 2 more",
    // because the current note is named separately.
    q.message = owner + u" shares “"_s + title + u"” together with "_s + QString::number(shared - 1) +
                u" more, so you leave all of them. You stop seeing "_s + owner + u"’s changes, and "_s + owner +
                u" keeps the notes."_s;
    q.option = u"Keep private copies"_s;
  }
  const std::optional<bool> answer = co_await ask(q);
  // Here a false answer is a yes without private copies; only the empty one means that the user
  // backed out.
  if (!self || !answer || !m_shown) co_return;
  // Named first: GCC 12 frees the temporaries of a co_await expression twice.
  const std::function<QCoro::Task<void>()> action = [sharing = Sharing(m_ports.sharing), id = s->id, keep = *answer,
                                                     close = m_ports.close] {
    return leaveAndClose(sharing, id, keep, close);
  };
  (void)co_await runAction(action);
}

// The copy leaves the sharing as it is, so no question is asked. It still runs as an action, which
// gives it the busy state and the error text.
QCoro::Task<void> ShareDialogModel::makePrivateCopy() {
  QPointer<ShareDialogModel> self(this);
  // Named first: GCC 12 frees the temporaries of a co_await expression twice.
  const std::function<QCoro::Task<void>()> action = [sharing = Sharing(m_ports.sharing), id = currentNote()->id] {
    return copyPrivately(sharing, id);
  };
  const bool done = co_await runAction(action);
  if (self && done && m_shown) toast({.message = u"Copied to my notes"_s});
}

}  // namespace tuvo
