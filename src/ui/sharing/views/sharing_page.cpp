/*
 * Draws the sharing screen, either as an overview or as the page of one selected person, and runs
 * the actions started there. The selection, the busy flag, the open sections and the last error
 * are members; when they or an observed port change, rebuild discards the widgets and makes them
 * anew. Actions that need consent ask first, and requests to the controller mostly pass through
 * runSharingAction, which locks the page, offers the sharing terms when they are missing and
 * reports the outcome. Coroutines can outlive the page, so they test a QPointer after waiting.
 * SharingReadiness switches between such a page and a sentence, depending on whether a controller
 * exists.
 */
#include "ui/sharing/views/sharing_page.h"

#include "ui/sharing/join_link_texts.h"
#include "ui/sharing/shared_overview.h"
#include "ui/sharing/views/share_dialog.h"
#include "ui/sharing/views/share_group_dialog.h"
#include "ui/sharing/views/share_widgets.h"
#include "ui/sidebar/note_card_layout.h"
#include "ui/sidebar/views/avatar_views.h"
#include "ui/sharing/views/share_with_person_sheet.h"

#include "kit/icon_set.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/interface_lengths.h"
#include "kit/theme/views/toolkit_style.h"
#include "kit/toast_center.h"
#include "model/note_store.h"
#include "sharing/join_links.h"
#include "sharing/join_request_poller.h"
#include "sharing/sharing_controller.h"
#include "sharing/sharing_text.h"
#include "sharing/space_store.h"
#include "sync/engine/sync_engine.h"
#include "sync/records/trust_store.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <utility>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

// An empty key leaves the label without an object name, which suits notes that nothing has to find
// again.
QLabel *pageNote(const QString &text, const QString &key, QWidget *parent) {
  QLabel *note = shareText(text, 12, currentUiTheme(parent).textSecondary, parent);
  if (!key.isEmpty()) note->setObjectName(key);
  return note;
}

// The count is shown from 1 upwards: "People" with 3 becomes "People  3", and with 0 stays
// "People". The heading takes the spare width, so buttons that a caller adds to the row end up at
// the right.
QHBoxLayout *sectionHeader(const QString &title, int count, const QString &key, QWidget *parent) {
  auto *row = new QHBoxLayout;
  QLabel *heading = shareText(count > 0 ? title + u"  "_s + QString::number(count) : title, 13,
                              currentUiTheme(parent).text, parent, 600);
  if (!key.isEmpty()) heading->setObjectName(key);
  row->addWidget(heading, 1);
  return row;
}

// One list row: title over an optional subtitle, and the trailing buttons.
QHBoxLayout *listRow(const QString &key, const QString &title, const QString &subtitle, QWidget *parent) {
  // The text column is item 0 of the returned row. Callers insert an avatar before it, which moves
  // it to item 1, and add buttons after it; buildPerson relies on that index to add its status
  // line.
  const UiTheme &ui = currentUiTheme(parent);
  auto *row = new QHBoxLayout;
  auto *texts = new QVBoxLayout;
  QLabel *t = shareText(title, 13, ui.text, parent);
  t->setObjectName(key);
  texts->addWidget(t);
  if (!subtitle.isEmpty()) {
    QLabel *s = shareText(subtitle, 12, ui.textSecondary, parent);
    s->setObjectName(key + u"-subtitle"_s);
    texts->addWidget(s);
  }
  // Stretch 1 lets the texts fill the row and keeps the trailing buttons together at the right
  // edge.
  row->addLayout(texts, 1);
  return row;
}

PersonAvatar *avatarOf(const sharing::KnownPerson &person, bool hereNow, double size, QWidget *parent) {
  PersonAvatar::Inputs in;
  in.person = PersonAvatar::Person{person.email, person.name, person.userId, person.image};
  in.hereNow = hereNow;
  in.size = size;
  return new PersonAvatar(in, parent);
}

// For people known just by address, such as an inviter or someone invited. No user id is set and
// presence is left at its default.
PersonAvatar *addressAvatar(const QString &email, const std::optional<QString> &name, QWidget *parent) {
  PersonAvatar::Inputs in;
  in.email = email;
  in.name = name;
  return new PersonAvatar(in, parent);
}

// A row's open or closed state, drawn as the kit's chevron.
QPushButton *expandChevron(const QString &key, bool open, const QString &label, QWidget *parent) {
  return glyphButton(key, open ? iconChevronUp() : iconChevronRight(), label, parent);
}

// A press and release inside the row, not on one of its buttons, runs the tap.
class RowTap final : public QObject {
public:
  // Being a child of the row, the filter is destroyed with it and needs no other owner.
  RowTap(std::function<void()> tap, QWidget *row) : QObject(row), m_tap(std::move(tap)) { row->installEventFilter(this); }

protected:
  // The filter sees clicks on the row and those its labels pass up; a button accepts its own
  // clicks, so they do not arrive here. Qt sends a release to the widget that was pressed even if
  // the pointer has left it, hence the test against rect(). The row is the context of the queued
  // call, so a tap whose row is destroyed first is dropped.
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton &&
        static_cast<QWidget *>(watched)->rect().contains(static_cast<QMouseEvent *>(event)->position().toPoint())) {
      // Queued: the tap may rebuild the page and with it this row.
      QMetaObject::invokeMethod(parent(), m_tap, Qt::QueuedConnection);
      return true;
    }
    return false;
  }

private:
  std::function<void()> m_tap;
};

// The row's layout in a widget of its own (key + "-row"), one tap target when `tap` is given.
void addRow(QFrame &card, QHBoxLayout *line, const QString &key, std::function<void()> tap) {
  // Without a tap the layout goes straight into the card: no extra widget, no hand cursor and no
  // filter.
  if (!tap) {
    card.layout()->addItem(line);
    return;
  }
  auto *row = new QWidget(&card);
  row->setObjectName(key + u"-row"_s);
  // The inner layout would otherwise add the style's margins to those of the card, and tappable
  // rows would sit further in than plain ones.
  line->setContentsMargins(0, 0, 0, 0);
  row->setLayout(line);
  row->setCursor(Qt::PointingHandCursor);
  new RowTap(std::move(tap), row);
  card.layout()->addWidget(row);
}

// The layout is installed by its constructor, so callers reach it through card->layout() and add
// rows there.
QFrame *sectionCard(QWidget *parent) {
  auto *card = new QFrame(parent);
  card->setFrameShape(QFrame::StyledPanel);
  // The style's own inset, at the window's zoom.
  setScaledMargins(*new QVBoxLayout(card), 9, 9, 9, 9);
  return card;
}

}  // namespace

SharingPage::SharingPage(SharingPageInputs inputs, QWidget *parent) : QWidget(parent), m_in(std::move(inputs)) {
  setObjectName(u"sharing-page"_s);
  // Lowered because rebuild compares the key exactly with the address of a person row. The
  // constructor sets the selection before the first rebuild, so the page can open directly on that
  // person.
  if (m_in.request && m_in.request->personKey) m_selectedPerson = m_in.request->personKey->toLower();
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  m_body = new QWidget(this);
  column->addWidget(m_body);
  if (m_in.ports.sharing) {
    // The controller, the sync state and the poller all lead to the same full rebuild, so no part
    // of the page has to know which of them changed.
    connect(m_in.ports.sharing, &Observable::changed, this, &SharingPage::rebuild);
    // The pointer is a parameter, not a capture. The closure is a temporary that ends with this
    // statement, while the coroutine may still be suspended; parameters are copied into its frame
    // and captures are not.
    [](QPointer<sharing::SharingController> c) -> QCoro::Task<void> {
      try {
        if (c) co_await c->refreshAll();
      } catch (...) {
        // A failed refresh at start is not shown.
      }
    }(m_in.ports.sharing);
  }
  if (m_in.ports.syncChanges) connect(m_in.ports.syncChanges, &Observable::changed, this, &SharingPage::rebuild);
  if (m_in.ports.poller) {
    connect(m_in.ports.poller, &Observable::changed, this, &SharingPage::rebuild);
    fetchJoinRequests();
  }
  // Presence does not go to rebuild directly. followPresence compares first, so changes that alter
  // no visible avatar leave the page alone.
  if (m_in.ports.presenceChanges)
    connect(m_in.ports.presenceChanges, &Observable::changed, this, &SharingPage::followPresence);
  rebuild();
  // Queued with the page as context: if the page is destroyed before the event loop gets there,
  // the call is dropped. canAct is asked at that later moment, since the state may have changed.
  if (m_in.request && m_in.request->openPicker) {
    // After the first frame, while the page is still there and may act.
    QMetaObject::invokeMethod(
        this,
        [this] {
          if (canAct()) (void)openSharePicker(std::nullopt);
        },
        Qt::QueuedConnection);
  }
}

