/*
 * Exercises the widgets of the panes area, first one by one and then together over a workspace.
 * The single-widget tests build a config with recording callbacks, send events or call methods
 * directly, and compare texts, geometry and recorded calls. PanesAreaTest instead runs the area on
 * the home fixture, where a change in the workspace triggers a rebuild and edits are read back
 * from the fixture's library. The toolkit palette is shared by the whole process, so both base
 * fixtures install it before each test.
 */
#include "testing/home/home_fixture.h"
#include "ui/home/pane_rules.h"
#include "drawings/views/drawing_canvas_view.h"
#include "drawings/views/drawing_editor_view.h"
#include "ui/home/views/drawing_pane.h"
#include "ui/home/views/empty_pane.h"
#include "ui/home/views/focus_ring.h"
#include "ui/home/views/note_drag_badge.h"
#include "ui/home/views/note_drag_mime.h"
#include "ui/home/views/pane_drop_highlight.h"
#include "ui/home/views/pane_drop_targets.h"
#include "ui/home/views/pane_header.h"
#include "ui/home/views/pane_splitter.h"
#include "ui/home/views/panes_area.h"
#include "ui/home/views/recently_deleted_banner.h"
#include "ui/home/views/workspace_empty_state.h"

#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"
#include "testing/wait_for.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDataStream>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "testing/test_environment.h"

namespace tuvo {
namespace {

class PaneViewsTest : public ::testing::Test {
protected:
  PaneViewsTest() { installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight())); }
};

