/*
 * Shows the two dialogs for joining a shared space, one for a link and one for an invitation, and
 * runs their network steps as coroutines. Each dialog draws itself from a few state members by
 * clearing and refilling its content and buttons. The constructor draws the busy state and starts
 * loading; a press starts an action through run(), which draws once before and once after it.
 * Since a dialog can close during any wait, the coroutines hold it by QPointer and check that
 * pointer before touching members again. The show functions wait until the dialog has closed.
 */
#include "ui/sharing/views/join_dialogs.h"

#include "ui/sharing/join_link_texts.h"
#include "ui/sharing/views/share_widgets.h"

#include "kit/theme/interface_scale.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/interface_lengths.h"
#include "kit/theme/views/toolkit_style.h"
#include "kit/views/popover.h"
#include "kit/views/popover_card.h"
#include "sharing/join_request_poller.h"
#include "sharing/sharing_controller.h"
#include "sharing/sharing_text.h"

#include <QCoroFuture>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPromise>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

constexpr int kJoinColumnWidth = 380;
constexpr int kJoinPadding = 20;

// Empties a holder so that a new layout can be set; Qt refuses a second layout while the first is
// there. The widgets go by deleteLater because one may be the button whose click is running this
// rebuild, and they are hidden so that they don't show until then. On a fresh holder there are no
// children and deleting the null layout does nothing.
void clearJoinDialog(QWidget *holder) {
  for (QObject *child : holder->children())
    if (child->isWidgetType()) static_cast<QWidget *>(child)->deleteLater(), static_cast<QWidget *>(child)->hide();
  delete holder->layout();
}

// Shows the dialog made by `make` over the window; completes when it closes.
QCoro::Task<void> showJoinDialog(QPointer<QWidget> context, std::function<JoinDialogFrame *()> make) {
  if (!context) co_return;
  // Shared, because both this coroutine and the close handler use it, and the handler may run when
  // the builder and the modal config are long moved away.
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  const QFuture<void> closed = promise->future();
  AppModalConfig modal;
  modal.builder = [make](PopoverRoute &route) -> QWidget * {
    QPointer<PopoverRoute> weak(&route);
    auto *panel = new RoutePanel(weak);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    JoinDialogFrame *dialog = make();
    // The route is held weakly: a dismiss button pressed after the route has gone does nothing.
    dialog->setCloseAction([weak] {
      if (weak) weak->close();
    });
    const int padding = kJoinPadding;
    const int width = kJoinColumnWidth;
    // The card is the column plus its padding on both sides: 380 + 2 * 20 = 420.
    layout->addWidget(new PopoverCard(dialog, QMargins(padding, padding, padding, padding), width + 2 * padding,
                                      nullptr, width + 2 * padding));
    panel->setFocusPolicy(Qt::StrongFocus);
    return panel;
  };
  modal.onClosed = [promise](std::optional<QVariant>) {
    if (!promise->future().isFinished()) promise->finish();
  };
  // If no modal came up, onClosed can't be relied on to run, so the promise is finished here;
  // otherwise the wait below would not end. The check skips a promise already finished by
  // onClosed.
  if (!showAppModal(context, std::move(modal)) && !promise->future().isFinished()) promise->finish();
  co_await closed;
}

}  // namespace

// Builds only the fixed frame. rebuild() calls pure virtual methods, which can't be reached while
// the base is under construction, so each subclass calls it from its own constructor once its
// members are set.
JoinDialogFrame::JoinDialogFrame(const QString &key, const QString &title, JoinDialogPorts ports, QWidget *parent)
    : QWidget(parent), m_ports(std::move(ports)) {
  setObjectName(key);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  setScaledSpacing(*column, 12);
  column->addWidget(shareText(title, 17, currentUiTheme(this).text, this, 600));
  m_content = new QWidget(this);
  m_buttons = new QWidget(this);
  column->addWidget(m_content);
  column->addWidget(m_buttons);
  setScaledFixedWidth(*this, kJoinColumnWidth);
}