// rebuild returns at once when this is set, so a notification during destruction does not create
// new widgets.
SharingPage::~SharingPage() { m_gone = true; }

// Asked when controls are built, to enable or disable them, and again in several click handlers,
// because a menu or button can be used after the state has changed. Without a syncStatus port the
// page counts as online.
bool SharingPage::canAct() const {
  const bool offline = m_in.ports.syncStatus && m_in.ports.syncStatus() == sync::SyncStatus::offline;
  return !m_busy && !offline;
}

// One error is kept for the whole page, tagged with the section it belongs to, so a new failure
// replaces an older one. The names used here must match those passed to runSharingAction, or the
// message is never drawn.
std::optional<QString> SharingPage::sectionError(const QString &section) const {
  if (m_error && m_error->first == section) return m_error->second;
  return std::nullopt;
}

// Adds nothing when the stored error belongs to another section, so callers can invoke it without
// a test of their own.
void SharingPage::addSectionError(QVBoxLayout &column, const QString &section) {
  const std::optional<QString> error = sectionError(section);
  if (!error) return;
  QLabel *line = shareText(*error, 12, currentUiTheme(this).dangerColour(), m_body);
  line->setObjectName(u"sharing-error"_s);
  setScaledMargins(*line, 12, 8, 12, 0);
  column.addWidget(line);
}

QCoro::Task<bool> SharingPage::runSharingAction(QString section, std::function<QCoro::Task<void>()> operation,
                                                std::optional<QString> success,
                                                std::function<QCoro::Task<QString>()> undo) {
  // After each wait the page may be gone. The members are touched behind a test of `self`;
  // parameters and locals live in the coroutine frame and stay valid either way.
  QPointer<SharingPage> self(this);
  // The flag is set before the rebuild, so that the rebuilt buttons come out disabled and a second
  // action cannot start from them. Every later return that still has a page clears the flag and
  // rebuilds once more.
  m_busy = true;
  m_error.reset();
  rebuild();
  // The exception is stored instead of handled in place because C++ does not allow co_await inside
  // a catch handler, and asking for the terms has to wait.
  std::exception_ptr failure;
  try {
    co_await operation();
  } catch (...) {
    failure = std::current_exception();
  }
  // The service can refuse an action because the terms are not accepted yet. That is not shown as
  // an error: the terms are offered and, once accepted, the same operation runs a second time.
  // There is one retry; if it fails too, even for the same reason, it ends as an ordinary error in
  // the section.
  if (failure && self && sharing::needsSharingTerms(failure)) {
    failure = nullptr;
    auto terms = m_in.ports.askTerms;
    // With no port for asking, the answer counts as "no". A refusal ends quietly with false: the
    // user made that choice, so no error line is set.
    const bool agreed = terms ? co_await terms() : false;
    if (!agreed) {
      if (self) {
        m_busy = false;
        rebuild();
      }
      co_return false;
    }
    if (self) {
      try {
        co_await operation();
      } catch (...) {
        failure = std::current_exception();
      }
    }
  }
  if (!self) co_return !failure;
  if (failure) {
    // The message is stored before the rebuild that draws it. The error stays until the next
    // action starts or the view changes between a person and the overview.
    m_error = std::pair{section, sharing::sharingProblemText(failure)};
    m_busy = false;
    rebuild();
    co_return false;
  }
  // Without a `success` text there is no toast and the undo is not offered either. joinFromField
  // uses this to show its own message after closing its field.
  if (success && m_in.ports.toast) {
    ToastConfig toast;
    toast.message = *success;
    if (undo) {
      toast.actionLabel = u"Undo"_s;
      // The action captures the toast port and the undo by value and no page pointer, so Undo
      // still works when the page was closed while the toast was on screen.
      auto rootToasts = m_in.ports.toast;
      toast.action = [rootToasts, undo] { (void)runWithToast(rootToasts, undo); };
    }
    m_in.ports.toast(toast);
  }
  m_busy = false;
  rebuild();
  co_return true;
}

// Asks the poller about the groups the account owns, which are the ones addGroups lists. Called
// once, from the constructor; later updates arrive through the poller's change signal.
void SharingPage::fetchJoinRequests() {
  const sharing::SharingController *controller = m_in.ports.sharing.data();
  if (!controller) return;
  // The ids are collected before anything is awaited, so the coroutine does not hold on to the
  // controller's list while requests run.
  QStringList owned;
  for (const sharing::Space &space : controller->teamSpaces())
    if (space.role == sharing::SpaceRole::owner) owned.append(space.id);
  // Like the refresh in the constructor, this passes its data as parameters because the closure is
  // a temporary. The groups are fetched one after another, and since the try is inside the loop,
  // one failing group does not keep the next from being fetched.
  [](QPointer<sharing::JoinRequestPoller> poller, QStringList ids) -> QCoro::Task<void> {
    for (const QString &id : ids) {
      // Tested before each request: the poller can be destroyed while the previous one is awaited.
      if (!poller) co_return;
      try {
        (void)co_await poller->getRequests(id);
      } catch (...) {
        // The page shows what the cache holds.
      }
    }
  }(m_in.ports.poller, owned);
}

// The groups the account owns, each opening its group dialog: the people, the link with its
// approval switch, and the people waiting to join, who are counted here.
void SharingPage::addGroups(QVBoxLayout &column, const sharing::SharingController &controller) {
  QList<sharing::Space> owned;
  for (const sharing::Space &space : controller.teamSpaces())
    if (space.role == sharing::SpaceRole::owner) owned.append(space);
  if (owned.isEmpty()) return;
  column.addLayout(sectionHeader(u"Your groups"_s, int(owned.size()), u"sharing-groups"_s, m_body));
  QFrame *card = sectionCard(m_body);
  const sharing::JoinRequestPoller *poller = m_in.ports.poller.data();
  for (const sharing::Space &space : owned) {
    // People waiting take precedence over the titles in the subtitle. Two requests give "2 waiting
    // to join" and a button "Review"; none gives the titles of the visible notes joined by commas
    // and "Manage". Without a poller the count is 0.
    const qsizetype waiting = poller ? poller->requestsOf(space.id).size() : 0;
    QStringList titles;
    for (const Note &note : controller.notesInSpace(space.id))
      if (!note->hiddenAt) titles.append(sharing::titleOrUntitled(note.displayTitle()));
    const QString subtitle =
        waiting > 0 ? QString::number(waiting) + u" waiting to join"_s : titles.join(u", "_s);
    QHBoxLayout *row = listRow(u"group-"_s + space.id, space.title(controller.accountId()), subtitle, card);
    QPushButton *open =
        shareButton(u"group-manage-"_s + space.id, waiting > 0 ? u"Review"_s : u"Manage"_s, false, card);
    // The handler keeps the id rather than the space, because the list and its entries end with
    // this function while the button lives on.
    const QString spaceId = space.id;
    connect(open, &QPushButton::clicked, this, [this, spaceId] { showShareGroupDialog(window(), spaceId, m_in.ports); });
    row->addWidget(open);
    card->layout()->addItem(row);
  }
  column.addWidget(card);
}

