/*
 * Drives the text overlays through real windows: the fixture shows and activates an 800 by 600
 * window, then the cases open a menu, popup or tooltip over it and check position, labels and
 * callbacks. Input goes through QTest to the widget under test or to the one that holds the focus,
 * so the window must be active first. Callbacks write to counters and lists on the test's stack,
 * which is how a case sees what ran and how often. The last case differs in that it saves pictures
 * of the overlays in both palettes.
 */
#include "kit/views/editor_context_menu_bar.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "testing/test_environment.h"
#include "kit/views/app_icon_button.h"
#include "kit/views/calc_keyword_tooltip.h"
#include "kit/views/link_popup_card.h"
#include "kit/views/overlay_layer.h"
#include "kit/views/popover_card.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"

namespace tuvo {
namespace {

using K = ContextMenuItem::Kind;

class TextOverlayTest : public ::testing::Test {
protected:
  // The palette and the animation switch are set before any view is shown. A failed assertion here
  // makes gtest skip the test body, which matters because key events are sent to
  // QApplication::focusWidget(), and that is null without an active window.
  void SetUp() override {
    installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
    setAnimationsDisabled(true);
    window.resize(800, 600);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  }

  QWidget window;
};

TEST_F(TextOverlayTest, BarRunsItemsByPointerAndKeyboardAndEscapeHidesIt) {
  QStringList ran;
  // The action runs after this lambda has returned, so kind and label are captured by value and
  // only the log by reference. Custom items log their own label, the others the standard label of
  // their kind.
  const auto item = [&](K kind, const char *label = "") {
    return ContextMenuItem{kind, QString::fromUtf8(label), [&ran, kind, label] {
                             ran.append(kind == K::custom ? QString::fromUtf8(label) : contextMenuLabel(kind));
                           }};
  };
  EXPECT_FALSE(showEditorContextMenu(&window, window.mapToGlobal(QPoint(10, 10)), {item(K::custom)}))
      << "nothing labelled: nothing shown";
  // The refused call must leave no entry on the overlay layer either.
  EXPECT_EQ(OverlayLayer::of(&window)->depth(), 0);

  // The anchor goes in as a global point, and the position read back is the window's (100, 100)
  // again.
  EditorContextMenuBar *bar = showEditorContextMenu(
      &window, window.mapToGlobal(QPoint(100, 100)), {item(K::cut), item(K::copy), item(K::custom, "Make link")});
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->pos(), QPoint(100, 100));
  const auto three = bar->rows();
  ASSERT_EQ(three.size(), 3);
  EXPECT_EQ(three[2]->objectName(), "editor-context-action-Make link");
  QWidget *card = bar->findChild<QWidget *>("editor-context-menu");
  ASSERT_TRUE(card);
  EXPECT_EQ(card->width(), 144);
  EXPECT_EQ(three[0]->height(), 32);
  // The second row is Copy. The click is delivered synchronously, so its effects can be read at
  // once; bar is a plain pointer here, so hiding must not delete the menu before this call
  // returns.
  QTest::mouseClick(three[1], Qt::LeftButton);
  EXPECT_EQ(ran, QStringList{"Copy"});
  EXPECT_FALSE(bar->isVisible()) << "hidden before the action runs";

  bar = showEditorContextMenu(&window, window.mapToGlobal(QPoint(100, 100)), {item(K::cut), item(K::copy)});
  ASSERT_TRUE(bar);
  const auto rows = bar->rows();
  ASSERT_EQ(rows.size(), 2);
  ASSERT_TRUE(rows[0]->hasFocus());
  // The focus widget is asked for anew before each key, since Down moves the focus from Cut to
  // Copy and Return must go to the new row. The log then holds Copy twice.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_EQ(ran, (QStringList{"Copy", "Copy"}));

