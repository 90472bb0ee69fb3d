// The import dialog over a fake archive, what the recovery nudge asks of the window, and the
// window's new-drawing buttons.
#include "ui/home/views/import_dialog.h"
#include "ui/home/views/home_sidebar_binding.h"
#include "ui/home/views/workspace_attention.h"
#include "kit/views/overlay_layer.h"
#include "kit/views/popover.h"
#include "kit/views/popover_card.h"
#include "ui/sidebar/views/notes_page_header.h"
#include "ui/sidebar/views/sidebar.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "testing/test_environment.h"
#include "ui/home/views/testdata/workspace_view_fixture.h"

namespace tuvo {
namespace {

// An archive whose plan is given per mode; counts how often a plan was built.
class FakeImportSource final : public HomeImportSource {
public:
  // Local noon on 5 March 2024, which the export line is expected to show as 2024-03-05. Resetting
  // it gives an archive with no known export date.
  std::optional<Instant> exported = Instant::fromDateTime(QDateTime(QDate(2024, 3, 5), QTime(12, 0)));
  int count = 1;
  bool deviceNotes = true;
  QMap<ImportMode, HomeImportPlan> plans;
  // Mutable because build() is const. Each call is recorded in order, so last() names the latest
  // build and the whole list shows whether a rebuild happened at all.
  mutable QList<ImportMode> built;

  std::optional<Instant> exportedAt() const override { return exported; }
  int exportedCount() const override { return count; }
  bool deviceHasNotes() const override { return deviceNotes; }
  HomeImportPlan build(ImportMode mode) const override {
    built.append(mode);
    HomeImportPlan plan = plans.value(mode);
    // The requested mode overrides the stored one, so even a plan missing from the map comes back
    // labelled with the mode that was asked for.
    plan.mode = mode;
    return plan;
  }
};

class ImportDialogTest : public ::testing::Test {
protected:
  // The dialog holds a reference to its source, so the source is declared before the window:
  // members are destroyed in reverse order, and a dialog still open over the window goes first.
  FakeImportSource source;
  QWidget window;