// Builds the whole page from the current state. Anything that has to survive, such as the text in
// the join field or which sections are open, must be kept in a member, because the widgets do not
// last.
void SharingPage::rebuild() {
  if (m_gone) return;
  // isHereNow fills this list again while avatars are made; entries of the previous build would
  // describe people who may no longer be shown.
  m_shownPresence.clear();
  for (QObject *child : m_body->children()) {
    if (!child->isWidgetType()) continue;
    // The old widgets are hidden now and deleted later. A rebuild often starts in the click
    // handler of one of them, and deleting the sender at once would pull it away under its own
    // signal.
    static_cast<QWidget *>(child)->hide();
    child->deleteLater();
  }
  // A widget holds one layout at a time, so the old one must be deleted before the new one can be
  // installed. Deleting a layout leaves its widgets alone; those were dealt with above.
  delete m_body->layout();
  sharing::SharingController *controller = m_in.ports.sharing.data();
  auto *column = new QVBoxLayout(m_body);
  column->setContentsMargins(0, 0, 0, 0);
  setScaledSpacing(*column, 8);
  // Without a controller the page stays empty, but it already has its new layout, so a later
  // rebuild starts from the same state.
  if (!controller) return;
  const UiTheme &ui = currentUiTheme(this);
  const bool act = canAct();
  if (m_in.ports.syncStatus && m_in.ports.syncStatus() == sync::SyncStatus::offline) {
    column->addWidget(
        pageNote(u"You're offline. What's here stays as it is, and changes wait until you're back."_s,
                 u"sharing-offline"_s, m_body));
    addScaledSpacing(*column, 12);
  }
  // Everyone, worked out once: the overview lists them, a person's page shows one.
  QPointer<sharing::SharingController> held(controller);
  SharedOverviewInput input;
  input.accountId = controller->accountId();
  input.teamSpaces = controller->teamSpaces();
  for (const sharing::Space &space : input.teamSpaces) {
    QStringList titles;
    for (const Note &note : controller->notesInSpace(space.id))
      if (!note->hiddenAt) titles.append(sharing::titleOrUntitled(note.displayTitle()));
    // Hidden notes are left out here, as in the other lists of this page, so their titles do not
    // show up in the summaries.
    input.visibleTitles.insert(space.id, titles);
  }
  QPointer<sync::TrustStore> trust = m_in.ports.trust;
  // A missing trust store gives "no warning" for everybody. The lambdas hold QPointers rather than
  // references to this function's locals.
  input.safetyWarning = [trust](const QString &spaceId, const QString &userId) {
    if (!trust) return false;
    for (const auto &warning : trust->warningsFor(spaceId))
      if (warning.userId == userId) return true;
    return false;
  };
  input.hasSpaceKey = [held](const QString &spaceId) {
    const sharing::SharingController *c = held.data();
    return c && c->spaces().hasSpaceKey(spaceId);
  };
  input.now = QDateTime::currentDateTimeUtc();
  const SharedOverview overview = buildSharedOverview(input);
  // A selected person who is not in the list, perhaps because nothing is shared any more, falls
  // through to the overview. The selection is kept, so the person's page comes back if a later
  // rebuild finds them again.
  if (m_selectedPerson) {
    for (const SharedPersonRow &row : overview.people) {
      if (row.person.email != *m_selectedPerson) continue;
      buildPerson(*column, row);
      return;
    }
  }
  column->addWidget(
      pageNote(u"The people you share notes with, and what each of them can see"_s, u"sharing-intro"_s, m_body));

  // Waiting for you.
  const QList<sharing::ReceivedInvite> invites = controller->receivedInvites();
  if (!invites.isEmpty()) {
    column->addLayout(sectionHeader(u"Waiting for you"_s, int(invites.size()), u"sharing-invites"_s, m_body));
    QFrame *card = sectionCard(m_body);
    for (const sharing::ReceivedInvite &invite : invites) {
      // The inviter's name is optional and may be empty; in both cases the address takes its
      // place.
      const QString inviter = invite.invitedByName && !invite.invitedByName->isEmpty() ? *invite.invitedByName
                                                                                       : invite.invitedBy;
      const QString space = invite.spaceName.trimmed();
      static const QRegularExpression withOne(u"^With \\S+$"_s);
      // Spaces named "Shared by link", or "With" and a single word, get a sentence without the
      // name. "With someone" matches the pattern and reads "… invited you to share notes"; "With
      // old friends" has more than one word after it, does not match and is quoted as the name of
      // the space.
      const QString title = space == u"Shared by link"_s || withOne.match(space).hasMatch()
                                ? inviter + u" invited you to share notes"_s
                                : inviter + u" invited you to "_s + invite.spaceName;
      QStringList sub;
      // The address is added under the title when the title shows a name. Otherwise the title
      // already contains the address and the subtitle holds the role alone.
      if (invite.invitedByName && !invite.invitedByName->isEmpty()) sub.append(invite.invitedBy);
      sub.append(sharing::roleLabel(invite.role));
      QHBoxLayout *row = listRow(u"invite-"_s + invite.token, title, sub.join(u" · "_s), card);
      row->insertWidget(0, addressAvatar(invite.invitedBy, invite.invitedByName, card));
      QPushButton *more = glyphButton(u"invite-menu-"_s + invite.token, iconMoreHorizontal(), u"More"_s, card);
      more->setEnabled(act);
      connect(more, &QPushButton::clicked, this, [this, more, invite] { invitationMenu(more, invite); });
      row->addWidget(more);
      QPushButton *decline = shareButton(u"decline-"_s + invite.token, u"Decline"_s, false, card);
      QPushButton *accept = shareButton(u"accept-"_s + invite.token, u"Accept"_s, true, card);
      decline->setEnabled(act);
      accept->setEnabled(act);
      const QString token = invite.token;
      // The handler copies the token and the controller pointer, not the invitation of this loop,
      // and the operation tests the pointer when it runs. An invitation can wait behind the terms
      // dialog before it is finally accepted or declined.
      connect(decline, &QPushButton::clicked, this, [this, held, token] {
        (void)runSharingAction(u"invites"_s, [held, token]() -> QCoro::Task<void> {
          if (held) co_await held->declineInvite(token);
        });
      });
      connect(accept, &QPushButton::clicked, this, [this, held, token] {
        (void)runSharingAction(
            u"invites"_s,
            [held, token]() -> QCoro::Task<void> {
              if (held) (void)co_await held->acceptInvite(token);
            },
            u"Joined. "_s + QString::fromUtf16(kNotesArrive));
      });
      card->layout()->addWidget(new InvitationRowFrame(u"invite-"_s + invite.token, row, {decline, accept}, card));
    }
    column->addWidget(card);
    addSectionError(*column, u"invites"_s);
  }

  // People.
  QHBoxLayout *peopleHeader = sectionHeader(u"People"_s, int(overview.people.size()), u"sharing-people"_s, m_body);
  QPushButton *shareWith = shareButton(u"share-with-someone"_s, u"Share with someone"_s, false, m_body);
  addLeadingGlyph(shareWith, iconAdd());
  // Disabled while offline or busy. The row of a person below stays usable, since opening it just
  // changes the view.
  shareWith->setEnabled(act);
  connect(shareWith, &QPushButton::clicked, this, [this] { (void)openSharePicker(std::nullopt); });
  peopleHeader->addWidget(shareWith);
  column->addLayout(peopleHeader);
  QFrame *people = sectionCard(m_body);
  if (overview.people.isEmpty()) {
    people->layout()->addItem(listRow(u"people-empty"_s, u"No one yet"_s,
                                      u"When you share a note, the person shows up here with every note they can see. "
                                      u"You can change or stop it from one place."_s,
                                      people));
  }
  for (const SharedPersonRow &row : overview.people) {
    QHBoxLayout *line = listRow(u"person-"_s + row.person.email, row.person.name, row.summary, people);
    // isHereNow does more than answer: it records what this avatar shows, which followPresence
    // later compares with the current state.
    line->insertWidget(0, avatarOf(row.person, isHereNow(row), 28, people));
    QPushButton *open = expandChevron(u"person-open-"_s + row.person.email, false, row.person.name, people);
    const QString key = row.person.email;
    connect(open, &QPushButton::clicked, this, [this, key] { selectPerson(key); });
    line->addWidget(open);
    // The chevron and the row do the same. A click on the chevron is accepted by the button and
    // does not reach the row's filter, so the person is selected once.
    addRow(*people, line, u"person-"_s + key, [this, key] { selectPerson(key); });
  }
  column->addWidget(people);
  // Errors of the "person" section are drawn here and on the person's page, so a failed block
  // stays visible when the page falls back to the overview.
  addSectionError(*column, u"person"_s);

  // Invitations you sent.
  if (!overview.sent.isEmpty()) {
    column->addLayout(sectionHeader(u"Invitations you sent"_s, int(overview.sent.size()), u"sharing-sent"_s, m_body));
    QFrame *card = sectionCard(m_body);
    for (const SentInviteRow &sent : overview.sent) {
      // The space id is part of the key, so two invitations in different spaces get different
      // object names.
      QHBoxLayout *row =
          listRow(u"sent-"_s + sent.spaceId + u'-' + sent.invite.token, sent.invite.email, sent.subtitle, card);
      row->insertWidget(0, addressAvatar(sent.invite.email, std::nullopt, card));
      QPushButton *copy = glyphButton(u"copy-"_s + sent.invite.token, iconCopy(), u"Copy invitation link"_s, card);
      const QString token = sent.invite.token;
      connect(copy, &QPushButton::clicked, this, [this, token] {
        if (m_in.ports.copyText && m_in.ports.links) m_in.ports.copyText(m_in.ports.links->invitationLinkFor(token));
        if (m_in.ports.toast) m_in.ports.toast(ToastConfig{.message = u"Invitation link copied"_s});
      });
      QPushButton *cancel = shareButton(u"cancel-"_s + token, u"Cancel"_s, false, card);
      // Cancelling needs the service and follows `act`. The copy button beside it is left enabled
      // offline and while another action runs.
      cancel->setEnabled(act);
      const QString spaceId = sent.spaceId;
      const QString address = sent.invite.email;
      // A temporary closure again, so the coroutine receives the page, the controller and the
      // strings as parameters. The page pointer is tested before its ports are read and once more
      // after the question, which can stay open for a long time.
      connect(cancel, &QPushButton::clicked, this, [this, held, spaceId, token, address] {
        [](QPointer<SharingPage> page, QPointer<sharing::SharingController> c, QString space, QString tok,
           QString email) -> QCoro::Task<void> {
          if (!page || !page->m_in.ports.ask) co_return;
          auto ask = page->m_in.ports.ask;
          const SharingQuestion question{u"Cancel the invitation to "_s + email + u'?',
                                         u"The invitation and its link stop working. The notes stay as they are."_s,
                                         u"Cancel invitation"_s, std::nullopt};
          const std::optional<bool> yes = co_await ask(question);
          // The question has no option, so a confirmed answer is true and an empty one means it
          // was cancelled.
          if (!yes || !page) co_return;
          std::function<QCoro::Task<void>()> op = [c, space, tok]() -> QCoro::Task<void> {
            if (c) co_await c->cancelInvite(space, tok);
          };
          const QString section = u"sent"_s;
          const std::optional<QString> done = u"Invitation to "_s + email + u" cancelled"_s;
          (void)co_await page->runSharingAction(section, op, done);
        }(this, held, spaceId, token, address);
      });
      row->addWidget(copy);
      row->addWidget(cancel);
      card->layout()->addItem(row);
    }
    column->addWidget(card);
    addSectionError(*column, u"sent"_s);
  }

  addGroups(*column, *controller);

  // More.
  column->addLayout(sectionHeader(u"More"_s, 0, {}, m_body));
  QFrame *more = sectionCard(m_body);
  QHBoxLayout *joinRow = listRow(u"join-row-title"_s, u"Join with a link or code"_s,
                                 u"For an invitation someone sent you outside the app"_s, more);
  QPushButton *joinToggle = expandChevron(u"join-row"_s, m_joinOpen, u"Join with a link or code"_s, more);
  connect(joinToggle, &QPushButton::clicked, this, [this] {
    m_joinOpen = !m_joinOpen;
    rebuild();
  });
  joinRow->addWidget(joinToggle);
  more->layout()->addItem(joinRow);
  // The field is created anew at each rebuild and filled from m_joinText, which the textEdited
  // handler keeps current. textEdited reports typing and not changes made by code, so filling the
  // field does not call the handler.
  if (m_joinOpen) {
    auto *field = new QHBoxLayout;
    auto *code = new QLineEdit(m_joinText, more);
    code->setObjectName(u"join-code"_s);
    // Takes the host out of a sample link for the placeholder. Split at '/', a link has its scheme
    // with the colon as field 0, an empty field 1 between the two slashes and the host as field 2.
    const QString domain = m_in.ports.links ? m_in.ports.links->invitationLinkFor(u"x"_s).section(u'/', 2, 2) : QString();
    code->setPlaceholderText(domain + u"/join/… or code"_s);
    code->setEnabled(act);
    connect(code, &QLineEdit::textEdited, this, [this](const QString &text) { m_joinText = text; });
    connect(code, &QLineEdit::returnPressed, this, [this] {
      if (canAct()) (void)joinFromField();
    });
    QPushButton *join = shareButton(u"join-submit"_s, u"Join"_s, true, more);
    join->setEnabled(act);
    connect(join, &QPushButton::clicked, this, [this] { (void)joinFromField(); });
    field->addWidget(code, 1);
    field->addWidget(join);
    more->layout()->addItem(field);
    // The field the user was typing in may just have been replaced, so the new one takes the
    // focus.
    code->setFocus();
  }
  const QList<sharing::BlockedPerson> blocked = controller->blockedPeople();
  QHBoxLayout *blockedRow = listRow(u"blocked-people-title"_s, u"Blocked people"_s, blockedSummary(blocked.size()), more);
  QPushButton *blockedToggle = expandChevron(u"blocked-people"_s, m_blockedOpen, u"Blocked people"_s, more);
  connect(blockedToggle, &QPushButton::clicked, this, [this] {
    m_blockedOpen = !m_blockedOpen;
    rebuild();
  });
  blockedRow->addWidget(blockedToggle);
  more->layout()->addItem(blockedRow);
  if (m_blockedOpen) {
    const QDateTime now = local(QDateTime::currentDateTimeUtc());
    // Unblocking is offered per address. These rows are built while the list is open, and
    // m_blockedOpen keeps it open across the rebuilds that an unblock causes.
    for (const sharing::BlockedPerson &person : blocked) {
      QHBoxLayout *row = listRow(u"block-"_s + person.email, person.email,
                                 u"Blocked "_s + sinceText(local(person.createdAt), now), more);
      QPushButton *unblockButton = shareButton(u"unblock-"_s + person.email, u"Unblock"_s, false, more);
      unblockButton->setEnabled(act);
      const QString email = person.email;
      connect(unblockButton, &QPushButton::clicked, this, [this, email] { (void)unblock(email); });
      row->addWidget(unblockButton);
      more->layout()->addItem(row);
    }
  }
  column->addWidget(more);
  addSectionError(*column, u"join"_s);
  addSectionError(*column, u"more"_s);

  addScaledSpacing(*column, 14);
  column->addWidget(pageNote(
      u"Only the people you share a note with can read it. Not even Tuvo can. Hidden notes are never shared."_s, {},
      m_body));
  column->addWidget(pageNote(u"If the safety code of someone you share with ever changes, you’ll be told, so you can "
                             u"check it’s really them."_s,
                             {}, m_body));
  column->addWidget(pageNote(u"Something wrong? Block and report from the person's menu. One person reads every "
                             u"report, usually within 2 working days, or write to "_s +
                                 m_in.contactAddress + u'.',
                             {}, m_body));
  (void)ui;
}

