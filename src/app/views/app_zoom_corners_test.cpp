// What a zoom of the whole window reaches beyond the main screens: the camera page opened through
// its module, the glyph icons of the share dialog and the shared page, a popover placed at an
// anchor that grows after it was placed, and the floating panels of the editor and of Tasks.
#include "app/views/app_entry.h"
#include "app/views/testdata/app_screens.h"
#include "app/views/testdata/apphour_editor_fixture.h"
#include "app/views/testdata/in_process_app.h"
#include "app/views/testdata/stand_in_app_fixture.h"
#include "attachments/views/camera/camera_pieces.h"
#include "attachments/views/camera/camera_screen.h"
#include "editor/field/views/selection_toolbar_overlay.h"
#include "editor/note/note_editor_core.h"
#include "editor/note/views/note_formatting_bridge.h"
#include "editor/note/views/note_overlays.h"
#include "kit/views/app_icon_button.h"
#include "kit/views/link_popup_card.h"
#include "kit/views/menu_view.h"
#include "kit/views/popover_card.h"
#include "model/note_store.h"
#include "model/records/folder_refusal.h"
#include "model/records/folder_store.h"
#include "settings/app_settings.h"
#include "testing/kit/menu_probe.h"
#include "testing/kit/zoom_measure.h"
#include "tasks/views/tasks_sidebar.h"
#include "testing/wait_for.h"
#include "ui/home/home_workspace.h"
#include "ui/home/views/home_workspace_view.h"
#include "ui/home/views/tasks_page.h"
#include "ui/settings/views/settings_page.h"
#include "ui/sharing/views/share_dialog.h"
#include "ui/sharing/views/share_with_person_sheet.h"
#include "ui/sharing/views/sharing_page.h"
#include "ui/sidebar/views/notes_page_header.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

template <typename T>
T *shownIn(QWidget &root, const QString &name = {}) {
  for (T *w : root.findChildren<T *>(name))
    if (w->isVisible()) return w;
  return nullptr;
}

// `view`'s rectangle in the window's coordinates.
QRect inWindow(const QWidget &view) { return {view.mapTo(view.window(), QPoint(0, 0)), view.size()}; }

// `panel` lies whole inside its window, and everything it holds shows within it.
void expectWholeInWindow(QWidget &panel) {
  const QWidget &window = *panel.window();
  const QRect shown = inWindow(panel);
  EXPECT_TRUE(window.rect().contains(shown)) << "panel at " << shown.x() << ',' << shown.y() << ' ' << shown.width()
                                             << 'x' << shown.height() << " in " << window.width() << 'x'
                                             << window.height();
  for (QWidget *part : panel.findChildren<QWidget *>()) {
    if (!part->isVisible() || part->size().isEmpty()) continue;
    const QRect at(part->mapTo(&panel, QPoint(0, 0)), part->size());
    EXPECT_TRUE(panel.rect().contains(at)) << part->objectName().toStdString() << " at " << at.x() << ',' << at.y()
                                           << ' ' << at.width() << 'x' << at.height() << " in a panel "
                                           << panel.width() << 'x' << panel.height();
  }
}

class AppZoomCornersTest : public InProcessAppTest {
protected:
  void showWindow() {
    app->settings().setZoom(1.0);
    app->window()->resize(600, 720);
    app->window()->show();
    settleEvents();
  }
  void TearDown() override {
    if (app) app->settings().setZoom(1.0);
    InProcessAppTest::TearDown();
  }
};

