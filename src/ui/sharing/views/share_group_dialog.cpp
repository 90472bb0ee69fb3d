/*
 * Builds the panel that shows who can see a shared space and lets people change that. The widgets
 * hold no lasting state: rebuild() throws them away and draws the panel again from the controller,
 * the ports and a few fields such as the typed address and chosen role. Changes made while the
 * panel is open go through run(), which marks the dialog busy, awaits the work, then leaves an
 * error or notice for the next redraw. Questions, toasts and closing are reached through callbacks
 * in m_ports. Because the dialog can vanish during an await, coroutines hold it by QPointer and
 * test it again afterwards.
 */
#include "ui/sharing/views/share_group_dialog.h"

#include "ui/sharing/views/space_access_list.h"

#include "ui/sharing/share_pieces.h"
#include "ui/sharing/views/share_dialog.h"
#include "ui/sharing/views/share_widgets.h"
#include "ui/sharing/views/space_sections.h"

#include "kit/theme/interface_scale.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/interface_lengths.h"
#include "kit/theme/views/toolkit_style.h"
#include "kit/toast_center.h"
#include "kit/views/menu_view.h"
#include "kit/views/popover.h"
#include "model/note_store.h"
#include "sharing/join_links.h"
#include "sharing/join_request_poller.h"
#include "sharing/sharing_api.h"
#include "sharing/sharing_controller.h"
#include "sharing/sharing_text.h"
#include "sharing/space_store.h"
#include "sync/engine/sync_engine.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {



}  // namespace

ShareGroupDialog::ShareGroupDialog(QString spaceId, ShareDialogPorts ports, QWidget *parent)
    : QWidget(parent), m_spaceId(std::move(spaceId)), m_ports(std::move(ports)) {
  setObjectName(u"share-group-dialog"_s);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  // m_body has to exist before the signals are connected and the refresh starts, since rebuild()
  // fills it and a change can arrive from then on. The dialog's own layout and scroll area are
  // made once; only the contents of m_body are replaced.
  m_body = new QWidget(this);
  auto *scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidget(m_body);
  column->addWidget(scroll);
  if (m_ports.sharing) {
    connect(m_ports.sharing, &Observable::changed, this, &ShareGroupDialog::rebuild);
    QPointer<sharing::SharingController> controller = m_ports.sharing;
    // The lambda takes the controller as a parameter and captures nothing. A coroutine copies its
    // parameters into its frame, whereas captures would stay in this temporary closure, which is
    // gone once the statement ends. A QCoro task starts at once and runs on after its Task object
    // is dropped, so nothing needs to keep the result.
    [](QPointer<sharing::SharingController> c) -> QCoro::Task<void> {
      try {
        if (c) co_await c->refreshAll();
      } catch (...) {
        // What the store holds stays on screen.
      }
    }(controller);
  }
  // Going offline or coming back changes what canAct() returns, so the controls are drawn again to
  // match.
  if (m_ports.syncChanges) connect(m_ports.syncChanges, &Observable::changed, this, &ShareGroupDialog::rebuild);
  // Who is here now shows in the people list.
  if (m_ports.presenceChanges)
    connect(m_ports.presenceChanges, &Observable::changed, this, &ShareGroupDialog::rebuild);
  rebuild();
}

ShareGroupDialog::~ShareGroupDialog() { m_closed = true; }

// Copying is local and finishes at once, so it skips run() and its busy state. Resending and
// cancelling await the controller, so they use run() and report in the notice line. Their closures
// copy the invite, as the caller's reference need not last until the work ends.
void ShareGroupDialog::actOnInvitation(InvitationChoice choice, const sharing::SentInvite &invite) {
  QPointer<sharing::SharingController> c = m_ports.sharing;
  const QString spaceId = m_spaceId;
  switch (choice) {
    case InvitationChoice::copy: {
      if (m_ports.copyText && m_ports.links) m_ports.copyText(m_ports.links->invitationLinkFor(invite.token));
      ToastConfig toast;
      toast.message = u"Invitation link copied"_s;
      if (m_ports.toast) m_ports.toast(toast);
      break;
    }
    // Resending is a second inviteToSpace() call with the same address and role, not a separate
    // operation.
    case InvitationChoice::resend:
      (void)run(
          [c, spaceId, invite]() -> QCoro::Task<void> {
            if (c) (void)co_await c->inviteToSpace(spaceId, invite.email, invite.role);
          },
          u"Sent again to "_s + invite.email);
      break;
    case InvitationChoice::cancel:
      (void)run(
          [c, spaceId, invite]() -> QCoro::Task<void> {
            if (c) co_await c->cancelInvite(spaceId, invite.token);
          },
          u"Invitation to "_s + invite.email + u" cancelled"_s);
      break;
  }
}