// The old error is cleared, as it belongs to the view being left; with the shared "person" section
// it could otherwise appear beside somebody else.
void SharingPage::selectPerson(const QString &key) {
  m_selectedPerson = key;
  m_error.reset();
  rebuild();
}

// Without a selection rebuild draws the overview. blockPerson comes here after a success, since
// the person's page has lost its subject.
void SharingPage::showOverview() {
  m_selectedPerson.reset();
  m_error.reset();
  rebuild();
}

// Called by rebuild with a controller present and an empty column to fill. `row` belongs to that
// rebuild, so handlers copy what they need from it.
void SharingPage::buildPerson(QVBoxLayout &column, const SharedPersonRow &row) {
  const sharing::SharingController *controller = m_in.ports.sharing.data();
  const UiTheme &ui = currentUiTheme(this);
  const bool act = canAct();
  const sharing::KnownPerson &person = row.person;
  const QString first = firstName(person.name);
  const bool here = isHereNow(row);
  const QDateTime now = local(QDateTime::currentDateTimeUtc());
  QPushButton *back = shareButton(u"sharing-back"_s, u"All people"_s, false, m_body);
  addLeadingGlyph(back, iconChevronLeft());
  connect(back, &QPushButton::clicked, this, &SharingPage::showOverview);
  auto *backRow = new QHBoxLayout;
  backRow->addWidget(back);
  backRow->addStretch(1);
  column.addLayout(backRow);

  // The spaces that involve the person, and when they joined the first of them.
  QList<sharing::Space> spaces;
  std::optional<QDateTime> since;
  // The row carries ids, and a space that can no longer be found is skipped. `since` becomes the
  // earliest valid joining date over the spaces: someone who joined one in March and another in
  // January is shown as there since January. Unaccepted invitations have no member entry and do
  // not count.
  for (const QString &spaceId : row.spaces) {
    const std::optional<sharing::Space> space = controller->spaceById(spaceId);
    if (!space) continue;
    spaces.append(*space);
    for (const sharing::SpaceMember &m : space->members)
      if (m.email.toLower() == person.email && m.joinedAt.isValid() && (!since || m.joinedAt < *since))
        since = m.joinedAt;
  }
  QHBoxLayout *header = listRow(u"person-header"_s, person.name, person.email, m_body);
  header->insertWidget(0, avatarOf(person, here, 44, m_body));
  const QString status = personStatusLine(person.userId.has_value(), since ? std::optional(local(*since)) : std::nullopt,
                                          here, now);
  if (!status.isEmpty()) {
    QLabel *line = shareText(status, 12, ui.textSecondary, m_body);
    line->setObjectName(u"person-status"_s);
    // Item 1 is the text column of listRow, because the avatar was inserted at 0 just above.
    // Adding another item before it would make this reach for the wrong one.
    qobject_cast<QVBoxLayout *>(header->itemAt(1)->layout())->addWidget(line);
  }
  QPushButton *menu = glyphButton(u"person-menu"_s, iconMoreHorizontal(), u"More for "_s + person.name, m_body);
  menu->setEnabled(act);
  connect(menu, &QPushButton::clicked, this, [this, menu, row] { personMenu(menu, row); });
  header->addWidget(menu);
  column.addLayout(header);
  addSectionError(column, u"person"_s);

  // The notes of the account's spaces the person is in, and of the person's spaces.
  struct Mine {
    Note note;
    sharing::SpaceRole role;
    bool invited;
    QStringList alsoWith;
  };
  QList<Mine> mine;
  QList<std::pair<Note, bool>> theirs;  // with whether the account may edit
  for (const sharing::Space &space : spaces) {
    // The person's role in this space, with true when it comes from an invitation that is still
    // open. Members are looked at first and invitations are a fallback, so somebody found in both
    // lists is shown as a member.
    std::optional<std::pair<sharing::SpaceRole, bool>> access;
    for (const sharing::SpaceMember &m : space.members)
      if (m.userId != controller->accountId() && m.email.toLower() == person.email) access = std::pair{m.role, false};
    if (!access)
      for (const sharing::SentInvite &i : space.invites)
        if (i.email.toLower() == person.email) access = std::pair{i.role, true};
    // The other people of the space, for the "Also with" text. An entry is identified by the
    // address of its member, then of its invitation, then by its id; the person of this page is
    // left out.
    QStringList others;
    for (const sharing::SpacePerson &other : sharing::spacePeople(space, controller->accountId())) {
      const QString email = other.member ? other.member->email : other.invite ? other.invite->email : other.id;
      if (email.toLower() != person.email) others.append(firstName(other.name));
    }
    for (const Note &note : controller->notesInSpace(space.id)) {
      if (note->hiddenAt) continue;
      // The account's role decides the list. In a space it owns, the visible notes go to `mine`,
      // provided the person has access there. Notes in a space it does not own go to `theirs`, and
      // are editable unless its role is viewer. An owned space with two visible notes and an
      // invited viewer adds two entries marked as invited.
      if (space.role == sharing::SpaceRole::owner) {
        if (access) mine.append({note, access->first, access->second, others});
      } else {
        theirs.append({note, space.role != sharing::SpaceRole::viewer});
      }
    }
  }
  QPushButton *add = shareButton(u"add-notes"_s, u"Add notes"_s, false, m_body);
  addLeadingGlyph(add, iconAdd());
  add->setEnabled(act);
  connect(add, &QPushButton::clicked, this, [this, person] { (void)openSharePicker(person); });
  QHBoxLayout *mineHeader = sectionHeader(u"Notes you share with "_s + first, int(mine.size()), {}, m_body);
  mineHeader->addWidget(add);
  column.addLayout(mineHeader);
  QFrame *mineCard = sectionCard(m_body);
  if (mine.isEmpty())
    mineCard->layout()->addItem(listRow(u"mine-empty"_s, u"Nothing yet"_s,
                                        u"Add notes and "_s + first + u" sees them in Shared, with the access you choose."_s,
                                        mineCard));
  for (const Mine &each : mine) {
    QStringList sub{noteDateText(local(each.note->updatedAt.toDateTime()), now)};
    if (!each.alsoWith.isEmpty()) sub.append(u"Also with "_s + sharing::joinNames(each.alsoWith));
    QHBoxLayout *line = listRow(u"mine-"_s + each.note->id, sharing::titleOrUntitled(each.note.displayTitle()),
                                sub.join(u" · "_s), mineCard);
    // An open invitation is marked in front of the role, giving "Invited · " and the role's label.
    const QString label = (each.invited ? u"Invited · "_s : QString()) + sharing::roleLabel(each.role);
    QPushButton *accessButton = shareButton(u"access-"_s + each.note->id, label, false, mineCard);
    addDropChevron(accessButton);
    const Note note = each.note;
    const sharing::SpaceRole role = each.role;
    const bool invited = each.invited;
    // This button stays enabled, so canAct is asked when it is clicked.
    connect(accessButton, &QPushButton::clicked, this, [this, accessButton, note, person, role, invited] {
      if (canAct()) accessMenu(accessButton, note, person, role, invited);
    });
    line->addWidget(accessButton);
    std::function<void()> open;
    // The callback is copied together with the id, so the tap does not need the page. Without an
    // openNote callback `open` stays empty and addRow makes a row that cannot be tapped.
    if (m_in.openNote) open = [opener = m_in.openNote, id = note->id] { opener(id); };
    addRow(*mineCard, line, u"mine-"_s + note->id, open);
  }
  column.addWidget(mineCard);
  addSectionError(column, u"mine"_s);
  if (!theirs.isEmpty()) {
    column.addLayout(sectionHeader(u"Notes "_s + first + u" shares with you"_s, int(theirs.size()), {}, m_body));
    QFrame *theirsCard = sectionCard(m_body);
    for (const auto &[note, editable] : theirs) {
      const QString title = sharing::titleOrUntitled(note.displayTitle());
      QHBoxLayout *line = listRow(u"theirs-"_s + note->id, title,
                                  noteDateText(local(note->updatedAt.toDateTime()), now) + u" · "_s +
                                      (editable ? u"You can edit"_s : u"You can view"_s),
                                  theirsCard);
      QPushButton *more = glyphButton(u"received-"_s + note->id, iconMoreHorizontal(), u"More for "_s + title, theirsCard);
      more->setEnabled(act);
      const Note held = note;
      connect(more, &QPushButton::clicked, this, [this, more, held, person] { receivedMenu(more, held, person); });
      line->addWidget(more);
      std::function<void()> open;
      if (m_in.openNote) open = [opener = m_in.openNote, id = held->id] { opener(id); };
      addRow(*theirsCard, line, u"theirs-"_s + held->id, open);
    }
    column.addWidget(theirsCard);
    addSectionError(column, u"theirs"_s);
  }
  // With no notes of the account's own there is no access to take away, so the card is left out.
  // The number in its text is that of the visible notes listed above.
  if (!mine.isEmpty()) {
    column.addLayout(sectionHeader(u"Stop sharing"_s, 0, {}, m_body));
    QFrame *stopCard = sectionCard(m_body);
    QHBoxLayout *line = listRow(u"stop-sharing-title"_s, u"Stop sharing with "_s + first,
                                first + u" loses access to the "_s + formatNoteCount(mine.size()) +
                                    u" you share. They stay in your notes, with every change."_s,
                                stopCard);
    QPushButton *stop = shareButton(u"stop-sharing-with"_s, u"Stop sharing"_s, false, stopCard);
    stop->setProperty("buttonKind", u"tonal"_s);
    stop->setEnabled(act);
    connect(stop, &QPushButton::clicked, this, [this, person] { (void)stopSharingWith(person); });
    line->addWidget(stop);
    stopCard->layout()->addItem(line);
    column.addWidget(stopCard);
    addSectionError(column, u"stop"_s);
  }
}

