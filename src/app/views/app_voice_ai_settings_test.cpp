// Settings › Voice & AI in the running application, signed in on the stand-in: the assistant
// groups reached through the settings search as a person types, and the Sharing section handed
// what the page was opened to bring forward. (app.aiapps keeps the pictures of the whole section.)
#include "account/screens/views/sharing_readiness_view.h"
#include "account/session/controller/session_controller.h"
#include "app/app_account.h"
#include "app/views/app_entry.h"
#include "app/views/testdata/in_process_app.h"
#include "app/views/testdata/stand_in_sign_in.h"
#include "testing/account/memory_secure_storage.h"
#include "testing/stand_in/stand_in_server.h"
#include "ui/settings/views/settings_page.h"
#include "ui/settings/views/settings_rows.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tuvo {
namespace {

class AppVoiceAiSettingsTest : public InProcessAppTest {
protected:
  void SetUp() override {
    ASSERT_TRUE(server.listen());
    InProcessAppTest::SetUp();
    ASSERT_NE(app->account(), nullptr);
    ASSERT_NE(app->assistant(), nullptr);
    waitUntil([this] { return app->account()->controller().state() == session::AccountState::signedOut; });
    app->window()->resize(1100, 900);
    app->window()->show();
    spinEvents();
  }
  void adjustOptions(AppEntryOptions &options) override {
    options = standInAppOptions(channels, keyring, server.baseUrl());
  }
  SettingsPage *shownPage() {
    for (SettingsPage *page : app->window()->findChildren<SettingsPage *>())
      if (page->isVisible()) return page;
    return nullptr;
  }
  SettingsPage *openAt(const QString &section, const std::optional<SharingRequest> &focus = std::nullopt) {
    app->openSettings(section, std::nullopt, focus);
    spinEvents(100);
    return shownPage();
  }
  // Types the query into the search field as the keyboard would and answers the first result.
  QString firstResultFor(SettingsPage *page, const QString &query) {
    page->searchField()->setFocus();
    page->searchField()->selectAll();
    QTest::keyClick(page->searchField(), Qt::Key_Backspace);
    QTest::keyClicks(page->searchField(), query);
    spinEvents();
    const QList<SettingsSearchEntry> found = page->model().results();
    return found.isEmpty() ? QString() : found.first().key.value_or(QString());
  }

  standin::StandInServer server;
  MemorySecureStorage keyring;
};

TEST_F(AppVoiceAiSettingsTest, TheSearchFindsTheAccountRowsAndEnterGoesToThem) {
  signInOnStandIn(app->account()->controller(), server, u"ann@example.org"_s);
  spinEvents();
  SettingsPage *page = openAt(u"voice"_s);
  ASSERT_NE(page, nullptr);
  for (const QString &key :
       {u"tuvo-ai-toggle"_s, u"tuvo-ai-default-model"_s, u"tuvo-ai-clear-history"_s, u"tuvo-account-codex"_s,
        u"tuvo-account-claudeCode"_s, u"tuvo-account-openRouter"_s, u"tuvo-default-model-menu"_s})
    EXPECT_NE(page->findRowByKey(key), nullptr) << key.toStdString();
  // Signed in, the default model is the cloud's.
  auto *menu = qobject_cast<QAbstractButton *>(page->findRowByKey(u"tuvo-default-model-menu"_s));
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->text(), u"Tuvo AI Cloud"_s);

  EXPECT_EQ(firstResultFor(page, u"api key"_s), u"tuvo-account-openRouter"_s);
  // Enter goes to the row: the section shows it again, with the OpenRouter row's buttons.
  QTest::keyClick(page->searchField(), Qt::Key_Return);
  spinEvents(400);
  EXPECT_TRUE(page->model().query().isEmpty());
  ASSERT_NE(page->findRowByKey(u"tuvo-account-openRouter"_s), nullptr);
  EXPECT_NE(page->findRowByKey(u"tuvo-openrouter-add-key"_s), nullptr);
  EXPECT_EQ(firstResultFor(page, u"claude"_s), u"tuvo-account-claudeCode"_s);
}

TEST_F(AppVoiceAiSettingsTest, TheSharingSectionGetsTheFocusOnlyWhenThePageOpensThere) {
  const SharingRequest focus{u"bo@example.org"_s, true};
  SettingsPage *page = openAt(u"sharing"_s, focus);
  ASSERT_NE(page, nullptr);
  auto *readiness = page->findChild<accountui::SharingReadinessView *>();
  ASSERT_NE(readiness, nullptr);
  EXPECT_EQ(readiness->focus(), focus);
  page->close();
  spinEvents(100);

  page = openAt(u"voice"_s, focus);
  ASSERT_NE(page, nullptr);
  page->selectSection(SettingsSection::sharing);
  spinEvents();
  readiness = nullptr;
  for (auto *view : page->findChildren<accountui::SharingReadinessView *>())
    if (view->isVisible()) readiness = view;
  ASSERT_NE(readiness, nullptr);
  EXPECT_EQ(readiness->focus(), std::nullopt);
}

}  // namespace
}  // namespace tuvo
