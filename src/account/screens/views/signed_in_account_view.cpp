/*
 * Builds the settings page of a signed-in account and runs the requests its buttons start. refresh
 * reduces what the rows would show to one string and replaces the whole row tree when that string
 * has changed or the profile is being edited. The rows' buttons reach the view through a QPointer,
 * and their work goes either to the account actions passed in or to a dialog or coroutine started
 * here. A coroutine can outlive the view, so the view is looked up again after a wait before it is
 * touched. The session and the actions are borrowed and must outlive the view.
 */
#include "account/screens/views/signed_in_account_view.h"

#include "account/screens/account_texts.h"
#include "account/screens/views/account_actions.h"
#include "account/screens/views/password_dialog.h"
#include "account/screens/views/previous_key_unlock_sheet.h"
#include "account/screens/views/profile_editor.h"
#include "account/session/controller/session_controller.h"
#include "sync/store/sync_state.h"
#include "kit/toast_center.h"
#include "kit/views/popover.h"
#include "kit/views/popover_card.h"
#include "kit/views/toast_view.h"
#include "ui/settings/views/settings_rows.h"

#include <QCoroFuture>
#include <QHBoxLayout>
#include <QLabel>
#include <QPromise>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tuvo::accountui {

namespace {

// refresh puts this above the rows while the environment reports no keyring. drawnFacts records
// that state, so a change in it leads to a redraw.
const QString kReadyKeyringNote =
    u"Your system's keyring (GNOME Keyring or KWallet) isn't running. Sync works until you quit, then you'll sign "
    u"in and enter your passphrase again."_s;

// An empty key leaves the row's object name unset. The control may be null: passwordRow passes
// none while its check is still running.
SettingsControlRow *accountRow(const QString &key, const QString &title, const std::optional<QString> &subtitle,
                               QWidget *control, QWidget *parent, bool danger = false) {
  SettingsControlRowSpec spec;
  spec.title = title;
  spec.description = subtitle;
  spec.control = control;
  spec.danger = danger;
  auto *row = new SettingsControlRow(spec, parent);
  if (!key.isEmpty()) row->setObjectName(key);
  return row;
}

// The yes-or-no question before other devices are signed out.
QFuture<bool> askSignOutOthers(QWidget *context) {
  // QPromise can be moved but not copied, so a shared pointer lets the close callback own it after
  // this function has returned. If that callback is destroyed without having run, the promise's
  // destructor cancels the future and the continuation in signOutOthers is skipped.
  auto answer = std::make_shared<QPromise<bool>>();
  answer->start();
  QFuture<bool> future = answer->future();
  AppModalConfig config;
  config.routeName = u"sign-out-others"_s;
  config.builder = [](PopoverRoute &route) -> QWidget * {
    // The buttons hold the route weakly, so a click that comes after the route is gone finds null
    // and does nothing.
    QPointer<PopoverRoute> handle(&route);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto *title = new QLabel(u"Sign out other devices?"_s, content);
    QFont font = title->font();
    font.setWeight(QFont::DemiBold);
    font.setPointSizeF(font.pointSizeF() + 2);
    title->setFont(font);
    column->addWidget(title);
    auto *text = new QLabel(u"Every other device signed in to this account stops syncing until it signs in again. "
                            u"Notes on those devices stay there."_s,
                            content);
    text->setWordWrap(true);
    column->addWidget(text);
    const AccountDialogActions actions = addAccountDialogActions(
        column, u"Cancel"_s, u"sign-out-others-cancel"_s, u"Sign out others"_s, u"sign-out-others-confirm"_s, content);
    QPushButton *cancel = actions.dismiss;
    QPushButton *confirm = actions.confirm;
    QObject::connect(cancel, &QPushButton::clicked, content, [handle] {
      if (handle) handle->close(QVariant(false));
    });
    QObject::connect(confirm, &QPushButton::clicked, content, [handle] {
      if (handle) handle->close(QVariant(true));
    });
    auto *panel = new QWidget;
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PopoverCard(content, QMargins(20, 20, 20, 20), 360, nullptr, 380));
    return panel;
  };
  config.onClosed = [answer](std::optional<QVariant> result) {
    // Closing without a value counts as a no. An empty optional gives false, as does Cancel's
    // QVariant(false), and the confirm button's QVariant(true) gives true.
    answer->addResult(result && result->toBool());
    answer->finish();
  };
  showAppModal(context, std::move(config));
  return future;
}

}  // namespace

