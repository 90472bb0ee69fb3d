/*
 * Shows the share dialog of a note and keeps it in step with its model. User actions go to
 * ShareDialogModel, whose changed signal runs rebuild(), and that throws away the parts around the
 * e-mail field and makes them again from the model. The e-mail field itself is made once, so caret
 * and focus can survive a rebuild. Parts are hidden and deleted later, since a rebuild often runs
 * inside the click of a button it replaces. The functions at the end open menus and place the
 * dialog as a panel that can close itself through its ports.
 */
#include "ui/sharing/views/share_dialog.h"

#include "ui/sharing/views/invite_composer.h"
#include "ui/sharing/views/share_group_dialog.h"
#include "ui/sharing/views/share_section_header.h"
#include "ui/sharing/views/share_widgets.h"
#include "ui/sharing/views/space_access_list.h"
#include "ui/sharing/views/space_sections.h"

#include "kit/icon_set.h"
#include "kit/theme/interface_scale.h"
#include "kit/theme/text_style.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/interface_lengths.h"
#include "kit/theme/views/toolkit_style.h"
#include "kit/views/app_icon_button.h"
#include "kit/views/compact_switch.h"
#include "kit/views/glyph_icon.h"
#include "kit/views/menu_view.h"
#include "kit/views/popover.h"
#include "kit/views/sharing_privacy_card.h"
#include "sharing/sharing_controller.h"
#include "sharing/sharing_text.h"
#include "ui/sidebar/views/avatar_views.h"

#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tuvo {

using sharing::SpaceRole;

namespace {


// A glyph beside a text, as the notice lines and banners show them.
QWidget *glyphLine(const QString &key, const IconGlyph &glyph, const QString &value, const Colour &colour,
                   QWidget *parent) {
  auto *row = new QWidget(parent);
  row->setObjectName(key);
  auto *line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  line->addWidget(new GlyphIcon(glyph, 16, colour.toQColor(), row), 0, Qt::AlignTop);
  QLabel *label = shareText(value, 13, colour, row);
  // An empty key gives an empty label name, instead of a bare "-text" shared by every unnamed
  // line.
  label->setObjectName(key.isEmpty() ? QString() : key + u"-text"_s);
  line->addWidget(label, 1);
  return row;
}

}  // namespace

