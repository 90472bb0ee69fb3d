#include "account/screens/views/sign_in_screen.h"

#include "account/session/controller/session_controller.h"
#include "kit/toast_center.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tuvo::accountui {

namespace {

const QString kSignInKeyringNotice =
    u"Your system's keyring (GNOME Keyring or KWallet) isn't running, so you'll be signed out when you quit."_s;

struct SignInTexts {
  QString progress;
  QString success;
  QString failure;
};

SignInTexts signInTextsFor(SignInStep step) {
  switch (step) {
    case SignInStep::email: return {u"Sending sign-in code…"_s, u"Sign-in code sent"_s, u"Could not send sign-in code"_s};
    case SignInStep::code:
    case SignInStep::password: return {u"Signing in…"_s, u"Signed in"_s, u"Could not sign in"_s};
    case SignInStep::resetRequest: return {u"Sending reset code…"_s, u"Reset code sent"_s, u"Could not send reset code"_s};
    case SignInStep::resetCode: return {u"Changing password…"_s, u"Password updated"_s, u"Could not change password"_s};
  }
  return {};
}

}  // namespace

SignInScreen::SignInScreen(session::SessionController &session, AccountScreenEnv env, QWidget *parent)
    : QWidget(parent), m_session(&session), m_env(std::move(env)) {
  setObjectName(u"sign-in-screen"_s);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  m_card = new AccountCard(QString(), QString(), this);
  column->addWidget(m_card);
  m_keyring = new AccountNotice(kSignInKeyringNotice, m_card);
  m_keyring->setObjectName(u"keyring-notice"_s);
  m_email = new AccountTextField(u"Email"_s, false, AccountTextField::Keyboard::email, m_card);
  m_email->setObjectName(u"sign-in-email"_s);
  m_code = new AccountTextField(u"6-digit code"_s, false, AccountTextField::Keyboard::number, m_card);
  m_password = new AccountTextField(u"Password"_s, true, AccountTextField::Keyboard::plain, m_card);
  m_password->setObjectName(u"sign-in-password"_s);
  m_primary = accountButton(QString(), u"sign-in-primary"_s, true, m_card);
  auto *links = new QWidget(m_card);
  auto *linkRow = new QHBoxLayout(links);
  linkRow->setContentsMargins(0, 0, 0, 0);
  m_lead = accountLink(QString(), u"sign-in-lead-link"_s, links);
  m_trail = accountLink(QString(), u"sign-in-trail-link"_s, links);
  linkRow->addWidget(m_lead);
  linkRow->addStretch(1);
  linkRow->addWidget(m_trail);
  m_notice = new AccountNotice(QString(), m_card);
  m_notice->setObjectName(u"sign-in-notice"_s);
  m_error = new AccountNotice(QString(), m_card, AccountNotice::Tone::error);
  m_error->setObjectName(u"account-error"_s);
  for (QWidget *w : {static_cast<QWidget *>(m_keyring), static_cast<QWidget *>(m_email), static_cast<QWidget *>(m_code),
                     static_cast<QWidget *>(m_password), static_cast<QWidget *>(m_primary), links,
                     static_cast<QWidget *>(m_notice), static_cast<QWidget *>(m_error)})
    m_card->addChild(w);
  connect(m_primary, &QPushButton::clicked, this, &SignInScreen::runPrimary);
  connect(m_lead, &QPushButton::clicked, this, &SignInScreen::leadLink);
  connect(m_trail, &QPushButton::clicked, this, &SignInScreen::trailLink);
  goToStep(SignInStep::email);
}

SignInScreen::~SignInScreen() {
  // The inputs go first, e-mail, code, then password, before the rest of the card.
  delete m_email;
  delete m_code;
  delete m_password;
}

void SignInScreen::goToStep(SignInStep step, std::optional<QString> notice) {
  m_form.applyStep(step, std::move(notice));
  m_code->input()->clear();
  refresh();
  switch (step) {
    case SignInStep::email:
    case SignInStep::resetRequest: m_email->input()->setFocus(); break;
    case SignInStep::code:
    case SignInStep::resetCode: m_code->input()->setFocus(); break;
    case SignInStep::password: m_password->input()->setFocus(); break;
  }
}

