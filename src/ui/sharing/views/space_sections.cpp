/*
 * Builds two panels for one space: the requests waiting to join and the share link with its
 * settings. Both read their state from the join request poller and rebuild their whole body when
 * it signals a change, so an action never edits the widgets it came from. Changes to the space go
 * through the `run` port as a coroutine together with the sentence for success. These coroutines
 * capture the guarded poller pointer, the space id and other values instead of the panel, since
 * the panel can be rebuilt or destroyed while they wait.
 */
#include "ui/sharing/views/space_sections.h"

#include "ui/sharing/share_dialog_model.h"
#include "ui/sharing/views/share_widgets.h"

#include "kit/theme/interface_scale.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/interface_lengths.h"
#include "kit/theme/views/toolkit_style.h"
#include "kit/views/compact_switch.h"
#include "kit/views/menu_view.h"
#include "sharing/join_request_poller.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

// Clears a body so that it can be filled again. A rebuild can start inside a signal of one of
// these children, so they are hidden now and deleted later by the event loop; until then the old
// widgets still exist beside new ones with the same object names.
void emptySection(QWidget *holder) {
  for (QObject *child : holder->children()) {
    if (!child->isWidgetType()) continue;
    static_cast<QWidget *>(child)->hide();
    child->deleteLater();
  }
  // The layout has to go at once: a widget takes one layout, and a new one would not be installed
  // while the old is there. Null is fine, as after a rebuild that had nothing to show.
  delete holder->layout();
}

QLabel *sectionHeading(const QString &title, std::optional<int> count, QWidget *parent) {
  // A count of 3 turns "Waiting to join" into "Waiting to join  3". The test is for presence, so a
  // count of 0 would be shown too, while nullopt leaves the bare title.
  QLabel *heading = shareText(count ? title + u"  "_s + QString::number(*count) : title, 12,
                              currentUiTheme(parent).textSecondary, parent, 600);
  heading->setObjectName(u"sharing-section-heading"_s);
  return heading;
}

QFrame *outlinedCard(QWidget *parent) {
  auto *card = new QFrame(parent);
  card->setFrameShape(QFrame::StyledPanel);
  return card;
}

}  // namespace

// Copying, replacing and creating a link all take their text from here, so the clipboard gets the
// same form each time.
QString shareLinkText(const sharing::ShareLink &link) { return link.url.toString(); }

JoinRequestsSheet::JoinRequestsSheet(SpaceSectionPorts ports, bool enabled, QWidget *parent, bool fetch)
    : QWidget(parent), m_ports(std::move(ports)), m_enabled(enabled) {
  setObjectName(u"join-requests"_s);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  // The rebuilt content lives in this inner widget, so the sheet and its outer layout stay in
  // place through a rebuild.
  m_body = new QWidget(this);
  column->addWidget(m_body);
  // Connected before the fetch starts, so a change it causes is not missed.
  if (m_ports.poller) connect(m_ports.poller, &Observable::changed, this, &JoinRequestsSheet::rebuild);
  if (m_ports.poller && fetch) {
    QPointer<sharing::JoinRequestPoller> poller = m_ports.poller;
    const QString spaceId = m_ports.spaceId;
    // The values come in as parameters, not captures: the lambda is a temporary that is gone after
    // this statement, while parameters are copied into the coroutine's frame. The task starts at
    // once and runs on although its handle is dropped.
    [](QPointer<sharing::JoinRequestPoller> p, QString id) -> QCoro::Task<void> {
      try {
        if (p) (void)co_await p->getRequests(id);
      } catch (...) {
        // The cache shows what it holds.
      }
    }(poller, spaceId);
  }
  // Does not wait for the fetch, so requests already known appear straight away.
  rebuild();
}

void JoinRequestsSheet::setEnabledInput(bool enabled) {
  // The buttons take their enabled state when they are built, so a real change needs a rebuild;
  // setting the same value again costs nothing.
  if (std::exchange(m_enabled, enabled) != enabled) rebuild();
}