  void SetUp() override {
    installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
    setAnimationsDisabled(true);
    window.resize(800, 600);
    window.show();
    // The two plans differ in count, 1 against 3, and in summary, so a test can tell from the
    // labels which plan the dialog shows.
    source.plans.insert(ImportMode::restore, {ImportMode::restore, 1, {"1 note will be written."}, {}});
    source.plans.insert(ImportMode::copies, {ImportMode::copies, 3, {"3 notes will be added as copies."}, {}});
  }
  static QStringList texts(const ImportDialog &dialog, const QString &key) {
    QStringList out;
    for (QLabel *label : dialog.findChildren<QLabel *>(key)) out.append(label->text());
    return out;
  }
  static QPushButton *confirm(const ImportDialog &dialog) { return dialog.findChild<QPushButton *>("import-confirm"); }
};

TEST_F(ImportDialogTest, AOneNoteArchiveWithModesAndASwitchThatRebuildsThePlan) {
  ImportDialog dialog(source);
  EXPECT_EQ(texts(dialog, "import-export-line"), QStringList{"Exported 2024-03-05 \u00B7 1 notes"});
  auto *restore = dialog.findChild<ChoiceCard *>("import-mode-restore");
  auto *copies = dialog.findChild<ChoiceCard *>("import-mode-copies");
  ASSERT_NE(restore, nullptr);
  ASSERT_NE(copies, nullptr);
  EXPECT_TRUE(restore->isChecked());
  EXPECT_FALSE(copies->isChecked());
  EXPECT_EQ(copies->text(), "Add as copies");
  EXPECT_EQ(copies->description(), "Imports every note as a new copy. Existing notes stay unchanged.");
  EXPECT_EQ(confirm(dialog)->text(), "Import 1 note");
  EXPECT_TRUE(confirm(dialog)->isEnabled());
  EXPECT_EQ(texts(dialog, "import-summary"), QStringList{"1 note will be written."});

  // No events are processed between this click and the checks, so cards, plan and labels must all
  // have changed before click() returns. An old summary label still among the children would make
  // the list too long.
  copies->click();
  EXPECT_EQ(dialog.mode(), ImportMode::copies);
  EXPECT_EQ(source.built.last(), ImportMode::copies);
  EXPECT_TRUE(copies->isChecked());
  EXPECT_FALSE(restore->isChecked());
  EXPECT_EQ(texts(dialog, "import-summary"), QStringList{"3 notes will be added as copies."});
  // The button counts what the plan would write, not what the archive holds: exportedCount() is
  // still 1 while the copies plan says 3.
  EXPECT_EQ(confirm(dialog)->text(), "Import 3 notes");
}

TEST_F(ImportDialogTest, NoDeviceNotesMeansNoCardsAndARestore) {
  source.deviceNotes = false;
  ImportDialog dialog(source);
  EXPECT_EQ(dialog.findChild<ChoiceCard *>("import-mode-restore"), nullptr);
  EXPECT_EQ(dialog.findChild<ChoiceCard *>("import-mode-copies"), nullptr);
  // Without device notes a switch to copies is refused. The mode stays restore, and the list of
  // builds holds a single restore entry, so the refused call asked for no copies plan.
  dialog.setMode(ImportMode::copies);
  EXPECT_EQ(dialog.mode(), ImportMode::restore);
  EXPECT_EQ(source.built, QList<ImportMode>{ImportMode::restore});
}

TEST_F(ImportDialogTest, NothingToImportCannotBeConfirmedAndWarningsAreShownAsTheyAre) {
  source.exported.reset();  // no usable manifest
  source.plans[ImportMode::restore] = {ImportMode::restore,
                                       0,
                                       {"No notes need writing.", "2 notes already up to date."},
                                       {"<b>manifest.json</b> could not be read", "1 file skipped"}};
  ImportDialog dialog(source);
  EXPECT_TRUE(texts(dialog, "import-export-line").isEmpty());
  EXPECT_EQ(confirm(dialog)->text(), "Nothing to import");
  EXPECT_FALSE(confirm(dialog)->isEnabled());
  EXPECT_EQ(texts(dialog, "import-warning"), (QStringList{"<b>manifest.json</b> could not be read", "1 file skipped"}));
  // QLabel's default format detects rich text. Without PlainText the bold tags in the first
  // warning would be taken as formatting instead of being shown.
  for (QLabel *label : dialog.findChildren<QLabel *>("import-warning")) EXPECT_EQ(label->textFormat(), Qt::PlainText);
}

// The callback appends to a list, so a second answer from the same dialog would show up in the
// size checks: 1 after the confirm, 2 after the cancel.
TEST_F(ImportDialogTest, TheModalAnswersOnceWithThePlanShownOrNothing) {
  QList<std::optional<HomeImportPlan>> answers;
  QPointer<PopoverRoute> route =
      showImportDialog(&window, source, [&](std::optional<HomeImportPlan> plan) { answers.append(plan); });
  ASSERT_TRUE(route);
  auto *dialog = route->panel()->findChild<ImportDialog *>();
  ASSERT_NE(dialog, nullptr);
  // Switching mode first proves that the answer carries the plan on show at the confirm, copies
  // with 3 notes, and not the restore plan the dialog opened with.
  dialog->findChild<ChoiceCard *>("import-mode-copies")->click();
  QTest::mouseClick(confirm(*dialog), Qt::LeftButton);
  QCoreApplication::processEvents();
  ASSERT_EQ(answers.size(), 1);
  ASSERT_TRUE(answers[0].has_value());
  EXPECT_EQ(answers[0]->mode, ImportMode::copies);
  EXPECT_EQ(answers[0]->importCount, 3);

  route = showImportDialog(&window, source, [&](std::optional<HomeImportPlan> plan) { answers.append(plan); });
  ASSERT_TRUE(route);
  QTest::mouseClick(route->panel()->findChild<QPushButton *>("import-cancel"), Qt::LeftButton);
  QCoreApplication::processEvents();
  ASSERT_EQ(answers.size(), 2);
  EXPECT_FALSE(answers[1].has_value());
}

TEST_F(ImportDialogTest, TheNudgeWaitsForTypingInALineEditAndForAnythingOverTheWorkspace) {
  auto *search = new QLineEdit(&window);
  auto *note = new QPlainTextEdit(&window);
  window.activateWindow();
  search->setFocus();
  QCoreApplication::processEvents();
  // A platform may not give the window focus, so the positive check runs only when the line edit
  // really got it. The negative check below must hold whether or not the note editor was focused.
  if (QApplication::focusWidget() == search) {
    EXPECT_TRUE(typingInPlainTextInput());
  }
  note->setFocus();
  QCoreApplication::processEvents();
  EXPECT_FALSE(typingInPlainTextInput());

  EXPECT_FALSE(workspaceCovered(&window));
  OverlayBarrier *barrier = OverlayLayer::of(&window)->push({}, [] {});
  EXPECT_TRUE(workspaceCovered(&window));
  OverlayLayer::of(&window)->close(barrier);
  EXPECT_FALSE(workspaceCovered(&window));
  // No window counts as covered, so a nudge with nothing to appear over waits as well.
  EXPECT_TRUE(workspaceCovered(nullptr));
}

class NewDrawingViewTest : public testing::WorkspaceViewFixture {
protected:
  // Null until the moreServices hook has run, so a test calls start() before it looks inside the
  // sidebar.
  Sidebar *sidebar = nullptr;

  NewDrawingViewTest() {
    moreServices = [this](HomeViewServices &services) {
      services.newNote = nullptr;  // the workspace's own new-note path, not the host's
      HomeSidebarServices s;
      // No notes at all, so the list shows its empty state, which holds the new-drawing button the
      // test presses.
      s.notes = [](const QStringList &) { return QList<Note>(); };
      s.now = [] { return Instant::fromMillis(1'800'000'000'000); };
      sidebar = static_cast<Sidebar *>(HomeSidebarBinding::create(*home, std::move(s)));
      services.notesList = sidebar;
    };
  }
  [[nodiscard]] int drawingsMade() const {
    int out = 0;
    // An id must start with "new" and its note must carry drawing data, so a text note made by
    // mistake leaves the count unchanged.
    for (const QString &id : library.order) out += id.startsWith("new") && library.notes[id].drawing ? 1 : 0;
    return out;
  }
};

TEST_F(NewDrawingViewTest, TheHeaderAndTheEmptyDrawingsListMakeDrawings) {
  start(false);
  home->showSpace(LibrarySpace::drawings);
  QCoreApplication::processEvents();
  auto *empty = sidebar->findChild<QPushButton *>("sidebar-empty-new-drawing");
  ASSERT_NE(empty, nullptr);
  QTest::mouseClick(empty, Qt::LeftButton);
  EXPECT_EQ(drawingsMade(), 1);
  EXPECT_EQ(home->currentSpace(), LibrarySpace::drawings);

  listOpen = false;  // the header offers New while the list is closed
  view->rebuild();
  ASSERT_NE(view->header()->newButton(), nullptr);
  EXPECT_EQ(view->header()->newButton()->text(), "New drawing");
  QTest::mouseClick(view->header()->newButton(), Qt::LeftButton);
  EXPECT_EQ(drawingsMade(), 2);
}

}  // namespace
}  // namespace tuvo
