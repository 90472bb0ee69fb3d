/*
 * Carries out the account actions that outlast a click: signing out runs as a coroutine that
 * reports through one toast, while deletion and key changes are handed to their own dialog and
 * flow.
 */
#include "account/screens/views/account_actions.h"

#include "account/screens/views/delete_account_dialog.h"
#include "account/screens/views/key_change_flow.h"
#include "account/session/controller/session_controller.h"
#include "kit/toast_center.h"

using namespace Qt::StringLiterals;

namespace tuvo::accountui {

namespace {

// The window is held by a `QPointer` parameter, copied into the coroutine, so it turns null rather
// than dangling if the window closes during the wait.
QCoro::Task<void> runSignOut(QPointer<QWidget> context, session::SessionController *session) {
  if (!session) co_return;
  ToastHandle toast = startAccountToast(context, u"Signing out…"_s);
  try {
    QCoro::Task<void> signingOut = session->signOut();
    co_await std::move(signingOut);
    toast.update(u"Signed out"_s);
  } catch (const std::exception &) {
    toast.fail(u"Couldn’t reach Tuvo cloud. Try again."_s);
  }
}

}  // namespace

// The session is kept by address and not owned, so it must outlive this object.
AccountSectionActions::AccountSectionActions(session::SessionController &session, AccountScreenEnv env)
    : m_session(&session), m_env(std::move(env)) {}

void AccountSectionActions::signOut(QWidget *context) { runSignOut(context ? context->window() : nullptr, m_session); }

void AccountSectionActions::deleteAccount(QWidget *context) {
  if (m_session) showDeleteAccountDialog(context, *m_session);
}

void AccountSectionActions::runKeyChange(QWidget *context, sync::KeyProofAction action) {
  accountui::runKeyChange(context ? context->window() : nullptr, m_session, action, m_env);
}

}  // namespace tuvo::accountui