void SignInScreen::refresh() {
  const SignInStep step = m_form.step;
  const QString email = m_email->text().trimmed();
  const bool reset = step == SignInStep::resetRequest || step == SignInStep::resetCode;
  m_card->setTitle(reset ? u"Reset your password"_s : u"Sign in"_s);
  const std::optional<QString> signedOut = m_session ? m_session->signedOutMessage() : std::nullopt;
  const QString intro = signedOut.value_or(u"Sync encrypted notes across your devices."_s);
  switch (step) {
    case SignInStep::email:
    case SignInStep::password: m_card->setDescription(intro); break;
    case SignInStep::code:
      m_card->setDescription(u"Enter the 6-digit code sent to "_s + email + u". It expires in 10 minutes."_s);
      break;
    case SignInStep::resetRequest:
      m_card->setDescription(u"We will email a reset code. Your passphrase and notes will not change."_s);
      break;
    case SignInStep::resetCode:
      m_card->setDescription(u"Enter the code sent to "_s + email + u" and choose a new password."_s);
      break;
  }
  m_keyring->setVisible(!m_env.keyring());
  const bool emailShown = step == SignInStep::email || step == SignInStep::password || step == SignInStep::resetRequest;
  const bool codeShown = step == SignInStep::code || step == SignInStep::resetCode;
  const bool passwordShown = step == SignInStep::password || step == SignInStep::resetCode;
  m_email->setVisible(emailShown);
  m_code->setVisible(codeShown);
  m_code->setObjectName(step == SignInStep::resetCode ? u"reset-code"_s : u"sign-in-code"_s);
  m_password->setVisible(passwordShown);
  m_password->setLabel(step == SignInStep::resetCode ? u"New password"_s : u"Password"_s);
  const bool free = !m_busy;
  auto submit = [this] { runPrimary(); };
  m_email->setOnSubmit(free && (step == SignInStep::email || step == SignInStep::resetRequest) ? submit
                                                                                                 : std::function<void()>());
  m_code->setOnSubmit(free && step == SignInStep::code ? submit : std::function<void()>());
  m_password->setOnSubmit(free && passwordShown ? submit : std::function<void()>());
  switch (step) {
    case SignInStep::email:
      m_primary->setText(u"Email me a code"_s);
      m_lead->setText(u"Use a password"_s);
      m_trail->setText(QString());
      break;
    case SignInStep::code:
      m_primary->setText(u"Sign in"_s);
      m_lead->setText(u"Start over"_s);
      m_trail->setText(u"Send another"_s);
      break;
    case SignInStep::password:
      m_primary->setText(u"Sign in"_s);
      m_lead->setText(u"Email me a code instead"_s);
      m_trail->setText(u"Forgot password?"_s);
      break;
    case SignInStep::resetRequest:
      m_primary->setText(u"Email me a code"_s);
      m_lead->setText(u"Back"_s);
      m_trail->setText(QString());
      break;
    case SignInStep::resetCode:
      m_primary->setText(u"Set new password"_s);
      m_lead->setText(u"Start over"_s);
      m_trail->setText(u"Send another"_s);
      break;
  }
  m_trail->setVisible(!m_trail->text().isEmpty());
  m_primary->setEnabled(free);
  m_lead->setEnabled(free);
  m_trail->setEnabled(free);
  m_notice->setNotice(m_form.notice);
  m_error->setNotice(m_session ? m_session->errorMessage() : std::nullopt);
}

void SignInScreen::leadLink() {
  if (m_busy) return;
  switch (m_form.step) {
    case SignInStep::email: goToStep(SignInStep::password); break;
    case SignInStep::code:
    case SignInStep::password:
    case SignInStep::resetCode: goToStep(SignInStep::email); break;
    case SignInStep::resetRequest: goToStep(SignInStep::password); break;
  }
}

void SignInScreen::trailLink() {
  if (m_busy) return;
  if (m_form.step == SignInStep::password) goToStep(SignInStep::resetRequest);
  else sendAnother();
}

void SignInScreen::runPrimary() {
  if (m_busy) return;
  runRequest(this, m_form.step);
}

void SignInScreen::sendAnother() {
  if (m_busy) return;
  if (m_form.step == SignInStep::code) runRequest(this, SignInStep::email);
  else if (m_form.step == SignInStep::resetCode) runRequest(this, SignInStep::resetRequest);
}

QCoro::Task<void> SignInScreen::runRequest(QPointer<SignInScreen> guard, SignInStep step) {
  SignInScreen *self = guard.data();
  if (!self) co_return;
  session::SessionController *session = self->m_session;
  if (!session) co_return;
  const QString email = self->m_email->text().trimmed();
  const QString code = self->m_code->text().trimmed();
  const QString password = self->m_password->text();
  const SignInTexts texts = signInTextsFor(step);
  self->m_busy = true;
  self->refresh();
  ToastHandle toast = startAccountToast(self, texts.progress);
  bool ok = false;
  try {
    switch (step) {
      case SignInStep::email: {
        QCoro::Task<bool> sending = session->sendSignInCode(email);
        co_await std::move(sending);
        break;
      }
      case SignInStep::code: {
        QCoro::Task<void> signingIn = session->signInWithCode(code, email);
        co_await std::move(signingIn);
        break;
      }
      case SignInStep::password: {
        QCoro::Task<void> signingIn = session->signInWithPassword(email, password);
        co_await std::move(signingIn);
        break;
      }
      case SignInStep::resetRequest: {
        QCoro::Task<bool> sending = session->requestPasswordReset(email);
        co_await std::move(sending);
        break;
      }
      case SignInStep::resetCode: {
        QCoro::Task<bool> resetting = session->resetPassword(code, email, password);
        co_await std::move(resetting);
        break;
      }
    }
    ok = session && !session->errorMessage();
    if (ok) toast.update(texts.success);
    else toast.fail(texts.failure);
  } catch (const std::exception &) {
    toast.fail(texts.failure);
  }
  if (!(self = guard.data())) co_return;
  self->m_busy = false;
  if (!ok) {
    self->refresh();
    co_return;
  }
  switch (step) {
    case SignInStep::email: self->goToStep(SignInStep::code); break;
    case SignInStep::resetRequest: self->goToStep(SignInStep::resetCode); break;
    case SignInStep::resetCode:
      self->m_password->input()->clear();
      self->goToStep(SignInStep::password, u"Password changed. Sign in with it."_s);
      break;
    case SignInStep::code:
    case SignInStep::password: self->refresh(); break;
  }
}

}  // namespace tuvo::accountui