// Builds the fixed skeleton once: header, scroll area and footer, with empty holders that build()
// fills. The signal is connected and the first rebuild done before the model is told that it is
// shown, so any change this sets off finds a complete dialog.
ShareDialog::ShareDialog(Note note, ShareDialogPorts ports, QWidget *parent)
    : QWidget(parent), m_model(std::make_unique<ShareDialogModel>(std::move(note), std::move(ports))) {
  setObjectName(u"share-dialog"_s);
  const UiTheme &ui = currentUiTheme(this);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, ui.panelFill().toQColor());
  setPalette(pal);
  auto *column = new QVBoxLayout(this);
  setScaledMargins(*column, 16, 16, 16, 16);

  auto *head = new QHBoxLayout;
  auto *texts = new QVBoxLayout;
  m_title = shareText({}, 17, ui.text, this, 600);
  m_title->setObjectName(u"share-title"_s);
  m_subtitle = shareText({}, 13, ui.textMuted, this);
  m_subtitle->setObjectName(u"share-subtitle"_s);
  texts->addWidget(m_title);
  texts->addWidget(m_subtitle);
  head->addLayout(texts, 1);
  m_headSlot = new QWidget(this);
  auto *slot = new QHBoxLayout(m_headSlot);
  slot->setContentsMargins(0, 0, 0, 0);
  head->addWidget(m_headSlot, 0, Qt::AlignTop);
  AppIconButtonConfig close;
  close.icon = iconClose();
  close.tooltip = u"Close"_s;
  close.onPressed = [this] {
    if (m_model->isShown()) m_model->closed();
    // m_closeAction is read at the press, as it is set only after construction.
    if (const auto &done = m_closeAction) done();
  };
  auto *closeButton = new AppIconButton(close, this);
  closeButton->setObjectName(u"share-dialog-close"_s);
  head->addWidget(closeButton, 0, Qt::AlignTop);
  column->addLayout(head);

  m_scroll = new QScrollArea(this);
  m_scroll->setWidgetResizable(true);
  m_scroll->setFrameShape(QFrame::NoFrame);
  m_body = new QWidget;
  auto *body = new QVBoxLayout(m_body);
  setScaledMargins(*body, 0, 10, 0, 0);
  // The holders above and below let everything around the e-mail field be replaced without moving
  // the field itself.
  m_above = new QWidget(m_body);
  m_emailField = new ShareEmailField(u"Add people by email"_s, m_body);
  m_email = m_emailField->lineEdit();
  // A second filter beside the field's own: that one repaints the border, this one tells the model
  // whether the field has the focus.
  m_email->installEventFilter(this);
  m_below = new QWidget(m_body);
  body->addWidget(m_above);
  body->addWidget(m_emailField);
  body->addWidget(m_below);
  body->addStretch(1);
  // The body gets its layout before it is handed over, as QScrollArea requires; the scroll area
  // then owns it.
  m_scroll->setWidget(m_body);
  column->addWidget(m_scroll, 1);
  // textEdited comes only from the user's typing and not from setText(), so writing the model's
  // text back during a build doesn't return here as a new change.
  connect(m_email, &QLineEdit::textEdited, this, [this](const QString &now) { m_model->setEmailText(now); });
  connect(m_email, &QLineEdit::returnPressed, this, [this] {
    // Return bypasses the Share button and its enabled state, so the same condition is checked
    // here.
    if (m_model->canAct()) m_model->submit();
  });

  m_footer = new QWidget(this);
  auto *footer = new QHBoxLayout(m_footer);
  setScaledMargins(*footer, 0, 8, 0, 0);
  column->addWidget(m_footer);

  connect(m_model.get(), &Observable::changed, this, &ShareDialog::rebuild);
  rebuild();
  m_model->shown();
}

ShareDialog::~ShareDialog() {
  // Nothing builds again while the parts go.
  disconnect(m_model.get(), nullptr, this, nullptr);
  m_email->removeEventFilter(this);
  // Comes last, so that a change the model sends on closing no longer reaches rebuild(). The model
  // is still alive here; it is a member and goes after this body.
  m_model->closed();
}

// The type is tested before the cast, so only focus events are read as QFocusEvent. The event is
// passed on in every case; the dialog only listens.
bool ShareDialog::eventFilter(QObject *watched, QEvent *event) {
  // The window losing or getting its activation leaves the field's focus in it as it was. That
  // news also comes while the window closes at the end, when its parts are already going and a
  // rebuild under them would crash.
  if (watched == m_email && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) &&
      static_cast<QFocusEvent *>(event)->reason() != Qt::ActiveWindowFocusReason)
    m_model->setFieldFocus(event->type() == QEvent::FocusIn);
  return QWidget::eventFilter(watched, event);
}