// Looked up afresh on each call, so a redraw sees the current role and members. An empty result
// means there is no controller or it has no such space, and rebuild() then shows the share as
// ended.
std::optional<sharing::Space> ShareGroupDialog::space() const {
  return m_ports.sharing ? m_ports.sharing->spaceById(m_spaceId) : std::nullopt;
}

// Leaves out notes with hiddenAt set, so the counts and titles in the questions cover only the
// rest. With three notes of which one is hidden, the list has two entries and the plural wording
// still applies. Without a controller the list is empty.
QList<Note> ShareGroupDialog::visibleNotes() const {
  QList<Note> out;
  if (!m_ports.sharing) return out;
  for (const Note &note : m_ports.sharing->notesInSpace(m_spaceId))
    if (!note->hiddenAt) out.append(note);
  return out;
}

// Without a syncStatus port the dialog counts as online. The result is read at each redraw to
// enable or disable controls, so a change to m_busy shows only after rebuild().
bool ShareGroupDialog::canAct() const {
  const bool offline = m_ports.syncStatus && m_ports.syncStatus() == sync::SyncStatus::offline;
  return !m_busy && !offline;
}

// Hides QWidget::close(), which is not virtual, so calls inside this class come here. It only asks
// the host through the port; the widget neither hides nor deletes itself.
void ShareGroupDialog::close() {
  if (m_ports.close) m_ports.close();
}

// Runs one change and returns true if it succeeded, even when the dialog has gone meanwhile. The
// action is taken by value so that its closure, and the captures its coroutine reads, live in this
// frame until the work ends. It is kept whole because it may be called twice. Passing no done text
// leaves success for the caller to announce.
QCoro::Task<bool> ShareGroupDialog::run(std::function<QCoro::Task<void>()> action, std::optional<QString> done) {
  QPointer<ShareGroupDialog> self(this);
  m_busy = true;
  m_error.reset();
  m_notice.reset();
  // Redrawing before the await disables the controls while the action is under way and removes the
  // previous message.
  rebuild();
  std::exception_ptr failure;
  try {
    co_await action();
  } catch (...) {
    // The exception is stored because co_await is not allowed inside a catch block, and the terms
    // question below has to be awaited.
    failure = std::current_exception();
  }
  // When the failure means the sharing terms are still to be accepted, the user is asked and the
  // same action is tried once more. Declining, or having no askTerms port, returns false without
  // an error message. If the second try fails, for whatever reason, that failure is shown and the
  // question is not repeated.
  if (failure && sharing::needsSharingTerms(failure) && self) {
    failure = nullptr;
    // The dialog is not busy while the question is open, so its controls come back; m_busy is set
    // again just before the retry.
    m_busy = false;
    rebuild();
    auto terms = m_ports.askTerms;
    const bool agreed = terms ? co_await terms() : false;
    if (!self) co_return false;
    if (!agreed) co_return false;
    m_busy = true;
    rebuild();
    try {
      co_await action();
    } catch (...) {
      failure = std::current_exception();
    }
  }
  // From here on members are touched, so a destroyed dialog must leave now. The outcome is still
  // reported, as the action itself may have gone through.
  if (!self) co_return !failure;
  if (failure) m_error = sharing::sharingProblemText(failure);
  else if (done) m_notice = done;
  m_busy = false;
  rebuild();
  co_return !failure;
}