// m_column has to exist before refresh, which adds the rows to it. m_checkingPassword starts as
// true, so with no answer known the first draw already says Checking…, and checkPassword then
// sends its request without drawing again first.
SignedInAccountView::SignedInAccountView(session::SessionController &session, AccountSectionActions &actions,
                                         QWidget *parent)
    : QWidget(parent), m_session(&session), m_actions(actions) {
  setObjectName(u"signed-in-account"_s);
  m_column = new QVBoxLayout(this);
  m_column->setContentsMargins(0, 0, 0, 0);
  refresh();
  checkPassword();
}

SignedInAccountView::~SignedInAccountView() = default;

// Flips the flag and redraws; asking for the present state changes nothing. The flag is part of
// drawnFacts, so closing the editor makes the text differ and refresh puts the card back.
void SignedInAccountView::setEditingProfile(bool editing) {
  if (m_editingProfile == editing) return;
  m_editingProfile = editing;
  if (!editing && m_editor) {
    // This can run inside the editor's own callback, so the editor is hidden now and deleted later
    // from the event loop. Clearing m_editor keeps refresh from carrying it into the new rows and
    // makes the next edit start with a new one.
    m_editor->deleteLater();
    m_editor->hide();
    m_editor = nullptr;
  }
  refresh();
}