// For example, build() turns the focused e-mail edit off, Qt sends FocusOut, the model announces a
// change and rebuild() is entered again. The inner call only sets the flag and returns, and the
// outer loop builds once more from the newer state instead of replacing parts that are half made.
void ShareDialog::rebuild() {
  // A change made while building (a field losing focus as it turns off) builds again after.
  if (m_rebuilding) {
    m_rebuildAgain = true;
    return;
  }
  m_rebuilding = true;
  do {
    // Cleared before each pass, so a request that comes during the pass is kept and leads to
    // another one.
    m_rebuildAgain = false;
    build();
  } while (m_rebuildAgain);
  // The new parts show now, not when their layouts get to it: the retired ones were hidden.
  for (QWidget *part : {m_headSlot, m_above, m_below, m_footer})
    for (QWidget *child : part->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
      if (!child->testAttribute(Qt::WA_WState_ExplicitShowHide)) child->show();
  m_rebuilding = false;
}

// Fills every holder from the model. Exactly one of three bodies is made: the card for a hidden
// note, the owner's controls, or the member's view.
void ShareDialog::build() {
  ShareDialogModel &m = *m_model;
  const UiTheme &ui = currentUiTheme(this);
  // Colours are set at every build, because the title, subtitle and background outlive rebuilds
  // and would otherwise keep those of an earlier theme.
  QPalette pal = palette();
  pal.setColor(QPalette::Window, ui.panelFill().toQColor());
  setPalette(pal);
  for (const auto &[label, colour] : {std::pair{m_title, ui.text}, std::pair{m_subtitle, ui.textMuted}}) {
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour.toQColor());
    label->setPalette(p);
  }
  // Cut to 4 and 2 lines of the width the header leaves them.
  const int textWidth = std::max(interfaceScale().lengthPx(120), width() - interfaceScale().lengthPx(100));
  m_title->setText(cutToLines(m.title(), m_title->font(), textWidth, 4));
  m_subtitle->setText(cutToLines(m.subtitle(), m_subtitle->font(), textWidth, 2));
  // The subtitle may be cut, so the tooltip carries all of it, as the accessible name does for the
  // title.
  m_subtitle->setToolTip(m.subtitle());
  setAccessibleName(m.title());
  // Old parts go later: one of them may be the button whose press runs this rebuild.
  const auto retire = [](QWidget *w) {
    w->hide();
    w->deleteLater();
  };
  if (m_headButton) retire(m_headButton);
  // Cleared at once, because the button lives on until its deferred deletion and the next build
  // must not retire it again.
  m_headButton = nullptr;
  if (m.showsMoreButton()) {
    // The button is its menu's anchor; it is made before its press can name it.
    auto anchor = std::make_shared<QPointer<QWidget>>();
    AppIconButton *more = makeShareMoreButton(
        [this, anchor] {
          if (!*anchor) return;
          openMenu(*anchor, {{u"report"_s, u"Report this note"_s, true, false, u"report-note"_s}},
                   [this](const QString &) { m_model->reportNote(); });
        },
        m_headSlot);
    *anchor = more;
    m_headSlot->layout()->addWidget(more);
    m_headButton = more;
  }

  // The body around the e-mail field, made again.
  for (QWidget *part : {m_above, m_below}) {
    // A widget takes no new layout while it has one, so the old goes right away; that doesn't
    // delete the widgets in it, which are retired next. Only direct children are retired, as their
    // own children go with them.
    delete part->layout();
    for (QWidget *child : part->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) retire(child);
  }
  auto *above = new QVBoxLayout(m_above);
  above->setContentsMargins(0, 0, 0, 0);
  // Both layouts must be there before the bodies are built: the owner's body fetches the lower one
  // from m_below by itself.
  auto *below = new QVBoxLayout(m_below);
  below->setContentsMargins(0, 0, 0, 0);
  const bool owner = !m.hidden() && m.canManage();
  // Hidden instead of removed for members and hidden notes, since the field is kept for the
  // dialog's whole life.
  m_emailField->setVisible(owner);
  if (m.hidden()) {
    auto *card = new QWidget(m_above);
    card->setObjectName(u"share-hidden"_s);
    auto *lines = new QVBoxLayout(card);
    lines->addWidget(new GlyphIcon(iconLock(), 20, ui.textSecondary.toQColor(), card));
    lines->addWidget(shareText(u"Hidden notes stay private"_s, 15, ui.text, card, 600));
    lines->addWidget(shareText(u"Hidden notes are never shared. To share this one, take it out of Hidden first."_s, 13,
                               ui.textMuted, card));
    above->addWidget(card);
  } else if (owner) {
    buildOwnerBody(above);
    // Appends to the same column that the owner's body has just filled, so it has to come second
    // to stand under the Share button.
    buildAccessList(below, {});
  } else {
    buildMemberBody(above);
  }

  // The footer.
  delete m_footer->layout();
  // Also finds footer buttons retired by an earlier pass and not deleted yet; hiding them and
  // asking for deletion again changes nothing.
  for (QWidget *child : m_footer->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) retire(child);
  auto *footer = new QHBoxLayout(m_footer);
  setScaledMargins(*footer, 0, 8, 0, 0);
  for (const ShareFooterAction &action : m.footer()) {
    QPushButton *b = shareButton(action.key, action.label, false, m_footer);
    b->setEnabled(m.canAct());
    // The handler outlives this loop, so it takes its own copy of the key and not a reference to
    // the action.
    const QString key = action.key;
    connect(b, &QPushButton::clicked, this, [this, key] {
      // Two keys are told apart and every other one means leaving; a new footer action needs its
      // own branch here, or its button would leave the space.
      if (key == u"stop-sharing")
        m_model->stopSharing();
      else if (key == u"copy-note")
        m_model->makePrivateCopy();
      else
        m_model->leave();
    });
    footer->addWidget(b);
  }
  footer->addStretch(1);
  QPushButton *done = shareButton(u"share-done"_s, u"Done"_s, true, m_footer);
  connect(done, &QPushButton::clicked, this, [this] {
    // The model hears of the closing before the close action runs, as that action may take the
    // dialog away.
    m_model->closed();
    if (m_closeAction) m_closeAction();
  });
  footer->addWidget(done);
}

