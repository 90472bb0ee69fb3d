/*
 * Handles two setup questions: saving a new passphrase, and what to do with notes already on the
 * device. Both dialogs pass their work to static coroutines, because a change of session state can
 * remove the dialog while they wait. In the passphrase dialog the panel's callbacks and the
 * coroutine set m_panelWorking, m_busy and m_error, and refresh() turns these into widget state.
 * Once the keys exist, the recovery key sheet opens, and the session hears of the saved key after
 * that sheet closes.
 */
#include "account/screens/views/first_setup_dialogs.h"

#include "account/screens/secret_files.h"
#include "account/screens/views/secret_sheets.h"
#include "account/session/controller/session_controller.h"
#include "kit/toast_center.h"

#include <QCoroFuture>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tuvo::accountui {

namespace {

const QString kSetupKeyringNotice =
    u"Your system's keyring (GNOME Keyring or KWallet) isn't running, so the key for your synced notes can't be "
    u"saved here. Sync would work until you quit, then you'd need this passphrase again."_s;

}  // namespace

// The passphrase is generated once per dialog. The panel shows this text and createKeys() receives
// the same one, so it must not be generated again after the person may have saved it.
SavePassphraseDialog::SavePassphraseDialog(session::SessionController &session, AccountScreenEnv env, QWidget *parent)
    : QWidget(parent), m_session(&session), m_env(std::move(env)), m_passphrase(generatePassphrase()) {
  setObjectName(u"passphrase-setup"_s);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  m_card = new AccountCard(u"Save your passphrase"_s, u"Use it to unlock your notes on other devices."_s, this);
  column->addWidget(m_card);
  m_keyring = new AccountNotice(kSetupKeyringNotice, m_card);
  m_keyring->setObjectName(u"keyring-notice"_s);
  m_card->addChild(m_keyring);
  PassphrasePanel::Callbacks callbacks;
  // Both callbacks end in refresh(), which uses the panel, the button and the error line created
  // further down, so they must not fire while the panel is still being constructed.
  callbacks.onSaving = [this](bool working) {
    m_panelWorking = working;
    refresh();
  };
  callbacks.onProblem = [this](std::optional<QString> problem) {
    m_error = std::move(problem);
    refresh();
  };
  m_panel = new PassphrasePanel(m_passphrase, &m_env.saveDialog(), std::move(callbacks), m_card);
  m_card->addChild(m_panel);
  m_confirm = accountButton(u"✓ I've saved my passphrase"_s, u"confirm-passphrase-saved"_s, true, m_card);
  m_card->addChild(m_confirm);
  m_errorLine = new AccountNotice(QString(), m_card, AccountNotice::Tone::error);
  m_errorLine->setObjectName(u"account-error"_s);
  m_card->addChild(m_errorLine);
  connect(m_confirm, &QPushButton::clicked, this, &SavePassphraseDialog::finish);
  refresh();
}

SavePassphraseDialog::~SavePassphraseDialog() { m_passphrase.fill(u'\0'); }

void SavePassphraseDialog::refresh() {
  m_keyring->setVisible(!m_env.keyring());
  m_panel->setPanelEnabled(!m_busy);
  // Confirming waits for a running save as well, so keys aren't created while the passphrase is
  // still being written out. The panel itself depends on m_busy alone.
  m_confirm->setEnabled(!m_busy && !m_panelWorking);
  m_errorLine->setNotice(m_error);
}

void SavePassphraseDialog::finish() {
  if (m_busy || m_panelWorking) return;
  // The window is looked up now, while the dialog still sits in it. Once the keys are created the
  // dialog may be gone, and the sheet needs a window to open over.
  runFinish(this, window());
}

