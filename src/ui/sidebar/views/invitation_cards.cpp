/*
 * Shows the invitations a controller has received as cards and runs accept, decline and block on
 * them. Cards are throwaway views: a change in the controller, the config or the busy mark removes
 * them and builds new ones. An action marks the list busy, shows a progress toast and waits on a
 * future, while a shared run object carries it to its end even if the list is destroyed. One
 * action runs at a time, and a demand to agree to terms may put a single retry in its middle. A
 * body widget places the cards above the notes list and gives them at most half of its height.
 */
#include "ui/sidebar/views/invitation_cards.h"

#include "kit/icon_set.h"
#include "kit/toast_center.h"
#include "kit/views/app_icon_button.h"
#include "kit/views/menu_view.h"
#include "kit/views/toast_view.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"
#include "kit/theme/views/interface_lengths.h"

#include <QFontMetrics>
#include <QFutureWatcher>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tuvo {

namespace {

constexpr int kInviteAvatar = 28;

// The inviter's initial in a circle.
class InvitationInitial final : public QWidget {
public:
  InvitationInitial(QString initial, QWidget *parent) : QWidget(parent), m_initial(std::move(initial)) {
    setScaledFixedSize(*this, kInviteAvatar, kInviteAvatar);
  }

protected:
  void paintEvent(QPaintEvent *) override {
    const UiTheme &ui = currentUiTheme(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ui.accentFill.toQColor());
    // At 28 by 28 the circle runs from 0.5 to 27.5, so its smoothed edge is not cut off at the
    // widget's border.
    p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    QFont f = font();
    f.setPixelSize(12);
    f.setWeight(QFont::DemiBold);
    p.setFont(f);
    p.setPen(ui.accentText.toQColor());
    p.drawText(rect(), Qt::AlignCenter, m_initial);
  }

private:
  QString m_initial;
};

// The parent owns the returned button. The key becomes its object name, so callers put the
// invite's token in it to tell the buttons of different cards apart.
QPushButton *invitationButton(const QString &text, const QString &key, bool filled, QWidget *parent) {
  auto *button = new QPushButton(text, parent);
  button->setObjectName(key);
  button->setProperty("buttonKind", filled ? QStringLiteral("filled") : QStringLiteral("text"));
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

}  // namespace

// ---- InvitationCard

InvitationCard::InvitationCard(Inputs inputs, QWidget *parent) : QFrame(parent), m_in(std::move(inputs)) {
  // Refers to the member, because the parameter has already been moved from.
  const sharing::ReceivedInvite &invite = m_in.invite;
  setObjectName(QStringLiteral("sidebar-invite-") + invite.token);
  m_initial = invitationInitial(invite);

  auto *column = new QVBoxLayout(this);
  setScaledMargins(*column, 12, 10, 8, 10);
  setScaledSpacing(*column, 8);
  auto *top = new QHBoxLayout();
  setScaledSpacing(*top, 10);
  m_avatar = new InvitationInitial(m_initial, this);
  top->addWidget(m_avatar, 0, Qt::AlignTop);
  auto *texts = new QVBoxLayout();
  setScaledSpacing(*texts, 2);
  // Inviter and space names are theirs: shown as typed, never as markup.
  m_headline = new QLabel(invitationHeadline(invite), this);
  m_headline->setTextFormat(Qt::PlainText);
  m_headline->setWordWrap(true);
  QFont strong = m_headline->font();
  strong.setWeight(QFont::Medium);
  m_headline->setFont(strong);
  m_detail = new QLabel(this);
  m_detail->setTextFormat(Qt::PlainText);
  // The tiny minimum and the Ignored policy let the layout make the label narrower than its text,
  // so a long address does not widen the card. elideDetail then cuts the text to the width that
  // was given.
  setScaledMinimumWidth(*m_detail, 1);
  m_detail->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  m_detail->setForegroundRole(QPalette::PlaceholderText);
  texts->addWidget(m_headline);
  texts->addWidget(m_detail);
  top->addLayout(texts, 1);
  AppIconButtonConfig more;
  more.icon = iconMoreVertical();
  more.tooltip = QStringLiteral("More");
  if (!m_in.busy && m_in.onMore) {
    more.onPressed = [this] {
      // The copy keeps the callback alive should the call lead to this card's removal. The point
      // passed on is the button's bottom right corner in global coordinates.
      const auto onMore = m_in.onMore;
      onMore(m_more->mapToGlobal(QPoint(m_more->width(), m_more->height())));
    };
  }
  m_more = new AppIconButton(more, this);
  m_more->setObjectName(QStringLiteral("sidebar-invite-more-") + invite.token);
  top->addWidget(m_more, 0, Qt::AlignTop);
  column->addLayout(top);

  m_buttons = new QGridLayout();
  setScaledSpacing(*m_buttons, 6);
  // Column 0 stays empty and takes the spare width, which pushes the buttons in columns 1 and 2 to
  // the right.
  m_buttons->setColumnStretch(0, 1);
  m_decline = invitationButton(QStringLiteral("Decline"), QStringLiteral("sidebar-invite-decline-") + invite.token,
                               false, this);
  m_accept =
      invitationButton(QStringLiteral("Accept"), QStringLiteral("sidebar-invite-accept-") + invite.token, true, this);
  // A change of the busy mark reaches the buttons through a new card made by rebuild, not through
  // this one.
  m_decline->setEnabled(!m_in.busy && bool(m_in.onDecline));
  m_accept->setEnabled(!m_in.busy && bool(m_in.onAccept));
  connect(m_decline, &QPushButton::clicked, this, [this] {
    // Called through a copy, because the handler goes on to setBusy, which rebuilds the list and
    // schedules this card for deletion while the click is still being delivered.
    const auto onDecline = m_in.onDecline;
    if (!m_in.busy && onDecline) onDecline();
  });
  connect(m_accept, &QPushButton::clicked, this, [this] {
    const auto onAccept = m_in.onAccept;
    if (!m_in.busy && onAccept) onAccept();
  });
  // Puts the buttons into the grid for the first time. Side by side is only a first guess, which
  // resizeEvent corrects once the width is known.
  placeButtons(false);
  column->addLayout(m_buttons);
  elideDetail();
}

// Depends on the label's current width, so it runs again on each resize. The tooltip holds the
// full text only while the label is cut, and is cleared otherwise.
void InvitationCard::elideDetail() {
  const QString full = invitationDetail(m_in.invite);
  // Before the first layout the label has no useful width; the large number then leaves the text
  // whole.
  const int room = m_detail->width() > 1 ? m_detail->width() : 10000;
  m_detail->setText(QFontMetrics(m_detail->font()).elidedText(full, Qt::ElideRight, room));
  // The address is theirs: escaped inside a tag so that the tooltip never reads it as markup.
  m_detail->setToolTip(m_detail->text() == full ? QString()
                                                : QStringLiteral("<span>%1</span>").arg(full.toHtmlEscaped()));
}

void InvitationCard::placeButtons(bool wrapped) {
  // The count lets the first call through, when the grid is still empty and m_wrapped may already
  // equal the argument. Later calls without a change stop here, so a resize does not disturb the
  // layout for nothing.
  if (m_buttons->count() > 0 && wrapped == m_wrapped) return;
  m_wrapped = wrapped;
  m_buttons->removeWidget(m_decline);
  m_buttons->removeWidget(m_accept);
  // Side by side, Decline is in column 1 and Accept in column 2 of row 0. Wrapped, both are in
  // column 2, Accept in row 1.
  m_buttons->addWidget(m_decline, 0, wrapped ? 2 : 1, Qt::AlignRight);
  m_buttons->addWidget(m_accept, wrapped ? 1 : 0, 2, Qt::AlignRight);
}

void InvitationCard::resizeEvent(QResizeEvent *event) {
  QFrame::resizeEvent(event);
  // Side by side while both fit, else Accept goes under Decline.
  const QMargins margins = contentsMargins() + layout()->contentsMargins();
  // With hints of 80 and 70 and a spacing of 6 the buttons need 156: an inner width of 156 keeps
  // them in one row, 155 wraps them.
  const int both = m_decline->sizeHint().width() + m_buttons->spacing() + m_accept->sizeHint().width();
  placeButtons(width() - margins.left() - margins.right() < both);
  elideDetail();
}

void InvitationCard::paintEvent(QPaintEvent *) {
  const UiTheme &ui = currentUiTheme(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  // The half-pixel inset puts the one-pixel border on pixel centres, so it stays sharp and inside
  // the widget.
  shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
  p.fillPath(shape, ui.raisedFill().toQColor());
  p.strokePath(shape, QPen(ui.cardBorder.toQColor(), 1));
}

// ---- SidebarInvitations

// One action of the list, kept alive by its continuations: the toasts finish even when the
// list is gone by then.
struct InvitationRun {
  // Turns null when the list is destroyed, so each step that follows a wait has to read it again.
  QPointer<SidebarInvitations> list;
  QString token;
  SidebarInvitations::Action action;
  QString successText;
  QString progressText;
  // Set for accepting alone; success then also calls the list's joined callback.
  bool join = false;
  // Limits the run to one retry after the terms; a second demand for them ends as an ordinary
  // failure.
  bool retried = false;
  ToastHandle toast;
};

SidebarInvitations::SidebarInvitations(SidebarInvitationsConfig config, QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("sidebar-invitations"));
  m_column = new QVBoxLayout(this);
  setScaledMargins(*m_column, 8, 8, 8, 8);
  setScaledSpacing(*m_column, 8);
  // Comes last, because it builds cards into the column layout made above.
  setConfig(std::move(config));
}

void SidebarInvitations::setConfig(SidebarInvitationsConfig config) {
  // Worked out before the old config is replaced. The test of m_listening covers the first call,
  // when nothing is connected yet; with the same controller the connection is kept, so rebuild is
  // not connected twice.
  const bool sameController = config.controller == m_config.controller && m_listening;
  m_config = std::move(config);
  if (!sameController) {
    disconnect(m_listening);
    if (m_config.controller)
      m_listening = connect(m_config.controller, &Observable::changed, this, &SidebarInvitations::rebuild);
  }
  rebuild();
}

// Searches the current cards only. An outgoing card with the same name may still exist until its
// deferred deletion, but rebuild has dropped it from m_cards.
InvitationCard *SidebarInvitations::cardOf(const QString &token) const {
  for (InvitationCard *card : m_cards) {
    if (card->objectName() == QStringLiteral("sidebar-invite-") + token) return card;
  }
  return nullptr;
}

void SidebarInvitations::rebuild() {
  // A card may be the sender of the tap that led here: it goes once the tap is done.
  for (InvitationCard *card : std::as_const(m_cards)) {
    m_column->removeWidget(card);
    card->hide();
    card->deleteLater();
  }
  m_cards.clear();
  InvitationsController *controller = m_config.controller;
  if (!controller) return;
  // One running action disables the buttons on each card, not just on its own, since
  // runInvitationAction would refuse a second one.
  const bool busy = m_busyToken.has_value();
  for (const sharing::ReceivedInvite &invite : controller->receivedInvites()) {
    InvitationCard::Inputs in;
    in.invite = invite;
    in.busy = busy;
    // The invite is captured by value, because the controller's list may change before the click.
    // The controller is read from the config at the click, so a replaced one is respected and a
    // missing one ends it quietly.
    in.onAccept = [this, invite] {
      InvitationsController *c = m_config.controller;
      if (!c) return;
      runInvitationAction(
          invite, [c, token = invite.token] { return c->acceptInvite(token); },
          QStringLiteral("Joined. The notes arrive when someone already sharing them next opens Tuvo Notes."),
          QStringLiteral("Joining…"), true);
    };
    in.onDecline = [this, invite] {
      InvitationsController *c = m_config.controller;
      if (!c) return;
      runInvitationAction(
          invite, [c, token = invite.token] { return c->declineInvite(token); }, QStringLiteral("Invitation declined"),
          QStringLiteral("Declining…"), false);
    };
    in.onMore = [this, invite](QPoint at) { showInvitationMenu(invite, at); };
    auto *card = new InvitationCard(std::move(in), this);
    m_column->addWidget(card);
    card->show();
    m_cards.append(card);
  }
  updateGeometry();
}

void SidebarInvitations::setBusy(std::optional<QString> token) {
  m_busyToken = std::move(token);
  rebuild();
}

namespace {

// Declared ahead because the two functions call each other: a retry after the terms goes back to
// waiting.
void finishInvitationRun(const std::shared_ptr<InvitationRun> &run, const QFuture<SharingOutcome> &done);

void awaitInvitationRun(const std::shared_ptr<InvitationRun> &run) {
  // The action stays in the run and is not used up, since a retry calls it a second time.
  const QFuture<SharingOutcome> future = run->action();
  // No parent: the answer is handled even when the list went away meanwhile.
  auto *watcher = new QFutureWatcher<SharingOutcome>();
  QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [run, watcher] {
    // Without a parent the watcher has to arrange its own deletion. It is deferred, as its signal
    // is still being delivered and its future is read on the next line.
    watcher->deleteLater();
    finishInvitationRun(run, watcher->future());
  });
  // Set after connecting, so that the end of a future that is already finished is not missed.
  watcher->setFuture(future);
}

void endInvitationRun(const std::shared_ptr<InvitationRun> &run) {
  if (SidebarInvitations *list = run->list.data()) {
    // Clears the mark only while it still carries this run's token, so a run cannot release the
    // mark of another.
    if (list->busyToken() == run->token) list->clearBusy();
  }
}

void finishInvitationRun(const std::shared_ptr<InvitationRun> &run, const QFuture<SharingOutcome> &done) {
  SharingOutcome outcome;
  // A cancelled or empty future has no result to read, so it is turned into a failure before
  // result() is called.
  if (done.isCanceled() || done.resultCount() == 0)
    outcome = SharingFailure{QString(), QStringLiteral("Something went wrong. Try again.")};
  else
    outcome = done.result();

  // An outcome that tests false carries no failure. The toast is updated even when the list is
  // gone; the joined callback needs the list.
  if (!outcome) {
    run->toast.update(run->successText);
    SidebarInvitations *list = run->list.data();
    if (run->join && list) {
      const std::function<void()> onJoined = list->joinedCallback();
      if (onJoined) onJoined();
    }
    endInvitationRun(run);
    return;
  }
  // The progress toast goes away while the question is open, but the busy mark stays, so no other
  // action can start meanwhile. Agreeing runs the same action again under a new toast; declining
  // ends the run without an error message.
  if (outcome->code == kSharingTermsRequired && !run->retried) {
    SidebarInvitations *list = run->list.data();
    const auto terms = list ? list->termsDialog() : nullptr;
    if (list && terms) {
      run->toast.dismiss();
      terms(list, [run](bool agreed) {
        // Read afresh, because the list may have been destroyed while the question was open.
        SidebarInvitations *still = run->list.data();
        if (!agreed || !still) return endInvitationRun(run);
        run->retried = true;
        run->toast = showProgressToast(still, run->progressText);
        awaitInvitationRun(run);
      });
      return;
    }
    if (!list) {
      // Nobody is left to ask: the spinning toast would never end.
      run->toast.dismiss();
      return;
    }
  }
  // Reached by ordinary failures, by a second demand for the terms, and when the list has no
  // dialog to ask with.
  run->toast.fail(outcome->text);
  endInvitationRun(run);
}

}  // namespace