// Dates go through this one place for display. A supplied conversion replaces the system's time
// zone, so dates and "now" have to be converted the same way before they are compared.
QDateTime SharingPage::local(const QDateTime &at) const {
  return m_in.inTimeZone ? m_in.inTimeZone(at) : at.toLocalTime();
}

// True when one of the person's spaces reports an editor with their user id. Someone without a
// user id, or a page without a presence port, gives false. The result is also appended to
// m_shownPresence, which makes this a call for drawing an avatar and not a plain query.
bool SharingPage::isHereNow(const SharedPersonRow &row) const {
  const auto here = [&] {
    if (!row.person.userId || !m_in.ports.presence) return false;
    for (const QString &spaceId : row.spaces)
      for (const CoEditor &editor : m_in.ports.presence(spaceId))
        if (editor.userId == *row.person.userId) return true;
    return false;
  }();
  m_shownPresence.append({row, here});
  return here;
}

void SharingPage::followPresence() {
  // The list is taken out before the loop because isHereNow appends to m_shownPresence; looping
  // over the member itself would change it underneath the iteration. The saved copy is put back
  // afterwards, so the record still describes what is on screen.
  const QList<ShownPresence> shown = std::exchange(m_shownPresence, {});
  bool changed = false;
  // Compares the state now with the one drawn. A person shown as present who has left gives false
  // against true and causes one rebuild; the remaining entries are then skipped, as the rebuild
  // draws them all again.
  for (const ShownPresence &entry : shown) changed = changed || isHereNow(entry.row) != entry.here;
  m_shownPresence = shown;
  if (changed) rebuild();
}