void JoinRequestsSheet::rebuild() {
  emptySection(m_body);
  const sharing::JoinRequestPoller *poller = m_ports.poller.data();
  const QList<sharing::JoinRequest> requests = poller ? poller->requestsOf(m_ports.spaceId) : QList<sharing::JoinRequest>{};
  // With no requests, or with the poller gone, the whole sheet hides, heading included. It shows
  // itself again at the rebuild that finds the first request.
  setVisible(!requests.isEmpty());
  if (requests.isEmpty()) return;
  const UiTheme &ui = currentUiTheme(this);
  auto *column = new QVBoxLayout(m_body);
  setScaledMargins(*column, 0, 12, 0, 0);
  setScaledSpacing(*column, 6);
  column->addWidget(sectionHeading(u"Waiting to join"_s, int(requests.size()), m_body));
  QFrame *card = outlinedCard(m_body);
  auto *rows = new QVBoxLayout(card);
  for (int i = 0; i < requests.size(); ++i) {
    const sharing::JoinRequest request = requests[i];
    // Dividers stand between rows, so three requests get two.
    if (i > 0) {
      auto *divider = new QFrame(card);
      divider->setFrameShape(QFrame::HLine);
      rows->addWidget(divider);
    }
    auto *row = new QHBoxLayout;
    auto *who = new QVBoxLayout;
    QLabel *name = shareText(joinRequestPerson(request), 13, ui.text, card);
    name->setObjectName(u"join-request-name-"_s + request.userId);
    who->addWidget(name);
    // The e-mail gets its own line only when the request has a name to stand above it.
    if (request.name && !request.name->isEmpty()) who->addWidget(shareText(request.email, 12, ui.textSecondary, card));
    row->addLayout(who, 1);
    QPushButton *approveOne = shareButton(u"join-request-approve-"_s + request.userId, u"Approve"_s, false, card);
    approveOne->setEnabled(m_enabled);
    connect(approveOne, &QPushButton::clicked, this, [this, request] { approve({request}); });
    row->addWidget(approveOne);
    QPushButton *declineOne = shareButton(u"join-request-decline-"_s + request.userId, u"×"_s, false, card);
    declineOne->setToolTip(u"Decline request"_s);
    declineOne->setAccessibleName(u"Decline request"_s);
    declineOne->setEnabled(m_enabled);
    // The dropped task keeps running on its own through the question and the answer.
    connect(declineOne, &QPushButton::clicked, this, [this, request] { (void)decline(request); });
    row->addWidget(declineOne);
    rows->addLayout(row);
  }
  column->addWidget(card);
  // With a single request the row's own button already does the same.
  if (requests.size() >= 2) {
    QPushButton *all = shareButton(u"join-requests-approve-all"_s, u"Approve all "_s + QString::number(requests.size()),
                                   false, m_body);
    all->setProperty("buttonKind", u"tonal"_s);
    all->setEnabled(m_enabled);
    // Holds the list as drawn, so the click approves the people counted on the button and nobody
    // who asked later.
    connect(all, &QPushButton::clicked, this, [this, requests] { approve(requests); });
    auto *left = new QHBoxLayout;
    left->addWidget(all);
    left->addStretch(1);
    column->addLayout(left);
  }
}

// Serves both the single button, with a list of one, and the button for all. The ids and the
// success sentence are taken from `chosen` before the operation starts, so later changes to the
// request list do not affect them.
void JoinRequestsSheet::approve(const QList<sharing::JoinRequest> &chosen) {
  if (!m_ports.run || chosen.isEmpty()) return;
  QStringList ids;
  for (const sharing::JoinRequest &request : chosen) ids.append(request.userId);
  QPointer<sharing::JoinRequestPoller> poller = m_ports.poller;
  const QString spaceId = m_ports.spaceId;
  m_ports.run(
      [poller, spaceId, ids]() -> QCoro::Task<void> {
        if (!poller) co_return;
        (void)co_await poller->approveRequests(spaceId, ids);
      },
      approvedSentence(chosen));
}

