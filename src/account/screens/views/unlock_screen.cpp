/*
 * Asks for the passphrase or the recovery key and has the session unlock the notes with it.
 * m_recovery picks which of the two is asked for, and refresh turns the session's state, the last
 * error and the busy flag into texts and enabled buttons. The button and the field's submit both
 * lead to unlock, which starts a coroutine that sets the busy flag, waits for the session and
 * reports through a toast. Sign-out, an encryption reset and account deletion are passed to the
 * account actions.
 */
#include "account/screens/views/unlock_screen.h"

#include "account/screens/account_texts.h"
#include "account/screens/views/account_actions.h"
#include "account/session/controller/session_controller.h"
#include "kit/toast_center.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tuvo::accountui {

namespace {

const QString kUnlockKeyringNotice =
    u"Your system's keyring (GNOME Keyring or KWallet) isn't running, so you'll need your passphrase again each "
    u"time you open Tuvo Notes."_s;

}  // namespace

// The widgets around the field are built once here, and later changes go through refresh and
// rebuildField. The card starts with empty texts, which the refresh at the end fills in.
UnlockScreen::UnlockScreen(session::SessionController &session, AccountScreenEnv env, AccountSectionActions &actions,
                           QWidget *parent)
    : QWidget(parent), m_session(&session), m_env(std::move(env)), m_actions(actions) {
  setObjectName(u"unlock-screen"_s);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  m_card = new AccountCard(QString(), QString(), this);
  column->addWidget(m_card);
  m_keyring = new AccountNotice(kUnlockKeyringNotice, m_card);
  m_keyring->setObjectName(u"keyring-notice"_s);
  m_card->addChild(m_keyring);
  // The slot keeps the field's place in the card, since rebuildField deletes and recreates the
  // field while its neighbours stay.
  m_fieldSlot = new QWidget(m_card);
  auto *slotLayout = new QVBoxLayout(m_fieldSlot);
  slotLayout->setContentsMargins(0, 0, 0, 0);
  m_card->addChild(m_fieldSlot);
  // A refused secret is said under the field it was typed into, before the button and the links.
  m_errorLine = new AccountNotice(QString(), m_card, AccountNotice::Tone::error);
  m_errorLine->setObjectName(u"account-error"_s);
  m_card->addChild(m_errorLine);
  m_unlock = accountButton(u"Unlock"_s, u"unlock"_s, true, m_card);
  m_card->addChild(m_unlock);
  auto *row = new QWidget(m_card);
  auto *rowLayout = new QHBoxLayout(row);
  rowLayout->setContentsMargins(0, 0, 0, 0);
  m_switch = accountLink(QString(), u"unlock-switch-mode"_s, row);
  m_signOut = accountLink(u"Sign out"_s, u"unlock-sign-out"_s, row);
  rowLayout->addWidget(m_switch);
  rowLayout->addStretch(1);
  rowLayout->addWidget(m_signOut);
  m_card->addChild(row);
  m_reset = accountLink(u"Lost both? Reset encryption"_s, u"reset-encryption"_s, m_card);
  m_card->addChild(m_reset);
  m_delete = accountLink(u"Delete account"_s, u"unlock-delete-account"_s, m_card);
  m_card->addChild(m_delete);
  for (QPushButton *link : {m_reset, m_delete}) link->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
  connect(m_unlock, &QPushButton::clicked, this, &UnlockScreen::unlock);
  connect(m_switch, &QPushButton::clicked, this, &UnlockScreen::switchMode);
  // These three handlers test m_busy themselves, so none of the actions starts while an unlock is
  // waiting.
  connect(m_signOut, &QPushButton::clicked, this, [this] {
    if (!m_busy) m_actions.signOut(this);
  });
  connect(m_reset, &QPushButton::clicked, this, [this] {
    if (!m_busy) m_actions.runKeyChange(this, sync::KeyProofAction::reset);
  });
  connect(m_delete, &QPushButton::clicked, this, [this] {
    if (!m_busy) m_actions.deleteAccount(this);
  });
  rebuildField();
  refresh();
}