// Delivers the event straight to the widget, which need not be shown. A move names no button of
// its own, and the buttons argument is the state after the event, so a release passes NoButton.
void sendMouse(QWidget *w, QEvent::Type type, QPointF at, Qt::MouseButtons buttons = Qt::LeftButton) {
  QMouseEvent e(type, at, w->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

// ---- pane header

TEST_F(PaneViewsTest, HeaderAnnouncesTitleOrEmptyPaneWithItsPosition) {
  struct Case {
    QString title;
    int index;
    int count;
    QString expected;
  };
  const QList<Case> cases = {
      {"", 0, 2, "Empty pane 1 of 2"},
      {"Groceries", 1, 3, "Groceries, pane 2 of 3"},
      {"Plan", 2, 3, "Plan, pane 3 of 3"},
  };
  for (const Case &c : cases) {
    PaneHeaderConfig config;
    config.title = c.title;
    config.index = c.index;
    config.count = c.count;
    PaneHeader header(config);
    EXPECT_EQ(header.accessibleName(), c.expected);
    // Goes through the factory that the PaneHeader constructor installs. The Button role checked
    // below shows that the header's own interface answered, not the plain widget one.
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(&header);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->role(), QAccessible::Button);
    EXPECT_EQ(a->text(QAccessible::Name), c.expected);
  }
}

TEST_F(PaneViewsTest, CloseTooltipShowsTheHintOnlyOnTheActivePane) {
  PaneHeaderConfig config;
  config.title = "A";
  config.closeHint = "Ctrl + W";
  // Active is false by default, so the hint is set but not shown.
  EXPECT_EQ(PaneHeader::closeTooltip(config), "Close pane");
  config.active = true;
  EXPECT_EQ(PaneHeader::closeTooltip(config), "Close pane  Ctrl + W");
  config.closeHint.clear();
  EXPECT_EQ(PaneHeader::closeTooltip(config), "Close pane");
}

TEST_F(PaneViewsTest, HeaderGripShowsOnlyForANoteUnderThePointerAndCallbacksRun) {
  int taps = 0;
  int closes = 0;
  PaneHeaderConfig config;
  config.index = 1;
  config.count = 2;
  config.onTap = [&] { ++taps; };
  config.onClose = [&] { ++closes; };
  PaneHeader header(config);
  header.resize(300, 30);
  EXPECT_EQ(header.height(), 30);
  EXPECT_EQ(header.objectName(), "pane-title-1");
  ASSERT_NE(header.closeButton(), nullptr);
  EXPECT_EQ(header.closeButton()->objectName(), "close-pane-1");

  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  QApplication::sendEvent(&header, &enter);
  EXPECT_TRUE(header.isHovered());
  EXPECT_FALSE(header.gripShown()) << "an empty pane cannot be dragged";
  EXPECT_EQ(header.cursor().shape(), Qt::ArrowCursor);

  config.title = "Note";
  config.drag = NoteDragData{"n1", "Note", {}};
  // No second enter event is sent: the hover flag survives setConfig, and the grip appears because
  // the new config carries drag data.
  header.setConfig(config);
  EXPECT_TRUE(header.gripShown());
  EXPECT_EQ(header.cursor().shape(), Qt::OpenHandCursor);
  EXPECT_TRUE(header.closeIsStrong());
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(&header, &leave);
  EXPECT_FALSE(header.gripShown());
  // The config was never active, so hover alone had made the button strong.
  EXPECT_FALSE(header.closeIsStrong());

  // No move is sent between press and release, although this header can be dragged. A long enough
  // move would start a real drag and block the test in its event loop.
  sendMouse(&header, QEvent::MouseButtonPress, {50, 15});
  sendMouse(&header, QEvent::MouseButtonRelease, {50, 15}, Qt::NoButton);
  EXPECT_EQ(taps, 1);
  header.closeButton()->click();
  EXPECT_EQ(closes, 1);
}

// ---- splitter

class SplitterTest : public PaneViewsTest {
protected:
  PaneSplitter splitter;
  QList<QWidget *> panes;
  QList<QList<double>> resized;
  int equalised = 0;

  // May be called repeatedly in one test. The panes of an earlier round stay children of the
  // splitter, hidden by setPanes, and are deleted with it. The width is set before setPanes, which
  // lays the panes out at once.
  void build(int width, const QList<double> &weights) {
    panes.clear();
    for (int i = 0; i < weights.size(); ++i) panes.append(new QWidget(&splitter));
    splitter.onResize = [this](const QList<double> &f) { resized.append(f); };
    splitter.onEqualise = [this] { ++equalised; };
    splitter.resize(width, 400);
    splitter.setPanes(panes, weights);
  }
  QList<int> widths() const {
    QList<int> out;
    for (QWidget *p : panes) out.append(p->width());
    return out;
  }
};

TEST_F(SplitterTest, LaysPanesOutFromWeightsWithTheLeastWidth) {
  struct Case {
    int width;
    QList<double> weights;
    QList<int> expected;
  };
  // In the first case the weights ask for 900 and 100, but the second pane is lifted to the least
  // width of 220 and the first keeps 780. In the second, three times 220 does not fit into 300, so
  // the panes share it equally. A single pane fills the width and has no divider.
  const QList<Case> cases = {
      {1000, {0.9, 0.1}, {780, 220}},
      {300, {0.8, 0.1, 0.1}, {100, 100, 100}},
      {1000, {0.5, 0.5}, {500, 500}},
      {800, {1.0}, {800}},
  };
  for (const Case &c : cases) {
    SplitterTest::build(c.width, c.weights);
    EXPECT_EQ(widths(), c.expected) << c.width;
    EXPECT_EQ(splitter.dividerCount(), c.weights.size() - 1);
  }
}

TEST_F(SplitterTest, DraggingADividerClampsAndReportsFractions) {
  build(1000, {0.5, 0.5});
  PaneDivider *divider = splitter.divider(0);
  ASSERT_NE(divider, nullptr);
  EXPECT_EQ(divider->objectName(), "editor-split-divider-0");
  EXPECT_EQ(divider->geometry(), QRect(496, 0, 9, 400));
  EXPECT_EQ(divider->cursor().shape(), Qt::SplitHCursor);
  EXPECT_EQ(divider->toolTip(), "Drag to resize. Double click for equal widths.");
  EXPECT_EQ(divider->accessibleName(), "Resize panes");

  // Positions in the splitter's coordinates; the divider moves under the pointer.
  auto send = [&](QEvent::Type type, double x, Qt::MouseButtons buttons = Qt::LeftButton) {
    // Mapped anew for every event, because the last one may have moved the divider. The global
    // position is the one the drag is computed from.
    const QPointF at(x, 100);
    QMouseEvent e(type, divider->mapFrom(&splitter, at), splitter.mapToGlobal(at),
                  type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(divider, &e);
  };
  send(QEvent::MouseButtonPress, 500);
  EXPECT_EQ(splitter.dragged(), 0);
  EXPECT_TRUE(divider->isHighlighted());
  // The pointer moves by -900 from 500, but the left pane stops at 220. The next move is +100,
  // from -400 to -300, and gives 320 at once, without first making up the distance lost to the
  // clamp.
  send(QEvent::MouseMove, -400);  // far past the left limit
  EXPECT_EQ(widths(), (QList<int>{220, 780}));
  send(QEvent::MouseMove, -300);  // builds on the clamped widths
  EXPECT_EQ(widths(), (QList<int>{320, 680}));
  send(QEvent::MouseButtonRelease, -300, Qt::NoButton);
  EXPECT_FALSE(splitter.dragged().has_value());
  // One report for each move; press and release report nothing. The fractions are 220 / 1000 and
  // 320 / 1000.
  ASSERT_EQ(resized.size(), 2);
  EXPECT_DOUBLE_EQ(resized[0][0], 0.22);
  EXPECT_DOUBLE_EQ(resized[1][0], 0.32);
  // Calls the splitter directly to reach the other limit, where the right pane keeps 220 and the
  // left gets 780.
  splitter.resizeAt(0, 5000);
  EXPECT_EQ(widths(), (QList<int>{780, 220}));
  // A resize of the area without a rebuild keeps the dragged widths.
  splitter.resize(1000, 500);
  EXPECT_EQ(widths(), (QList<int>{780, 220}));
}

TEST_F(SplitterTest, ThreePanesAtTheirLeastWidthDoNotMoveAndDoubleClickEqualises) {
  build(600, {1.0 / 3, 1.0 / 3, 1.0 / 3});
  EXPECT_EQ(widths(), (QList<int>{200, 200, 200}));
  // Three panes of 220 would need 660, so at 600 each is already at its least width of 200, and
  // neither divider can move in the direction tried.
  splitter.resizeAt(0, 50);
  splitter.resizeAt(1, -50);
  EXPECT_EQ(widths(), (QList<int>{200, 200, 200}));
  QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(4, 10), QPointF(4, 10), Qt::LeftButton, Qt::LeftButton,
                  Qt::NoModifier);
  QApplication::sendEvent(splitter.divider(1), &dbl);
  // Only the request is counted. The splitter does not change the widths itself; its owner answers
  // with new weights.
  EXPECT_EQ(equalised, 1);
}

// The panes area deletes a pane it took away (later, not at once) while the splitter still lists
// it; the next resize or setPanes used to touch the freed widget.
TEST_F(SplitterTest, APaneDeletedWhileStillListedIsForgotten) {
  build(600, {0.5, 0.5});
  // The splitter is not told. Its list still has two entries, but the guarded pointer of the
  // deleted pane has become null, so panes() returns one.
  delete panes.takeLast();
  EXPECT_EQ(splitter.panes().size(), 1);
  splitter.resize(500, 400);
  auto *fresh = new QWidget(&splitter);
  // The new layout covers 500 pixels, which gives each of the two panes 250.
  splitter.setPanes({panes[0], fresh}, {0.5, 0.5});
  EXPECT_EQ(splitter.panes(), (QList<QWidget *>{panes[0], fresh}));
  EXPECT_EQ(fresh->width(), 250);
}

// ---- drop targets

TEST_F(PaneViewsTest, DropLabelsNameEveryDrop) {
  using A = PaneDropAction;
  using Z = PaneDropZone;
  // The wording depends on the action as well as the zone: the left zone opens a note on insert
  // but moves it on move, and the centre has three different labels.
  const QList<std::pair<PaneDrop, QString>> cases = {
      {{A::replace, Z::center}, "Open here"},      {{A::swap, Z::center}, "Swap places"},
      {{A::insert, Z::left}, "Open on the left"},  {{A::insert, Z::right}, "Open on the right"},
      {{A::move, Z::left}, "Move to the left"},    {{A::move, Z::center}, "Move here"},
      {{A::move, Z::right}, "Move to the right"},
  };
  for (const auto &[drop, label] : cases) EXPECT_EQ(paneDropLabel(drop), label);
}

TEST_F(PaneViewsTest, DropTargetsPreviewByZoneAndDropOnce) {
  QList<PaneDropZone> asked;
  QList<PaneDropZone> dropped;
  PaneDropTargetsConfig config;
  config.paneId = 7;
  config.preview = [&](const NoteDragData &, PaneDropZone zone) -> std::optional<PaneDrop> {
    asked.append(zone);
    // The callback refuses the left zone, which stands for a drop that would not be allowed there.
    // The widget must then show no preview.
    if (zone == PaneDropZone::left) return std::nullopt;
    return PaneDrop{zone == PaneDropZone::center ? PaneDropAction::replace : PaneDropAction::insert, zone};
  };
  config.onDrop = [&](const NoteDragData &, PaneDropZone zone) { dropped.append(zone); };
  PaneDropTargets targets(config);
  targets.resize(1000, 500);
  EXPECT_EQ(targets.objectName(), "editor-pane-7");
  EXPECT_EQ(targets.header(), nullptr) << "no close callback, no header";
  const NoteDragData data{"n", "N", {}};

  // A pane 1000 wide has edge zones of 180.
  targets.dragMovedTo(data, 179);
  EXPECT_FALSE(targets.currentPreview());
  targets.dragMovedTo(data, 180);
  ASSERT_TRUE(targets.currentPreview());
  EXPECT_EQ(targets.highlight()->label(), "Open here");
  EXPECT_FALSE(targets.highlight()->isHidden());
  // The highlight is inset by 6 on each side, so 1000 by 500 leaves 988 by 488.
  EXPECT_EQ(targets.highlight()->targetArea(), QRectF(6, 6, 988, 488));
  targets.dragMovedTo(data, 821);
  EXPECT_EQ(targets.highlight()->label(), "Open on the right");
  targets.dragLeft();
  // Leaving ends the preview at once, while the last shown one remains so that the highlight has
  // something to draw as it fades.
  EXPECT_FALSE(targets.currentPreview());
  ASSERT_TRUE(targets.lastShownPreview()) << "kept while the highlight fades";
  EXPECT_FALSE(targets.highlight()->fadingIn());
  // The fade-out ends: the last shown preview goes too.
  waitUntil([&] { return !targets.lastShownPreview().has_value(); });

  // A pane 400 wide has edge zones of 120.
  targets.resize(400, 500);
  // The right zone begins after 400 - 120 = 280.
  targets.dragMovedTo(data, 281);
  EXPECT_EQ(targets.currentPreview()->zone, PaneDropZone::right);
  targets.droppedAt(data, 281);
  // Unlike leaving, a drop clears the last shown preview too, without waiting for a fade.
  EXPECT_FALSE(targets.currentPreview());
  EXPECT_FALSE(targets.lastShownPreview());
  EXPECT_EQ(dropped, QList<PaneDropZone>{PaneDropZone::right});
}

TEST_F(PaneViewsTest, DropTargetsTakeOnlyWellFormedNoteDrags) {
  int previews = 0;
  PaneDropTargetsConfig config;
  config.preview = [&](const NoteDragData &d, PaneDropZone) -> std::optional<PaneDrop> {
    ++previews;
    EXPECT_EQ(d.noteId, "n1");
    return PaneDrop{};
  };
  PaneDropTargets targets(config);
  targets.resize(600, 400);

  QMimeData plain;
  plain.setText("just text");
  QDragEnterEvent refused(QPoint(300, 10), Qt::MoveAction, &plain, Qt::LeftButton, Qt::NoModifier);
  // Cleared by hand before sending, so that an accepted event can only be the widget's doing.
  refused.setAccepted(false);
  QApplication::sendEvent(&targets, &refused);
  EXPECT_FALSE(refused.isAccepted());

  std::unique_ptr<QMimeData> mime(noteDragMimeData({"n1", "One", {}}));
  QDragEnterEvent move(QPoint(300, 10), Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
  move.setAccepted(false);
  QApplication::sendEvent(&targets, &move);
  EXPECT_TRUE(move.isAccepted());
  // The count covers both events, so it also shows that the plain text never reached the preview
  // callback.
  EXPECT_EQ(previews, 1);
  EXPECT_TRUE(targets.currentPreview());
}

TEST_F(PaneViewsTest, NoteDragMimeRoundTripsAndRefusesMalformedBytes) {
  const NoteDragData data{"n1", "Shopping list", {"n1", "n2", "n3"}};
  std::unique_ptr<QMimeData> mime(noteDragMimeData(data));
  const auto back = noteDragFromMime(mime.get());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->noteId, "n1");
  EXPECT_EQ(back->label, "Shopping list");
  EXPECT_EQ(back->dragged(), (QStringList{"n1", "n2", "n3"}));

  // Writes the fields in the order of a drag record but never any ids, so a count above zero
  // promises data that is not there.
  auto bytes = [](qint32 version, const QString &id, qint32 count) {
    QByteArray b;
    QDataStream out(&b, QIODevice::WriteOnly);
    out << version << id << QString("label") << count;
    return b;
  };
  // Each entry breaks one thing: no bytes at all, another version, an empty note id, a negative
  // count, a huge count, missing ids, and a valid record cut after 9 bytes. That cut keeps 4 bytes
  // of version, 4 of string length and 1 of the id.
  const QList<QByteArray> bad = {
      {},
      bytes(2, "n1", 0),
      bytes(1, "", 0),
      bytes(1, "n1", -1),
      bytes(1, "n1", 0x7fffffff),  // a count no drag has: refused before reading
      bytes(1, "n1", 3),           // the ids are missing
      mime->data(kNoteDragMime).left(9),
  };
  for (const QByteArray &b : bad) {
    QMimeData m;
    m.setData(kNoteDragMime, b);
    EXPECT_FALSE(noteDragFromMime(&m)) << b.toHex().toStdString();
  }
}

TEST_F(PaneViewsTest, DragBadgeShowsTheLabelOrTheCountOnAStack) {
  NoteDragBadge one("Groceries", 1);
  EXPECT_EQ(one.text(), "Groceries");
  EXPECT_FALSE(one.isStacked());
  NoteDragBadge three("Groceries", 3);
  EXPECT_EQ(three.text(), "3 notes");
  EXPECT_TRUE(three.isStacked());
  // A label of 300 letters must not stretch the badge beyond 220.
  EXPECT_LE(NoteDragBadge(QString(300, 'x'), 1).sizeHint().width(), 220);
  EXPECT_FALSE(three.render().isNull());
}

// ---- empty pane and empty state

TEST_F(PaneViewsTest, EmptyPaneOffersShowNotesOnlyWhileTheListIsHidden) {
  int newNotes = 0;
  int shows = 0;
  // The third value is the callback that shows the list. Left empty, it means the list is already
  // visible, so the pane offers one button and the hint speaks of picking from the list.
  EmptyPane pane({false, [&] { ++newNotes; }, {}});
  EXPECT_EQ(pane.hintText(), "Pick one from the list,\nor drag one here.");
  ASSERT_EQ(pane.buttons().size(), 1);
  EXPECT_EQ(pane.buttons()[0]->text(), "New note here");
  EXPECT_EQ(pane.buttons()[0]->objectName(), "empty-pane-new-note");
  pane.buttons()[0]->click();
  EXPECT_EQ(newNotes, 1);

  pane.setConfig({false, [&] { ++newNotes; }, [&] { ++shows; }});
  EXPECT_EQ(pane.hintText(), "Open the list to pick one,\nor drag one here.");
  // Show notes comes first now, so the new note button has moved from position 0 to 1.
  ASSERT_EQ(pane.buttons().size(), 2);
  EXPECT_EQ(pane.buttons()[0]->text(), "Show notes");
  EXPECT_EQ(pane.buttons()[1]->text(), "New note here");
  pane.buttons()[0]->click();
  EXPECT_EQ(shows, 1);
}

TEST_F(PaneViewsTest, EmptyPaneTakesTheFocusOnlyWhenItBecomesActive) {
  QWidget window;
  window.resize(400, 300);
  auto *other = new QWidget(&window);
  other->setFocusPolicy(Qt::StrongFocus);
  auto *pane = new EmptyPane({true, {}, {}}, &window);
  pane->setGeometry(0, 0, 400, 300);
  window.show();
  // A widget reports focus only while its window is active, so the test waits for a real
  // activation before it checks any focus.
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  other->setFocus();
  // Created active: not focused on creation; still active: no change.
  pane->setConfig({true, {}, {}});
  // Gives a focus request that was put off time to run. Without the wait the check would pass even
  // if the pane were about to take the focus.
  QTest::qWait(20);
  EXPECT_TRUE(other->hasFocus());
  // Going inactive and then active is the change that counts. No events are processed between
  // these calls and the next check, so the other widget still has the focus there.
  pane->setConfig({false, {}, {}});
  pane->setConfig({true, {}, {}});
  EXPECT_TRUE(other->hasFocus()) << "only after the frame";
  waitUntil([&] { return pane->focusArea()->hasFocus(); });
  EXPECT_EQ(pane->focusArea()->objectName(), "empty-pane");
}

TEST_F(PaneViewsTest, EmptyStateTextsByMode) {
  int created = 0;
  // The first value chooses between the note and drawing texts, the second is the new note
  // callback and the third the shortcut text. Without a callback there is no button, and without a
  // shortcut no key cap.
  WorkspaceEmptyState notes({false, [&] { ++created; }, {}});
  EXPECT_EQ(notes.titleText(), "No note selected");
  EXPECT_EQ(notes.bodyText(), "Start writing.\nCalculations resolve as you type.");
  ASSERT_NE(notes.newNoteButton(), nullptr);
  EXPECT_EQ(notes.newNoteButton()->text(), "New note");
  notes.newNoteButton()->click();
  EXPECT_EQ(created, 1);

  WorkspaceEmptyState bare({true, {}, {}});
  EXPECT_EQ(bare.titleText(), "No drawing open");
  EXPECT_EQ(bare.bodyText(), "Start one with New drawing");
  EXPECT_EQ(bare.keyCap(), nullptr);
  EXPECT_EQ(bare.newNoteButton(), nullptr);

  WorkspaceEmptyState bound({true, {}, "Ctrl + N"});
  // The sentence ends in "or" because the key cap completes it. The cap's accessible name drops
  // the spaces of the shortcut text.
  EXPECT_EQ(bound.bodyText(), "Start one with New drawing or");
  ASSERT_NE(bound.keyCap(), nullptr);
  EXPECT_EQ(bound.keyCap()->accessibleName(), "Ctrl+N");
}

TEST_F(PaneViewsTest, FocusRingCoversItsWindowAndWidensInHighContrast) {
  QWidget window;
  auto *child = new QWidget(&window);
  window.resize(120, 40);
  // Built with a child widget, yet it attaches to the child's window and covers all of it.
  FocusRing ring(child);
  window.show();
  EXPECT_EQ(ring.objectName(), "focus-ring");
  EXPECT_EQ(ring.parentWidget(), &window);
  EXPECT_EQ(ring.geometry(), QRect(0, 0, 120, 40));
  EXPECT_TRUE(ring.testAttribute(Qt::WA_TransparentForMouseEvents));
  EXPECT_EQ(ring.ringWidth(), 2.0);
  installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()->highContrast()));
  // The same ring reports the new width right after the palette changes, without being rebuilt.
  EXPECT_EQ(ring.ringWidth(), 3.0);
  // The palette is global, so the normal one is put back for whatever runs next in this process.
  installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
}