// The request comes by value because the coroutine outlives the click handler, and perhaps the
// button that held it.
QCoro::Task<void> JoinRequestsSheet::decline(sharing::JoinRequest request) {
  if (!m_ports.ask || !m_ports.run) co_return;
  // The host rebuilds its sections at every change, also while the question is open: what the
  // answer needs is taken now, and the host's runner knows whether the host is still there.
  const SectionRunner run = m_ports.run;
  QPointer<sharing::JoinRequestPoller> poller = m_ports.poller;
  const QString spaceId = m_ports.spaceId;
  const QString userId = request.userId;
  const SharingQuestion question{u"Decline this request?"_s,
                                 request.email + u" cannot use this link again. You can still invite them by email."_s,
                                 u"Decline"_s, std::nullopt};
  auto ask = m_ports.ask;
  // From here on only locals may be used, as `this` can be gone by the time the answer arrives.
  const std::optional<bool> answer = co_await ask(question);
  // No answer counts the same as a no: nothing is sent.
  if (!answer || !*answer) co_return;
  run(
      [poller, spaceId, userId]() -> QCoro::Task<void> {
        if (poller) co_await poller->declineRequest(spaceId, userId);
      },
      u"Request declined"_s);
}

LinkAccessSheet::LinkAccessSheet(SpaceSectionPorts ports, bool enabled, std::optional<QString> scopeLine,
                                 QWidget *parent)
    : QWidget(parent), m_ports(std::move(ports)), m_enabled(enabled), m_scopeLine(std::move(scopeLine)) {
  setObjectName(u"space-link-panel"_s);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  m_body = new QWidget(this);
  column->addWidget(m_body);
  if (sharing::JoinRequestPoller *poller = m_ports.poller.data()) {
    connect(poller, &Observable::changed, this, &LinkAccessSheet::rebuild);
    // Started without waiting and after the connection above, so a change signalled by the load
    // redraws the panel. The rebuild below shows what is known until then.
    if (!poller->hasShareLink(m_ports.spaceId)) (void)poller->loadShareLinkQuietly(m_ports.spaceId);
  }
  rebuild();
}

// Gives nullopt both without a poller and without a link; the panel treats the two alike.
std::optional<sharing::ShareLink> LinkAccessSheet::currentLink() const {
  const sharing::JoinRequestPoller *poller = m_ports.poller.data();
  return poller ? poller->shareLinkOf(m_ports.spaceId) : std::nullopt;
}

void LinkAccessSheet::setEnabledInput(bool enabled) {
  if (std::exchange(m_enabled, enabled) != enabled) rebuild();
}