// With no camera on the machine the page shows why, under its close button: the close button,
// the problem's icon, text and buttons are laid out and drawn at the new zoom.
TEST_F(AppZoomCornersTest, TheCameraPageFollowsAZoomChangeWhileOpen) {
  showWindow();
  const QString noteId = app->notes().createNote(u"Trip photos"_s)->id;
  app->home()->openNoteById(noteId);
  settleEvents();
  app->home()->openCameraForNote(noteId);
  const auto body = [this]() -> QLabel * {
    CameraScreen *screen = shownIn<CameraScreen>(*app->window());
    return screen ? shownIn<QLabel>(*screen, u"camera-problem-body"_s) : nullptr;
  };
  waitUntil([&] { return body() && body()->text() == u"No camera was found on this device."_s; });
  ASSERT_NE(body(), nullptr) << "the camera page opens and tells why it shows no picture";
  QPointer<CameraScreen> screen = shownIn<CameraScreen>(*app->window());
  // The lengths the page places and paints itself with, beside those its layouts keep.
  const auto own = [&screen] {
    auto *close = shownIn<CameraTopButton>(*screen, u"camera-close"_s);
    auto *text = shownIn<QLabel>(*screen, u"camera-problem-body"_s);
    auto *retry = shownIn<QAbstractButton>(*screen, u"camera-retry"_s);
    auto *choose = shownIn<QAbstractButton>(*screen, u"camera-choose-photos"_s);
    EXPECT_TRUE(close && text && retry && choose);
    if (!close || !text || !retry || !choose) return std::vector<int>{};
    return std::vector<int>{close->x(), close->width(), text->width(), retry->width(), retry->height(),
                            choose->y() - (retry->y() + retry->height())};
  };
  const int textBefore = testing::largestText(*screen);
  const int lengthsBefore = testing::keptLengths(*screen);
  const std::vector<int> ownBefore = own();
  app->settings().setZoom(1.25);
  settleEvents();
  ASSERT_TRUE(screen);
  const int textAfter = testing::largestText(*screen);
  const int lengthsAfter = testing::keptLengths(*screen);
  const std::vector<int> ownAfter = own();
  EXPECT_GE(textAfter, textBefore * 1.15) << "text: " << textBefore << " px at 100 %, " << textAfter << " px at 125 %";
  EXPECT_GE(lengthsAfter, lengthsBefore * 1.15)
      << "lengths: " << lengthsBefore << " px at 100 %, " << lengthsAfter << " px at 125 %";
  ASSERT_EQ(ownAfter.size(), ownBefore.size());
  for (size_t i = 0; i < ownBefore.size(); ++i)
    EXPECT_GE(ownAfter[i], ownBefore[i] * 1.15)
        << "length " << i << ": " << ownBefore[i] << " px at 100 %, " << ownAfter[i] << " px at 125 %";
  // Escape closes it.
  QTest::keyClick(screen, Qt::Key_Escape);
  waitUntil([&] { return !screen || !screen->isVisible(); });
  EXPECT_TRUE(!screen || !screen->isVisible());
}

// A folder's name field opened near the window's right edge: a refusal line and a larger zoom
// make the card grow after it was placed; it stays whole and inside the window.
TEST_F(AppZoomCornersTest, AnAnchoredPopoverThatGrowsStaysInsideTheWindow) {
  showWindow();
  const std::optional<FolderNode> garden = app->folders()->createFolder(u"Garden"_s, {});
  ASSERT_TRUE(garden);
  ASSERT_TRUE(app->folders()->createFolder(u"Kitchen"_s, {}));
  app->homeView()->openFolder(garden->id, false);
  waitUntil([&] { return app->home()->folderPage() == garden->id; });
  QWidget *window = app->window();
  const QRectF anchor(window->mapToGlobal(QPoint(window->width() - 300, window->height() - 200)), QSizeF(1, 1));
  app->homeView()->header()->config().onMore(u"rename"_s, anchor);
  waitUntil([&] { return shownIn<PopoverCard>(*window, u"folder-name-popover"_s) != nullptr; });
  QPointer<PopoverCard> card = shownIn<PopoverCard>(*window, u"folder-name-popover"_s);
  ASSERT_TRUE(card);
  const auto expectWholeInside = [&](const char *when) {
    SCOPED_TRACE(when);
    settleEvents();
    ASSERT_TRUE(card);
    expectWholeInWindow(*card);
  };
  expectWholeInside("placed");
  QLineEdit *field = shownIn<QLineEdit>(*card, u"folder-name-field"_s);
  ASSERT_NE(field, nullptr);
  field->setFocus();
  field->selectAll();
  QTest::keyClicks(field, u"Kitchen"_s);
  QTest::keyClick(field, Qt::Key_Return);
  QLabel *refused = shownIn<QLabel>(*card, u"folder-name-refused"_s);
  ASSERT_NE(refused, nullptr);
  EXPECT_EQ(refused->text(), folderRefusalMessage(FolderRefusal::nameTaken));
  expectWholeInside("with the refusal");
  window->resize(480, 640);
  expectWholeInside("in a smaller window");
  app->settings().setZoom(1.5);
  expectWholeInside("at 150 %");
  QTest::keyClick(field, Qt::Key_Escape);
  settleEvents();
}

