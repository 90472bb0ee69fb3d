/*
 * Runs the sheet that shares chosen notes with one person, from picking to the closing sentence.
 * The fields and the frame are built once; rebuild makes the note list and the foot anew from the
 * members after a change of state. share() works through the selection one note at a time, then
 * either reports through m_done or leaves the sheet open with an error. showShareWithPersonSheet
 * puts the sheet in a modal route and turns m_done, or any other way of closing, into the one
 * result its caller awaits.
 */
#include "ui/sharing/views/share_with_person_sheet.h"

#include "ui/sharing/shared_overview.h"
#include "ui/sharing/views/share_widgets.h"

#include "kit/theme/interface_scale.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/interface_lengths.h"
#include "kit/theme/views/toolkit_style.h"
#include "kit/views/popover.h"
#include "model/note_store.h"
#include "sharing/sharing_controller.h"
#include "sharing/sharing_text.h"

#include <QCoroFuture>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPromise>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

// Centred in a window of `room`, 500 by 620 at most and 16 from its edges.
void placeSheet(QWidget &sheet, QSize room) {
  // Unscaled, a room of 600 by 720 gives min(500, 568) by min(620, 688), so 500 by 620 at (50,
  // 50). In a room 400 wide the margins decide: 368 at x = 16.
  const InterfaceScale &k = interfaceScale();
  const int margin = k.lengthPx(16);
  const int width = std::min(k.lengthPx(500), room.width() - 2 * margin);
  const int height = std::min(k.lengthPx(620), room.height() - 2 * margin);
  sheet.setGeometry((room.width() - width) / 2, (room.height() - height) / 2, width, height);
}

// Empties the holder for a rebuild. Widgets are hidden at once but deleted later, because the
// rebuild may have been started by a click on one of them, whose signal is still running. The
// layout is deleted immediately, since a widget accepts a new layout only when it has none.
void dropChildren(QWidget *holder) {
  for (QObject *child : holder->children()) {
    if (!child->isWidgetType()) continue;
    static_cast<QWidget *>(child)->hide();
    child->deleteLater();
  }
  delete holder->layout();
}

// What the row says of a note's sharing.
QString sharingLine(const Note &note, const sharing::SharingController *controller) {
  // Names are shown only for a team space with at least one person listed: "Shared with Ann, who
  // keeps access" for one, "who keep" for more. Everything else falls through to the line with the
  // edit date.
  const std::optional<sharing::Space> space = controller ? controller->spaceOfNote(note) : std::nullopt;
  if (space && space->kind == sharing::SpaceKind::team) {
    QStringList names;
    for (const sharing::SpacePerson &person : sharing::spacePeople(*space, controller->accountId()))
      names.append(sharing::firstWord(person.name.trimmed()));
    if (!names.isEmpty())
      return u"Shared with "_s + sharing::joinNames(names) + u", "_s +
             (names.size() == 1 ? u"who keeps"_s : u"who keep"_s) + u" access"_s;
  }
  // The C locale keeps the day and month names English like the rest of the sentence, whatever the
  // system language.
  return u"Private · edited "_s + QLocale::c().toString(note->updatedAt.toDateTime().toLocalTime().date(), u"ddd, MMM d"_s);
}

}  // namespace