// ---- the recently deleted banner

TEST_F(PaneViewsTest, TheBannerOffersPutBackOnlyWithACallback) {
  int putBacks = 0;
  RecentlyDeletedBanner banner([&] { ++putBacks; });
  banner.resize(400, banner.sizeHint().height());
  banner.show();
  EXPECT_EQ(banner.objectName(), "trashed-note-bar");
  EXPECT_EQ(banner.text(), "In Recently deleted · Put back");
  QPushButton *link = banner.findChild<QPushButton *>("trashed-note-put-back");
  ASSERT_NE(link, nullptr);
  EXPECT_TRUE(link->isVisible());
  EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
  QTest::mouseClick(link, Qt::LeftButton);
  EXPECT_EQ(putBacks, 1);

  // Taking the callback away hides the existing link rather than deleting it, so the pointer found
  // earlier can still be used.
  banner.setOnPutBack({});
  EXPECT_EQ(banner.text(), "In Recently deleted");
  EXPECT_FALSE(link->isVisible());

  // Narrow: the text is cut to one line, the link keeps its room.
  RecentlyDeletedBanner narrow([] {});
  narrow.resize(150, 32);
  narrow.show();
  QLabel *label = nullptr;
  for (QLabel *l : narrow.findChildren<QLabel *>()) {
    // A label cut very short may have lost its "In " and is then known only by the ellipsis,
    // U+2026, at its end. The full text must remain in the tooltip.
    if (l->text().startsWith("In ") || l->text().endsWith(QChar(0x2026))) label = l;
  }
  ASSERT_NE(label, nullptr);
  EXPECT_NE(label->text(), "In Recently deleted");
  EXPECT_EQ(label->toolTip(), "In Recently deleted");
  EXPECT_TRUE(narrow.putBackLink()->isVisible());
}