// Makes the menu and copy buttons anew and points the members at them. placeCopyButton and
// openMenu work through those members, so all three must be set before placeCopyButton runs below.
void LinkAccessSheet::rebuild() {
  emptySection(m_body);
  const std::optional<sharing::ShareLink> link =
      currentLink();
  const UiTheme &ui = currentUiTheme(this);
  auto *column = new QVBoxLayout(m_body);
  setScaledMargins(*column, 0, 12, 0, 0);
  setScaledSpacing(*column, 6);
  column->addWidget(sectionHeading(u"Share with a link"_s, std::nullopt, m_body));
  QFrame *card = outlinedCard(m_body);
  auto *inside = new QVBoxLayout(card);
  m_menuColumn = new QVBoxLayout;
  m_menuButton = shareButton(u"link-access"_s, linkAccessLabel(linkAccessOf(link)), false, card);
  addDropChevron(m_menuButton);
  m_menuButton->setToolTip(u"Who the link lets in"_s);
  m_menuButton->setEnabled(m_enabled);
  connect(m_menuButton, &QPushButton::clicked, this, &LinkAccessSheet::openMenu);
  m_copyButton = shareButton(u"link-copy"_s, u"Copy link"_s, true, card);
  m_copyButton->setEnabled(m_enabled);
  connect(m_copyButton, &QPushButton::clicked, this, &LinkAccessSheet::copyLink);
  inside->addLayout(m_menuColumn);
  placeCopyButton();
  QLabel *description = shareText(linkDescription(link), 13, ui.textSecondary, card);
  description->setObjectName(u"link-description"_s);
  inside->addWidget(description);
  if (m_scopeLine) inside->addWidget(shareText(*m_scopeLine, 13, ui.textSecondary, card));
  // Approval and replacement need an existing link; without one the card ends after the texts
  // above.
  if (link) {
    auto *row = new QHBoxLayout;
    auto *approval = new QPushButton(card);
    approval->setObjectName(u"link-approval"_s);
    approval->setProperty("buttonKind", u"text"_s);
    approval->setCheckable(true);
    approval->setChecked(link->approval);
    approval->setAccessibleName(u"Approve people before they join"_s);
    approval->setEnabled(m_enabled);
    auto *inner = new QHBoxLayout(approval);
    inner->setContentsMargins(0, 0, 0, 0);
    // Just an indicator: the button around it takes the click and the keyboard focus, and the
    // mouse passes through the switch.
    auto *toggle = new CompactSwitch(link->approval, approval);
    toggle->setObjectName(u"compact-switch-indicator"_s);
    toggle->setAttribute(Qt::WA_TransparentForMouseEvents);
    inner->addWidget(toggle);
    inner->addWidget(shareText(u"Approve people before they join"_s, 13, m_enabled ? ui.text : ui.textMuted, approval), 1);
    setScaledMinimumHeight(*approval, 36);
    // The click asks for the opposite of the state drawn here, not of the button's own checked
    // state, which Qt has already flipped by then. With approval on, `was` is true and `now`
    // false, so the second sentence is used.
    const bool was = link->approval;
    connect(approval, &QPushButton::clicked, this, [this, was] {
      QPointer<sharing::JoinRequestPoller> poller = m_ports.poller;
      const QString spaceId = m_ports.spaceId;
      const bool now = !was;
      m_ports.run(
          [poller, spaceId, now]() -> QCoro::Task<void> {
            // Passes the approval and no role; the menu's update in chooseLinkAccess does the
            // reverse.
            if (poller) (void)co_await poller->updateShareLink(spaceId, std::nullopt, now);
          },
          now ? u"People who open the link ask now, and you let each one in."_s
              : u"Anyone who opens the link joins straight away now."_s);
    });
    row->addWidget(approval, 1);
    QPushButton *replace = shareButton(u"link-replace"_s, u"Replace link"_s, false, card);
    replace->setEnabled(m_enabled);
    // The new link is made with the approval and role of the one it replaces, so changing the
    // address does not change who gets in or how.
    const bool approvalNow = link->approval;
    const sharing::SpaceRole role = link->role;
    connect(replace, &QPushButton::clicked, this, [this, approvalNow, role] {
      QPointer<sharing::JoinRequestPoller> poller = m_ports.poller;
      const QString spaceId = m_ports.spaceId;
      auto copy = m_ports.copyText;
      // The coroutine reads its captures again after the wait, so the runner has to keep this
      // function object alive until the task ends.
      m_ports.run(
          [poller, spaceId, approvalNow, role, copy]() -> QCoro::Task<void> {
            if (!poller) co_return;
            const sharing::ShareLink made = co_await poller->newShareLink(spaceId, approvalNow, role);
            // Copied inside the operation, because the new address exists only after the wait. If
            // making the link throws, the clipboard is left alone.
            if (copy) copy(shareLinkText(made));
          },
          u"New link copied. The old link no longer works."_s);
    });
    row->addWidget(replace);
    inside->addLayout(row);
  }
  column->addWidget(card);
}

// Puts the two buttons side by side in a wide window and one above the other in a narrow one. It
// can run again at any time on the same buttons, as it takes the old arrangement apart first.
void LinkAccessSheet::placeCopyButton() {
  if (!m_menuColumn || !m_menuButton || !m_copyButton) return;
  const QWidget *top = window();
  m_sideBySide = !top || top->width() >= interfaceScale().lengthPx(kSideBySideWidth);
  // Deleting a layout item does not delete its widget, so the buttons survive as children of the
  // card. A nested row is emptied before it is deleted itself.
  while (QLayoutItem *item = m_menuColumn->takeAt(0)) {
    if (QLayout *inner = item->layout()) {
      while (QLayoutItem *innerItem = inner->takeAt(0)) delete innerItem;
    }
    delete item;
  }
  if (m_sideBySide) {
    auto *row = new QHBoxLayout;
    row->addWidget(m_menuButton, 1);
    row->addWidget(m_copyButton);
    m_menuColumn->addLayout(row);
  } else {
    m_menuColumn->addWidget(m_menuButton);
    m_menuColumn->addWidget(m_copyButton);
  }
}