// The e-mail and find fields stand outside m_list and m_foot, so a rebuild leaves their text and
// cursor alone. The e-mail field exists only when no person was given. rebuild() comes last
// because it needs both holders.
ShareWithPersonSheet::ShareWithPersonSheet(ShareDialogPorts ports, std::optional<sharing::KnownPerson> person,
                                           std::function<void(std::optional<QString>)> done, QWidget *parent)
    : QWidget(parent), m_ports(std::move(ports)), m_person(std::move(person)), m_done(std::move(done)) {
  setObjectName(u"share-picker"_s);
  const UiTheme &ui = currentUiTheme(this);
  auto *column = new QVBoxLayout(this);
  const QString first = m_person ? firstName(m_person->name) : QString();
  auto *head = new QHBoxLayout;
  auto *titles = new QVBoxLayout;
  titles->addWidget(shareText(u"Share with "_s + (m_person ? first : u"someone"_s), 15, ui.text, this, 600));
  titles->addWidget(shareText(u"Choose the notes and what "_s + (m_person ? first : u"they"_s) + u" can do"_s, 12,
                              ui.textSecondary, this));
  head->addLayout(titles, 1);
  QPushButton *close = shareButton(u"picker-close"_s, u"×"_s, false, this);
  close->setAccessibleName(u"Close"_s);
  connect(close, &QPushButton::clicked, this, [this] {
    // Set before m_done, so a share() still under way finds the sheet closed and doesn't report a
    // second time.
    m_closed = true;
    if (m_done) m_done(std::nullopt);
  });
  head->addWidget(close, 0, Qt::AlignTop);
  column->addLayout(head);
  if (!m_person) {
    auto *email = new QLineEdit(this);
    email->setObjectName(u"picker-email"_s);
    email->setPlaceholderText(u"name@example.com"_s);
    connect(email, &QLineEdit::textEdited, this, [this](const QString &text) {
      m_email = text;
      // The list doesn't depend on the address, so typing rebuilds only when there is an error to
      // take away.
      if (m_error) {
        m_error.reset();
        rebuild();
      }
    });
    column->addWidget(email);
  }
  auto *find = new QLineEdit(this);
  find->setObjectName(u"picker-find"_s);
  find->setPlaceholderText(u"Find a note…"_s);
  // Filters the list at each keystroke. The selection is left as it is, so a chosen note that the
  // search hides stays chosen.
  connect(find, &QLineEdit::textEdited, this, [this](const QString &text) {
    m_find = text;
    rebuild();
  });
  column->addWidget(find);
  auto *scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  m_list = new QWidget(scroll);
  scroll->setWidget(m_list);
  column->addWidget(scroll, 1);
  QLabel *hiddenNote = shareText(u"Hidden notes can't be shared, so they aren't listed."_s, 12, ui.textSecondary, this);
  hiddenNote->setObjectName(u"picker-hidden-note"_s);
  column->addWidget(hiddenNote);
  m_foot = new QWidget(this);
  column->addWidget(m_foot);
  rebuild();
}

// Leaves out hidden notes, notes in a space the user doesn't own, and notes the known person
// already has. Gives an empty list without a controller or a note store.
QList<Note> ShareWithPersonSheet::pickable() const {
  QList<Note> out;
  const sharing::SharingController *controller = m_ports.sharing.data();
  if (!controller || !m_ports.notes) return out;
  QSet<QString> already;
  if (m_person) {
    for (const sharing::Space &space : controller->teamSpaces()) {
      if (space.role != sharing::SpaceRole::owner) continue;
      bool in = false;
      // A pending invitation counts like membership. Only the member's side is lowered here, so
      // m_person->email has to be in lower case already.
      for (const sharing::SpaceMember &m : space.members) in = in || m.email.toLower() == m_person->email;
      for (const sharing::SentInvite &i : space.invites) in = in || i.email.toLower() == m_person->email;
      if (!in) continue;
      for (const Note &note : controller->notesInSpace(space.id)) already.insert(note->id);
    }
  }
  const QString query = m_find.trimmed().toLower();
  for (const Note &note : m_ports.notes->live()) {
    if (note->hiddenAt || already.contains(note->id)) continue;
    if (note->spaceId) {
      const std::optional<sharing::Space> space = controller->spaceById(note->spaceId);
      // A note whose space can't be found is left out too, as ownership can't be shown.
      if (!space || space->role != sharing::SpaceRole::owner) continue;
    }
    if (!query.isEmpty() && !note.displayTitle().toLower().contains(query)) continue;
    out.append(note);
  }
  // Stable, so notes edited at the same moment keep the store's order and don't swap places
  // between rebuilds.
  std::stable_sort(out.begin(), out.end(), [](const Note &a, const Note &b) { return a->updatedAt > b->updatedAt; });
  return out;
}

void ShareWithPersonSheet::toggle(const QString &noteId) {
  // The selection stays fixed during a run, because share() takes the notes already shared out of
  // it if a later one fails.
  if (m_busy) return;
  // remove() returns false when the id wasn't there, which is the case for adding it.
  if (!m_selected.remove(noteId)) m_selected.insert(noteId);
  rebuild();
}