// ---- the drawing pane

DrawingEditorPane drawingPaneOf(QList<DrawingElement> elements, QString body = "Sketch\nnotes below") {
  DrawingEditorPane pane;
  pane.key = "drawing-d";
  pane.noteId = "d";
  pane.drawing = Drawing::create(std::move(elements));
  // Holds the whole body, not just the heading. The pane shows the first line in its title field
  // and has to preserve the lines below it.
  pane.title = std::move(body);
  pane.subtitle = "Edited today, 09:41";
  return pane;
}

// Points are a flat list of x and y, so {0, 0, 40, 40, 80, 10} makes three points. Only a text
// shape gets a string.
DrawingElement shape(const QString &id, DrawKind kind, QList<double> points, qint64 z = 0) {
  return DrawingElement(id, kind, std::move(points), z, std::nullopt, 4, kind == DrawKind::text ? "Hi" : QString());
}

TEST_F(PaneViewsTest, TheDrawingPaneShowsTitleAndShapeCount) {
  EXPECT_EQ(DrawingPane::subtitleText("Edited today, 09:41", 3), "Edited today, 09:41 · 3 shapes");
  EXPECT_EQ(DrawingPane::subtitleText("Edited today, 09:41", 1), "Edited today, 09:41 · 1 shape");
  EXPECT_EQ(DrawingPane::subtitleText("Edited today, 09:41", 0), "");

  DrawingPane empty(drawingPaneOf({}, ""));
  empty.resize(500, 400);
  empty.show();
  EXPECT_EQ(empty.objectName(), "drawing-d");
  EXPECT_EQ(empty.titleField()->objectName(), "drawing-title");
  EXPECT_EQ(empty.titleField()->placeholderText(), "Untitled drawing");
  EXPECT_TRUE(empty.subtitle()->isHidden()) << "no edit line without shapes";

  // One shape of each of four kinds, stacked at z 0 to 3. Both ends of the arrow are at the
  // origin, so it has no direction to take its head from.
  DrawingPane pane(drawingPaneOf({shape("p", DrawKind::pen, {0, 0, 40, 40, 80, 10}),
                                  shape("r", DrawKind::rect, {0, 0, 100, 60}, 1),
                                  shape("a", DrawKind::arrow, {0, 0, 0, 0}, 2),
                                  shape("t", DrawKind::text, {10, 10}, 3)}));
  pane.resize(500, 400);
  pane.show();
  EXPECT_EQ(pane.titleField()->text(), "Sketch");
  EXPECT_EQ(pane.subtitle()->text(), "Edited today, 09:41 · 4 shapes");
  // Painting every kind, an arrow without length among them, must not fail.
  const QImage shot = pane.grab().toImage();
  EXPECT_FALSE(shot.isNull());
  QApplication::processEvents();  // the fit runs after the first frame
  // The shapes span about 100 by 60 in a pane of 500 by 400, so a plain fit would enlarge them.
  // The limit of 1 is what is tested here.
  EXPECT_LE(pane.editorView()->editor().zoom(), 1.0) << "a drawing is fitted, never enlarged";
}

