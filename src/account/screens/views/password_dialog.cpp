/*
 * Runs a two-stage dialog that sets a password: a code is requested by email first, then entered
 * together with the new password. The current stage is drawn by rebuild from the dialog's fields,
 * and the buttons and Enter lead to run, a coroutine that awaits the session and then redraws the
 * content or closes the route. While a request runs, m_busy holds off a second request, Escape and
 * Cancel, and the barrier is locked with it. For display, showPasswordDialog wraps the dialog in a
 * card and a key-handling panel inside a modal route.
 */
#include "account/screens/views/password_dialog.h"

#include "account/screens/account_texts.h"
#include "account/session/controller/session_controller.h"
#include "kit/views/popover.h"
#include "kit/views/popover_card.h"
#include "kit/views/toast_view.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tuvo::accountui {

namespace {

QLabel *passwordParagraph(const QString &text, QWidget *parent, bool emphasised = false) {
  auto *label = new QLabel(text, parent);
  label->setWordWrap(true);
  if (emphasised) {
    QFont font = label->font();
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
  }
  return label;
}

// Escape and the barrier close the dialog only while nothing runs.
class PasswordPanel final : public QWidget {
public:
  PasswordPanel(PasswordDialog *dialog, QPointer<PopoverRoute> route) : m_dialog(dialog), m_route(std::move(route)) {}

protected:
  // Key presses that the focused child ignores bubble up to this panel. Escape returns without
  // reaching the base class even while busy, so the event stays accepted and does not travel on to
  // the parent.
  void keyPressEvent(QKeyEvent *event) override {
    if (event->key() == Qt::Key_Escape) {
      PasswordDialog *dialog = m_dialog.data();
      PopoverRoute *route = m_route.data();
      if (dialog && !dialog->busy() && route) route->close();
      return;
    }
    QWidget::keyPressEvent(event);
  }

private:
  QPointer<PasswordDialog> m_dialog;
  QPointer<PopoverRoute> m_route;
};

}  // namespace

// The route must be stored before rebuild runs, because rebuild ends in setBusy, which also makes
// the barrier dismissible from the start.
PasswordDialog::PasswordDialog(session::SessionController &session, bool creating, PopoverRoute *route,
                               QWidget *parent)
    : QWidget(parent), m_session(&session), m_route(route), m_creating(creating) {
  setObjectName(u"password-dialog"_s);
  setMaximumWidth(380);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  rebuild();
}

// Replaces the whole content with widgets for the current stage. A change to m_problem or
// m_codeSent shows only after this has run.
void PasswordDialog::rebuild() {
  if (m_content) {
    // Hiding takes the old content out of the layout at once. Deletion waits for the event loop,
    // because this can run inside the click signal of a button in that very content when the
    // awaited request finishes without suspending.
    m_content->hide();
    m_content->deleteLater();
  }
  // The list holds raw pointers into the old content, so it is emptied before setBusy walks it
  // again.
  m_controls.clear();
  m_content = new QWidget(this);
  layout()->addWidget(m_content);
  auto *column = new QVBoxLayout(m_content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  const QString email = m_session && m_session->user() ? m_session->user()->email : QString();
  const QString masked = maskedEmail(email);
  // With m_creating false, the first stage reads "Change your password" with the button "Send
  // code", and the second reads "Enter the code" with "Change password". In the second stage
  // m_creating affects only the button.
  auto *title = new QLabel(!m_codeSent ? (m_creating ? u"Create a password"_s : u"Change your password"_s)
                                       : u"Enter the code"_s,
                           m_content);
  title->setObjectName(u"password-title"_s);
  QFont font = title->font();
  font.setWeight(QFont::DemiBold);
  font.setPointSizeF(font.pointSizeF() + 2);
  title->setFont(font);
  column->addWidget(title);
  // Appends the notice at the column's current end, so its place depends on where each stage calls
  // this: below the text, and in the second stage above the fields.
  auto problemLine = [this, column] {
    if (!m_problem) return;
    auto *line = new AccountNotice(*m_problem, m_content, AccountNotice::Tone::error);
    line->setObjectName(u"password-problem"_s);
    column->addWidget(line);
  };
  if (!m_codeSent) {
    column->addWidget(passwordParagraph(
        m_creating ? u"You'll be able to sign in with your email and a password. Emailed codes keep working too."_s
                   : u"Your old password stops working."_s,
        m_content));
    column->addWidget(passwordParagraph(u"Your other devices will be signed out and will need your passphrase again. "
                                        u"This device stays signed in, and your notes don't change."_s,
                                        m_content));
    column->addWidget(passwordParagraph(u"To check it's you, we'll email a code to "_s + masked + u"."_s, m_content,
                                        true));
    problemLine();
  } else {
    column->addWidget(
        passwordParagraph(u"We sent a 6-digit code to "_s + masked + u". It works for 10 minutes."_s, m_content));
    problemLine();
    auto *code = new AccountTextField(u"Code"_s, false, AccountTextField::Keyboard::number, m_content);
    code->setObjectName(u"password-code"_s);
    code->input()->setMaxLength(6);
    // Other characters are refused while typing: an "a" after "12" leaves "12". Zero digits match
    // as well, so the field can be emptied again.
    code->input()->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9]{0,6}"_s), code));
    code->setText(m_code);
    auto *password = new AccountTextField(u"New password"_s, true, AccountTextField::Keyboard::plain, m_content);
    password->setObjectName(u"new-password"_s);
    password->setText(m_newPassword);
    // Both texts are mirrored in the dialog, so after a failed request the rebuilt fields are
    // filled with what was typed.
    connect(code->input(), &QLineEdit::textChanged, this, [this](const QString &t) { m_code = t; });
    connect(password->input(), &QLineEdit::textChanged, this, [this](const QString &t) { m_newPassword = t; });
    // Enter moves from the code to the password and submits from there. The captured pointer stays
    // valid because both fields sit in the same content widget and are deleted with it.
    code->setOnSubmit([password] { password->input()->setFocus(); });
    password->setOnSubmit([this] { changePassword(); });
    column->addWidget(code);
    column->addWidget(password);
    QPushButton *resend = accountLink(u"Send another code"_s, u"password-resend"_s, m_content);
    resend->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    connect(resend, &QPushButton::clicked, this, &PasswordDialog::sendCode);
    column->addWidget(resend);
    m_controls << code << password << resend;
    code->input()->setFocus();
  }
  const AccountDialogActions actions = addAccountDialogActions(
      column, u"Cancel"_s, u"password-cancel"_s,
      !m_codeSent ? u"Send code"_s : (m_creating ? u"Create password"_s : u"Change password"_s), u"password-continue"_s,
      m_content);
  QPushButton *cancel = actions.dismiss;
  QPushButton *primary = actions.confirm;
  connect(cancel, &QPushButton::clicked, this, [this] {
    if (!m_busy && m_route) m_route->close();
  });
  connect(primary, &QPushButton::clicked, this, [this] {
    if (m_codeSent) changePassword();
    else sendCode();
  });
  m_controls << cancel << primary;
  // Fresh buttons start enabled, so the current state is applied to them. This call also unlocks
  // the barrier after run has cleared m_busy directly.
  setBusy(m_busy);
}