// Draws the list and the foot from the members alone, so a method that changes the selection, the
// role, the search, the error or the busy state calls this afterwards. Does nothing once the sheet
// is closed.
void ShareWithPersonSheet::rebuild() {
  if (m_closed) return;
  const UiTheme &ui = currentUiTheme(this);
  dropChildren(m_list);
  auto *rows = new QVBoxLayout(m_list);
  const QList<Note> notes = pickable();
  if (notes.isEmpty()) {
    const QString find = m_find.trimmed();
    QLabel *empty = shareText(find.isEmpty() ? u"No notes to share yet"_s : u"No notes match “"_s + find + u"”"_s, 13,
                              ui.textSecondary, m_list);
    empty->setObjectName(u"picker-empty"_s);
    empty->setAlignment(Qt::AlignHCenter);
    rows->addWidget(empty);
  }
  for (const Note &note : notes) {
    const bool chosen = m_selected.contains(note->id);
    auto *row = new QPushButton(m_list);
    row->setObjectName(u"pick-"_s + note->id);
    row->setProperty("buttonKind", u"text"_s);
    row->setCheckable(true);
    row->setChecked(chosen);
    row->setAccessibleName(sharing::titleOrUntitled(note.displayTitle()));
    row->setText((chosen ? u"● "_s : u"○ "_s) + sharing::titleOrUntitled(note.displayTitle()) + u"\n"_s +
                 sharingLine(note, m_ports.sharing.data()));
    setScaledMinimumHeight(*row, 44);
    // The click handler outlives this loop, so it holds its own copy of the id.
    const QString id = note->id;
    connect(row, &QPushButton::clicked, this, [this, id] { toggle(id); });
    rows->addWidget(row);
  }
  rows->addStretch(1);
  dropChildren(m_foot);
  auto *foot = new QVBoxLayout(m_foot);
  foot->setContentsMargins(0, 0, 0, 0);
  if (m_error) {
    QLabel *error = shareText(*m_error, 12, ui.dangerColour(), m_foot);
    error->setObjectName(u"picker-error"_s);
    foot->addWidget(error);
  }
  auto *bar = new QHBoxLayout;
  QPushButton *role = shareButton(u"picker-access"_s, sharing::roleLabel(m_role), false, m_foot);
  addDropChevron(role);
  connect(role, &QPushButton::clicked, this, [this] {
    // Switches between the two roles on offer: viewer becomes member, and member becomes viewer.
    m_role = m_role == sharing::SpaceRole::viewer ? sharing::SpaceRole::member : sharing::SpaceRole::viewer;
    rebuild();
  });
  bar->addWidget(role);
  bar->addStretch(1);
  QPushButton *cancel = shareButton(u"picker-cancel"_s, u"Cancel"_s, false, m_foot);
  connect(cancel, &QPushButton::clicked, this, [this] {
    m_closed = true;
    if (m_done) m_done(std::nullopt);
  });
  bar->addWidget(cancel);
  // Counts the whole selection, including notes the search hides at the moment. One gives "Share 1
  // note", three give "Share 3 notes", none leaves a disabled "Share".
  const qsizetype count = m_selected.size();
  QPushButton *go = shareButton(u"picker-share"_s,
                                m_busy    ? u"Sharing…"_s
                                : count   ? u"Share "_s + (count == 1 ? u"1 note"_s : QString::number(count) + u" notes"_s)
                                          : u"Share"_s,
                                true, m_foot);
  go->setEnabled(count > 0 && !m_busy);
  connect(go, &QPushButton::clicked, this, [this] { (void)share(); });
  bar->addWidget(go);
  foot->addLayout(bar);
}