TEST_F(PaneViewsTest, TitleTypingAndAStrokeGoOutThroughThePane) {
  QStringList bodies;
  QList<Drawing> drawings;
  DrawingEditorPane config = drawingPaneOf({shape("p", DrawKind::pen, {0, 0, 10, 10})});
  config.onTitleChanged = [&](const QString &body) { bodies.append(body); };
  config.onChanged = [&](const Drawing &drawing) { drawings.append(drawing); };
  DrawingPane pane(config);
  pane.resize(500, 400);
  pane.show();

  pane.titleField()->setFocus();
  // Moves the caret to the end without selecting, so the typed character is appended and does not
  // replace the title.
  pane.titleField()->end(false);
  QTest::keyClicks(pane.titleField(), "!");
  ASSERT_FALSE(bodies.isEmpty());
  EXPECT_EQ(bodies.last(), "Sketch!\nnotes below") << "the text under the title stays";

  QWidget *canvas = pane.canvas();
  QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(100, 100));
  QTest::mouseMove(canvas, QPoint(140, 120));
  QTest::mouseMove(canvas, QPoint(180, 160));
  QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(180, 160));
  // A press, two moves and a release make a single change, reported as the whole drawing with the
  // new stroke last.
  ASSERT_EQ(drawings.size(), 1);
  ASSERT_EQ(drawings[0].elements().size(), 2);
  const DrawingElement &added = drawings[0].elements().last();
  EXPECT_EQ(added.kind(), DrawKind::pen);
  // Four numbers are two points, the least that makes a line. The stroke gets z 1 because the
  // shape already there has 0.
  EXPECT_GE(added.points().size(), 4);
  EXPECT_EQ(added.z(), 1);
  // The callback only records the drawing and nothing hands it back through setPane, so the pane
  // must have counted its own new shape.
  EXPECT_EQ(pane.subtitle()->text(), "Edited today, 09:41 · 2 shapes") << "shown before the store answers";

  config.readOnly = true;
  pane.setPane(config);
  EXPECT_TRUE(pane.titleField()->isReadOnly());
  QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(50, 50));
  QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(60, 60));
  // The count is still the one from the first stroke.
  EXPECT_EQ(drawings.size(), 1) << "a read-only drawing takes no strokes";
}