// Adds the intro, the offline line and the chips above the e-mail field, then suggestions, scope,
// role and Share below it. Each optional part brings its own spacing, so a part left out leaves no
// gap.
void ShareDialog::buildOwnerBody(QVBoxLayout *column) {
  ShareDialogModel &m = *m_model;
  const UiTheme &ui = currentUiTheme(this);
  const bool canAct = m.canAct();
  if (m.showsIntroCard()) {
    auto *intro = new SharingPrivacyCard(m_above);
    intro->setObjectName(u"share-first-use"_s);
    column->addWidget(intro);
    addScaledSpacing(*column, 16);
  }
  if (m.offline()) {
    column->addWidget(glyphLine(u"share-offline"_s, iconWifiOff(),
                                u"You’re offline. Sharing changes need a connection. Your note is safe."_s,
                                ui.textSecondary, m_above));
    addScaledSpacing(*column, 12);
  }
  if (!m.chosen().isEmpty()) {
    // Left empty when nothing may be changed; the chips then show their × turned off.
    std::function<void(const QString &)> remove;
    if (canAct) remove = [this](const QString &address) { m_model->removeChip(address); };
    column->addWidget(new ShareEmailChips(m.chosen(), std::move(remove), m_above));
    addScaledSpacing(*column, 8);
  }
  // Turning the edit off while it has the focus sends FocusOut, which can ask for another rebuild;
  // rebuild() puts that off until this pass is done.
  m_email->setEnabled(canAct);
  // setText() moves the caret to the end and drops the undo history. After normal typing both
  // texts are equal and the edit is left alone; it is written only when the model's text differs
  // from what is shown.
  if (m_email->text() != m.emailText()) m_email->setText(m.emailText());

  QVBoxLayout *below = qobject_cast<QVBoxLayout *>(m_below->layout());
  if (!below) return;
  if (m.showsSuggestions()) {
    for (const sharing::KnownPerson &p : m.suggestions()) {
      auto *row = new ContactSuggestionRow(p, m_below);
      row->setObjectName(u"share-suggest-"_s + p.email);
      row->setEnabled(canAct);
      // Copied because the press can start a rebuild that retires this row.
      const QString email = p.email;
      connect(row, &QPushButton::clicked, this, [this, email] {
        m_model->addSuggestion(email);
        // Puts the caret back in the field, so the next address can be typed straight away.
        m_email->setFocus();
      });
      below->addWidget(row);
    }
  }
  if (m.showsScopeChoice()) {
    addScaledSpacing(*below, 14);
    auto *box = new QWidget(m_below);
    box->setObjectName(u"share-scope"_s);
    auto *lines = new QVBoxLayout(box);
    lines->addWidget(shareText(m.scopeSentence(), 12, ui.textSecondary, box));
    const std::pair<QString, std::pair<QString, ShareScope>> options[] = {
        {u"share-scope-one"_s, {u"Only this note"_s, ShareScope::thisNote}},
        {u"share-scope-all"_s, {m.scopeAllLabel(), ShareScope::allNotes}},
    };
    for (const auto &[key, option] : options) {
      const ShareScope scope = option.second;
      // The mark comes from the model alone. A press only calls setScope(), and the rebuild that
      // follows the change shows the other option as selected.
      auto *b = new ShareScopeOption(option.first, m.scope() == scope, box);
      b->setObjectName(key);
      b->setEnabled(canAct);
      connect(b, &QAbstractButton::clicked, this, [this, scope] { m_model->setScope(scope); });
      lines->addWidget(b);
    }
    below->addWidget(box);
  }
  if (m.composing()) {
    addScaledSpacing(*below, 12);
    below->addWidget(shareText(u"They’ll get an email and see it in Shared"_s, 12, ui.textMuted, m_below));
  }
  addScaledSpacing(*below, 10);
  auto *submitRow = new QHBoxLayout;
  std::function<void(SpaceRole)> pickRole;
  if (canAct) pickRole = [this](SpaceRole role) { m_model->setInviteRole(role); };
  // An empty pickRole turns both segments off but keeps the current role marked. The role picked
  // is held in the model, so a picker made in a later build starts from it.
  submitRow->addWidget(new RolePicker(m.inviteRole(), std::move(pickRole), m_below));
  submitRow->addStretch(1);
  // The object name stays the same while the label changes to Sharing…, so the button can be found
  // in either state.
  QPushButton *submit = shareButton(u"share-submit-Share"_s, m.busy() ? u"Sharing…"_s : u"Share"_s, true, m_below);
  submit->setEnabled(canAct);
  connect(submit, &QPushButton::clicked, this, [this] { m_model->submit(); });
  submitRow->addWidget(submit);
  below->addLayout(submitRow);
  if (m.notice()) {
    addScaledSpacing(*below, 12);
    below->addWidget(glyphLine(u"share-notice"_s, iconCheckCircle(), *m.notice(), ui.textSecondary, m_below));
  }
  if (m.error()) {
    addScaledSpacing(*below, 12);
    below->addWidget(glyphLine(u"share-error"_s, iconAlertCircle(), *m.error(), ui.dangerColour(), m_below));
  }
}