class AppZoomCornersShareTest : public StandInAppTest {
protected:
  void SetUp() override {
    startSignedIn();
    if (HasFatalFailure()) return;
    noteId = app->notes().createNote(u"Plans\nfor the trip"_s)->id;
    app->settings().setZoom(1.0);
    app->window()->resize(600, 720);
    app->window()->show();
  }
  void TearDown() override {
    if (app) app->settings().setZoom(1.0);
    StandInAppTest::TearDown();
  }
  ShareDialog *dialog() { return shownIn<ShareDialog>(*app->window()); }
  ShareWithPersonSheet *sheet() { return shownIn<ShareWithPersonSheet>(*app->window()); }
  // The note's More menu → Share note.
  void openShareDialog() {
    app->home()->openNoteById(noteId);
    settleEvents();
    QTest::mouseClick(app->homeView()->header()->moreButton(), Qt::LeftButton);
    MenuView *menu = testing::shownMenuIn(*app->window());
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(testing::pressMenuEntry(*menu, u"page-more-share"_s));
    waitUntil([&] { return dialog() != nullptr; });
    ASSERT_NE(dialog(), nullptr);
  }
  void closeShareDialog() {
    if (dialog()) QTest::keyClick(dialog()->emailField(), Qt::Key_Escape);
    waitUntil([&] { return dialog() == nullptr; });
  }
  void openSharedPage() {
    app->openSettings(u"sharing"_s);
    waitUntil([&] { return shownIn<QAbstractButton>(*app->window(), u"share-with-someone"_s) != nullptr; });
  }
  void closeSettings() {
    for (SettingsPage *page : app->window()->findChildren<SettingsPage *>())
      if (page->isVisible()) page->close();
    settleEvents();
  }
  // The shared page's "share with someone" sheet.
  void openShareSheet() {
    openSharedPage();
    QAbstractButton *shareWith = shownIn<QAbstractButton>(*app->window(), u"share-with-someone"_s);
    ASSERT_NE(shareWith, nullptr);
    shareWith->click();
    waitUntil([&] { return sheet() != nullptr; });
    ASSERT_NE(sheet(), nullptr);
  }
  void closeShareSheet() {
    if (QAbstractButton *cancel = shownIn<QAbstractButton>(*app->window(), u"picker-cancel"_s)) cancel->click();
    settleEvents();
    closeSettings();
  }

  QString noteId;
};