// Only buttons are switched; the text fields in the list stay editable. Enter can therefore still
// call changePassword during a request, and the m_busy check there drops it.
void PasswordDialog::setBusy(bool busy) {
  m_busy = busy;
  for (QWidget *control : std::as_const(m_controls))
    if (qobject_cast<QPushButton *>(control)) control->setEnabled(!busy);
  // A press beside the dialog must not end a request half way.
  if (PopoverRoute *route = m_route.data()) route->setBarrierDismissible(!busy);
}

void PasswordDialog::sendCode() {
  if (!m_busy) run(this, false);
}

void PasswordDialog::changePassword() {
  if (!m_busy) run(this, true);
}

// Performs one request, a password change if change is true and a code e-mail otherwise. The guard
// is taken by value, so it lives in the coroutine's frame while the request is pending.
QCoro::Task<void> PasswordDialog::run(QPointer<PasswordDialog> guard, bool change) {
  PasswordDialog *self = guard.data();
  if (!self) co_return;
  session::SessionController *session = self->m_session;
  if (!session) co_return;
  // Nothing is redrawn here, so an earlier notice stays visible until the request ends.
  self->m_problem.reset();
  self->setBusy(true);
  std::optional<PasswordProblem> problem;
  if (change) {
    QCoro::Task<std::optional<PasswordProblem>> changing = session->changePassword(self->m_code, self->m_newPassword);
    problem = co_await std::move(changing);
  } else {
    QCoro::Task<std::optional<PasswordProblem>> sending = session->sendPasswordCode();
    problem = co_await std::move(sending);
  }
  // The dialog may have been destroyed during the wait, so self is read from the guard again
  // before any member is touched.
  if (!(self = guard.data())) co_return;
  self->m_busy = false;
  self->m_problem = problem ? std::optional(passwordProblemMessage(*problem)) : std::nullopt;
  // A resend also lands here: the typed code is cleared for the new one, while the new password is
  // kept. If a resend fails, m_codeSent stays true and the second stage returns with the problem.
  if (!problem && !change) {
    self->m_code.clear();
    self->m_codeSent = true;
  }
  if (!problem && change) {
    ToastConfig toast;
    toast.message = self->m_creating ? u"Password created"_s : u"Password changed"_s;
    // The toast needs self for its window, so it comes before the close, after which the dialog
    // may be gone.
    showToast(self->window(), toast);
    if (self->m_route) self->m_route->close();
    co_return;
  }
  self->rebuild();
}

void showPasswordDialog(QWidget *context, session::SessionController &session, bool creating) {
  AppModalConfig config;
  config.routeName = u"password-dialog"_s;
  session::SessionController *guard = &session;
  config.builder = [guard, creating](PopoverRoute &route) -> QWidget * {
    auto *dialog = guard ? new PasswordDialog(*guard, creating, &route) : nullptr;
    auto *panel = new PasswordPanel(dialog, &route);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    QWidget *content = dialog ? static_cast<QWidget *>(dialog) : new QWidget;
    layout->addWidget(new PopoverCard(content, QMargins(20, 20, 20, 20), 360, nullptr, 400));
    return panel;
  };
  showAppModal(context, std::move(config));
}

}  // namespace tuvo::accountui