// Counts what the user can see, since the questions mention this number. Without a controller it
// is 0.
qsizetype SharingPage::visibleNotesIn(const QString &spaceId) const {
  qsizetype n = 0;
  if (const sharing::SharingController *c = m_in.ports.sharing.data())
    for (const Note &note : c->notesInSpace(spaceId))
      if (!note->hiddenAt) ++n;
  return n;
}

void SharingPage::invitationMenu(QWidget *anchor, const sharing::ReceivedInvite &invite) {
  const QString name = invite.invitedByName && !invite.invitedByName->isEmpty() ? *invite.invitedByName : invite.invitedBy;
  const QList<ShareMenuEntry> entries{{u"report"_s, u"Report…"_s}, {u"block"_s, u"Block "_s + name + u"…"_s}};
  QPointer<SharingPage> self(this);
  // The choice arrives later, when the menu is used. By then the page may have been rebuilt or
  // closed, hence the copy of the invitation and the test of `self`.
  openShareMenu(anchor, entries, [self, invite](const QString &value) {
    SharingPage *page = self.data();
    if (!page) return;
    if (value == u"block"_s) {
      (void)page->blockInviter(invite);
      return;
    }
    if (!page->m_in.ports.report) return;
    ShareReport report;
    // The token identifies the reported invitation and the address its sender. No name is set, and
    // reportTitle does not need one for invitations.
    report.target.kind = sharing::ReportKind::invitation;
    report.target.token = invite.token;
    report.target.email = invite.invitedBy;
    (void)page->m_in.ports.report(report);
  });
}

QCoro::Task<void> SharingPage::blockInviter(sharing::ReceivedInvite invite) {
  QPointer<SharingPage> self(this);
  if (!m_in.ports.ask) co_return;
  const QString name = invite.invitedByName && !invite.invitedByName->isEmpty() ? *invite.invitedByName : invite.invitedBy;
  // The port is copied into a local, so the callable stays alive in this frame while its question
  // is open, even if the page is destroyed.
  auto ask = m_in.ports.ask;
  const SharingQuestion question{u"Block "_s + name + u'?',
                                 u"They can’t invite you again, and this invitation goes away. You can unblock them "
                                 u"here, under Blocked people."_s,
                                 u"Block"_s, std::nullopt};
  const std::optional<bool> yes = co_await ask(question);
  if (!yes || !*yes || !self) co_return;
  QPointer<sharing::SharingController> held = m_in.ports.sharing;
  const QString address = invite.invitedBy;
  // Blocks the address. Unlike blockPerson, this starts from an invitation, where a shared space
  // need not exist yet.
  std::function<QCoro::Task<void>()> block = [held, address]() -> QCoro::Task<void> {
    if (held) co_await held->blockAddress(address);
  };
  const QString section = u"invites"_s;
  const std::optional<QString> done = u"Blocked "_s + name;
  (void)co_await runSharingAction(section, block, done);
}

void SharingPage::accessMenu(QWidget *anchor, const Note &note, const sharing::KnownPerson &person,
                             sharing::SpaceRole role, bool invited) {
  QList<ShareMenuEntry> entries;
  // Somebody who has not accepted yet has no role to change here, so stopping is the single entry.
  // The last flag of that entry is true just when the two role entries stand above it.
  if (!invited) {
    entries.append({u"edit"_s, sharing::roleLabel(sharing::SpaceRole::member)});
    entries.append({u"view"_s, sharing::roleLabel(sharing::SpaceRole::viewer)});
  }
  entries.append({u"stop"_s, u"Stop sharing this note"_s, true, !invited});
  QPointer<SharingPage> self(this);
  openShareMenu(anchor, entries, [self, note, person, role](const QString &value) {
    SharingPage *page = self.data();
    if (!page) return;
    if (value == u"stop"_s) {
      (void)page->stopSharingNote(note, person, role);
      return;
    }
    // Whatever is neither "stop" nor "view" counts as edit, which maps to the member role. From
    // member, choosing "view" gives true against false and goes on; choosing "edit" gives false
    // against false and returns.
    const sharing::SpaceRole chosen = value == u"view"_s ? sharing::SpaceRole::viewer : sharing::SpaceRole::member;
    // Viewer against anything else: choosing the role the person has does nothing.
    if ((chosen == sharing::SpaceRole::viewer) == (role == sharing::SpaceRole::viewer)) return;
    (void)page->changeNoteRole(note, person, chosen);
  });
}