// The share dialog and the sheet that shares with someone are as wide as the zoom of the moment
// makes them, and stay inside a window made smaller while they show.
TEST_F(AppZoomCornersShareTest, TheSharePanelsFollowTheZoomAndTheWindow) {
  struct Panel {
    const char *name;
    std::function<QWidget *()> open;
    std::function<void()> close;
  };
  const std::vector<Panel> panels{
      {"share dialog",
       [&]() -> QWidget * {
         openShareDialog();
         return dialog() ? dialog()->parentWidget() : nullptr;
       },
       [&] { closeShareDialog(); }},
      {"share-with-someone sheet",
       [&]() -> QWidget * {
         openShareSheet();
         return sheet() ? sheet()->parentWidget() : nullptr;
       },
       [&] { closeShareSheet(); }},
  };
  for (const Panel &panel : panels) {
    SCOPED_TRACE(panel.name);
    app->settings().setZoom(1.0);
    app->window()->resize(900, 800);
    settleEvents();
    QPointer<QWidget> shown = panel.open();
    ASSERT_TRUE(shown);
    settleEvents();
    const int widthBefore = shown->width();
    app->settings().setZoom(1.25);
    settleEvents();
    ASSERT_TRUE(shown);
    EXPECT_GE(shown->width(), widthBefore * 1.15)
        << widthBefore << " px wide at 100 %, " << shown->width() << " px at 125 %";
    app->window()->resize(app->window()->minimumSize());
    settleEvents();
    ASSERT_TRUE(shown);
    EXPECT_TRUE(app->window()->rect().contains(inWindow(*shown)))
        << shown->width() << 'x' << shown->height() << " in " << app->window()->width() << 'x'
        << app->window()->height();
    panel.close();
  }
}

// The glyphs of the buttons (the role chip's chevron, the add, copy and more buttons) are sized
// and drawn at the zoom of the moment, in the views built again at a zoom change (the dialog,
// the shared page) and in the one that is not (the sheet).
TEST_F(AppZoomCornersShareTest, TheSharingGlyphIconsFollowAZoomChangeWhileOpen) {
  // Each shown button's icon side, and how many are drawn smaller than they show.
  const auto icons = [](QWidget &shown) {
    std::vector<int> sides;
    int blurred = 0;
    for (QAbstractButton *button : shown.findChildren<QAbstractButton *>()) {
      if (!button->isVisible() || button->icon().isNull()) continue;
      const QSize side = button->iconSize();
      sides.push_back(side.width());
      if (button->icon().pixmap(side).width() < side.width()) ++blurred;
    }
    return std::pair{sides, blurred};
  };
  struct OpenView {
    const char *name;
    std::function<void()> open;
    std::function<QWidget *()> find;
    std::function<void()> close;
  };
  const std::vector<OpenView> views{
      {"share dialog",
       [&] {
         openShareDialog();
         if (HasFatalFailure()) return;
         // Shared with one person, whose role chip ends in a chevron.
         QLineEdit *field = dialog()->emailField();
         field->setFocus();
         QTest::keyClicks(field, u"bo@example.org"_s);
         QTest::keyClick(field, Qt::Key_Return);
         waitUntil([&] { return dialog()->model().notice().has_value(); });
       },
       [&]() -> QWidget * { return dialog(); },
       [&] { closeShareDialog(); }},
      {"shared page", [&] { openSharedPage(); },
       [&]() -> QWidget * { return shownIn<SharingPage>(*app->window()); }, [&] { closeSettings(); }},
      {"share-with-someone sheet", [&] { openShareSheet(); }, [&]() -> QWidget * { return sheet(); },
       [&] { closeShareSheet(); }},
  };
  for (const OpenView &view : views) {
    SCOPED_TRACE(view.name);
    app->settings().setZoom(1.0);
    settleEvents();
    view.open();
    ASSERT_FALSE(HasFatalFailure());
    // A view built again shows its buttons once laid out, later on a busy machine.
    waitUntil([&] { return view.find() && !icons(*view.find()).first.empty(); });
    QWidget *before = view.find();
    ASSERT_NE(before, nullptr);
    const auto [sidesBefore, blurredBefore] = icons(*before);
    ASSERT_FALSE(sidesBefore.empty()) << "the view shows glyph buttons";
    EXPECT_EQ(blurredBefore, 0);
    app->settings().setZoom(1.25);
    settleEvents();
    const size_t shownBefore = sidesBefore.size();
    waitUntil([&] { return view.find() && icons(*view.find()).first.size() == shownBefore; });
    QWidget *after = view.find();
    ASSERT_NE(after, nullptr);
    const auto [sidesAfter, blurredAfter] = icons(*after);
    ASSERT_EQ(sidesAfter.size(), sidesBefore.size());
    for (size_t i = 0; i < sidesBefore.size(); ++i)
      EXPECT_GE(sidesAfter[i], sidesBefore[i] * 1.15)
          << "icon " << i << ": " << sidesBefore[i] << " px at 100 %, " << sidesAfter[i] << " px at 125 %";
    EXPECT_EQ(blurredAfter, 0) << "icons drawn smaller than they show";
    view.close();
  }
}

