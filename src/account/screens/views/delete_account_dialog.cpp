/*
 * Deletes the account through the session once the typed text matches the account's e-mail
 * address. Each edit runs refresh(), which derives the buttons, the label and the error line from
 * m_busy, m_error and matches(). The delete button and the field's submit both lead to remove(),
 * which checks again and starts the coroutine runDelete(). The dialog stays locked while that
 * waits, then closes on success or shows an error and allows another try.
 */
#include "account/screens/views/delete_account_dialog.h"

#include "account/session/controller/session_controller.h"
#include "kit/toast_center.h"
#include "kit/views/popover.h"
#include "kit/views/popover_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tuvo::accountui {

namespace {

QLabel *deleteParagraph(const QString &text, QWidget *parent) {
  auto *label = new QLabel(text, parent);
  label->setWordWrap(true);
  return label;
}

}  // namespace

DeleteAccountDialog::DeleteAccountDialog(session::SessionController &session, PopoverRoute *route, QWidget *parent)
    : QWidget(parent), m_session(&session), m_route(route) {
  setObjectName(u"delete-account-dialog"_s);
  setMaximumWidth(400);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  auto *title = new QLabel(u"Delete this account"_s, this);
  QFont font = title->font();
  font.setWeight(QFont::DemiBold);
  font.setPointSizeF(font.pointSizeF() + 2);
  title->setFont(font);
  column->addWidget(title);
  // Without a user this is empty and matches() stays false, so the delete button stays disabled.
  const QString email = session.user() ? session.user()->email : QString();
  column->addWidget(deleteParagraph(
      u"This permanently deletes your account, synced notes, attachments, and encryption key."_s, this));
  column->addWidget(deleteParagraph(
      u"Notes stored on this device stay here. Everything deleted from Tuvo cloud cannot be recovered."_s, this));
  column->addWidget(deleteParagraph(u"Type "_s + email + u" to confirm."_s, this));
  m_confirm = new AccountTextField(u"Your email address"_s, false, AccountTextField::Keyboard::email, this);
  m_confirm->setObjectName(u"delete-account-email"_s);
  column->addWidget(m_confirm);
  m_errorLine = new AccountNotice(QString(), this, AccountNotice::Tone::error);
  m_errorLine->setObjectName(u"account-error"_s);
  column->addWidget(m_errorLine);
  const AccountDialogActions actions = addAccountDialogActions(
      column, u"Keep my account"_s, u"keep-account"_s, u"Delete account"_s, u"delete-account-confirm"_s, this);
  m_keep = actions.dismiss;
  m_delete = actions.confirm;
  connect(m_confirm->input(), &QLineEdit::textChanged, this, &DeleteAccountDialog::refresh);
  // Submitting the field bypasses the button, so its enabled state is tested here.
  m_confirm->setOnSubmit([this] {
    if (m_delete->isEnabled()) remove();
  });
  connect(m_delete, &QPushButton::clicked, this, &DeleteAccountDialog::remove);
  connect(m_keep, &QPushButton::clicked, this, [this] {
    if (!m_busy && m_route) m_route->close();
  });
  // Lets the setFocus() call in showDeleteAccountDialog() land in the text field.
  setFocusProxy(m_confirm);
  refresh();
}

// Both sides are trimmed and lower-cased, so stray spaces or capitals don't matter. An account
// without an address matches nothing; otherwise an empty field would confirm the deletion.
bool DeleteAccountDialog::matches() const {
  const QString email = m_session && m_session->user() ? m_session->user()->email.trimmed().toLower() : QString();
  return !email.isEmpty() && m_confirm->text().trimmed().toLower() == email;
}

void DeleteAccountDialog::refresh() {
  m_delete->setText(m_busy ? u"Deleting…"_s : u"Delete account"_s);
  m_delete->setEnabled(!m_busy && matches());
  m_keep->setEnabled(!m_busy);
  m_errorLine->setNotice(m_error);
}

// Repeats the button's conditions because other code can call this directly. The busy test keeps a
// second deletion from starting while one runs.
void DeleteAccountDialog::remove() {
  if (m_busy || !matches()) return;
  runDelete(this);
}

// Static and given a guarded pointer, since the dialog can be destroyed while the deletion is
// awaited. After the wait the dialog is touched only once the guard has been read again.
QCoro::Task<void> DeleteAccountDialog::runDelete(QPointer<DeleteAccountDialog> guard) {
  DeleteAccountDialog *self = guard.data();
  if (!self) co_return;
  session::SessionController *session = self->m_session;
  if (!session) co_return;
  self->m_busy = true;
  self->m_error.reset();
  self->refresh();
  ToastHandle toast = startAccountToast(self, u"Deleting account…"_s);
  QCoro::Task<bool> deleting = session->deleteAccount(self->m_confirm->text().trimmed());
  const bool deleted = co_await std::move(deleting);
  // The dialog went away during the call, so the toast alone tells of a success; after a failure
  // it is just dismissed.
  if (!(self = guard.data())) {
    if (deleted) toast.update(u"Account deleted"_s);
    else toast.dismiss();
    co_return;
  }
  if (deleted) {
    // m_busy is left set on success, so the dialog accepts no further action while its route
    // closes.
    if (self->m_route) self->m_route->close();
    toast.update(u"Account deleted"_s);
    co_return;
  }
  self->m_busy = false;
  const std::optional<QString> message = session ? session->errorMessage() : std::nullopt;
  // A missing or empty session message falls back to a general sentence, so a failure doesn't
  // leave the error line blank.
  self->m_error = message && !message->isEmpty() ? *message : u"That did not work."_s;
  self->refresh();
  toast.fail(u"Could not delete account"_s);
}

void showDeleteAccountDialog(QWidget *context, session::SessionController &session) {
  AppModalConfig config;
  config.routeName = u"delete-account"_s;
  session::SessionController *guard = &session;
  // The route is passed in so that the dialog can close its own modal. The session is captured by
  // pointer and has to exist when the builder runs.
  config.builder = [guard](PopoverRoute &route) -> QWidget * {
    auto *panel = new QWidget;
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    QWidget *content = guard ? static_cast<QWidget *>(new DeleteAccountDialog(*guard, &route)) : new QWidget;
    layout->addWidget(new PopoverCard(content, QMargins(20, 20, 20, 20), 400, nullptr, 440));
    content->setFocus();
    return panel;
  };
  showAppModal(context, std::move(config));
}

}  // namespace tuvo::accountui