// Replaces all the contents of m_body. Anything that must survive a redraw has to be kept in a
// field: text left only in the line edit would be lost whenever a sync, sharing or presence change
// arrives.
void ShareGroupDialog::rebuild() {
  if (m_closed) return;
  // Old widgets are hidden now but deleted later, because this call may come from a signal of one
  // of them, such as a click on the role button. Deleting the sender inside its own signal would
  // crash.
  for (QObject *child : m_body->children()) {
    if (!child->isWidgetType()) continue;
    static_cast<QWidget *>(child)->hide();
    child->deleteLater();
  }
  // A QWidget takes a new layout only when it has none, so the old one is deleted right away. That
  // does not delete the widgets it arranged.
  delete m_body->layout();
  // The old field is waiting for deletion. The pointer stays null unless an owner's view creates a
  // new one below, so users of it must check.
  m_emailField = nullptr;
  const UiTheme &ui = currentUiTheme(this);
  auto *column = new QVBoxLayout(m_body);
  setScaledMargins(*column, 16, 16, 16, 16);
  setScaledSpacing(*column, 6);
  const std::optional<sharing::Space> here = space();
  const QString accountId = m_ports.sharing ? m_ports.sharing->accountId() : QString();
  QLabel *title = shareText(here ? here->title(accountId) : u"Shared notes"_s, 17, ui.text, m_body, 600);
  title->setObjectName(u"share-title"_s);
  column->addWidget(title);
  column->addWidget(shareText(u"Who can see these notes"_s, 12, ui.textSecondary, m_body));
  const bool act = canAct();
  if (!here) {
    QLabel *ended = shareText(u"This share has ended"_s, 15, ui.text, m_body, 600);
    ended->setObjectName(u"space-missing"_s);
    column->addWidget(ended);
    column->addWidget(shareText(u"Nobody else can see its notes now."_s, 13, ui.textSecondary, m_body));
  } else {
    const bool owner = here->role == sharing::SpaceRole::owner;
    const QList<Note> notes = visibleNotes();
    // Picks singular or plural wording and decides whether a role change asks first. Zero notes
    // count as singular here.
    const bool several = notes.size() >= 2;
    QPointer<ShareGroupDialog> self(this);
    const int count = int(notes.size());
    SpaceAccessActions actions;
    // The note count is fixed when the callback is made; a redraw supplies a new callback with the
    // current count. The callback may be called after the dialog has gone, hence the check on
    // self.
    actions.member = [self, several, count](MemberChoice choice, const sharing::SpaceMember &member) {
      if (!self) return;
      const QString first = sharing::firstWord(sharing::memberDisplayName(member));
      if (choice == MemberChoice::edit || choice == MemberChoice::view) {
        const sharing::SpaceRole chosen =
            choice == MemberChoice::view ? sharing::SpaceRole::viewer : sharing::SpaceRole::member;
        [](QPointer<ShareGroupDialog> d, sharing::SpaceMember m, sharing::SpaceRole role, QString name,
           bool many, int total) -> QCoro::Task<void> {
          // A role applies to the whole space, so with several notes the user is told that the
          // change reaches all of them. With one note, or no ask port, the change starts without a
          // question.
          if (many && d && d->m_ports.ask) {
            SharingQuestion q{role == sharing::SpaceRole::viewer ? u"Let "_s + name + u" only view?"_s
                                                                 : u"Let "_s + name + u" edit?"_s,
                              name + u" sees "_s + QString::number(total) +
                                  u" notes you share together, and the change is for all of them."_s,
                              u"Change access"_s, std::nullopt};
            // The callable is copied into this frame so that it outlives the dialog if that closes
            // while the question is open.
            auto ask = d->m_ports.ask;
            const std::optional<bool> yes = co_await ask(q);
            if (!yes || !d) co_return;
          }
          if (!d) co_return;
          QPointer<sharing::SharingController> c = d->m_ports.sharing;
          const QString spaceId = d->m_spaceId;
          std::function<QCoro::Task<void>()> change = [c, spaceId, m, role]() -> QCoro::Task<void> {
            if (c) co_await c->changeMemberRole(spaceId, m.userId, role);
          };
          const std::optional<QString> done = u"Access changed"_s;
          (void)co_await d->run(change, done);
        }(self, member, chosen, first, several, count);
      } else if (choice == MemberChoice::block) {
        // Blocking is refused when there is no way to ask. An empty answer and an explicit no both
        // stop it.
        [](QPointer<ShareGroupDialog> d, sharing::SpaceMember m) -> QCoro::Task<void> {
          if (!d || !d->m_ports.ask) co_return;
          const QString display = sharing::memberDisplayName(m);
          const QString name = sharing::firstWord(display);
          const SharingQuestion q{u"Block "_s + display + u'?',
                                  name + u" loses access to everything you share, you leave what "_s + name +
                                      u" shares with you (keeping copies), and "_s + name +
                                      u" can’t invite you again."_s,
                                  u"Block"_s, std::nullopt};
          auto ask = d->m_ports.ask;
          const std::optional<bool> yes = co_await ask(q);
          if (!yes || !*yes || !d) co_return;
          QPointer<sharing::SharingController> c = d->m_ports.sharing;
          const QString email = m.email;
          std::function<QCoro::Task<void>()> block = [c, email]() -> QCoro::Task<void> {
            if (c) co_await c->blockPerson(email);
          };
          // No done text is given because success is announced by a toast. A failure still appears
          // in the dialog through run().
          const std::optional<QString> quiet;
          const bool ok = co_await d->run(block, quiet);
          if (ok && d && d->m_ports.toast) {
            ToastConfig toast;
            toast.message = u"Blocked "_s + display;
            d->m_ports.toast(toast);
          }
        }(self, member);
      } else if (choice == MemberChoice::report) {
        // Reporting changes nothing in the space, so it goes straight to the port without the busy
        // state.
        if (!self->m_ports.report) return;
        ShareReport report;
        report.target.kind = sharing::ReportKind::member;
        report.target.spaceId = self->m_spaceId;
        report.target.email = member.email;
        report.name = sharing::memberDisplayName(member);
        (void)self->m_ports.report(report);
      } else if (choice == MemberChoice::remove) {
        [](QPointer<ShareGroupDialog> d, sharing::SpaceMember m, QString name, bool many) -> QCoro::Task<void> {
          if (!d || !d->m_ports.ask) co_return;
          // Used in both the question and the later toast, so the two match even if the number of
          // notes changes in between.
          const QString what = many ? u"these notes"_s : u"this note"_s;
          SharingQuestion q{u"Remove "_s + name + u" from "_s + what + u'?',
                            many ? name + u" stops seeing these notes, and they leave "_s + name +
                                          u"’s devices. They stay in your notes, with everything "_s + name +
                                          u" wrote."_s
                                    : name + u" stops seeing this note, and it leaves their devices. It stays in "
                                             u"your notes, with everything "_s +
                                          name + u" wrote."_s,
                            u"Remove"_s, std::nullopt};
          auto ask = d->m_ports.ask;
          const std::optional<bool> yes = co_await ask(q);
          if (!yes || !*yes || !d) co_return;
          QPointer<sharing::SharingController> c = d->m_ports.sharing;
          const QString spaceId = d->m_spaceId;
          const std::optional<sharing::Space> space = c ? c->spaceById(spaceId) : std::nullopt;
          std::function<QCoro::Task<void>()> removal = [c, space, m]() -> QCoro::Task<void> {
            if (c && space) co_await c->removePersonFromSpace(*space, m.email);
          };
          const std::optional<QString> quiet;
          const bool ok = co_await d->run(removal, quiet);
          if (!ok || !d || !d->m_ports.toast) co_return;
          ToastConfig toast;
          toast.message = u"Removed "_s + name + u" from "_s + what;
          toast.actionLabel = u"Undo"_s;
          auto rootToasts = d->m_ports.toast;
          // Undo can be pressed after the dialog has closed, so the closure holds copies and the
          // controller, but no pointer to the dialog. It sends a new invitation with the member's
          // former role; it does not put the membership back directly.
          toast.action = [c, spaceId, m, rootToasts] {
            std::function<QCoro::Task<QString>()> again = [c, spaceId, m]() -> QCoro::Task<QString> {
              if (!c) throw std::runtime_error("signed out");
              (void)co_await c->inviteToSpace(spaceId, m.email, m.role);
              co_return u"Invitation sent to "_s + m.email;
            };
            (void)runWithToast(rootToasts, again);
          };
          d->m_ports.toast(toast);
        }(self, member, first, several);
      }
        };
    actions.invitation = [self](InvitationChoice choice, const sharing::SentInvite &invite) {
      if (self) self->actOnInvitation(choice, invite);
    };
    const QList<CoEditor> present = m_ports.presence ? m_ports.presence(m_spaceId) : QList<CoEditor>{};
    column->addWidget(new SpaceAccessList(spaceAccessRows(*here, accountId, present, act),
                                          several ? u"Remove from these notes"_s : u"Remove from this note"_s,
                                          std::move(actions), this, m_body));
    if (owner) {
      addScaledSpacing(*column, 12);
      column->addWidget(shareText(u"Add someone by email"_s, 12, ui.textMuted, m_body));
      auto *composer = new QHBoxLayout;
      m_emailField = new QLineEdit(m_email, m_body);
      m_emailField->setObjectName(u"group-email"_s);
      m_emailField->setPlaceholderText(u"Email address"_s);
      m_emailField->setEnabled(act);
      // textEdited fires only for typing, not for text set by code, so recreating the field with
      // m_email does not loop back here. The first keystroke after a message clears it and
      // redraws, which replaces the field being typed in, so focus is given to the new one.
      connect(m_emailField, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_email = text;
        if (m_error || m_notice) {
          m_error.reset();
          m_notice.reset();
          rebuild();
          if (m_emailField) m_emailField->setFocus();
        }
      });
      connect(m_emailField, &QLineEdit::returnPressed, this, [this] { (void)invite(); });
      composer->addWidget(m_emailField, 1);
      QPushButton *role = shareButton(u"group-role"_s, sharing::roleLabel(m_role), false, m_body);
      role->setEnabled(act);
      // Only switches between viewer and member, and affects the next invitation alone. The redraw
      // updates the button's label.
      connect(role, &QPushButton::clicked, this, [this] {
        m_role = m_role == sharing::SpaceRole::viewer ? sharing::SpaceRole::member : sharing::SpaceRole::viewer;
        rebuild();
      });
      composer->addWidget(role);
      const sharing::SharingController *c = m_ports.sharing.data();
      const bool hasKey = c && c->spaces().hasSpaceKey(m_spaceId);
      QPushButton *send = shareButton(u"group-invite"_s, u"Invite"_s, true, m_body);
      send->setEnabled(act && hasKey);
      connect(send, &QPushButton::clicked, this, [this] { (void)invite(); });
      composer->addWidget(send);
      column->addLayout(composer);
      if (m_ports.poller) {
        addScaledSpacing(*column, 18);
        SpaceSectionPorts sections;
        sections.spaceId = m_spaceId;
        sections.poller = m_ports.poller;
        // Both sheets run their changes through this dialog, so they share its busy state and its
        // notice and error lines.
        sections.run = [self](std::function<QCoro::Task<void>()> action, QString sentence) {
          if (self) (void)self->run(std::move(action), std::move(sentence));
        };
        sections.ask = m_ports.ask;
        sections.copyText = m_ports.copyText;
        std::function<void(const ToastConfig &)> toasts = m_ports.toast;
        sections.toast = [toasts](const QString &text) {
          ToastConfig config;
          config.message = text;
          if (toasts) toasts(config);
        };
        // One live note needs no explanation, so scope stays empty. Two gives "both notes", and
        // five gives "all 5 notes".
        const qint64 live = here->liveNotes;
        std::optional<QString> scope;
        if (live >= 2)
          scope = u"It opens "_s + (live == 2 ? u"both notes"_s : u"all "_s + QString::number(live) + u" notes"_s) +
                  u" shared here, not only the one you are in."_s;
        column->addWidget(new LinkAccessSheet(sections, act, scope, m_body));
        // True only the first time this sheet is built: the exchange returns the old false and
        // stores true, so later redraws pass false. Without this, each redraw would count as a
        // first showing.
        column->addWidget(new JoinRequestsSheet(sections, act, m_body, !std::exchange(m_requestsFetched, true)));
      }
    }
  }
  // Messages are drawn outside the branches above, so the result of an action is still visible
  // when the space has disappeared in the meantime.
  if (m_notice) {
    QLabel *notice = shareText(*m_notice, 13, ui.textSecondary, m_body);
    notice->setObjectName(u"share-notice"_s);
    column->addWidget(notice);
  }
  if (m_error) {
    QLabel *error = shareText(*m_error, 13, ui.dangerColour(), m_body);
    error->setObjectName(u"share-error"_s);
    column->addWidget(error);
  }
  column->addStretch(1);
  auto *footer = new QHBoxLayout;
  // Owners end the share for everybody, others only leave it. When the space is gone neither
  // applies and just the Done button remains.
  if (here) {
    const bool owner = here->role == sharing::SpaceRole::owner;
    QPushButton *end = shareButton(owner ? u"stop-sharing"_s : u"leave-space"_s,
                                   owner ? u"Stop sharing"_s : u"Leave"_s, false, m_body);
    end->setEnabled(act);
    connect(end, &QPushButton::clicked, this, [this, owner] { (void)(owner ? stopSharing() : leave()); });
    footer->addWidget(end);
  }
  footer->addStretch(1);
  QPushButton *done = shareButton(u"share-done"_s, u"Done"_s, true, m_body);
  connect(done, &QPushButton::clicked, this, &ShareGroupDialog::close);
  footer->addWidget(done);
  column->addLayout(footer);
}