// The editor's floating panels and the Tasks screen's hover card, each opened by the window's
// bottom edge. A smaller window leaves their anchor below it and a larger zoom grows them: each
// time they are placed again, whole and inside the window.
enum class FloatingPanel { linkPopup, linkEditor, keywordHelp, howTasksWork };

struct FloatingPanelCase {
  const char *name;
  FloatingPanel panel;
  bool closedByZoom = false;  // its screen is built again at a zoom change: opened again after it
};
void PrintTo(const FloatingPanelCase &each, std::ostream *out) { *out << each.name; }

class AppFloatingPanelTest : public AppHourEditorTest, public ::testing::WithParamInterface<FloatingPanelCase> {
protected:
  void TearDown() override {
    if (app) app->settings().setZoom(1.0);
    AppHourEditorTest::TearDown();
  }
  // A note whose last line, `last`, is the window's lowest; the point of `word` in it.
  QPoint openWithLowLine(const QString &last, const QString &word) {
    QString body = u"Errands"_s;
    for (int i = 0; i < 40; ++i) body += u"\nline %1"_s.arg(i);
    body += u'\n' + last;
    m_editor = openNote(body);
    if (!m_editor) return {};
    EditorTextField &field = m_editor->textField();
    const qsizetype start = body.lastIndexOf(word);
    m_editor->core().setSelection(markdown::EditorSelection::caret(body.size()));
    settleEvents();
    const QList<QRectF> boxes = field.textBoxesFor({start, start + word.size()});
    return boxes.isEmpty() ? QPoint() : field.toViewport(boxes.first().center()).toPoint();
  }
  void click(QPoint at) { QTest::mouseClick(m_editor->textField().viewport(), Qt::LeftButton, {}, at); }

  // Opens the panel of the case; the finder gives it as it shows now (some are built again).
  std::function<QWidget *()> open(FloatingPanel panel) {
    switch (panel) {
      case FloatingPanel::linkPopup: {
        const QPoint link = openWithLowLine(u"see https://example.org/the/garden/plan today"_s, u"garden"_s);
        click(link);
        return [] { return static_cast<QWidget *>(NoteFormattingBridge::currentLinkPopup()); };
      }
      case FloatingPanel::linkEditor: {
        const QString last = u"plant the roses by the gate"_s;
        openWithLowLine(last, u"roses"_s);
        const qsizetype start = stored().lastIndexOf(u"roses"_s);
        m_editor->textField().setFocus(Qt::OtherFocusReason);
        m_editor->core().setSelection(markdown::EditorSelection::range(start, start + 5));
        m_editor->rebuildNow();
        QWidget *linkButton = nullptr;
        waitUntil([&] { return (linkButton = shownIn<QWidget>(*app->window(), u"selection-link"_s)) != nullptr; });
        if (linkButton) QTest::mouseClick(linkButton, Qt::LeftButton);
        return [this]() -> QWidget * {
          SelectionToolbarOverlay *toolbar = m_editor ? m_editor->overlays().toolbar() : nullptr;
          QWidget *bubble = toolbar && toolbar->linkRow() ? toolbar->bubble() : nullptr;
          return bubble && bubble->isVisible() ? bubble : nullptr;
        };
      }
      case FloatingPanel::keywordHelp:
        click(openWithLowLine(u"9 km into miles"_s, u"into"_s));
        return [this] { return m_editor ? m_editor->helpCard() : nullptr; };
      case FloatingPanel::howTasksWork: {
        TasksPage *page = openTasksFromRail(*app);
        TasksMethodFooter *footer = page ? page->sidebar()->footer() : nullptr;
        if (!footer) return [] { return static_cast<QWidget *>(nullptr); };
        app->window()->activateWindow();
        footer->setFocus(Qt::TabFocusReason);
        return [footer = QPointer<TasksMethodFooter>(footer)]() -> QWidget * {
          return footer && footer->popoverShown() ? footer->popover() : nullptr;
        };
      }
    }
    return {};
  }