void LinkAccessSheet::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  // The width that counts is the window's, not the panel's, and the same threshold is used as in
  // placeCopyButton. The buttons move only when it is crossed, not at each resize step.
  const QWidget *top = window();
  const bool side = !top || top->width() >= interfaceScale().lengthPx(kSideBySideWidth);
  if (side != m_sideBySide) placeCopyButton();
}

void LinkAccessSheet::openMenu() {
  if (!m_menuButton) return;
  // Decides just the tick. What the choice leads to is worked out again from the link as it is
  // when the choice is made.
  const LinkAccess current =
      linkAccessOf(currentLink());
  QList<MenuEntry> items;
  for (LinkAccess access : {LinkAccess::invitedOnly, LinkAccess::anyoneCanView, LinkAccess::anyoneCanEdit}) {
    MenuEntry item;
    item.action.id = linkAccessName(access);
    item.action.label = linkAccessLabel(access) + (access == current ? u"  ✓"_s : QString());
    item.key = u"link-access-"_s + linkAccessName(access);
    items.append(item);
  }
  ContextMenuConfig config;
  config.globalPosition = m_menuButton->mapToGlobal(QPoint(0, m_menuButton->height()));
  config.entries = items;
  config.pausesToasts = true;
  // The host may build the panel again while the menu is open: the choice goes by the ports.
  config.onResult = [ports = m_ports](std::optional<QString> value) {
    // Closing the menu without a choice changes nothing. A value is matched against the same names
    // that served as ids above, so one that fits none does nothing either.
    if (!value) return;
    for (LinkAccess access : {LinkAccess::invitedOnly, LinkAccess::anyoneCanView, LinkAccess::anyoneCanEdit})
      if (linkAccessName(access) == *value) chooseLinkAccess(ports, access);
  };
  showContextMenu(m_menuButton, std::move(config));
}

// Turns a choice into the step that leads there from the present link: remove, create or update. A
// free function working on the ports, so it needs no living panel, and the link is read now
// because it may have changed while the menu was open.
void chooseLinkAccess(const SpaceSectionPorts &ports, LinkAccess access) {
  const sharing::JoinRequestPoller *current = ports.poller.data();
  const LinkAccessStep step = linkAccessStep(current ? current->shareLinkOf(ports.spaceId) : std::nullopt, access);
  // Nothing to do also means no operation and no sentence.
  if (step.kind == LinkAccessStep::Kind::nothing || !ports.run) return;
  QPointer<sharing::JoinRequestPoller> poller = ports.poller;
  const QString spaceId = ports.spaceId;
  const std::optional<sharing::SpaceRole> role = step.role;
  auto copy = ports.copyText;
  switch (step.kind) {
    case LinkAccessStep::Kind::remove:
      ports.run(
          [poller, spaceId]() -> QCoro::Task<void> {
            if (poller) co_await poller->deleteShareLink(spaceId);
          },
          step.sentence);
      break;
    case LinkAccessStep::Kind::create:
      ports.run(
          [poller, spaceId, role, copy]() -> QCoro::Task<void> {
            if (!poller || !role) co_return;
            // A link made from the menu starts without approval, unlike a replacement, which keeps
            // the setting. It is copied once it exists, and as above the captures must last until
            // then.
            const sharing::ShareLink made = co_await poller->newShareLink(spaceId, false, *role);
            if (copy) copy(shareLinkText(made));
          },
          step.sentence);
      break;
    case LinkAccessStep::Kind::update:
      ports.run(
          [poller, spaceId, role]() -> QCoro::Task<void> {
            // Changes the role and passes no approval, so the address is not made anew and nothing
            // is copied.
            if (poller) (void)co_await poller->updateShareLink(spaceId, role, std::nullopt);
          },
          step.sentence);
      break;
    case LinkAccessStep::Kind::nothing: break;
  }
}

void LinkAccessSheet::copyLink() {
  const std::optional<sharing::ShareLink> link =
      currentLink();
  // Without a link there is nothing to copy, so the menu opens for choosing whom a link would let
  // in.
  if (!link) {
    openMenu();
    return;
  }
  // Copying is local and changes nothing in the space, so it skips `run` and shows its toast
  // directly.
  if (m_ports.copyText) m_ports.copyText(shareLinkText(*link));
  if (m_ports.toast) m_ports.toast(u"Link copied"_s);
}

}  // namespace tuvo