void SignedInAccountView::refresh() {
  if (!m_session) return;
  // The engine ticks often while it syncs: rows that would show the same are not built again,
  // so a button under the pointer or with the focus stays where it is.
  const QString facts = drawnFacts();
  // While the profile is edited this shortcut is not taken, and each call rebuilds the rows around
  // the kept editor. The first call has no m_content yet and has to build as well.
  if (m_content && !m_editingProfile && facts == m_drawnFacts) return;
  m_drawnFacts = facts;
  // The editor keeps what was typed across redraws.
  if (m_editor) m_editor->setParent(nullptr);
  // A redraw may come from inside a click on the old rows: they go once the click is over.
  if (m_content) {
    // deleteLater leaves the widget in place until the event loop runs, so without the hide the
    // old rows would stand beside the new ones for a moment.
    m_content->hide();
    m_content->deleteLater();
  }
  m_content = new QWidget(this);
  auto *column = new QVBoxLayout(m_content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  if (!m_actions.env().keyring()) {
    column->addWidget(new SettingsNote(kReadyKeyringNote, nullptr, m_content));
    column->addSpacing(12);
  }
  QWidget *profile = nullptr;
  if (m_editingProfile) {
    // The first draw after editing starts makes the editor; later draws reuse the one detached
    // above. Its callback leads back through setEditingProfile(false), which redraws with the
    // card.
    if (!m_editor)
      m_editor = new ProfileEditor(*m_session, m_actions.env(), false, [self = QPointer<SignedInAccountView>(this)] {
        if (auto *view = self.data()) view->setEditingProfile(false);
      });
    auto *inset = new QWidget(m_content);
    auto *insetLayout = new QVBoxLayout(inset);
    insetLayout->setContentsMargins(12, 12, 12, 12);
    // This gives the detached editor an owner again. Changing the parent hides a widget, so
    // without the show call below the editor would be missing after a redraw.
    m_editor->setParent(inset);
    insetLayout->addWidget(m_editor);
    m_editor->show();
    m_editor->refresh();
    profile = inset;
  } else {
    profile = new ProfileCard(*m_session, [self = QPointer<SignedInAccountView>(this)] {
      if (auto *view = self.data()) view->setEditingProfile(true);
    }, m_content);
  }
  column->addWidget(new SettingsGroup({profile, passwordRow(m_content), syncRow(m_content)}, m_content));
  column->addSpacing(22);
  column->addWidget(encryptionPanel(m_content));
  column->addSpacing(22);
  column->addWidget(new SettingsGroupHeading(u"Sign out or delete"_s, std::nullopt, std::nullopt, m_content));
  QPointer<SignedInAccountView> self(this);
  // Sign-out and deletion are handed to m_actions with the view as context, while signing out
  // other devices is asked and run by this class.
  auto *signOut = accountRow(u"sign-out-row"_s, u"Sign out"_s, u"Your notes stay on this device"_s,
                             new CompactButton(u"sign-out"_s, u"Sign out"_s, [self] {
                               if (auto *view = self.data()) view->m_actions.signOut(view);
                             }),
                             m_content);
  auto *others = accountRow(u"sign-out-others-row"_s, u"Sign out other devices"_s, u"This device stays signed in"_s,
                            new CompactButton(u"sign-out-others"_s, u"Sign out others…"_s, [self] {
                              if (auto *view = self.data()) view->signOutOthers();
                            }),
                            m_content);
  auto *remove = accountRow(u"delete-account-row"_s, u"Delete account"_s,
                            u"Deletes synced notes from Tuvo cloud, for good"_s,
                            new CompactButton(u"delete-account"_s, u"Delete account…"_s, [self] {
                              if (auto *view = self.data()) view->m_actions.deleteAccount(view);
                            }, CompactButton::Kind::danger),
                            m_content);
  column->addWidget(new SettingsGroup({signOut, others, remove}, m_content));
  m_column->addWidget(m_content);
  // Shown at once: the layout would show the new rows only from the event loop, leaving a
  // pass without any.
  if (isVisible()) m_content->show();
}

// A value that a row shows but that is left out here would keep the old row on screen, so a new
// row or label needs its inputs added to this list. m_session is read without a check because
// refresh has tested it.
QString SignedInAccountView::drawnFacts() const {
  const QDateTime now = m_actions.env().currentTime();
  QStringList facts;
  facts << (m_editingProfile ? u"editing"_s : u"card"_s) << (m_actions.env().keyring() ? u"keyring"_s : u"-"_s);
  if (const std::optional<SessionUser> &user = m_session->user())
    facts << user->id << user->email << user->name << user->image.value_or(QString());
  const std::optional<bool> has = m_session->hasPassword();
  // A known answer wins over a running check, in the same order as in passwordRow. Without an
  // answer the flag decides between "checking" and "unknown", so the end of a failed check still
  // changes the text.
  facts << (has ? (*has ? u"password"_s : u"no password"_s) : m_checkingPassword ? u"checking"_s : u"unknown"_s);
  sync::SyncEngine *engine = m_session->engine();
  std::optional<QDateTime> last;
  if (SyncState *state = m_session->syncState())
    if (const std::optional<Instant> at = state->lastSyncedAt()) last = at->toDateTime();
  // The text comes from the same call as in syncRow, and the two must stay alike. The busy mark is
  // added because the status also decides whether the button is enabled.
  facts << syncRowText(engine ? std::optional(engine->status()) : std::nullopt,
                       engine ? engine->statusMessage() : std::nullopt, last, now)
        << (engine && engine->status() == sync::SyncStatus::syncing ? u"busy"_s : u"-"_s);
  const std::optional<crypto::KeyBundle> &bundle = m_session->keyBundle();
  const crypto::KeyChanges changes = bundle ? bundle->changes : crypto::KeyChanges{};
  // This needs a bundle that lacks the wrapped key. With no bundle at all it is false, so the
  // button then reads Make new… and not Set up….
  const bool noRecoveryKey = bundle && !bundle->recoveryWrappedMasterKey;
  // noRecoveryKey also stands in the list by itself, since it changes the button's label and kind
  // and not just the row's text.
  facts << passphraseRowText(changes, now) << recoveryRowText(changes, m_session->recoveryUnsaved(), noRecoveryKey, now)
        << (noRecoveryKey ? u"no recovery key"_s : u"-"_s)
        << (m_session->keyArchive() ? restoreRowText(m_session->archiveKeptUntil(), now) : u"-"_s);
  // The separator keeps neighbouring values apart: "ab" and "c" would otherwise join to the same
  // string as "a" and "bc", and a real change could be missed.
  return facts.join(QChar(0x1F));
}

// The known answer is tested first, so a repeated check doesn't take the Change… or Create… button
// away. With no answer the row shows Checking… without a control, or a retry button once the check
// has ended.
QWidget *SignedInAccountView::passwordRow(QWidget *parent) {
  const std::optional<bool> has = m_session->hasPassword();
  QPointer<SignedInAccountView> self(this);
  QString subtitle;
  QWidget *control = nullptr;
  if (has) {
    // The callback takes a copy, so the dialog opens in the mode the button showed when it was
    // drawn. It is true when the account has no password yet.
    const bool creating = !*has;
    subtitle = *has ? u"Signs you in without an emailed code"_s : u"Not set. You sign in with an emailed code"_s;
    control = new CompactButton(u"password"_s, *has ? u"Change…"_s : u"Create…"_s, [self, creating] {
      if (auto *view = self.data()) showPasswordDialog(view, *view->m_session, creating);
    });
  } else if (m_checkingPassword) {
    subtitle = u"Checking…"_s;
  } else {
    subtitle = u"Couldn't check right now"_s;
    control = new CompactButton(u"password-retry"_s, u"Try again"_s, [self] {
      if (auto *view = self.data()) view->checkPassword();
    });
  }
  return accountRow(u"password-row"_s, u"Password"_s, subtitle, control, parent);
}

// Without an engine the status and message go to syncRowText as empty optionals, and the button
// stays enabled.
QWidget *SignedInAccountView::syncRow(QWidget *parent) {
  sync::SyncEngine *engine = m_session->engine();
  std::optional<QDateTime> last;
  if (SyncState *state = m_session->syncState())
    if (const std::optional<Instant> at = state->lastSyncedAt()) last = at->toDateTime();
  const QString subtitle = syncRowText(engine ? std::optional(engine->status()) : std::nullopt,
                                       engine ? engine->statusMessage() : std::nullopt, last,
                                       m_actions.env().currentTime());
  QPointer<SignedInAccountView> self(this);
  auto *button = new CompactButton(u"sync-now"_s, u"Sync now"_s, [self] {
    if (auto *view = self.data()) view->syncNow();
  });
  // Disabling the button during a sync keeps a click from starting another run. The status is in
  // drawnFacts too, so the next refresh after the sync ends draws an enabled button.
  button->setEnabled(!engine || engine->status() != sync::SyncStatus::syncing);
  return accountRow(u"sync-status"_s, u"Sync"_s, subtitle, button, parent);
}

QWidget *SignedInAccountView::encryptionPanel(QWidget *parent) {
  const QDateTime now = m_actions.env().currentTime();
  const std::optional<crypto::KeyBundle> &bundle = m_session->keyBundle();
  // With no bundle, default KeyChanges take its place, so both key rows can still be built.
  const crypto::KeyChanges changes = bundle ? bundle->changes : crypto::KeyChanges{};
  const bool unsaved = m_session->recoveryUnsaved();
  const bool noRecoveryKey = bundle && !bundle->recoveryWrappedMasterKey;
  auto *panel = new QWidget(parent);
  panel->setObjectName(u"encryption-panel"_s);
  auto *column = new QVBoxLayout(panel);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(new SettingsGroupHeading(u"Encryption"_s, std::nullopt, std::nullopt, panel));
  QPointer<SignedInAccountView> self(this);
  QList<QWidget *> rows;
  rows.append(accountRow(u"passphrase-row"_s, u"Passphrase"_s, passphraseRowText(changes, now),
                         new CompactButton(u"change-passphrase"_s, u"Change…"_s, [self] {
                           if (auto *view = self.data()) view->m_actions.runKeyChange(view, sync::KeyProofAction::passphrase);
                         }),
                         panel));
  // Either recoveryUnsaved or a missing recovery key gives the button the accent kind, but the
  // label depends on the missing key alone. An unsaved key in a complete bundle therefore shows an
  // accented Make new….
  rows.append(accountRow(u"recovery-key-row"_s, u"Recovery key"_s,
                         recoveryRowText(changes, unsaved, noRecoveryKey, now),
                         new CompactButton(u"recovery-key"_s, noRecoveryKey ? u"Set up…"_s : u"Make new…"_s, [self] {
                           if (auto *view = self.data()) view->m_actions.runKeyChange(view, sync::KeyProofAction::recoveryKey);
                         }, unsaved || noRecoveryKey ? CompactButton::Kind::accent : CompactButton::Kind::plain),
                         panel));
  // The row is there while the session has a key archive. drawnFacts writes a dash without one, so
  // gaining or losing the archive causes a redraw.
  if (m_session->keyArchive())
    rows.append(accountRow(u"restore-row"_s, u"Notes from before the reset"_s,
                           restoreRowText(m_session->archiveKeptUntil(), now),
                           new CompactButton(u"restore"_s, u"Bring back…"_s, [self] {
                             if (auto *view = self.data()) view->bringBackNotes();
                           }),
                           panel));
  column->addWidget(new SettingsGroup(rows, panel));
  return panel;
}

void SignedInAccountView::bringBackNotes() {
  if (m_session) showPreviousKeyUnlockSheet(this, *m_session);
}

// The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
// handle.
void SignedInAccountView::checkPassword() { runPasswordCheck(this); }

QCoro::Task<void> SignedInAccountView::runPasswordCheck(QPointer<SignedInAccountView> guard) {
  SignedInAccountView *self = guard.data();
  if (!self) co_return;
  session::SessionController *session = self->m_session;
  if (!session) co_return;
  // The constructor's check finds the flag already set and the rows drawn. This block serves a
  // later check, where the redraw replaces Try again with Checking….
  if (!self->m_checkingPassword) {
    self->m_checkingPassword = true;
    self->refresh();
  }
  QCoro::Task<void> asking = session->refreshPasswordState();
  co_await std::move(asking);
  // The view may have been destroyed during the wait, so the guard is read again before a member
  // is touched.
  if (!(self = guard.data())) co_return;
  // The flag is cleared before the redraw; otherwise a check that brought no answer would go on
  // showing Checking… and offer no retry.
  self->m_checkingPassword = false;
  self->refresh();
}

void SignedInAccountView::syncNow() { runSyncNow(this, m_session); }

QCoro::Task<void> SignedInAccountView::runSyncNow(QPointer<QWidget> context, session::SessionController *session) {
  // Without an engine this ends before a toast appears.
  if (!session || !session->engine()) co_return;
  // The weak pointer tells after the wait whether this engine still exists, so its status isn't
  // read through a dangling pointer.
  QPointer<sync::SyncEngine> engine = session->engine();
  ToastHandle toast = startAccountToast(context, u"Syncing notes…"_s);
  bool threw = false;
  try {
    session->engine()->schedulePush();
    QFuture<void> run = session->engine()->start();
    co_await run;
  } catch (const std::exception &) {
    // The exception is just noted, so that it shares the reporting below with a failed or offline
    // status.
    threw = true;
  }
  sync::SyncEngine *ran = engine.data();
  // This is read after the run, so it can describe how the run ended. The general text is used
  // when the engine is gone or has no message.
  const std::optional<QString> message = ran ? ran->statusMessage() : std::nullopt;
  const QString failure = message.value_or(u"Could not sync notes"_s);
  // A run can end without throwing and still not have synced, so the status counts too. An offline
  // engine with no message, for example, fails the toast with Could not sync notes.
  if (threw || (ran && (ran->status() == sync::SyncStatus::failed || ran->status() == sync::SyncStatus::offline)))
    toast.fail(failure);
  else
    toast.update(u"Notes synced"_s);
}

void SignedInAccountView::signOutOthers() {
  QPointer<SignedInAccountView> self(this);
  // With the view as context the continuation runs in the view's thread, after the question has
  // been answered.
  askSignOutOthers(this).then(this, [self](bool confirmed) {
    if (self) runSignOutOthers(self, confirmed);
  });
}

QCoro::Task<void> SignedInAccountView::runSignOutOthers(QPointer<SignedInAccountView> guard, bool confirmed) {
  SignedInAccountView *self = guard.data();
  if (!self) co_return;
  // A no ends here, before a toast is shown or a request is sent.
  if (!confirmed || !(self = guard.data()) || !self->m_session) co_return;
  session::SessionController *session = self->m_session;
  // The toast carries the outcome from here on. Nothing after the wait touches the view, so the
  // answer is still handled if the view is destroyed meanwhile.
  ToastHandle toast = startAccountToast(self, u"Signing out other devices…"_s);
  QCoro::Task<RevokeOthers> revoking = session->signOutOtherDevices();
  const RevokeOthers answer = co_await std::move(revoking);
  // sessionEnded gets its own text because trying again wouldn't help: this device has to sign in
  // first.
  switch (answer) {
    case RevokeOthers::done: toast.update(u"Other devices signed out"_s); break;
    case RevokeOthers::sessionEnded: toast.fail(u"This device's session has ended. Sign in again."_s); break;
    case RevokeOthers::failed: toast.fail(u"Couldn’t reach Tuvo cloud. Try again."_s); break;
  }
}

}  // namespace tuvo::accountui