// The constructor and switchMode call this, not a handler of the field, so the old field can be
// deleted at once. The submit handler and the focus belong to the field and have to be set again
// on each new one.
void UnlockScreen::rebuildField() {
  // A new field for each mode: a passphrase typed for one means nothing to the other.
  delete m_secret;
  m_secret = new AccountTextField(m_recovery ? u"Recovery key"_s : u"Passphrase"_s, !m_recovery,
                                  AccountTextField::Keyboard::plain, m_fieldSlot);
  m_secret->setObjectName(u"unlock-secret"_s);
  m_fieldSlot->layout()->addWidget(m_secret);
  m_secret->setOnSubmit([this] { unlock(); });
  m_secret->input()->setFocus();
}

// The secret field is left alone, so typed text survives a refresh. matchedOldKey isn't filled in
// here; runUnlock sets it for the failure text.
void UnlockScreen::refresh() {
  if (!m_session) return;
  UnlockFacts facts;
  facts.state = m_session->state();
  facts.recoveryMode = m_recovery;
  facts.bundle = m_session->keyBundle();
  facts.unseenPassphraseChange = m_session->unseenPassphraseChange();
  facts.now = m_env.currentTime();
  m_card->setTitle(unlockTitle(facts));
  m_card->setDescription(unlockDescription(facts));
  m_keyring->setVisible(!m_env.keyring());
  m_switch->setText(m_recovery ? u"Use my passphrase"_s : u"Use my recovery key"_s);
  // The field isn't in this list, so a submit from it can still arrive during an unlock; the
  // m_busy test in unlock turns it away.
  for (QPushButton *b : {m_unlock, m_switch, m_signOut, m_reset, m_delete}) b->setEnabled(!m_busy);
  m_errorLine->setNotice(m_error);
}

void UnlockScreen::switchMode() {
  if (m_busy) return;
  m_recovery = !m_recovery;
  // The error was about the other kind of secret, so it must not stay under the new field.
  m_error.reset();
  rebuildField();
  refresh();
}

void UnlockScreen::unlock() {
  if (m_busy) return;
  runUnlock(this);
}

QCoro::Task<void> UnlockScreen::runUnlock(QPointer<UnlockScreen> guard) {
  UnlockScreen *self = guard.data();
  if (!self) co_return;
  session::SessionController *session = self->m_session;
  if (!session) co_return;
  // The flag is set before the first wait, so a second call to unlock returns early until this
  // attempt has ended.
  self->m_busy = true;
  self->m_error.reset();
  self->refresh();
  // The state is read before the attempt because unlocking may change it, and the closing toast
  // depends on the earlier one.
  const session::AccountState before = session->state();
  const bool recovery = self->m_recovery;
  // The secret, the mode and the time are copied before the wait, after which the screen and its
  // field may be gone.
  const QString secret = self->m_secret->text();
  const QDateTime now = self->m_env.currentTime();
  ToastHandle toast = startAccountToast(self, u"Unlocking notes…"_s);
  bool opened = false;
  try {
    QCoro::Task<bool> unlocking =
        recovery ? session->unlockWithRecoveryKey(secret) : session->unlockWithPassphrase(secret);
    opened = co_await std::move(unlocking);
  } catch (const std::exception &) {
    toast.fail(u"Could not unlock notes"_s);
    // The error line stays empty after an exception, so the toast alone reports it. If the screen
    // is still there, its buttons are enabled for another try.
    if ((self = guard.data())) {
      self->m_busy = false;
      self->refresh();
    }
    co_return;
  }
  // The test also assigns self, but && skips that part when opened is true, so the success path
  // has to read the guard again. A refusal with the screen gone dismisses the toast, as the
  // detailed text has no place to appear.
  if (!opened && (!(self = guard.data()) || !session)) {
    toast.dismiss();
    co_return;
  }
  if (!opened) {
    UnlockFacts facts;
    facts.state = session->state();
    facts.recoveryMode = recovery;
    facts.bundle = session->keyBundle();
    facts.matchedOldKey = session->matchedOldKey();
    facts.now = now;
    // Both members are set before refresh, which enables the buttons and shows the reason under
    // the field. The toast keeps to a general text.
    self->m_busy = false;
    self->m_error = unlockFailureText(facts);
    self->refresh();
    toast.fail(u"Could not unlock notes"_s);
    co_return;
  }
  // Success may come after the screen is gone, so this part is optional and the toast below is
  // updated either way.
  if ((self = guard.data())) {
    self->m_busy = false;
    self->refresh();
  }
  toast.update(before == session::AccountState::keysChanged ? u"Unlocked. Adding this computer’s notes back…"_s
                                                            : u"Notes unlocked"_s);
}

}  // namespace tuvo::accountui