// Checks the address, then adds the person to each chosen note in turn. The sheet may be destroyed
// during any co_await, so the loop works on local copies and touches members only after checking
// `self`.
QCoro::Task<void> ShareWithPersonSheet::share() {
  QPointer<ShareWithPersonSheet> self(this);
  const QString address = (m_person ? m_person->email : m_email).trimmed().toLower();
  if (!sharing::looksLikeEmail(address)) {
    m_error = address.isEmpty() ? u"Add their email first"_s : u"“"_s + sharing::addressForMessage(address) + u"” isn’t an email address"_s;
    rebuild();
    co_return;
  }
  QStringList ids;
  // Goes through the live notes rather than pickable(), so the search text doesn't matter and
  // chosen notes that have since left the store drop out.
  if (m_ports.notes)
    for (const Note &note : m_ports.notes->live())
      if (m_selected.contains(note->id)) ids.append(note->id);
  QPointer<sharing::SharingController> controller = m_ports.sharing;
  const sharing::SpaceRole role = m_role;
  // From here until the end of the run the share button is disabled and toggle() is ignored.
  m_busy = true;
  m_error.reset();
  rebuild();
  int shared = 0;
  // C++ doesn't allow co_await inside a catch block, so the exception is kept here and dealt with
  // after the handler.
  std::exception_ptr failure;
  for (const QString &id : ids) {
    // Held in a variable for two reasons: it may run a second time after the terms are accepted,
    // and the coroutine reads its captures from this closure, which must live until it finishes.
    std::function<QCoro::Task<void>()> add = [controller, id, address, role]() -> QCoro::Task<void> {
      // A controller that has gone away becomes an ordinary failure and ends the run like any
      // other.
      if (!controller) throw std::runtime_error("signed out");
      co_await controller->addPersonToNote(id, address, role);
    };
    try {
      co_await add();
    } catch (...) {
      failure = std::current_exception();
    }
    // The terms are asked for only while the sheet exists. After agreement the same note is tried
    // once more, and a second failure counts as final.
    if (failure && sharing::needsSharingTerms(failure) && self) {
      failure = nullptr;
      // Copied out of the member, so the function stays alive even if the sheet goes away while
      // the question is open.
      auto terms = m_ports.askTerms;
      const bool agreed = terms ? co_await terms() : false;
      // A refusal is not shown as an error: the sheet becomes usable again without a message.
      // Having no askTerms counts as a refusal.
      if (!agreed) {
        if (self) {
          m_busy = false;
          rebuild();
        }
        co_return;
      }
      try {
        co_await add();
      } catch (...) {
        failure = std::current_exception();
      }
    }
    // Stopping at the first failure means the notes shared are exactly the first `shared` entries
    // of `ids`, which the clean-up below relies on.
    if (failure) break;
    ++shared;
  }
  // Closing the sheet doesn't stop the loop, only the report. `self` is tested first, since
  // m_closed can't be read from a destroyed sheet.
  if (!self || m_closed) co_return;
  if (failure) {
    // If the third of five fails, shared is 2: the first two ids leave the selection, the message
    // starts "Shared 2 of 5.", and the button offers the 3 that remain, so pressing it again
    // doesn't repeat finished ones.
    for (int i = 0; i < shared; ++i) m_selected.remove(ids[i]);
    const QString problem = sharing::sharingProblemText(failure);
    m_error = shared > 0 ? u"Shared "_s + QString::number(shared) + u" of "_s + QString::number(ids.size()) + u". "_s +
                               problem
                         : problem;
    m_busy = false;
    rebuild();
    co_return;
  }
  const QString who = m_person ? firstName(m_person->name) : address;
  m_closed = true;
  if (m_done)
    m_done(u"Shared "_s + (shared == 1 ? u"1 note"_s : QString::number(shared) + u" notes"_s) + u" with "_s + who);
}

// Gives the closing sentence, or nothing when the sheet was dismissed, couldn't be shown or had no
// context.
QCoro::Task<std::optional<QString>> showShareWithPersonSheet(QPointer<QWidget> context, ShareDialogPorts ports,
                                                             std::optional<sharing::KnownPerson> person) {
  if (!context) co_return std::nullopt;
  // Shared because both the builder's callback and onClosed must be able to finish it, and a
  // QPromise itself can't be copied into them.
  auto promise = std::make_shared<QPromise<std::optional<QString>>>();
  promise->start();
  const QFuture<std::optional<QString>> closed = promise->future();
  AppModalConfig modal;
  modal.routeName = u"share-picker-route"_s;
  modal.placesItself = true;
  QWidget *window = context->window();
  modal.builder = [ports, person, promise, window](PopoverRoute &route) -> QWidget * {
    QPointer<PopoverRoute> weak(&route);
    auto *panel = new RoutePanel(weak);
    panel->setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ShareWithPersonSheet(ports, person, [weak, promise](std::optional<QString> result) {
      // Finished before the route is closed, so that onClosed finds the result already there and
      // doesn't replace it with an empty one.
      if (!promise->future().isFinished()) {
        promise->addResult(result);
        promise->finish();
      }
      if (weak) weak->close();
    }));
    placeSheet(*panel, window ? window->size() : QSize(600, 720));
    return panel;
  };
  // Covers the ways of closing that don't go through the sheet's own buttons; the result is then
  // empty.
  modal.onClosed = [promise](std::optional<QVariant>) {
    if (!promise->future().isFinished()) {
      promise->addResult(std::optional<QString>());
      promise->finish();
    }
  };
  const QPointer<PopoverRoute> shown = showAppModal(context, std::move(modal));
  // With no route on screen nothing else might finish the promise, and the co_await below would
  // never return.
  if (!shown && !promise->future().isFinished()) {
    promise->addResult(std::optional<QString>());
    promise->finish();
  }
  // Placed again when the zoom or the window changes while it shows.
  if (QWidget *panel = shown ? shown->panel() : nullptr)
    keepPlaced(panel, [](QWidget &placed, const QWidget &barrier) { placeSheet(placed, barrier.size()); });
  co_return co_await closed;
}

}  // namespace tuvo