QCoro::Task<void> SharingPage::stopSharingNote(Note note, sharing::KnownPerson person, sharing::SpaceRole role) {
  QPointer<SharingPage> self(this);
  if (!m_in.ports.ask) co_return;
  const QString first = firstName(person.name);
  const QString title = sharing::titleOrUntitled(note.displayTitle());
  auto ask = m_in.ports.ask;
  const SharingQuestion question{u"Stop sharing “"_s + title + u"” with "_s + first + u'?',
                                 first + u" stops seeing this note. It stays in your notes, with everything "_s +
                                     first + u" wrote."_s,
                                 u"Stop sharing"_s, std::nullopt};
  const std::optional<bool> yes = co_await ask(question);
  if (!yes || !*yes || !self) co_return;
  QPointer<sharing::SharingController> held = m_in.ports.sharing;
  // The id, the title and the names are taken before the question, so the request and its undo
  // concern the note the user clicked on, whatever the page shows afterwards.
  const QString noteId = note->id;
  const QString key = person.email;
  std::function<QCoro::Task<void>()> stop = [held, noteId, key]() -> QCoro::Task<void> {
    if (held) co_await held->removePersonFromNote(noteId, key);
  };
  // Undo adds the person again with the role they had. That may restore access directly or send a
  // new invitation, so membership is looked up afterwards to choose the text. A missing controller
  // throws, because returning a text would report a success.
  std::function<QCoro::Task<QString>()> undo = [held, noteId, key, role, first, title]() -> QCoro::Task<QString> {
    if (!held) throw std::runtime_error("signed out");
    co_await held->addPersonToNote(noteId, key, role);
    if (held && held->memberOfNote(noteId, key)) co_return first + u" can see “"_s + title + u"” again"_s;
    co_return u"Invitation sent to "_s + key;
  };
  const QString section = u"mine"_s;
  const std::optional<QString> done = u"Stopped sharing “"_s + title + u"” with "_s + first;
  (void)co_await runSharingAction(section, stop, done, undo);
}

QCoro::Task<void> SharingPage::changeNoteRole(Note note, sharing::KnownPerson person, sharing::SpaceRole role) {
  QPointer<SharingPage> self(this);
  const QString first = firstName(person.name);
  // The role belongs to the person's place in the space, so a change on one note reaches all notes
  // in it. With two or more visible notes the user is asked first, for example "sees 3 notes you
  // share together"; with a single note the change runs without a question.
  const qsizetype together = note->spaceId ? visibleNotesIn(*note->spaceId) : 0;
  if (together >= 2) {
    if (!m_in.ports.ask) co_return;
    auto ask = m_in.ports.ask;
    const SharingQuestion question{
        role == sharing::SpaceRole::viewer ? u"Let "_s + first + u" only view?"_s : u"Let "_s + first + u" edit?"_s,
        first + u" sees "_s + QString::number(together) +
            u" notes you share together, and the change is for all of them."_s,
        u"Change access"_s, std::nullopt};
    const std::optional<bool> yes = co_await ask(question);
    if (!yes || !*yes || !self) co_return;
  }
  QPointer<sharing::SharingController> held = m_in.ports.sharing;
  const QString noteId = note->id;
  const QString key = person.email;
  std::function<QCoro::Task<void>()> change = [held, noteId, key, role]() -> QCoro::Task<void> {
    if (held) co_await held->setRoleForNote(noteId, key, role);
  };
  const QString section = u"mine"_s;
  const std::optional<QString> done =
      first + u" "_s + (role == sharing::SpaceRole::viewer ? u"can view"_s : u"can edit"_s) + u" now"_s;
  (void)co_await runSharingAction(section, change, done);
}

void SharingPage::receivedMenu(QWidget *anchor, const Note &note, const sharing::KnownPerson &person) {
  // The button was enabled when it was drawn, but the state may have changed since.
  if (!canAct()) return;
  QList<ShareMenuEntry> entries;
  if (m_in.openNote) entries.append({u"open"_s, u"Open"_s});
  entries.append({u"copy"_s, u"Make a private copy"_s});
  entries.append({u"leave"_s, u"Leave this note"_s});
  QPointer<SharingPage> self(this);
  openShareMenu(anchor, entries, [self, note, person](const QString &value) {
    SharingPage *page = self.data();
    if (!page) return;
    if (value == u"open"_s) {
      if (page->m_in.openNote) page->m_in.openNote(note->id);
    } else if (value == u"leave"_s) {
      (void)page->leaveNote(note, person);
    } else {
      // The remaining value is "copy". It needs no question, because it leaves the shared note and
      // the access to it as they are.
      QPointer<sharing::SharingController> held = page->m_in.ports.sharing;
      const QString noteId = note->id;
      std::function<QCoro::Task<void>()> copy = [held, noteId]() -> QCoro::Task<void> {
        if (held) co_await held->makePrivateCopy(noteId);
      };
      (void)page->runSharingAction(u"theirs"_s, copy, u"Copied to your notes"_s);
    }
  });
}

QCoro::Task<void> SharingPage::leaveNote(Note note, sharing::KnownPerson person) {
  QPointer<SharingPage> self(this);
  if (!m_in.ports.ask || !note->spaceId) co_return;
  const QString first = firstName(person.name);
  const QString title = sharing::titleOrUntitled(note.displayTitle());
  const QString spaceId = *note->spaceId;
  // Leaving applies to the space and not to one note, so the number of visible notes decides the
  // wording. With 4 notes the title says "Leave 4 notes" and the message names the clicked one
  // "together with 3 more"; with one note neither number appears.
  const qsizetype n = visibleNotesIn(spaceId);
  SharingQuestion question;
  question.confirmLabel = u"Leave"_s;
  if (n <= 1) {
    question.title = u"Leave “"_s + title + u"”?"_s;
    question.message = u"You stop seeing "_s + first + u"’s changes. "_s + first + u" keeps the note."_s;
    question.option = u"Keep a private copy in my notes"_s;
  } else {
    question.title = u"Leave "_s + QString::number(n) + u" notes from "_s + first + u'?';
    question.message = first + u" shares “"_s + title + u"” together with "_s + QString::number(n - 1) +
                       u" more, so you leave all of them. You stop seeing "_s + first + u"’s changes, and "_s + first +
                       u" keeps the notes."_s;
    question.option = u"Keep private copies"_s;
  }
  auto ask = m_in.ports.ask;
  const std::optional<bool> keep = co_await ask(question);
  // Here the optional alone is tested. False is a valid answer: leave without keeping copies.
  // Testing the value as the other questions do would turn an unticked box into a cancel.
  if (!keep || !self) co_return;
  QPointer<sharing::SharingController> held = m_in.ports.sharing;
  const bool copies = *keep;
  std::function<QCoro::Task<void>()> leave = [held, spaceId, copies]() -> QCoro::Task<void> {
    if (held) co_await held->leaveSpace(spaceId, copies);
  };
  const QString section = u"theirs"_s;
  const std::optional<QString> done = copies ? u"Left. Your copy is in your notes"_s : u"Left"_s;
  (void)co_await runSharingAction(section, leave, done);
}

void SharingPage::personMenu(QWidget *anchor, const SharedPersonRow &row) {
  if (!canAct()) return;
  const QList<ShareMenuEntry> entries{{u"report"_s, u"Report…"_s},
                                      {u"block"_s, u"Block "_s + firstName(row.person.name) + u"…"_s}};
  QPointer<SharingPage> self(this);
  openShareMenu(anchor, entries, [self, row](const QString &value) {
    SharingPage *page = self.data();
    if (!page) return;
    if (value == u"block"_s) {
      (void)page->blockPerson(row.person);
      return;
    }
    // Nothing to report about someone who shares nothing either way.
    if (row.spaces.isEmpty() || !page->m_in.ports.report) return;
    ShareReport report;
    report.target.kind = sharing::ReportKind::member;
    report.target.spaceId = row.spaces.first();
    report.target.email = row.person.email;
    report.name = row.person.name;
    (void)page->m_in.ports.report(report);
  });
}

QCoro::Task<void> SharingPage::blockPerson(sharing::KnownPerson person) {
  QPointer<SharingPage> self(this);
  if (!m_in.ports.ask) co_return;
  const QString first = firstName(person.name);
  auto ask = m_in.ports.ask;
  const SharingQuestion question{u"Block "_s + person.name + u'?',
                                 first + u" loses access to everything you share, you leave what "_s + first +
                                     u" shares with you (keeping copies), and "_s + first + u" can’t invite you again."_s,
                                 u"Block"_s, std::nullopt};
  const std::optional<bool> yes = co_await ask(question);
  if (!yes || !*yes || !self) co_return;
  QPointer<sharing::SharingController> held = m_in.ports.sharing;
  const QString key = person.email;
  std::function<QCoro::Task<void>()> block = [held, key]() -> QCoro::Task<void> {
    if (held) co_await held->blockPerson(key);
  };
  const QString section = u"person"_s;
  const std::optional<QString> done = u"Blocked "_s + person.name;
  // The result is needed this time: after a success the page returns to the overview, while after
  // a failure it stays with the person and shows the error there.
  const bool blocked = co_await runSharingAction(section, block, done);
  if (blocked && self) showOverview();
}