// Checks the space and canAct() itself, since pressing Enter comes here as well as the button. If
// sending fails, m_email is untouched, so the address is still in the field for another try.
QCoro::Task<void> ShareGroupDialog::invite() {
  if (!space() || !canAct()) co_return;
  const QString address = m_email.trimmed();
  if (!sharing::looksLikeEmail(address)) {
    m_error = u"Enter an email address."_s;
    m_notice.reset();
    rebuild();
    co_return;
  }
  // Everything needed for the request is copied before the await, so the closure never reads the
  // dialog.
  QPointer<ShareGroupDialog> self(this);
  QPointer<sharing::SharingController> c = m_ports.sharing;
  const QString spaceId = m_spaceId;
  const sharing::SpaceRole role = m_role;
  std::function<QCoro::Task<void>()> send = [c, spaceId, address, role]() -> QCoro::Task<void> {
    if (c) (void)co_await c->inviteToSpace(spaceId, address, role);
  };
  const std::optional<QString> quiet;
  const bool ok = co_await run(send, quiet);
  if (!ok || !self) co_return;
  m_email.clear();
  // Set after run() has returned, because run() clears the notice when it starts.
  m_notice = u"Invitation sent to "_s + address;
  rebuild();
}

// The notes, people and names are collected before anything is stopped, as the question, the toast
// and Undo all need the space as it was.
QCoro::Task<void> ShareGroupDialog::stopSharing() {
  const std::optional<sharing::Space> here = space();
  if (!here || !m_ports.sharing || !m_ports.ask) co_return;
  QPointer<ShareGroupDialog> self(this);
  const QList<Note> notes = visibleNotes();
  const sharing::People people = m_ports.sharing->peopleOf(*here);
  const QString accountId = m_ports.sharing->accountId();
  const qsizetype others = here->othersThan(accountId).size();
  const QString names = sharing::othersSummary(*here, accountId).value_or(u"The people here"_s);
  // Starts with a space so that it can follow the verb directly. One note named Plan gives "Stop
  // sharing “Plan”?", three give "Stop sharing 3 notes?", and none gives "Stop sharing?".
  const QString what = notes.size() == 1 ? u" “"_s + sharing::titleOrUntitled(notes.first().displayTitle()) + u"”"_s
                       : notes.size() > 1 ? u" "_s + QString::number(notes.size()) + u" notes"_s
                                          : QString();
  SharingQuestion q{u"Stop sharing"_s + what + u'?',
                    names + (others < 2 ? u" loses"_s : u" lose"_s) + u" access. "_s +
                        (notes.size() == 1  ? u"The note stays"_s
                         : notes.size() > 1 ? u"The notes stay"_s
                                            : u"Everything here stays"_s) +
                        u" in your notes, with every change."_s,
                    u"Stop sharing"_s, std::nullopt};
  auto ask = m_ports.ask;
  const std::optional<bool> yes = co_await ask(q);
  if (!yes || !*yes || !self) co_return;
  QPointer<sharing::SharingController> c = m_ports.sharing;
  const QString spaceId = m_spaceId;
  std::function<QCoro::Task<void>()> stop = [c, spaceId]() -> QCoro::Task<void> {
    if (c) co_await c->stopSharingSpace(spaceId);
  };
  const std::optional<QString> quiet;
  const bool ok = co_await run(stop, quiet);
  if (!ok || !self) co_return;
  ToastConfig toast;
  toast.message = u"Stopped sharing"_s + what;
  // Undo is offered only when there is a visible note, which also guarantees that ids.first()
  // below has an element.
  if (!notes.isEmpty()) {
    QStringList ids;
    for (const Note &note : notes) ids.append(note->id);
    toast.actionLabel = u"Undo"_s;
    auto rootToasts = m_ports.toast;
    const qsizetype count = people.size();
    toast.action = [c, ids, people, names, count, rootToasts] {
      std::function<QCoro::Task<QString>()> again = [c, ids, people, names, count]() -> QCoro::Task<QString> {
        if (!c) throw std::runtime_error("signed out");
        // The first note is shared with the old people, which yields a new space, and the others
        // are moved into it. With ids a, b and c, setPeople() takes a, then b and c go to made.id.
        // The old space id is not used again.
        const sharing::Space made = co_await c->setPeople(ids.first(), people);
        for (qsizetype i = 1; i < ids.size(); ++i) co_await c->moveNoteToSpace(ids[i], made.id);
        // Decides the wording: if at least one person is already a member of one of the notes, the
        // message says the notes are shared again, otherwise that invitations were sent.
        bool member = false;
        for (const QString &id : ids)
          for (const auto &person : people)
            if (c && c->memberOfNote(id, person.first)) member = true;
        if (member) co_return u"Shared again with "_s + names;
        co_return (count == 1 ? u"Invitation sent to "_s : u"Invitations sent to "_s) + names;
      };
      (void)runWithToast(rootToasts, again);
    };
  }
  if (m_ports.toast) m_ports.toast(toast);
  close();
}