// Adds the safety banners and the people list once there is a space, and the invite link row
// whenever there is a poller. The two are independent: a note not shared yet can show the link row
// without any list.
void ShareDialog::buildAccessList(QVBoxLayout *, const sharing::Space &) {
  ShareDialogModel &m = *m_model;
  QVBoxLayout *column = qobject_cast<QVBoxLayout *>(m_below->layout());
  const UiTheme &ui = currentUiTheme(this);
  const std::optional<sharing::Space> space = m.space();
  if (space) {
    addScaledSpacing(*column, 4);
    for (const SafetyNotice &notice : m.safetyNotices()) {
      auto *banner = new QWidget(m_below);
      banner->setObjectName(u"safety-notice"_s);
      auto *lines = new QVBoxLayout(banner);
      lines->addWidget(glyphLine({}, iconWarning(), notice.text, ui.dangerColour(), banner));
      QPushButton *trust = shareButton(u"trust-safety-code"_s, u"Trust this safety code"_s, false, banner);
      // The handler keeps its own copy of the change, since the list of notices lasts only for
      // this loop.
      const sync::TrustChange change = notice.change;
      connect(trust, &QPushButton::clicked, this, [this, change] { m_model->trustSafetyCode(change); });
      lines->addWidget(trust, 0, Qt::AlignRight);
      column->addWidget(banner);
    }
    // The row actions hold the model weakly and don't capture the dialog, so a choice that arrives
    // after the dialog has gone finds null and does nothing.
    QPointer<ShareDialogModel> model(m_model.get());
    SpaceAccessActions actions;
    actions.member = [model](MemberChoice choice, const sharing::SpaceMember &member) {
      ShareDialogModel *held = model.data();
      if (!held) return;
      switch (choice) {
        // "Can edit" and "can view" are both role changes and differ only in the role sent. The
        // returned tasks are dropped on purpose: they run on, and their outcome shows through the
        // model.
        case MemberChoice::edit: (void)held->changeRole(member.email, SpaceRole::member); break;
        case MemberChoice::view: (void)held->changeRole(member.email, SpaceRole::viewer); break;
        case MemberChoice::report: (void)held->reportPerson(member); break;
        case MemberChoice::block: (void)held->blockPerson(member); break;
        case MemberChoice::remove: (void)held->removePerson(member); break;
      }
    };
    actions.invitation = [model](InvitationChoice choice, const sharing::SentInvite &invite) {
      ShareDialogModel *held = model.data();
      if (!held) return;
      switch (choice) {
        case InvitationChoice::copy: held->copyInvitationLink(invite.token); break;
        case InvitationChoice::resend: (void)held->resendInvitation(invite); break;
        case InvitationChoice::cancel: (void)held->cancelInvitation(invite); break;
      }
    };
    column->addWidget(
        new SpaceAccessList(m.accessRows(), u"Remove from this note"_s, std::move(actions), this, m_below));
  }
  if (m.hasPoller()) {
    auto *linkRow = new QWidget(m_below);
    linkRow->setObjectName(u"share-link"_s);
    auto *line = new QHBoxLayout(linkRow);
    setScaledMargins(*line, 0, 10, 0, 0);
    auto *texts = new QVBoxLayout;
    texts->addWidget(shareText(u"Invite link"_s, 13, ui.text, linkRow, 500));
    QLabel *detail = shareText(m.linkDetail(), 12, ui.textMuted, linkRow);
    detail->setObjectName(u"share-link-detail"_s);
    texts->addWidget(detail);
    line->addLayout(texts, 1);
    const std::optional<sharing::ShareLink> link = m.link();
    if (link) {
      QPushButton *copy = shareButton(u"share-link-copy"_s, u"Copy link"_s, false, linkRow);
      copy->setEnabled(m.canAct());
      // Copies the link shown now, so the button copies what its row displays even if the model
      // gets another link before the next rebuild.
      const sharing::ShareLink current = *link;
      connect(copy, &QPushButton::clicked, this, [this, current] { m_model->copyLink(current); });
      line->addWidget(copy);
    }
    // The push button takes presses, focus and the accessible name, while the CompactSwitch inside
    // it draws the look; the button is therefore sized to the switch.
    auto *area = new QPushButton(linkRow);
    area->setObjectName(u"share-link-switch"_s);
    area->setAccessibleName(u"Invite link"_s);
    area->setCheckable(true);
    area->setChecked(link.has_value());
    area->setFlat(true);
    area->setEnabled(m.canAct());
    const CompactSwitchStyle look{.disabledOpacity = 0.45};
    new CompactSwitch(link.has_value(), area, look);
    setScaledFixedSize(*area, look.width, look.height);
    // Fixed at build time as the opposite of what is shown: with a link it asks for off, without
    // one for on. Two quick presses before a rebuild thus send the same wish twice and don't
    // switch the link on and off again.
    const bool wanted = !link.has_value();
    connect(area, &QPushButton::clicked, this, [this, wanted] { m_model->setLink(wanted); });
    line->addWidget(area);
    column->addWidget(linkRow);
    if (const std::optional<QString> scope = m.linkScopeLine())
      column->addWidget(glyphLine(u"share-link-scope"_s, iconInfoCircle(), *scope, ui.textMuted, m_below));
    // The group sections need the id of a space, so they wait until the note has one, and they are
    // for those who manage it.
    if (space && m.canManage()) addGroupSections(*column, space->id);
  }
}