QCoro::Task<void> SavePassphraseDialog::runFinish(QPointer<SavePassphraseDialog> guard, QPointer<QWidget> window) {
  SavePassphraseDialog *self = guard.data();
  if (!self) co_return;
  session::SessionController *session = self->m_session;
  if (!session) co_return;
  // Fetched before the wait, because self can't be read once the dialog has been destroyed.
  SaveFileChooser *saver = &self->m_env.saveDialog();
  self->m_error.reset();
  self->m_busy = true;
  self->refresh();
  ToastHandle toast = startAccountToast(self, u"Finishing setup…"_s);
  QCoro::Task<std::optional<QByteArray>> creating = session->createKeys(self->m_passphrase);
  std::optional<QByteArray> recoveryKey = co_await std::move(creating);
  // There is no early return when the dialog is gone: the recovery key still has to be shown, or
  // the failure reported.
  if ((self = guard.data())) {
    self->m_busy = false;
    self->refresh();
  }
  if (!recoveryKey) {
    // The message comes from the session, so it can be read without the dialog. The error line is
    // filled only if the dialog still exists, while the toast reports the failure either way.
    const std::optional<QString> message = session ? session->errorMessage() : std::nullopt;
    if ((self = guard.data())) {
      self->m_error = message && !message->isEmpty() ? *message : u"That did not work."_s;
      self->refresh();
    }
    toast.fail(u"Could not secure sync"_s);
    co_return;
  }
  toast.dismiss();
  if (!window) co_return;  // nobody saw it: the unsaved flag stays and the nudge asks again
  // The section has usually moved on to the signed-in view by now; the sheet opens over the
  // window that showed this dialog.
  QFuture<void> closed = showRecoveryKeySheet(window.data(), *recoveryKey, u"Save your recovery key"_s, false, saver);
  // Must follow the call above, which needs the real key. It comes before the wait so that this
  // variable doesn't hold the key for as long as the sheet is open.
  recoveryKey->fill('\0');
  co_await closed;
  // Comes after the wait, so the session isn't told that the key is saved while the sheet is still
  // open.
  if (session) session->firstRecoveryKeySaved();
}

KeepLocalNotesDialog::KeepLocalNotesDialog(session::SessionController &session, QWidget *parent)
    : QWidget(parent), m_session(&session) {
  setObjectName(u"keep-local-notes"_s);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  m_card = new AccountCard(u"Keep the notes already on this device?"_s, QString(), this);
  column->addWidget(m_card);
  QPushButton *add = accountButton(u"Add and sync"_s, u"add-local-notes"_s, true, m_card);
  QPushButton *discard = accountLink(u"Discard local notes"_s, u"discard-local-notes"_s, m_card);
  m_card->addChild(add);
  m_card->addChild(discard);
  connect(add, &QPushButton::clicked, this, [this] { decide(true); });
  connect(discard, &QPushButton::clicked, this, [this] { decide(false); });
  refresh();
}

// Run again on state changes, as the user may become known or change. Without a user the text
// reads "Add them to this account to sync them".
void KeepLocalNotesDialog::refresh() {
  const QString email = m_session && m_session->user() ? m_session->user()->email : u"this account"_s;
  m_card->setDescription(u"Add them to "_s + email +
                         u" to sync them, or discard them from this device. Discarded notes cannot be recovered."_s);
}

void KeepLocalNotesDialog::decide(bool keep) { runDecision(this, m_session, keep); }

// Gets all it needs as arguments and touches no member of the dialog, so it can finish after the
// section has replaced the dialog.
QCoro::Task<void> KeepLocalNotesDialog::runDecision(QPointer<QWidget> context,
                                                    session::SessionController *session, bool keep) {
  if (!session) co_return;
  ToastHandle toast = startAccountToast(context, keep ? u"Adding notes to this account…"_s : u"Removing local notes…"_s);
  // Failure arrives as an exception here, unlike createKeys(), which returns an empty value.
  // Without the catch the progress toast would not be turned into an error.
  try {
    QCoro::Task<void> deciding = session->decideLocalNotes(keep);
    co_await std::move(deciding);
    toast.update(keep ? u"Notes added to this account"_s : u"Local notes removed"_s);
  } catch (const std::exception &) {
    toast.fail(u"Couldn’t reach Tuvo cloud. Try again."_s);
  }
}

}  // namespace tuvo::accountui