void JoinDialogFrame::rebuild() {
  clearJoinDialog(m_content);
  clearJoinDialog(m_buttons);
  auto *column = new QVBoxLayout(m_content);
  column->setContentsMargins(0, 0, 0, 0);
  setScaledSpacing(*column, 8);
  fillContent(*column);
  auto *row = new QHBoxLayout(m_buttons);
  row->setContentsMargins(0, 0, 0, 0);
  row->addStretch(1);
  fillButtons(*row);
  // The new lines may be taller or shorter than the old ones, so first the dialog and then the
  // card around it take their new size. In the constructor's rebuild there may be no parent yet,
  // and then only the dialog is sized.
  adjustSize();
  if (QWidget *card = parentWidget()) card->adjustSize();
}

void JoinDialogFrame::addLine(QVBoxLayout &column, const QString &text, bool error) {
  const UiTheme &ui = currentUiTheme(this);
  QLabel *line = shareText(text, 13, error ? ui.dangerColour() : ui.textSecondary, m_content);
  line->setObjectName(error ? u"sharing-message-error"_s : u"sharing-message"_s);
  column.addWidget(line);
}

QPushButton *JoinDialogFrame::addDismiss(QLayout &row, const QString &label) {
  QPushButton *b = shareButton(u"join-dialog-dismiss"_s, label, false, m_buttons);
  connect(b, &QPushButton::clicked, this, [this] {
    // m_close is read at the press and not when the button is made: the first rebuild runs in the
    // constructor, before setCloseAction() has been called.
    if (m_close) m_close();
  });
  row.addWidget(b);
  return b;
}

// The action is taken by value so that it lives in this coroutine's frame. The captures of a
// coroutine lambda belong to the lambda object, not to its own frame, and have to last until the
// action ends.
QCoro::Task<void> JoinDialogFrame::run(std::function<QCoro::Task<void>()> action) {
  QPointer<JoinDialogFrame> self(this);
  m_busy = true;
  m_error.reset();
  // Draws the busy state, with the primary button off and the old error gone, before the first
  // wait.
  rebuild();
  std::optional<QString> failed;
  try {
    co_await action();
  } catch (...) {
    // The text is made inside the handler, where std::current_exception() still refers to the
    // failure; it stays in a local until it is known that the dialog exists.
    failed = sharing::sharingProblemText(std::current_exception());
  }
  if (!self) co_return;
  if (failed) m_error = failed;
  m_busy = false;
  rebuild();
}

QCoro::Task<std::optional<sharing::Space>> JoinDialogFrame::acceptWithTerms(QPointer<sharing::SharingController> controller,
                                                                           QString token) {
  // withTerms() may call this a second time after the terms are agreed, so the token is only read
  // and not moved out.
  std::function<QCoro::Task<sharing::Space>()> accept = [controller, token]() -> QCoro::Task<sharing::Space> {
    // Thrown rather than returned, so that run() turns it into an error line like any other
    // failure.
    if (!controller) throw std::runtime_error("no controller");
    co_return co_await controller->acceptInvite(token);
  };
  co_return co_await withTerms(accept);
}

QCoro::Task<bool> JoinDialogFrame::askTerms() {
  // With no way to ask, the terms count as declined.
  if (!m_ports.askTerms) co_return false;
  // The local copy keeps the function and its captures alive while the question is open, even if
  // the dialog and m_ports go meanwhile.
  auto ask = m_ports.askTerms;
  co_return co_await ask();
}

LinkLandingDialog::LinkLandingDialog(QString token, JoinDialogPorts ports, QWidget *parent)
    : JoinDialogFrame(u"join-link-sheet"_s, u"Join a shared space"_s, std::move(ports), parent),
      m_token(std::move(token)) {
  // m_busy starts as true, so this draws the progress bar. load() then runs on its own; dropping
  // the returned task doesn't stop it.
  rebuild();
  (void)load();
}

