// The workspace's account states and the import of an export, in the running application.
#include "app/app_home_session.h"
#include "app/views/app_entry.h"
#include "app/views/testdata/in_process_app.h"
#include "editor/note/views/editor_info_row.h"
#include "ui/home/home_workspace.h"
#include "ui/home/import_choice.h"
#include "ui/home/views/home_workspace_view.h"
#include "ui/home/views/import_dialog.h"
#include "kit/save_indicator.h"
#include "kit/toast_center.h"
#include "kit/views/save_state_label.h"
#include "kit/views/sync_status_badge.h"
#include "kit/views/toast_view.h"
#include "ui/settings/views/settings_page.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>

#include <gtest/gtest.h>

#include "testing/app_data_home.h"
#include "testing/platform/fake_platform_channels.h"
#include "testing/wait_for.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// An archive of one note that is not on this device yet.
class OneNoteArchive final : public HomeImportSource {
public:
  // A fixed moment, so nothing built from this archive depends on the clock of the machine running
  // the test.
  std::optional<Instant> exportedAt() const override { return Instant::fromMillis(1'700'000'000'000); }
  int exportedCount() const override { return 1; }
  bool deviceHasNotes() const override { return true; }
  // The mode asked for is copied into the plan, so a test can read from the plan that reaches
  // apply() which mode the dialog settled on.
  HomeImportPlan build(ImportMode mode) const override {
    HomeImportPlan plan;
    plan.mode = mode;
    plan.importCount = 1;
    plan.summaryLines = {u"1 note will be written."_s};
    return plan;
  }
};

// Answers the pick with the archive (or a fault) and counts the plans it was asked to write.
class FakeImporter final : public HomeImporter {
public:
  // Empty by default, which makes the pick succeed. A test that wants a failing pick sets it
  // before the import button is clicked.
  std::optional<ImportFault> fault;
  QList<HomeImportPlan> applied;

  // Answers before it returns, with no file picker. A fault comes with a null archive, and a good
  // read comes with an archive and no fault.
  void pickAndRead(std::function<void(std::optional<HomeImportRead>)> done) override {
    if (fault) done(HomeImportRead{nullptr, fault});
    else done(HomeImportRead{std::make_shared<OneNoteArchive>(), std::nullopt});
  }
  void apply(const HomeImportPlan &plan, std::function<void(int)> done) override {
    applied.append(plan);
    // Reports the plan's own count as the number written: a plan with importCount 1 gives done(1),
    // which the test then meets as "Imported 1 note".
    done(plan.importCount);
  }
};

class AppNoteActionsTest : public InProcessAppTest {
protected:
  // The application's options hold a pointer to this member, not a copy, so a fault set in a test
  // body still takes effect on the next pick.
  FakeImporter importer;

  void adjustOptions(AppEntryOptions &options) override { options.importer = &importer; }

  // Gives nullopt both when there is no badge and when the badge has nothing to show. It does not
  // look at visibility, so the narrow-window test checks that for itself.
  std::optional<SaveStatus> headerStatus() {
    auto *badge = app->homeView()->findChild<SyncStatusBadge *>();
    return badge ? badge->shown() : std::nullopt;
  }
  // An empty string means there is no toast centre for the window or no current toast.
  QString toastText() {
    const ToastCenter *center = toastCenterFor(app->window());
    return center && center->current() ? center->current()->message : QString();
  }
  // Opens the settings at the import entry and lets events run before searching. Hidden settings
  // pages are skipped, so the button returned is on a page the user could see; null if there is
  // none.
  QAbstractButton *importButton() {
    app->openSettings(u"notes"_s, u"import-notes"_s);
    spinEvents(100);
    for (SettingsPage *page : app->window()->findChildren<SettingsPage *>()) {
      if (!page->isVisible()) continue;
      if (auto *button = page->findChild<QAbstractButton *>(u"import-notes-button"_s)) return button;
    }
    return nullptr;
  }
};

TEST_F(AppNoteActionsTest, TheHeaderShowsTheSyncBannerOfTheSessionState) {
  AppHomeSession *session = app->homeSession();
  ASSERT_NE(session, nullptr);
  EXPECT_FALSE(headerStatus() && headerStatus()->icon == iconCloudOff()) << "signed out by choice: no banner";

  // A title of nullopt means that the state must show no banner.
  struct Case {
    AppHomeSession::State state;
    std::optional<QString> title;
  };
  const Case cases[] = {
      {{AccountState::ready, SyncStatus::offline, false}, u"Offline"_s},
      {{AccountState::locked, SyncStatus::locked, false}, u"Not syncing"_s},
      {{AccountState::ready, SyncStatus::failed, false}, u"Sync failed"_s},
      {{AccountState::signedOut, SyncStatus::signedOut, true}, u"Signed out"_s},
      {{AccountState::ready, SyncStatus::syncing, false}, std::nullopt},
  };
  // The cases share one session and run in order. Syncing comes last, straight after a state with
  // a banner, so it also proves that an earlier banner is taken away.
  for (const Case &c : cases) {
    session->setState(c.state);
    spinEvents();
    const std::optional<SaveStatus> shown = headerStatus();
    if (c.title) {
      ASSERT_TRUE(shown) << c.title->toStdString();
      EXPECT_EQ(shown->label, *c.title);
      EXPECT_EQ(shown->icon, iconCloudOff());
      // The badge's detail must be the text of the workspace's own banner, so the two cannot drift
      // apart.
      EXPECT_EQ(shown->detail, app->home()->syncBanner()->text);
    } else {
      EXPECT_FALSE(shown && shown->icon == iconCloudOff()) << "syncing shows no banner";
    }
  }
}