// Whoever waits to join through the link, and the way into the group's own dialog, where the
// link's approval switch is, before anyone has asked.
void ShareDialog::addGroupSections(QVBoxLayout &column, const QString &spaceId) {
  QPointer<ShareDialogModel> model(m_model.get());
  const ShareDialogPorts &ports = m_model->ports();
  SpaceSectionPorts sections;
  sections.spaceId = spaceId;
  sections.poller = ports.poller;
  sections.run = [model](std::function<QCoro::Task<void>()> action, QString sentence) {
    // Action and sentence are handed on to the model, which runs them; if the model has gone, the
    // action is dropped without running.
    if (ShareDialogModel *m = model.data()) (void)m->runWithNotice(std::move(action), std::move(sentence));
  };
  sections.ask = ports.ask;
  sections.copyText = ports.copyText;
  // std::exchange sets the flag and returns its old value, so the last argument can be true only
  // until the flag is set. Later rebuilds make the sheet anew but pass false.
  column.addWidget(new JoinRequestsSheet(sections, m_model->canAct(), m_below, !std::exchange(m_requestsFetched, true)));
  QPushButton *manage = shareButton(u"share-manage-group"_s, u"Manage group"_s, false, m_below);
  manage->setToolTip(u"People, the link and who may join"_s);
  // The window is taken here because it stays after this dialog closes, while the button and the
  // dialog do not; the group's dialog is opened over it.
  QPointer<QWidget> over(window());
  connect(manage, &QPushButton::clicked, this, [model, over, spaceId] {
    const ShareDialogModel *m = model.data();
    if (!m || !over) return;
    // Copied first: closing this dialog may take this button, and this lambda, with it.
    const ShareDialogPorts held = m->ports();
    const QString id = spaceId;
    const QPointer<QWidget> at = over;
    // The group's dialog takes the place of this one.
    if (held.close) held.close();
    // Checked again after closing, since closing may run code that takes the window away. From
    // here on only the local copies are used.
    if (at) showShareGroupDialog(at, id, held);
  });
  column.addWidget(manage, 0, Qt::AlignLeft);
}