QCoro::Task<void> LinkLandingDialog::load() {
  QPointer<LinkLandingDialog> self(this);
  QPointer<sharing::JoinRequestPoller> poller = m_ports.poller;
  std::optional<sharing::LinkLookup> found;
  std::optional<QString> failed;
  try {
    if (!poller) throw std::runtime_error("no poller");
    found = co_await poller->lookupLink(m_token);
  } catch (...) {
    failed = sharing::sharingProblemText(std::current_exception());
  }
  if (!self) co_return;
  // A failed lookup leaves found empty, so exactly one of m_lookup and m_error is set here.
  m_lookup = found;
  m_error = failed;
  m_busy = false;
  rebuild();
}

void LinkLandingDialog::fillContent(QVBoxLayout &column) {
  if (m_lookup) {
    // Known lookup lines stay up while a join or accept is running; the progress bar is for the
    // first load, when there is nothing to show yet.
    for (const QString &line : linkLandingLines(*m_lookup)) addLine(column, line);
  } else if (m_busy) {
    auto *progress = new QProgressBar(this);
    progress->setObjectName(u"join-link-progress"_s);
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    // Adding the bar to the column moves it from the dialog to m_content, where the next rebuild
    // finds and clears it. The primary button reaches m_buttons the same way.
    column.addWidget(progress);
  }
  if (m_notice) addLine(column, *m_notice);
  if (m_error) addLine(column, *m_error, true);
}

void LinkLandingDialog::fillButtons(QLayout &row) {
  const LinkLandingButtons buttons = linkLandingButtons(m_lookup);
  addDismiss(row, buttons.dismiss);
  if (buttons.action == LinkLandingButtons::Action::none) return;
  QPushButton *go = shareButton(buttons.primaryKey, buttons.primary, true, this);
  // Off while an action runs, so a second press can't start another beside it.
  go->setEnabled(!m_busy);
  const bool joining = buttons.action == LinkLandingButtons::Action::join;
  connect(go, &QPushButton::clicked, this, [this, joining] { (void)(joining ? join() : accept()); });
  row.addWidget(go);
}

QCoro::Task<void> LinkLandingDialog::join() {
  QPointer<LinkLandingDialog> self(this);
  QPointer<sharing::JoinRequestPoller> poller = m_ports.poller;
  const QString token = m_token;
  std::function<QCoro::Task<void>()> action = [self, poller, token]() -> QCoro::Task<void> {
    if (!poller || !self) co_return;
    std::function<QCoro::Task<sharing::LinkLookup>()> ask = [poller, token]() -> QCoro::Task<sharing::LinkLookup> {
      if (!poller) throw std::runtime_error("no poller");
      co_return co_await poller->requestToJoin(token);
    };
    const std::optional<sharing::LinkLookup> back = co_await self->withTerms(ask);
    // No answer means that the terms were declined or the dialog went; the earlier lookup then
    // stays as it was.
    if (!self || !back) co_return;
    // Read before m_lookup is replaced. The notice appears only on the step into membership: a
    // person who was already a member and asks again gets none.
    const bool wasIn = self->m_lookup && self->m_lookup->status == sharing::JoinStatus::member;
    if (!wasIn && back->status == sharing::JoinStatus::member) self->m_notice = QString::fromUtf16(kNotesArrive);
    self->m_lookup = back;
  };
  co_await run(action);
}

QCoro::Task<void> LinkLandingDialog::accept() {
  QPointer<LinkLandingDialog> self(this);
  // Copied before run() starts, so the action doesn't depend on m_lookup staying unchanged during
  // its waits.
  const std::optional<QString> invite = m_lookup ? m_lookup->inviteToken : std::nullopt;
  QPointer<sharing::SharingController> controller = m_ports.sharing;
  std::function<QCoro::Task<void>()> action = [self, invite, controller]() -> QCoro::Task<void> {
    if (!invite || !controller) co_return;
    const QString token = *invite;
    if (!self) co_return;
    const std::optional<sharing::Space> joined = co_await self->acceptWithTerms(controller, token);
    if (!self || !joined || !self->m_lookup) co_return;
    // There is no new lookup after accepting; the one held is changed in place, and the rebuild at
    // the end of run() draws its lines and buttons from it.
    self->m_lookup->status = sharing::JoinStatus::member;
    self->m_notice = u"Joined. "_s + QString::fromUtf16(kNotesArrive);
  };
  co_await run(action);
}