// In a narrow window the note's info row carries the banner, and the header no longer does.
TEST_F(AppNoteActionsTest, ANarrowWindowShowsTheSyncBannerInTheNotesInfoRow) {
  AppHomeSession *session = app->homeSession();
  ASSERT_NE(session, nullptr);
  ASSERT_FALSE(app->home()->activeNoteId().isEmpty());
  session->setState({AccountState::ready, SyncStatus::offline, false});
  // A row may have no chip, and a chip may exist while hidden, so both the row and its chip must
  // be visible to count.
  const auto visibleChip = [this]() -> SaveStateLabel * {
    for (EditorInfoRow *row : app->homeView()->findChildren<EditorInfoRow *>()) {
      SaveStateLabel *chip = row->saveChip();
      if (row->isVisible() && chip && chip->isVisible()) return chip;
    }
    return nullptr;
  };
  const auto headerBadgeShown = [this] {
    auto *badge = app->homeView()->findChild<SyncStatusBadge *>();
    return badge && badge->isVisible();
  };

  // The wide layout is checked first, with the state already offline, so the resize alone has to
  // move the banner from the header to the row.
  app->window()->resize(1400, 800);
  spinEvents(100);
  EXPECT_EQ(visibleChip(), nullptr);
  EXPECT_TRUE(headerBadgeShown());

  app->window()->resize(520, 800);
  spinEvents(100);
  SaveStateLabel *chip = visibleChip();
  ASSERT_NE(chip, nullptr);
  ASSERT_TRUE(chip->entry());
  EXPECT_EQ(chip->entry()->label, u"Offline"_s);
  EXPECT_EQ(chip->entry()->icon, iconCloudOff());
  EXPECT_FALSE(headerBadgeShown());
  // The chip stays inside its row, even when the row's text would need the room.
  const QWidget *row = chip->parentWidget();
  // A child's geometry is relative to its parent, so its right edge compares directly with the
  // row's width.
  EXPECT_LE(chip->geometry().right(), row->width());

  // Back in sync: nothing to say, in either place.
  session->setState({AccountState::ready, SyncStatus::idle, false});
  spinEvents(100);
  const SaveStateLabel *idle = visibleChip();
  // A chip may remain with some other entry; only the cloud-off icon would mean that the banner is
  // still there.
  EXPECT_FALSE(idle && idle->entry() && idle->entry()->icon == iconCloudOff());

  app->window()->resize(1400, 800);
  spinEvents(100);
  // Set after the window is wide again, so the header must take up a banner that arrives after the
  // layout has changed back.
  session->setState({AccountState::ready, SyncStatus::offline, false});
  spinEvents(100);
  EXPECT_EQ(visibleChip(), nullptr);
  EXPECT_TRUE(headerBadgeShown());
}

TEST_F(AppNoteActionsTest, TheSettingsImportButtonOpensTheImportDialogAndWritesTheChosenPlan) {
  QAbstractButton *button = importButton();
  ASSERT_NE(button, nullptr);
  button->click();
  spinEvents(100);
  ImportDialog *dialog = app->window()->findChild<ImportDialog *>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  auto *confirm = dialog->findChild<QPushButton *>(u"import-confirm"_s);
  ASSERT_NE(confirm, nullptr);
  EXPECT_EQ(confirm->text(), u"Import 1 note"_s);
  confirm->click();
  spinEvents(100);
  ASSERT_EQ(importer.applied.size(), 1);
  // The test picks no mode before confirming, so restore is what the dialog offers by itself.
  EXPECT_EQ(importer.applied[0].mode, ImportMode::restore);
  EXPECT_EQ(toastText(), u"Imported 1 note"_s);
}

TEST_F(AppNoteActionsTest, AnArchiveThatIsNoExportEndsInItsFaultAndNoDialog) {
  importer.fault = ImportFault::noManifest;
  QAbstractButton *button = importButton();
  ASSERT_NE(button, nullptr);
  button->click();
  spinEvents(100);
  // findChild also finds hidden widgets, so this demands that no dialog exists at all, not merely
  // that none is showing.
  EXPECT_EQ(app->window()->findChild<ImportDialog *>(), nullptr);
  EXPECT_EQ(toastText(), u"That zip is not a Tuvo Notes export."_s);
  EXPECT_TRUE(importer.applied.isEmpty());
}

}  // namespace
}  // namespace tuvo