// A view without controls for people who can't manage the sharing. It fills only m_above, and the
// error line is added here too because the owner's body, which shows it otherwise, isn't built.
void ShareDialog::buildMemberBody(QVBoxLayout *column) {
  ShareDialogModel &m = *m_model;
  const UiTheme &ui = currentUiTheme(this);
  if (m.waitingForKey())
    column->addWidget(glyphLine(u"share-waiting"_s, iconHourglass(),
                                u"Waiting for someone to let you in. The note opens in a moment."_s, ui.textSecondary,
                                m_above));
  column->addWidget(new ShareSectionHeader(u"People with access"_s, m_above));
  for (const AccessRowData &row : m.memberViewRows())
    column->addWidget(accessRow(row, shareText(row.trailingText, 13, ui.textMuted, m_above), m_above));
  addScaledSpacing(*column, 10);
  column->addWidget(shareText(m.memberViewFootnote(), 12, ui.textMuted, m_above));
  if (m.error()) {
    addScaledSpacing(*column, 12);
    column->addWidget(glyphLine(u"share-error"_s, iconAlertCircle(), *m.error(), ui.dangerColour(), m_above));
  }
}

void ShareDialog::openMenu(QWidget *anchor, const QList<ShareMenuEntry> &entries, std::function<void(QString)> chosen) {
  // Presence and sync news rebuild the rows under an open menu; its choices act on the dialog.
  openShareMenu(anchor, entries, std::move(chosen), this);
}