// ---- the panes area over the workspace

class PanesAreaTest : public tuvo::testing::HomeFixture {
protected:
  PanesAreaTest() { installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight())); }
  std::unique_ptr<PanesArea> area;

  // Needs a workspace in home, which is why the tests call start first. The connection ends with
  // the area, and the explicit rebuild draws the first state, for which no change signal arrives.
  void show() {
    PanesAreaServices services;
    services.library = &library;
    area = std::make_unique<PanesArea>(*home, services);
    area->resize(700, 500);
    area->show();
    QObject::connect(home.get(), &HomeWorkspace::changed, area.get(), [this] { area->rebuild(); });
    area->rebuild();
  }
  void TearDown() override {
    // The area works on the workspace it was given by reference, so it is destroyed before the
    // fixture tears that down.
    area.reset();
    HomeFixture::TearDown();
  }
};

TEST_F(PanesAreaTest, ADrawingNoteGetsTheDrawingPaneAndATextNoteTheEditor) {
  add("d", {.drawing = true});
  library.drawings.insert("d", {Drawing::create({shape("p", DrawKind::pen, {0, 0, 10, 10})}), "Doodle"});
  settings.selectedId = "d";
  start();
  show();
  auto *drawing = qobject_cast<DrawingPane *>(area->editorOf("d"));
  ASSERT_NE(drawing, nullptr);
  EXPECT_EQ(drawing->objectName(), "drawing-d");
  EXPECT_EQ(drawing->titleField()->text(), "Doodle");

  home->openBeside("a");
  EXPECT_EQ(qobject_cast<DrawingPane *>(area->editorOf("a")), nullptr);
  EXPECT_NE(area->editorOf("a"), nullptr);

  // A stroke goes through the workspace to the library and comes back into the same pane.
  QTest::mousePress(drawing->canvas(), Qt::LeftButton, {}, QPoint(30, 30));
  // A press and release at one point is enough for a stroke, even without a move.
  QTest::mouseRelease(drawing->canvas(), Qt::LeftButton, {}, QPoint(30, 30));
  ASSERT_EQ(library.drawingEdits.size(), 1);
  EXPECT_EQ(std::get<0>(library.drawingEdits[0]), "d");
  home->focusPane(0);
  // The same widget must still serve the note after the rebuilds, now holding two shapes: the one
  // from the library and the new stroke.
  EXPECT_EQ(area->editorOf("d"), drawing);
  EXPECT_EQ(drawing->pane().drawing.elements().size(), 2);
}

