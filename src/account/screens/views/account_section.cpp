/*
 * Keeps one child widget on display that fits the session's current state. The session's changed
 * signal runs follow(), which maps the state to a screen value. If the value is the same as
 * before, the existing widget is only refreshed. If it differs, the old widget is hidden and
 * scheduled for deletion, and the next one is built. The constructor calls follow() once as well,
 * so the first screen is built by the same path as later ones.
 */
#include "account/screens/views/account_section.h"

#include "account/screens/views/first_setup_dialogs.h"
#include "account/screens/views/profile_editor.h"
#include "account/screens/views/sign_in_screen.h"
#include "account/screens/views/signed_in_account_view.h"
#include "account/screens/views/unlock_screen.h"
#include "account/session/controller/session_controller.h"

#include <QProgressBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tuvo::accountui {

namespace {

QWidget *restoringIndicator(QWidget *parent) {
  auto *box = new QWidget(parent);
  box->setObjectName(u"account-restoring"_s);
  auto *layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 24, 0, 24);
  auto *bar = new QProgressBar(box);
  // A range of 0 to 0 puts the bar in Qt's busy mode: it moves without claiming a percentage.
  bar->setRange(0, 0);
  bar->setTextVisible(false);
  bar->setMaximumWidth(120);
  bar->setAccessibleName(u"Loading the account"_s);
  layout->addWidget(bar, 0, Qt::AlignHCenter);
  return box;
}

}  // namespace

AccountSection::AccountSection(session::SessionController &session, AccountScreenEnv env, QWidget *parent)
    : QWidget(parent), m_session(&session), m_env(env), m_actions(std::make_unique<AccountSectionActions>(session, env)) {
  setObjectName(u"account-section"_s);
  m_column = new QVBoxLayout(this);
  m_column->setContentsMargins(0, 0, 0, 0);
  // The stretch stays last. Screens are inserted at index 0, above it, so they sit at the top and
  // spare height collects below.
  m_column->addStretch(1);
  connect(&session, &Observable::changed, this, &AccountSection::follow);
  m_screen = accountScreenFor(session.state());
  // m_screen already equals the wanted value at this point, so the null view is what makes
  // follow() build the first screen instead of refreshing.
  m_view = nullptr;
  follow();
}

AccountSection::~AccountSection() = default;

void AccountSection::follow() {
  if (!m_session) return;
  const AccountScreen wanted = accountScreenFor(m_session->state());
  // The same screen keeps its widget, because a rebuild would lose what it holds, such as the
  // passphrase generated for the setup dialog. The profile editor sits inside a card and is looked
  // up as a child; the restoring indicator matches none of the types and is left as it is.
  if (m_view && wanted == m_screen) {
    if (auto *s = qobject_cast<SignInScreen *>(m_view)) s->refresh();
    else if (auto *u = qobject_cast<UnlockScreen *>(m_view)) u->refresh();
    else if (auto *p = qobject_cast<SavePassphraseDialog *>(m_view)) p->refresh();
    else if (auto *k = qobject_cast<KeepLocalNotesDialog *>(m_view)) k->refresh();
    else if (auto *v = qobject_cast<SignedInAccountView *>(m_view)) v->refresh();
    else if (auto *e = m_view->findChild<ProfileEditor *>()) e->refresh();
    return;
  }
  m_screen = wanted;
  // The state may change inside a click on the old screen: it goes once the click is over.
  if (m_view) {
    // Hidden at once, because deleteLater() leaves the old widget in the column until the event
    // loop runs again.
    m_view->hide();
    m_view->deleteLater();
  }
  session::SessionController &session = *m_session;
  switch (wanted) {
    case AccountScreen::busy: m_view = restoringIndicator(this); break;
    case AccountScreen::signIn: m_view = new SignInScreen(session, m_env, this); break;
    case AccountScreen::profileSetup: {
      auto *card = new AccountCard(u"What should people call you?"_s, u"This name appears when you share notes."_s, this);
      card->setObjectName(u"profile-setup"_s);
      card->addChild(new ProfileEditor(session, m_env, true, {}, card));
      m_view = card;
      break;
    }
    case AccountScreen::passphraseSetup: m_view = new SavePassphraseDialog(session, m_env, this); break;
    case AccountScreen::unlock: m_view = new UnlockScreen(session, m_env, *m_actions, this); break;
    case AccountScreen::keepLocalNotes: m_view = new KeepLocalNotesDialog(session, this); break;
    case AccountScreen::signedIn: m_view = new SignedInAccountView(session, *m_actions, this); break;
  }
  m_column->insertWidget(0, m_view);
  m_view->show();
}

}  // namespace tuvo::accountui