void SidebarInvitations::clearBusy() {
  setBusy(std::nullopt);
}

void SidebarInvitations::runInvitationAction(const sharing::ReceivedInvite &invite, Action action,
                                             const QString &successText, const QString &progressText, bool join) {
  // Refuses a second action while one runs, so the busy token stands for at most one run.
  if (m_busyToken || !action) return;
  // This rebuilds the cards while invite may still refer into a callback held by one of them. The
  // deferred deletion and the copies made in the click handlers keep it valid for the lines below.
  setBusy(invite.token);
  auto run = std::make_shared<InvitationRun>();
  run->list = this;
  run->token = invite.token;
  run->action = std::move(action);
  run->successText = successText;
  run->progressText = progressText;
  run->join = join;
  run->toast = showProgressToast(this, progressText);
  // Comes after the toast is stored, because the end of the run writes to it.
  awaitInvitationRun(run);
}

void SidebarInvitations::showInvitationMenu(const sharing::ReceivedInvite &invite, QPoint globalPosition) {
  const QString who = inviterDisplayName(invite);
  QList<MenuEntry> entries;
  MenuEntry report;
  report.action = MenuAction{QStringLiteral("report"), QStringLiteral("Report…"), {}, {}, false, true, {}};
  report.key = QStringLiteral("invite-report-") + invite.token;
  entries.append(report);
  MenuEntry block;
  block.action = MenuAction{QStringLiteral("block"), QStringLiteral("Block ") + who, {}, {}, false, true, {}};
  block.key = QStringLiteral("invite-block-") + invite.token;
  entries.append(block);
  ContextMenuConfig menu;
  menu.globalPosition = globalPosition;
  menu.entries = entries;
  // The menu may answer after the list is gone, hence the guarded pointer. An answer without an id
  // means that nothing was chosen.
  QPointer<SidebarInvitations> self(this);
  menu.onResult = [self, invite, who](std::optional<QString> id) {
    SidebarInvitations *list = self.data();
    if (list == nullptr || !id) return;
    list->runMenuChoice(*id, invite, who);
  };
  showContextMenu(this, std::move(menu));
}