// Leaving works on the whole space, so the question gives the number of notes when there are
// several. On success the dialog closes without a toast; on failure it stays open with the error.
QCoro::Task<void> ShareGroupDialog::leave() {
  const std::optional<sharing::Space> here = space();
  if (!here || !m_ports.sharing || !m_ports.ask) co_return;
  QPointer<ShareGroupDialog> self(this);
  const QList<Note> notes = visibleNotes();
  const QString accountId = m_ports.sharing->accountId();
  const sharing::SpaceMember *owner = here->memberById(here->ownerId);
  const QString ownerName = owner ? sharing::memberDisplayName(*owner) : QString();
  // With no visible note there is no title to quote, so the space's own title stands in.
  const QString title =
      notes.isEmpty() ? here->title(accountId) : sharing::titleOrUntitled(notes.first().displayTitle());
  SharingQuestion q = notes.size() < 2
                          ? SharingQuestion{u"Leave “"_s + title + u"”?"_s,
                                            u"You stop seeing "_s + ownerName + u"’s changes. "_s + ownerName +
                                                u" keeps the note."_s,
                                            u"Leave"_s, u"Keep a private copy in my notes"_s}
                          : SharingQuestion{u"Leave "_s + QString::number(notes.size()) + u" notes from "_s +
                                                ownerName + u'?',
                                            u"You stop seeing "_s + ownerName + u"’s changes, and "_s + ownerName +
                                                u" keeps the notes."_s,
                                            u"Leave"_s, u"Keep private copies"_s};
  auto ask = m_ports.ask;
  const std::optional<bool> keep = co_await ask(q);
  // Only an empty answer cancels. A false value means leave without keeping copies, so it must not
  // be treated as a no; it is passed on as copies.
  if (!keep || !self) co_return;
  QPointer<sharing::SharingController> c = m_ports.sharing;
  const QString spaceId = m_spaceId;
  const bool copies = *keep;
  std::function<QCoro::Task<void>()> go = [c, spaceId, copies]() -> QCoro::Task<void> {
    if (c) co_await c->leaveSpace(spaceId, copies);
  };
  const std::optional<QString> quiet;
  const bool ok = co_await run(go, quiet);
  if (ok && self) close();
}

// Hands the ports to showSharePanel(), which passes them back to the factory with the panel. The
// dialog is created as a child of that panel, so Qt deletes it along with the panel.
QPointer<PopoverRoute> showShareGroupDialog(QWidget *context, const QString &spaceId, ShareDialogPorts ports) {
  return showSharePanel(context, u"share-group-dialog"_s, std::move(ports),
                        [spaceId](const ShareDialogPorts &p, QWidget *panel) {
                          panel->setAutoFillBackground(true);
                          return new ShareGroupDialog(spaceId, p, panel);
                        });
}

}  // namespace tuvo