  QPointer<NoteEditor> m_editor;
};

TEST_P(AppFloatingPanelTest, PlacedAgainWholeInsideWhenTheWindowShrinksAndTheZoomGrows) {
  app->settings().setZoom(1.0);
  app->window()->resize(1000, 720);
  app->window()->show();
  std::function<QWidget *()> shown = open(GetParam().panel);
  QWidget *window = app->window();
  const auto expectWholeInside = [&](const char *when) {
    SCOPED_TRACE(when);
    waitUntil([&] { return shown() != nullptr; });
    settleEvents();
    QWidget *panel = shown();
    ASSERT_NE(panel, nullptr) << "the panel shows";
    expectWholeInWindow(*panel);
  };
  expectWholeInside("placed");
  if (HasFatalFailure()) return;
  const QRect placed = inWindow(*shown());
  EXPECT_GT(placed.bottom(), window->height() / 2) << "opened in the window's lower half";
  window->resize(600, 480);
  expectWholeInside("in a smaller window");
  const int highBefore = shown() ? shown()->height() : 0;
  app->settings().setZoom(1.5);
  if (GetParam().closedByZoom) {
    settleEvents();
    shown = open(GetParam().panel);
  }
  expectWholeInside("at 150 %");
  if (QWidget *panel = shown()) {
    EXPECT_GT(panel->height(), highBefore) << "the zoom grew it";
  }
}

// The link field is made at the zoom and text size the bubble opens at: taller at 125 %, and its
// hint whole at the large interface text.
class AppLinkFieldTest : public AppFloatingPanelTest {};

TEST_F(AppLinkFieldTest, TheLinkFieldIsMadeAtTheZoomAndTextSizeItOpensAt) {
  app->window()->resize(1000, 720);
  app->window()->show();
  app->settings().setAppTextSize(AppTextSize::large);
  app->settings().setZoom(1.25);
  settleEvents();
  std::function<QWidget *()> shown = open(FloatingPanel::linkEditor);
  waitUntil([&] { return shown() != nullptr; });
  QWidget *bubble = shown();
  ASSERT_NE(bubble, nullptr);
  auto *field = bubble->findChild<QLineEdit *>(u"selection-link-field"_s);
  ASSERT_NE(field, nullptr);
  EXPECT_GE(field->height(), int(30 * 1.25)) << "the field's height at 125 %";
  QStyleOptionFrame frame;
  frame.initFrom(field);
  const QRect text = field->style()->subElementRect(QStyle::SE_LineEditContents, &frame, field);
  const int hint = int(std::ceil(QFontMetricsF(field->font()).horizontalAdvance(field->placeholderText())));
  EXPECT_LE(hint, text.width()) << "the hint \"" << field->placeholderText().toStdString() << "\" needs " << hint
                                << " px, the field shows " << text.width();
  app->settings().setAppTextSize(AppTextSize::standard);
}

INSTANTIATE_TEST_SUITE_P(Panels, AppFloatingPanelTest,
                         ::testing::Values(FloatingPanelCase{"LinkPopup", FloatingPanel::linkPopup},
                                           FloatingPanelCase{"LinkEditor", FloatingPanel::linkEditor},
                                           FloatingPanelCase{"KeywordHelp", FloatingPanel::keywordHelp},
                                           FloatingPanelCase{"HowTasksWork", FloatingPanel::howTasksWork, true}),
                         [](const ::testing::TestParamInfo<FloatingPanelCase> &each) { return each.param.name; });

}  // namespace
}  // namespace tuvo