// The ids must match those given to the entries in showInvitationMenu; an unknown one does
// nothing. Reporting opens a dialog and leaves the busy mark alone, while blocking runs like a
// decline, with its own toast texts.
void SidebarInvitations::runMenuChoice(const QString &id, const sharing::ReceivedInvite &invite, const QString &who) {
  if (id == QStringLiteral("report")) {
    const auto report = m_config.showReportDialog;
    if (!report) return;
    sharing::ReportTarget target;
    target.kind = sharing::ReportKind::invitation;
    target.token = invite.token;
    target.email = invite.invitedBy;
    report(this, target);
    return;
  }
  if (id != QStringLiteral("block")) return;
  InvitationsController *c = m_config.controller;
  if (!c) return;
  runInvitationAction(
      invite, [c, email = invite.invitedBy] { return c->blockPerson(email); }, QStringLiteral("Blocked ") + who,
      QStringLiteral("Blocking…"), false);
}

// ---- SidebarBody

SidebarBody::SidebarBody(QWidget *invitations, QWidget *notesList, QWidget *parent) : QWidget(parent) {
  // Without an invitations widget m_scroll stays null, which the other methods check for.
  if (invitations) {
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("sidebar-invitations-scroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area takes ownership of the widget. As it is resizable and has no sideways bar,
    // the cards follow its width and scroll only up and down.
    m_scroll->setWidget(invitations);
  }
  m_list = new QWidget(this);
  m_list->setObjectName(QStringLiteral("sidebar-note-list"));
  auto *fill = new QVBoxLayout(m_list);
  fill->setContentsMargins(0, 0, 0, 0);
  if (notesList) fill->addWidget(notesList);
  place();
}

void SidebarBody::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  place();
}

void SidebarBody::setInvitationsShown(bool shown) {
  if (!m_scroll) return;
  m_scroll->setVisible(shown);
  // The cards may have changed too.
  place();
}

void SidebarBody::place() {
  int top = 0;
  // isHidden and not isVisible: the latter is false until the window itself is shown, which would
  // make the first layout ignore the cards.
  if (m_scroll && !m_scroll->isHidden()) {
    QWidget *content = m_scroll->widget();
    // Headlines wrap, so the height depends on the width. A result of zero or less means the
    // content has no such rule, and its size hint is used instead.
    const int wanted = content ? content->heightForWidth(width()) : 0;
    const int natural = wanted > 0 ? wanted : (content ? content->sizeHint().height() : 0);
    // In a body 400 high, cards needing 300 get 200 and scroll, and the list gets the other 200.
    // Cards needing 120 get just that and leave 280.
    top = std::min(natural, height() / 2);
    m_scroll->setGeometry(0, 0, width(), top);
  }
  m_list->setGeometry(0, top, width(), std::max(0, height() - top));
}

}  // namespace tuvo