// Turns the entries into a context menu under the anchor and passes the id of the chosen one to
// the callback. Without an anchor nothing opens and the callback isn't called.
void openShareMenu(QWidget *anchor, const QList<ShareMenuEntry> &entries, std::function<void(QString)> chosen,
                   QObject *owner) {
  if (!anchor) return;
  QList<MenuEntry> items;
  for (const ShareMenuEntry &e : entries) {
    // The divider belongs to the entry after it: an entry marked with divider gives two items, the
    // line and then itself.
    if (e.divider) {
      MenuEntry divider;
      divider.kind = MenuEntry::Kind::separator;
      items.append(divider);
    }
    MenuEntry item;
    item.action.id = e.value;
    item.action.label = e.label;
    item.action.enabled = e.enabled;
    item.enabled = e.enabled;
    // Without a key of its own, an entry is named after its anchor: the value "report" on an
    // anchor called "share-more" gives "share-more-report".
    item.key = e.key.isEmpty() ? anchor->objectName() + u'-' + e.value : e.key;
    items.append(item);
  }
  ContextMenuConfig config;
  // Opens at the anchor's left edge, a gap of 4 below it: under a button 28 high, at y = 32 in the
  // button's own coordinates at scale 1.
  config.globalPosition = anchor->mapToGlobal(QPoint(0, anchor->height() + interfaceScale().lengthPx(4)));
  config.entries = items;
  config.pausesToasts = true;
  // The owner decides whether a choice still counts. With the dialog as owner, a choice works even
  // after a rebuild has replaced the button; with no owner given, it lapses when the anchor is
  // deleted.
  QPointer<QObject> still(owner ? owner : anchor);
  config.onResult = [still, chosen](std::optional<QString> value) {
    // An empty value means that the menu closed without a choice.
    if (value && still) chosen(*value);
  };
  showContextMenu(anchor, std::move(config));
}

QPointer<PopoverRoute> showSharePanel(QWidget *context, const QString &routeName, ShareDialogPorts ports,
                                      std::function<QWidget *(const ShareDialogPorts &, QWidget *panel)> content) {
  if (!context) return nullptr;
  AppModalConfig modal;
  modal.routeName = routeName;
  // The panel's place is set below through sharePanelRect(), first in the builder and afterwards
  // through keepPlaced().
  modal.placesItself = true;
  QWidget *window = context->window();
  // Mutable because it writes ports.close. The route to close exists only once the builder runs,
  // so the action is filled in here, before the content is made with these ports.
  modal.builder = [ports, window, content = std::move(content)](PopoverRoute &route) mutable -> QWidget * {
    QPointer<PopoverRoute> weak(&route);
    ports.close = [weak] {
      if (weak) weak->close();
    };
    auto *panel = new RoutePanel(weak);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content(ports, panel));
    panel->setGeometry(sharePanelRect(window));
    return panel;
  };
  modal.onClosed = [](std::optional<QVariant>) {};
  QPointer<PopoverRoute> shown = showAppModal(context, std::move(modal));
  // At the zoom and window size of the moment, also when either changes while it shows.
  if (QWidget *panel = shown ? shown->panel() : nullptr)
    keepPlaced(panel, [](QWidget &placed, const QWidget &barrier) { placed.setGeometry(sharePanelRect(&barrier)); });
  return shown;
}

QPointer<PopoverRoute> showShareDialogFor(QWidget *context, const Note &note, ShareDialogPorts ports) {
  // The note is copied into the lambda, since the builder may run after the caller's reference has
  // ended. The dialog is given p and not the ports passed in: p holds the close action, which the
  // Close and Done buttons use directly and Manage group reaches through the model.
  return showSharePanel(context, u"share-dialog"_s, std::move(ports), [note](const ShareDialogPorts &p, QWidget *panel) {
    auto *dialog = new ShareDialog(note, p, panel);
    dialog->setCloseAction(p.close);
    return dialog;
  });
}

}  // namespace tuvo
