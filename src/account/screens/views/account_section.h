/*
 * Declares the widget that swaps account screens as the session's state changes, and gives callers
 * access to the current screen and the shared actions.
 */
#pragma once

#include "account/screens/account_texts.h"
#include "account/screens/views/account_actions.h"
#include "account/screens/views/account_card.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QVBoxLayout;

namespace tuvo::session {
class SessionController;
}

namespace tuvo::accountui {

// The settings' "Account & sync" section: the one screen the account's state needs now.
class AccountSection final : public QWidget {
  Q_OBJECT

public:
  AccountSection(session::SessionController &session, AccountScreenEnv env, QWidget *parent = nullptr);
  ~AccountSection() override;

  [[nodiscard]] AccountScreen screen() const { return m_screen; }
  // Changes with each switch of screen, so fetch it again instead of keeping the pointer.
  [[nodiscard]] QWidget *screenView() const { return m_view; }
  [[nodiscard]] AccountSectionActions &actions() { return *m_actions; }

private:
  void follow();

  // Borrowed, not owned.
  session::SessionController *m_session;
  AccountScreenEnv m_env;
  // One instance for the whole section, lent by reference to the unlock and signed-in screens, so
  // it carries over when they are swapped.
  std::unique_ptr<AccountSectionActions> m_actions;
  QVBoxLayout *m_column = nullptr;
  AccountScreen m_screen = AccountScreen::busy;
  QWidget *m_view = nullptr;
};

}  // namespace tuvo::accountui