InvitationSheet::InvitationSheet(QString token, JoinDialogPorts ports, QWidget *parent)
    : JoinDialogFrame(u"invitation-sheet"_s, u"An invitation"_s, std::move(ports), parent), m_token(std::move(token)) {
  // News from the controller redraws the sheet. With this as the receiver, Qt drops the connection
  // when the sheet is destroyed.
  if (m_ports.sharing) connect(m_ports.sharing, &Observable::changed, this, &InvitationSheet::rebuild);
  rebuild();
  (void)load();
}

// Searched anew at each call instead of being stored, so an invitation that leaves the
// controller's list also loses its Accept button at the next rebuild.
std::optional<sharing::ReceivedInvite> InvitationSheet::invite() const {
  if (!m_ports.sharing) return std::nullopt;
  for (const sharing::ReceivedInvite &each : m_ports.sharing->receivedInvites())
    if (each.token == m_token) return each;
  return std::nullopt;
}

QCoro::Task<void> InvitationSheet::load() {
  QPointer<InvitationSheet> self(this);
  QPointer<sharing::SharingController> controller = m_ports.sharing;
  try {
    if (controller) co_await controller->refreshAll();
  } catch (...) {
    // Judged by the invitations already held.
  }
  if (!self) co_return;
  // Cleared after a failed refresh too, so the sheet doesn't stay on its progress bar.
  m_busy = false;
  rebuild();
}

void InvitationSheet::fillContent(QVBoxLayout &column) {
  const std::optional<QString> line = invitationSheetLine(invite(), m_joined, m_busy);
  if (line) {
    addLine(column, *line);
  } else {
    auto *progress = new QProgressBar(this);
    progress->setObjectName(u"invitation-progress"_s);
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    column.addWidget(progress);
  }
  if (m_error) addLine(column, *m_error, true);
}

void InvitationSheet::fillButtons(QLayout &row) {
  // m_joined is needed beside the lookup: after accepting, the sheet says Done even if the
  // controller still lists the invitation.
  const bool offered = invite() && !m_joined;
  addDismiss(row, offered ? u"Not now"_s : u"Done"_s);
  if (!offered) return;
  QPushButton *go = shareButton(u"invitation-accept"_s, u"Accept"_s, true, this);
  go->setEnabled(!m_busy);
  connect(go, &QPushButton::clicked, this, [this] { (void)accept(); });
  row.addWidget(go);
}

QCoro::Task<void> InvitationSheet::accept() {
  QPointer<InvitationSheet> self(this);
  QPointer<sharing::SharingController> controller = m_ports.sharing;
  const QString token = m_token;
  std::function<QCoro::Task<void>()> action = [self, controller, token]() -> QCoro::Task<void> {
    if (!self) co_return;
    const std::optional<sharing::Space> joined = co_await self->acceptWithTerms(controller, token);
    // Set only when a space came back. A failure ends in run() as an error line, and declined
    // terms leave Accept there for another try.
    if (self && joined) self->m_joined = true;
  };
  co_await run(action);
}

QCoro::Task<void> showLinkLandingDialog(QPointer<QWidget> context, QString token, JoinDialogPorts ports) {
  // Token and ports are captured by value because the dialog is made later, inside the modal's
  // builder. It is made without a parent; the card it is put in takes it.
  std::function<JoinDialogFrame *()> make = [token, ports] { return new LinkLandingDialog(token, ports); };
  co_await showJoinDialog(context, make);
}

QCoro::Task<void> showInvitationSheet(QPointer<QWidget> context, QString token, JoinDialogPorts ports) {
  std::function<JoinDialogFrame *()> make = [token, ports] { return new InvitationSheet(token, ports); };
  co_await showJoinDialog(context, make);
}

}  // namespace tuvo