TEST_F(PanesAreaTest, ATrashedNoteShowsUnderTheBannerWhosePutBackRestoresIt) {
  // Two trashed notes, so that one remains to become active when the first is put back.
  add("t1", {.trashed = true});
  add("t2", {.trashed = true});
  start();
  show();
  EXPECT_EQ(area->banner(), nullptr);
  home->toggleCollection(NotesShow::trash);
  ASSERT_EQ(home->activeNoteId(), "t1");
  RecentlyDeletedBanner *banner = area->banner();
  ASSERT_NE(banner, nullptr);
  EXPECT_EQ(banner->geometry().top(), 0);
  QWidget *note = area->shownView();
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(note->geometry().top(), banner->height()) << "the note stands below the bar";
  ASSERT_TRUE(banner->offersPutBack());
  QTest::mouseClick(banner->putBackLink(), Qt::LeftButton);
  EXPECT_EQ(library.untrashed, QStringList{"t1"});
  ASSERT_FALSE(toasts.shown.isEmpty());
  EXPECT_EQ(toasts.shown.last().text, "Put back in Notes");
  // The restored note has left this collection, so the selection passes to the other one and the
  // trash view stays open.
  EXPECT_EQ(home->activeNoteId(), "t2");

  home->toggleCollection(NotesShow::trash);  // back to all notes
  EXPECT_EQ(area->banner(), nullptr);
  QWidget *all = area->shownView();
  ASSERT_NE(all, nullptr);
  // With the banner gone the note must move back to the top and not keep the offset.
  EXPECT_EQ(all->geometry().top(), 0);
}

TEST_F(PanesAreaTest, ANoteThePersonMayNotChangeHasTheBannerWithoutPutBack) {
  // Trashed like the notes in the test before, but read-only, and that takes the put back offer
  // away while the bar itself stays.
  add("viewer", {.trashed = true, .inSpace = true, .readOnly = true});
  start();
  show();
  home->toggleCollection(NotesShow::trash);
  ASSERT_EQ(home->activeNoteId(), "viewer");
  ASSERT_NE(area->banner(), nullptr);
  EXPECT_FALSE(area->banner()->offersPutBack());
  EXPECT_EQ(area->banner()->text(), "In Recently deleted");

  home->toggleCollection(NotesShow::archive);
  EXPECT_EQ(area->banner(), nullptr) << "an archived note has no bar";
}

}  // namespace
}  // namespace tuvo