  bar = showEditorContextMenu(&window, window.mapToGlobal(QPoint(100, 100)), {item(K::cut)});
  ASSERT_TRUE(bar);
  // The release is sent without a press, so a menu that closed on key-up would fail here.
  QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_TRUE(bar->isVisible()) << "key-up of Escape alone does nothing";
  QTest::keyPress(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_FALSE(bar->isVisible());
  // Still the two entries from before: closing by Escape ran no item.
  EXPECT_EQ(ran.size(), 2);
}

TEST_F(TextOverlayTest, LineFieldMenuPastesPlainText) {
  QLineEdit field(&window);
  field.setText("hello world");
  // Selects "hello", five characters from 0, so the paste below replaces just that word and leaves
  // " world".
  field.setSelection(0, 5);
  QApplication::clipboard()->setText("plain");
  auto items = textFieldContextMenu(&field);
  QStringList labels;
  for (const auto &i : items) labels.append(i.shownLabel());
  EXPECT_EQ(labels, (QStringList{"Cut", "Copy", "Paste", "Paste plain text", "Select all"}));
  items[3].action();
  EXPECT_EQ(field.text(), "plain world");

  field.setReadOnly(true);
  labels.clear();
  // The items are asked for again because the list reflects the field's state at the time of the
  // call.
  for (const auto &i : textFieldContextMenu(&field)) labels.append(i.shownLabel());
  EXPECT_FALSE(labels.contains("Paste"));
  EXPECT_FALSE(labels.contains("Paste plain text"));
}

TEST_F(TextOverlayTest, LinkPopupSitsByTheLinkCutsTheAddressAndHidesOnOutsidePress) {
  int opened = 0, copied = 0, dismissed = 0;
  const QString longUrl = "https://example.com/" + QString(300, u'a');
  // The link spans x 760 to 790 and y 10 to 26, close to the top right corner, so both the flip to
  // below and the shift to the left are put to the test. The address has 320 characters, too long
  // to be shown whole.
  LinkPopupCard *card = showLinkPopup(
      &window, {QRectF(window.mapToGlobal(QPointF(760, 10)), QSizeF(30, 16)), longUrl, [&] { ++opened; },
                [&] { ++copied; }, [&] { ++dismissed; }});
  ASSERT_TRUE(card);
  EXPECT_EQ(card->objectName(), "link-popover");
  EXPECT_EQ(card->y(), 10 + 16 + 6) << "no room above: 6 below the link";
  // QRect::right() is x + width - 1, so 1 is added to get the true edge, 792.
  EXPECT_EQ(card->geometry().right() + 1, 800 - 8) << "right side 8 from the edge";
  EXPECT_TRUE(card->urlLabel()->text().endsWith(QChar(0x2026)));
  EXPECT_TRUE(card->rect().contains(card->copyButton()->geometry()));
  EXPECT_TRUE(card->rect().contains(card->openButton()->geometry()));
  EXPECT_EQ(card->copyButton()->size(), QSize(26, 26));
  EXPECT_EQ(card->copyButton()->toolTip(), "Copy link");
  QTest::mouseClick(card->openButton(), Qt::LeftButton);
  QTest::mouseClick(card->copyButton(), Qt::LeftButton);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(copied, 1);
  // Presses on the card's own buttons do not count as outside presses.
  EXPECT_EQ(dismissed, 0);
  QTest::mousePress(&window, Qt::LeftButton, {}, QPoint(20, 500));
  // Lets a dismissal that was queued rather than made directly arrive before the count is read.
  QCoreApplication::processEvents();
  EXPECT_EQ(dismissed, 1);
  delete card;

  // Narrower than the card plus 16: x = 8.
  QWidget narrow;
  narrow.resize(200, 300);
  narrow.show();
  LinkPopupCard *tight =
      showLinkPopup(&narrow, {QRectF(narrow.mapToGlobal(QPointF(100, 150)), QSizeF(30, 16)), longUrl, {}, {}, {}});
  ASSERT_TRUE(tight);
  // In a window 200 wide, a card wider than 184 cannot keep 8 free on both sides; the left margin
  // wins, so the start of the card stays in view.
  EXPECT_EQ(tight->x(), 8);
}

TEST_F(TextOverlayTest, KeywordTooltipIsAtMost300WideAndTakesNoHits) {
  CalcKeywordTooltip *tip = showCalcKeywordTooltip(
      &window, QRectF(window.mapToGlobal(QPointF(300, 300)), QSizeF(40, 16)), "in",
      "Converts the value before it into the unit after it, for example 3 km in miles, and keeps the rest of the "
      "line as it was.");
  ASSERT_TRUE(tip);
  EXPECT_LE(tip->width(), 300);
  EXPECT_TRUE(tip->testAttribute(Qt::WA_TransparentForMouseEvents));
  // The link's top is at 300 and there is room above, so the tooltip ends 6 above it, at 294.
  EXPECT_EQ(tip->geometry().bottom() + 1, 300 - 6);
  EXPECT_NE(tip->findChild<QWidget *>("calc-keyword-tooltip"), nullptr);
}

TEST_F(TextOverlayTest, ScreenshotArtefactOfMenuBarAndLinkPopup) {
  const QString dir = QStringLiteral(TUVO_ARTEFACT_DIR);
  QDir().mkpath(dir);
  for (const bool dark : {false, true}) {
    // Installed before the canvas and its overlays are built, so that they take their colours from
    // this round's palette.
    installToolkitPalette(toToolkitTheme(dark ? ThemePalettes::riverbankDark() : ThemePalettes::riverbankLight()));
    QWidget canvas;
    canvas.resize(460, 260);
    canvas.setAutoFillBackground(true);
    QPalette pal = canvas.palette();
    pal.setColor(QPalette::Window, currentUiTheme().background.toQColor());
    canvas.setPalette(pal);
    canvas.show();
    // Held in a QPointer, which turns null if the bar is deleted before the end of the round.
    QPointer<EditorContextMenuBar> bar = showEditorContextMenu(
        &canvas, canvas.mapToGlobal(QPoint(20, 20)),
        {{K::cut, {}, {}}, {K::copy, {}, {}}, {K::paste, {}, {}}, {K::custom, "Paste plain text", {}},
         {K::selectAll, {}, {}}});
    showLinkPopup(&canvas, {QRectF(canvas.mapToGlobal(QPointF(240, 220)), QSizeF(60, 16)),
                            "https://example.com/notes/a-rather-long-address", {}, {}, {}});
    // The overlays lie inside the canvas, so grabbing it takes them along. With animations off
    // there is no half-faded frame to catch.
    EXPECT_TRUE(canvas.grab().save(dir + (dark ? "/context-menu-dark.png" : "/context-menu-light.png")));
    if (EditorContextMenuBar *b = bar.data()) b->hideMenu();
  }
}

}  // namespace
}  // namespace tuvo
