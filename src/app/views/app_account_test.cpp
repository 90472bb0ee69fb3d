// The running application builds the account session on its service address: the settings'
// "Account & sync" section signs in against the stand-in.
#include "account/screens/views/account_section.h"
#include "account/screens/views/sign_in_screen.h"
#include "account/session/controller/session_controller.h"
#include "app/app_account.h"
#include "app/views/app_entry.h"
#include "testing/account/memory_secure_storage.h"
#include "testing/platform/fake_platform_channels.h"
#include "testing/stand_in/stand_in_server.h"
#include "testing/wait_for.h"
#include "ui/settings/views/settings_page.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tuvo {
namespace {

TEST(AppAccount, TheSettingsSectionSignsInOnTheConfiguredService) {
  QTemporaryDir home;
  const QByteArray previousXdg = qgetenv("XDG_DATA_HOME");
  qputenv("XDG_DATA_HOME", home.path().toUtf8());
  standin::StandInServer server;
  ASSERT_TRUE(server.listen());
  FakePlatformChannels channels;
  MemorySecureStorage keyring;
  AppEntryOptions options;
  options.channels = &channels;
  options.testHarness = true;
  options.keyring = &keyring;
  ServiceEndpoints endpoints;
  endpoints.downloadHost = endpoints.serviceHost = endpoints.frankfurter = endpoints.exchangeRateApi =
      server.baseUrl();
  endpoints.deadline = 2s;
  options.endpoints = endpoints;
  {
    AppEntry app(QStringList{}, options);
    waitFor(app.start());
    settleEvents();
    ASSERT_NE(app.account(), nullptr);
    session::SessionController &controller = app.account()->controller();
    waitUntil([&] { return controller.state() == session::AccountState::signedOut; });

    app.openSettings(u"account"_s);
    settleEvents();
    SettingsPage *page = app.window()->findChild<SettingsPage *>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->model().selectedSection(), SettingsSection::account);
    auto *screen = page->findChild<accountui::SignInScreen *>();
    ASSERT_NE(screen, nullptr);
    screen->emailField()->input()->setText(u"ann@example.org"_s);
    screen->primaryButton()->click();
    waitUntil([&] { return screen->step() == SignInStep::code && !screen->busy(); });
    screen->codeField()->input()->setText(server.service().latestCode(u"ann@example.org"_s));
    screen->primaryButton()->click();
    waitUntil([&] { return controller.state() == session::AccountState::needsProfile; });
    settleEvents();
    auto *section = page->findChild<accountui::AccountSection *>();
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->screen(), accountui::AccountScreen::profileSetup);
    EXPECT_TRUE(keyring.entries.contains(u"veverized.sessionToken"_s));
    page->close();
    settleEvents();
    waitFor(app.saveBeforeQuit());
  }
  // Quitting before the name was chosen: the next start picks the sign-in up where it stopped.
  {
    AppEntry again(QStringList{}, options);
    waitFor(again.start());
    session::SessionController &controller = again.account()->controller();
    waitUntil([&] { return controller.state() != session::AccountState::restoring; });
    EXPECT_EQ(controller.state(), session::AccountState::needsProfile);
    waitFor(again.saveBeforeQuit());
  }
  qputenv("XDG_DATA_HOME", previousXdg);
}

}  // namespace
}  // namespace tuvo