// Runs without a question, as blocking again is possible. The address is trimmed and lowered to
// one spelling, which is used for the request and for the message.
QCoro::Task<void> SharingPage::unblock(QString email) {
  QPointer<sharing::SharingController> held = m_in.ports.sharing;
  const QString address = email.trimmed().toLower();
  std::function<QCoro::Task<void>()> op = [held, address]() -> QCoro::Task<void> {
    if (held) co_await held->unblockAddress(address);
  };
  const QString section = u"more"_s;
  const std::optional<QString> done = u"Unblocked "_s + address;
  (void)co_await runSharingAction(section, op, done);
}

QCoro::Task<void> SharingPage::stopSharingWith(sharing::KnownPerson person) {
  QPointer<SharingPage> self(this);
  QPointer<sharing::SharingController> held = m_in.ports.sharing;
  // The raw pointer is used up to the first co_await and not after it; the operations below test
  // `held` instead.
  const sharing::SharingController *controller = held.data();
  if (!controller || !m_in.ports.ask) co_return;
  const QString first = firstName(person.name);
  // The notes and the person's role on each, remembered for the undo.
  QList<std::pair<QString, sharing::SpaceRole>> remembered;
  // Goes through the owned spaces and looks for the person as in buildPerson: members first, then
  // open invitations. The role found for a space is noted for each visible note in it. This has to
  // happen before the removal, since afterwards the roles can no longer be read.
  for (const sharing::Space &space : controller->teamSpaces()) {
    if (space.role != sharing::SpaceRole::owner) continue;
    std::optional<sharing::SpaceRole> role;
    for (const sharing::SpaceMember &m : space.members)
      if (m.userId != controller->accountId() && m.email.toLower() == person.email) role = m.role;
    if (!role)
      for (const sharing::SentInvite &i : space.invites)
        if (i.email.toLower() == person.email) role = i.role;
    if (!role) continue;
    for (const Note &note : controller->notesInSpace(space.id))
      if (!note->hiddenAt) remembered.append({note->id, *role});
  }
  const qsizetype n = remembered.size();
  auto ask = m_in.ports.ask;
  const SharingQuestion question{
      u"Stop sharing with "_s + first + u'?',
      first + u" loses access to the "_s + QString::number(n) + (n == 1 ? u" note"_s : u" notes"_s) +
          u" you share. They stay in your notes, with every change. Notes "_s + first +
          u" shares with you aren't affected."_s,
      u"Stop sharing"_s, std::nullopt};
  const std::optional<bool> yes = co_await ask(question);
  if (!yes || !*yes || !self) co_return;
  const QString key = person.email;
  std::function<QCoro::Task<void>()> stop = [held, key]() -> QCoro::Task<void> {
    if (held) co_await held->removePersonEverywhere(key);
  };
  // Adds the notes back one at a time, each with its remembered role, and looks at the controller
  // before every step because signing out is possible in between. A failure ends the undo there,
  // leaving the notes already added in place.
  std::function<QCoro::Task<QString>()> undo = [held, key, remembered, first]() -> QCoro::Task<QString> {
    for (const auto &entry : remembered) {
      if (!held) throw std::runtime_error("signed out");
      co_await held->addPersonToNote(entry.first, key, entry.second);
    }
    // "Shared again" is reported just when the person is a member on all remembered notes. If one
    // of three notes has them merely invited, the text speaks of an invitation.
    bool all = held != nullptr;
    for (const auto &entry : remembered) all = all && held && held->memberOfNote(entry.first, key).has_value();
    co_return all ? u"Shared again with "_s + first : u"Invitation sent to "_s + first;
  };
  const QString section = u"stop"_s;
  const std::optional<QString> done = u"Stopped sharing with "_s + first;
  (void)co_await runSharingAction(section, stop, done, undo);
}

// With a person given the sheet opens for them, and with nullopt it leaves the choice to the user.
// The window pointer and the ports are copied into locals, as the page can go while the sheet is
// open; the toast is then left out.
QCoro::Task<void> SharingPage::openSharePicker(std::optional<sharing::KnownPerson> person) {
  QPointer<SharingPage> self(this);
  const QPointer<QWidget> at(window());
  const ShareDialogPorts ports = m_in.ports;
  const std::optional<QString> result = co_await showShareWithPersonSheet(at, ports, person);
  if (self && result && m_in.ports.toast) m_in.ports.toast(ToastConfig{.message = *result});
}

QCoro::Task<void> SharingPage::joinFromField() {
  QPointer<SharingPage> self(this);
  // A copy of the field's text, because m_joinText can change through typing or be cleared while
  // the request runs.
  const QString text = m_joinText;
  const std::optional<JoinTarget> target = m_in.ports.links ? m_in.ports.links->parseJoinLink(text) : std::nullopt;
  // A share link takes a different way from an invitation: it goes to the openShareLink callback
  // rather than to acceptInvite. Without that callback or a poller nothing happens and the text
  // stays in the field.
  if (target && target->kind == JoinTarget::Kind::shareLink) {
    if (!m_in.openShareLink || !m_in.ports.poller) co_return;
    m_joinText.clear();
    rebuild();
    auto open = m_in.openShareLink;
    co_await open(target->token);
    co_return;
  }
  // Text that is not recognised as a link is still searched for a token, which covers a bare code.
  // If none is found the call ends without a message.
  const QString token = target ? target->token : JoinLinks::tokenFromLinkText(text);
  if (token.isEmpty()) co_return;
  QPointer<sharing::SharingController> held = m_in.ports.sharing;
  std::function<QCoro::Task<void>()> op = [held, token, self]() -> QCoro::Task<void> {
    if (!held) co_return;
    (void)co_await held->acceptInvite(token);
    // Cleared inside the operation, after acceptInvite has succeeded. The rebuild that
    // runSharingAction does next therefore shows an empty field, while a failed attempt keeps the
    // text for correction.
    if (self) self->m_joinText.clear();
  };
  const QString section = u"join"_s;
  const bool ok = co_await runSharingAction(section, op);
  if (!ok || !self) co_return;
  m_joinOpen = false;
  rebuild();
  if (m_in.ports.toast) m_in.ports.toast(ToastConfig{.message = u"Joined. "_s + QString::fromUtf16(kNotesArrive)});
}

// Shows its first content straight away through follow and then reacts to changes of the session.
// A null session leaves it with that first content.
SharingReadiness::SharingReadiness(QPointer<Observable> session, Controller controller, Make sentence, Make page,
                                   QWidget *parent)
    : QWidget(parent), m_controller(std::move(controller)), m_sentence(std::move(sentence)), m_page(std::move(page)) {
  setObjectName(u"sharing-section"_s);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  if (session) connect(session, &Observable::changed, this, &SharingReadiness::follow);
  follow();
}

void SharingReadiness::follow() {
  QObject *now = m_controller ? m_controller() : nullptr;
  // Nothing is replaced while the controller is the same, so the page keeps its state when the
  // session reports other changes. The third test covers a controller that was destroyed: m_for
  // then reads null just like a missing `now`, yet the page for it is still on display and has to
  // give way to the sentence.
  if (m_shown && now == m_for.data() && m_showsPage == (now != nullptr)) return;
  m_for = now;
  if (m_shown) {
    // Hidden at once and deleted later, because the change may have been caused by something
    // running inside the old widget.
    m_shown->hide();
    m_shown->deleteLater();
  }
  m_showsPage = now != nullptr;
  m_shown = now ? m_page(this) : m_sentence(this);
  // A factory may return null. Then nothing is shown, and since the test at the top requires
  // m_shown, the next change tries again.
  if (m_shown) layout()->addWidget(m_shown);
}

}  // namespace tuvo
