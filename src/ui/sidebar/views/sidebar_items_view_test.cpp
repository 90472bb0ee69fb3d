// The notes list's items in a widget: pinned cards, shared groups with their faces, the recap
// timeline, and the clicks on headings, period cards and recap marks.
#include "kit/views/overlay_layer.h"
#include "ui/sidebar/views/notes_list_view.h"
#include "ai/recaps/recap_rows.h"
#include "ai/recaps/views/recap_sheet.h"
#include "ui/sidebar/views/sidebar_note_row.h"
#include "ui/sidebar/views/sidebar.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QAccessible>
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// 1,800,000,000 seconds after the epoch is Friday 15 January 2027, 08:00 UTC. The fixed dates in
// the keys and labels below, such as week-2026-12-28, follow from this instant, so moving it means
// working them out again.
constexpr qint64 kNowMs = 1'800'000'000'000;

// The age is taken in whole hours before kNowMs and sets both times, so a note is created and
// updated at the same moment. An age of 24 * 17 hours gives Tuesday 29 December 2026, 08:00 UTC.
// Without a space the note counts as the user's own in GroupSharing.
Note itemNote(const QString &id, qint64 hoursAgo = 0, std::optional<QString> space = {}) {
  NoteData d;
  d.id = id;
  // The first line is the title that the accessibility checks look for: id "s1" gives "Note s1".
  d.body = u"Note "_s + id + u"\nsecond line"_s;
  d.updatedAt = Instant::fromMillis(kNowMs - hoursAgo * 3'600'000);
  d.createdAt = d.updatedAt;
  d.spaceId = std::move(space);
  return Note(std::move(d));
}

// Sharing decided by a single fact, whether the note has a space id. A note with one belongs to
// someone else and comes from the same five people; a note without one is the user's own and has
// no group.
class GroupSharing final : public SidebarSharing {
public:
  std::optional<sharing::Space> spaceOfNote(const Note &n) const override {
    if (!n->spaceId) return std::nullopt;
    sharing::Space s;
    s.id = *n->spaceId;
    s.kind = sharing::SpaceKind::team;
    return s;
  }
  bool canEditNote(const Note &) const override { return canEdit; }
  bool canManageNote(const Note &) const override { return true; }
  // Read by canEditNote on each call, so a test can turn the same object into a viewer's. False is
  // what puts "View only" into the cards' spoken names.
  bool canEdit = true;
  NoteOwnership noteOwnership(const Note &n) const override {
    return n->spaceId ? NoteOwnership::theirs : NoteOwnership::mine;
  }
  // The people don't depend on which space the note is in, so shared notes all fall into one
  // group, and its key and label can be written out in full by the test.
  std::optional<ShareGroup> shareGroupOf(const Note &n) const override {
    if (!n->spaceId) return std::nullopt;
    ShareGroup g{ShareGroupKind::from, {}};
    for (const char *name : {"Ann Lee", "Bo Chen", "Cyrus Day", "Dana Ek", "Eve Fox"}) {
      const QString first = QString::fromUtf8(name).section(u' ', 0, 0).toLower();
      g.people.append({first + u"@x.org"_s, QString::fromUtf8(name), u"u-"_s + first, {}});
    }
    return g;
  }
  bool hasTrustWarnings(const QString &) const override { return false; }
  QString spaceLabel(const sharing::Space &) const override { return u"Team"_s; }
};

// Tests fill in config, call show(), act on the widget and compare calls with the callbacks they
// expect. After a later change to config they must call setConfig themselves, because the sidebar
// works on its own copy.
class SidebarItemsViewTest : public ::testing::Test {
protected:
  // Also called by hand in the middle of a test that resets config, so it must set everything the
  // sidebar needs and not rely on running once.
  void SetUp() override {
    installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
    config.rows.now = Instant::fromMillis(kNowMs);
    // Days are counted in UTC, so the grouping of notes doesn't change with the time zone of the
    // machine that runs the tests.
    config.rows.inTimeZone = [](Instant at) { return at.toDateTime().toUTC(); };
    // Each callback adds one line to calls. Tests compare the whole list, so a second or
    // unexpected callback fails the check as well as a missing one.
    config.openNote = [this](const QString &id) { calls << u"open "_s + id; };
    config.previewNote = [this](const QString &id) { calls << u"preview "_s + id; };
    config.showPinnedOnly = [this](bool on) { calls << (on ? u"pinned on"_s : u"pinned off"_s); };
    config.showSharingSettings = [this](const QString &email) { calls << u"sharing "_s + email; };
  }
  // The config goes in twice: the constructor builds the list before the widget has its size, and
  // what fits in a row, such as the number of pinned cards, depends on the width.
  Sidebar *show(int width = 400) {
    // The window is the parent and deletes the sidebar at the end of the test. A test that shows
    // several in turn deletes each one itself.
    auto *sidebar = new Sidebar(config, &window);
    window.resize(width, 700);
    sidebar->resize(window.size());
    window.show();
    QCoreApplication::processEvents();
    sidebar->setConfig(config);  // the width is known now
    QCoreApplication::processEvents();
    return sidebar;
  }
  // Clicks the middle of the item, or a point measured from its top left corner. A zero offset
  // means the middle, so the corner itself can't be asked for.
  void clickItem(Sidebar *sidebar, const QString &key, QPoint offset = {}) {
    NotesListView *list = sidebar->list();
    const int row = sidebar->rows()->rowOfKey(key);
    // A fatal assertion in a helper returns from the helper alone: with an unknown key no click is
    // sent, the test is marked failed and its remaining lines still run.
    ASSERT_GE(row, 0) << key.toStdString();
    const QRect rect = list->visualRect(list->model()->index(row, 0));
    // visualRect answers in the viewport's coordinates, so the click has to go to the viewport and
    // not to the list around it.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, offset.isNull() ? rect.center() : rect.topLeft() + offset);
  }

  // The accessible child that stands for the list item of a key.
  static QAccessibleInterface *spoken(Sidebar *sidebar, const QString &key) {
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(sidebar->list());
    const int row = sidebar->rows()->rowOfKey(key);
    // The accessible child has the same index as the row. An unlisted key gives null, so callers
    // check the result before using it, and they ask again after a rebuild because rows may have
    // moved.
    return list != nullptr && row >= 0 ? list->child(row) : nullptr;
  }

  QWidget window;
  SidebarConfig config;
  // What the sidebar asked for, in order. Cleared between steps so that each check sees the last
  // gesture alone.
  QStringList calls;
};

TEST_F(SidebarItemsViewTest, PinnedCardsOpenAndViewAllShowsThePinnedList) {
  // p0 is the newest and p4 the oldest, four hours back, which fixes the order of the cards. The
  // unpinned note is 30 hours old and comes after them.
  for (int i = 0; i < 5; ++i) config.notes.append(itemNote(u"p%1"_s.arg(i), i));
  config.notes.append(itemNote(u"plain"_s, 30));
  config.rows.pinnedIds = {u"p0"_s, u"p1"_s, u"p2"_s, u"p3"_s, u"p4"_s};
  Sidebar *sidebar = show(400);
  ASSERT_EQ(sidebar->model().pinnedColumns(), 2);
  // At two columns the row holds p0 and p1. The other three pinned notes are left out of the
  // visible ids until View all is used, while the unpinned note is still listed.
  EXPECT_EQ(sidebar->visibleNoteIds(), (QStringList{u"p0"_s, u"p1"_s, u"plain"_s}));
  NotesListView *list = sidebar->list();
  const int row = sidebar->rows()->rowOfKey(u"desktop-pinned-row"_s);
  ASSERT_GE(row, 0);
  const QRect rect = list->visualRect(list->model()->index(row, 0));
  // Both cards are one item of the list, so the row alone doesn't tell which note was meant; the
  // position within it does. Forty pixels from the right edge lies in the second of the two
  // columns.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(rect.right() - 40, rect.center().y()));
  EXPECT_EQ(calls, QStringList{u"open p1"_s}) << "the second card of the row";
  calls.clear();
  clickItem(sidebar, u"sidebar-pinned-heading"_s, QPoint(30, 16));
  EXPECT_TRUE(calls.isEmpty()) << "the heading's title is no link";
  const QRect heading = list->visualRect(list->model()->index(sidebar->rows()->rowOfKey(u"sidebar-pinned-heading"_s), 0));
  // The rectangle comes from the function the view shares with its callers, given the heading's
  // area and the count of pinned notes, here 5. The count has to match the notes pinned above.
  const QPoint link = viewAllLinkRect(QRectF(heading), 5).center().toPoint();
  QTest::mouseMove(list->viewport(), link);
  EXPECT_TRUE(sidebar->rows()->hoverOnLink()) << "the link is emphasised under the pointer";
  EXPECT_EQ(list->viewport()->cursor().shape(), Qt::PointingHandCursor);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, link);
  EXPECT_EQ(calls, QStringList{u"pinned on"_s});
  calls.clear();

  QAccessibleInterface *pinned = spoken(sidebar, u"sidebar-pinned-heading"_s);
  ASSERT_NE(pinned, nullptr);
  EXPECT_EQ(pinned->role(), QAccessible::Heading);
  ASSERT_EQ(pinned->childCount(), 1);
  QAccessibleInterface *viewAll = pinned->child(0);
  EXPECT_EQ(viewAll->role(), QAccessible::Button);
  EXPECT_EQ(viewAll->text(QAccessible::Name), u"View all 5 pinned notes"_s);
  // Pressing through the accessible action must end in the same callback as the mouse click, with
  // the same value.
  viewAll->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(calls, QStringList{u"pinned on"_s});
  calls.clear();

  window.resize(700, 700);
  // No setConfig follows: the resize alone has to rebuild the model for the new width. The sidebar
  // is in no layout, so resizing the window wouldn't resize it.
  sidebar->resize(window.size());
  QCoreApplication::processEvents();
  EXPECT_EQ(sidebar->model().pinnedColumns(), 4) << "a wider list shows more cards";
}

// The link is painted by the list and is no widget of its own. The list keeps Qt's focus
// throughout and remembers whether the link or the notes have the keys, which is why every key
// below is sent to the list.
TEST_F(SidebarItemsViewTest, ViewAllTakesTheKeyboardFocusFromTheList) {
  for (int i = 0; i < 5; ++i) config.notes.append(itemNote(u"p%1"_s.arg(i), i));
  config.rows.pinnedIds = {u"p0"_s, u"p1"_s, u"p2"_s, u"p3"_s, u"p4"_s};
  Sidebar *sidebar = show(400);
  NotesListView *list = sidebar->list();
  // A widget has the keyboard focus only within the active window, so without this the hasFocus
  // check below could fail whatever the list does.
  QApplication::setActiveWindow(&window);
  list->setFocus();
  QCoreApplication::processEvents();
  ASSERT_TRUE(list->hasFocus());

  QTest::keyClick(list, Qt::Key_Tab);
  EXPECT_TRUE(list->viewAllFocused());
  EXPECT_TRUE(sidebar->rows()->hoverOnLink()) << "the focused link is emphasised";
  QTest::keyClick(list, Qt::Key_Return);
  EXPECT_EQ(calls, QStringList{u"pinned on"_s});
  calls.clear();
  QTest::keyClick(list, Qt::Key_Space);
  EXPECT_EQ(calls, QStringList{u"pinned on"_s});

  // Shift+Tab steps back onto the notes, as does any other key.
  QTest::keyClick(list, Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_FALSE(list->viewAllFocused());
  // Stepping back from the link stays inside the list; a plain Shift+Tab from the notes would be
  // the one to leave it.
  EXPECT_TRUE(list->hasFocus());
  QTest::keyClick(list, Qt::Key_Tab);
  ASSERT_TRUE(list->viewAllFocused());
  QTest::keyClick(list, Qt::Key_Down);
  EXPECT_FALSE(list->viewAllFocused());
  // The emphasis is shared with the mouse hover, so leaving the link by key has to clear it too,
  // or the link would stay lit.
  EXPECT_FALSE(sidebar->rows()->hoverOnLink());

  // A list without the link passes Tab on.
  config.rows.pinnedIds = {u"p0"_s};
  // With p0 alone pinned there is no View all link to stop at, and p1 to p4 become ordinary notes.
  sidebar->setConfig(config);
  QCoreApplication::processEvents();
  list->setFocus();
  QTest::keyClick(list, Qt::Key_Tab);
  EXPECT_FALSE(list->viewAllFocused());
}

// A group heading is a button while there is a callback to open sharing settings, and a plain
// heading once the callback is gone. Mouse and assistive technology go the same way.
TEST_F(SidebarItemsViewTest, SharedGroupsDrawFacesAndOpenTheirSharing) {
  GroupSharing sharing;
  config.notes = {itemNote(u"s1"_s, 1, u"team"_s), itemNote(u"s2"_s, 2, u"team"_s), itemNote(u"s3"_s, 3, u"team"_s)};
  config.sharing = &sharing;
  config.sharedTab = true;
  Sidebar *sidebar = show(360);
  EXPECT_TRUE(sidebar->model().gridMode());
  // The key spells out the kind of group and the addresses of its people in the order shareGroupOf
  // lists them, so a change to the names there changes this string.
  const QString key = u"share-group-from:ann@x.org+bo@x.org+cyrus@x.org+dana@x.org+eve@x.org"_s;
  const int row = sidebar->rows()->rowOfKey(key);
  ASSERT_GE(row, 0);
  EXPECT_EQ(sidebar->rows()->index(row).data(Qt::AccessibleTextRole).toString(), u"From Ann Lee, Bo Chen, Cyrus, Dana, Eve Fox"_s);
  QAccessibleInterface *heading = spoken(sidebar, key);
  ASSERT_NE(heading, nullptr);
  EXPECT_EQ(heading->role(), QAccessible::Button) << "a heading that opens its sharing";
  EXPECT_EQ(heading->text(QAccessible::Name), u"From Ann Lee, Bo Chen, Cyrus, Dana, Eve Fox"_s);
  clickItem(sidebar, key);
  // The group has five people but the callback takes one address: the first person's.
  EXPECT_EQ(calls, QStringList{u"sharing ann@x.org"_s});
  calls.clear();
  heading->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(calls, QStringList{u"sharing ann@x.org"_s}) << "pressed from assistive technology";

  config.showSharingSettings = nullptr;
  sidebar->setConfig(config);
  QCoreApplication::processEvents();
  // Asked for again because setConfig has rebuilt the items; the role is expected to follow the
  // new config.
  heading = spoken(sidebar, key);
  ASSERT_NE(heading, nullptr);
  EXPECT_EQ(heading->role(), QAccessible::Heading) << "nothing to open: a plain header";
  EXPECT_TRUE(heading->actionInterface()->actionNames().isEmpty());
  // With the variable set a picture is saved for looking at; no check depends on it.
  if (qEnvironmentVariableIsSet("TUVO_SAVE_PNG")) sidebar->grab().save(u"/tmp/sidebar-shared.png"_s);
}

// Cards side by side are one item of the list; to assistive technology each is a note of its
// own, named as a row is, where it is drawn, and opened by pressing it.
TEST_F(SidebarItemsViewTest, EachCardIsANoteForAssistiveTechnology) {
  GroupSharing sharing;
  struct Case {
    const char *what;
    QString itemKey;
    bool viewer;
  };
  for (const Case &c : {Case{"pinned cards", u"desktop-pinned-row"_s, false},
                        Case{"the shared grid", u"cards-s1"_s, false},
                        Case{"the shared grid, only viewed", u"cards-s1"_s, true}}) {
    SCOPED_TRACE(c.what);
    const bool pinned = c.itemKey == u"desktop-pinned-row"_s;
    config = {};
    // Emptying config drops the pins and the sharing of the case before; SetUp then puts back the
    // clock and the callbacks, without which a press would record nothing.
    SetUp();
    config.notes = {itemNote(u"s1"_s, 1, pinned ? std::nullopt : std::optional(u"team"_s)),
                    itemNote(u"s2"_s, 2, pinned ? std::nullopt : std::optional(u"team"_s))};
    if (pinned) {
      config.rows.pinnedIds = {u"s1"_s, u"s2"_s};
    } else {
      // One sharing object serves all the cases, so the flag is set each time and not left from
      // the case before.
      sharing.canEdit = !c.viewer;
      config.sharing = &sharing;
      config.sharedTab = true;
    }
    Sidebar *sidebar = show(360);
    int row = -1;
    // Compared by ending, since a view key may have something in front of the item's own key. The
    // grid's row is named after its first card, hence cards-s1 for the pair s1 and s2.
    for (int i = 0; i < sidebar->rows()->items().size(); ++i)
      if (sidebar->rows()->items()[i].viewKey().endsWith(c.itemKey)) row = i;
    ASSERT_GE(row, 0);
    QAccessibleInterface *item = QAccessible::queryAccessibleInterface(sidebar->list())->child(row);
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(item->childCount(), 2);
    const QRect itemRect = item->rect();
    // Starts as a null rectangle, which intersects nothing, so the first card passes the check for
    // overlap and the second is held against the first.
    QRect before;
    for (int card = 0; card < 2; ++card) {
      const QString id = u"s%1"_s.arg(card + 1);
      QAccessibleInterface *face = item->child(card);
      ASSERT_NE(face, nullptr);
      EXPECT_EQ(item->indexOfChild(face), card);
      EXPECT_EQ(face->parent(), item);
      EXPECT_EQ(face->role(), QAccessible::ListItem);
      const QString name = face->text(QAccessible::Name);
      EXPECT_TRUE(name.startsWith(u"Note "_s + id)) << name.toStdString();
      EXPECT_EQ(name.contains(u"View only"_s), c.viewer) << name.toStdString();
      const QRect at = face->rect();
      EXPECT_TRUE(itemRect.contains(at)) << "inside its item";
      EXPECT_FALSE(at.intersects(before)) << "beside the other card";
      // Compared as pointers: looking up a card by position must return the same interface object
      // as looking it up by index.
      EXPECT_EQ(item->childAt(at.center().x(), at.center().y()), face);
      before = at;
      calls.clear();
      face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
      EXPECT_EQ(calls, QStringList{u"open "_s + id});
    }
    // Removed before the next case, so that the window never shows two sidebars on top of each
    // other.
    delete sidebar;
  }
}

TEST_F(SidebarItemsViewTest, RowsOfABlockAreDividedExceptBesideTheActiveNote) {
  // The times run from 08:00 back to 05:00 on the same UTC day, so grouping by date puts all four
  // into one block with one first row.
  for (int i = 0; i < 4; ++i) config.notes.append(itemNote(u"n%1"_s.arg(i), i));
  Sidebar *sidebar = show();
  const SidebarNoteRowModel *rows = sidebar->rows();
  const auto dividers = [&] {
    QList<bool> out;
    // Rows are looked up by note id on each call, since a rebuild may move them.
    for (int i = 0; i < 4; ++i) out << rows->dividerAbove(rows->rowOf(u"n%1"_s.arg(i)));
    return out;
  };
  EXPECT_EQ(dividers(), (QList<bool>{false, true, true, true})) << "no hairline above a block's first row";
  // Making n1 active takes away two lines: the one above n1 and the one above n2, which is n1's
  // lower edge.
  config.rows.activeNoteId = u"n1"_s;
  sidebar->setConfig(config);
  QCoreApplication::processEvents();
  EXPECT_EQ(dividers(), (QList<bool>{false, false, false, true})) << "none on either side of the active row";
  // A selection that isn't empty is enough for selection mode; selectionActive stays false here.
  // n1 is still the active note, yet both its lines come back.
  config.rows.selection = {u"n1"_s};
  sidebar->setConfig(config);
  QCoreApplication::processEvents();
  EXPECT_EQ(dividers(), (QList<bool>{false, true, true, true})) << "selection mode draws no active row";

  // The fade lies over the list's bottom edge but the row under it still takes the click.
  const QWidget *fade = sidebar->list()->findChild<QWidget *>(u"notes-list-fade"_s);
  ASSERT_NE(fade, nullptr);
  EXPECT_TRUE(fade->testAttribute(Qt::WA_TransparentForMouseEvents));
  EXPECT_EQ(fade->geometry().bottom(), sidebar->list()->viewport()->geometry().bottom());
  if (qEnvironmentVariableIsSet("TUVO_SAVE_PNG")) sidebar->grab().save(u"/tmp/sidebar-block.png"_s);
}

// The recap schedule on Friday 15 January 2027, weeks from Monday, over the notes given; with
// `recaps` every period's icon shows a made recap.
SidebarTimelineInput timelineOf(const QList<Note> &notes, RecapExpansion &expansion, bool recaps = false) {
  RecapScheduleInputs in;
  in.inTimeZone = [](Instant at) { return at.toDateTime(QTimeZone::utc()); };
  in.weekStart = Qt::Monday;
  // Callers pass the notes they also put into config.notes, so the counts on the period cards
  // agree with the list.
  in.notes = notes;
  in.now = Instant::fromMillis(kNowMs);
  // The fold state goes in by address: a click on a card changes the caller's object, and the test
  // can read the result from it.
  SidebarTimelineInput timeline{std::make_shared<const RecapPeriodSchedule>(std::move(in)), &expansion};
  // Every period reports a finished recap, whatever its real state, so the marks the tests point
  // at are there. Without the flag iconOf stays unset.
  if (recaps) {
    timeline.iconOf = [](const RecapPeriod &period, const RecapState &) {
      return RecapRowIcon{RecapStage::made, 0, recapRowLabel(period, RecapStage::made, std::nullopt)};
    };
  }
  return timeline;
}

TEST_F(SidebarItemsViewTest, APeriodCardOpensItsDays) {
  RecapExpansion fold;
  // Note a is from today and b from 29 December, which lies in the week of Monday 28 December to
  // Sunday 3 January. That week is the card the test opens.
  config.notes = {itemNote(u"a"_s), itemNote(u"b"_s, 24 * 17)};
  config.timeline = timelineOf(config.notes, fold);
  Sidebar *sidebar = show();
  // A folded card hides its notes from the visible ids as well as from the screen, so b is missing
  // until the click.
  EXPECT_EQ(sidebar->visibleNoteIds(), QStringList{u"a"_s});
  QAccessibleInterface *card = spoken(sidebar, u"recap-card-week-2026-12-28"_s);
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->role(), QAccessible::Button);
  EXPECT_TRUE(card->state().expandable);
  EXPECT_FALSE(card->state().expanded);
  EXPECT_EQ(card->text(QAccessible::Name), u"28 December – 3 January, 1 note, folded"_s)
      << "the period as spoken, its counts and whether it is open";
  EXPECT_EQ(card->text(QAccessible::Description), u"Double-tap to open."_s);
  // The date in a key has no leading zeros: this one ends in 2027-1-15.
  const QString day = u"recap-heading-day-"_s + Instant::fromMillis(kNowMs).toDateTime().toUTC().date().toString(u"yyyy-M-d"_s);
  ASSERT_NE(spoken(sidebar, day), nullptr) << day.toStdString();
  EXPECT_EQ(spoken(sidebar, day)->role(), QAccessible::Heading);
  EXPECT_EQ(spoken(sidebar, day)->text(QAccessible::Name), u"Today"_s);
  clickItem(sidebar, u"recap-card-week-2026-12-28"_s);
  QCoreApplication::processEvents();
  // The test doesn't hand in the config again. The click changes the fold state, and the sidebar
  // has to notice that and rebuild by itself.
  EXPECT_EQ(sidebar->visibleNoteIds(), (QStringList{u"a"_s, u"b"_s})) << "the fold state rebuilt the list";
  EXPECT_GE(sidebar->rows()->rowOfKey(u"recap-heading-day-2026-12-29"_s), 0);
  card = spoken(sidebar, u"recap-card-week-2026-12-28"_s);
  ASSERT_NE(card, nullptr);
  EXPECT_TRUE(card->state().expanded) << "the open card says so";
  EXPECT_TRUE(card->text(QAccessible::Name).endsWith(u", open"_s)) << card->text(QAccessible::Name).toStdString();
  EXPECT_EQ(card->text(QAccessible::Description), u"Double-tap to fold."_s);
  if (qEnvironmentVariableIsSet("TUVO_SAVE_PNG")) sidebar->grab().save(u"/tmp/sidebar-timeline.png"_s);
}

// The recap icon's round area takes the hover tint while the pointer is over the icon, and
// only then.
TEST_F(SidebarItemsViewTest, TheRecapIconIsTintedUnderThePointer) {
  RecapExpansion fold;
  config.notes = {itemNote(u"a"_s), itemNote(u"b"_s, 24 * 17)};
  config.timeline = timelineOf(config.notes, fold, true);
  Sidebar *sidebar = show(300);
  NotesListView *list = sidebar->list();
  const int row = sidebar->rows()->rowOfKey(u"recap-card-week-2026-12-28"_s);
  ASSERT_GE(row, 0);
  const QRectF itemRect(list->visualRect(list->model()->index(row, 0)));
  const QRectF mark = recapMarkRect(itemRect, sidebar->rows()->items()[row]);
  ASSERT_FALSE(mark.isEmpty());
  // Inside the made icon's accent circle, clear of its glyph.
  const QPoint probe = (mark.center() - QPointF(0, 9)).toPoint();
  const auto pixel = [&] {
    // Pending events run first, so that the repaint caused by the last move is in the picture.
    QCoreApplication::processEvents();
    return list->viewport()->grab().toImage().pixelColor(probe);
  };
  const auto moveTo = [&](QPointF at) {
    QMouseEvent move(QEvent::MouseMove, at, QPointF(list->viewport()->mapToGlobal(at.toPoint())), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list->viewport(), &move);
  };
  // The baseline is the row with the pointer on it but away from the icon. Against an untouched
  // row, the row's own hover could be taken for the icon's tint.
  moveTo(QPointF(itemRect.left() + 60, itemRect.center().y()));
  const QColor rowHovered = pixel();
  moveTo(mark.center());
  const QColor iconHovered = pixel();
  EXPECT_NE(iconHovered, rowHovered) << "the tint lies over the icon";
  moveTo(QPointF(itemRect.left() + 60, itemRect.center().y()));
  EXPECT_EQ(pixel(), rowHovered) << "and leaves with the pointer";
}

// The mark lies within a card or heading that has its own click. The test follows the sheet
// through three ways in, the week's mark, the day's mark and the accessible button, and checks
// that the card under it doesn't open.
TEST_F(SidebarItemsViewTest, ARecapMarkOpensThePeriodsSheetBesideTheListAndLeavesTheCardFolded) {
  RecapExpansion fold;
  config.notes = {itemNote(u"a"_s), itemNote(u"b"_s, 24 * 17)};
  config.timeline = timelineOf(config.notes, fold, true);
  Sidebar *sidebar = show(300);
  sidebar->resize(300, 700);
  // The window grows to 1200 while the sidebar stays 300 wide, which leaves room for the sheet to
  // stand beside the list.
  window.resize(1200, 700);
  QCoreApplication::processEvents();
  NotesListView *list = sidebar->list();
  const QString cardKey = u"recap-card-week-2026-12-28"_s;
  const int row = sidebar->rows()->rowOfKey(cardKey);
  ASSERT_GE(row, 0);
  const QRectF mark = recapMarkRect(QRectF(list->visualRect(list->model()->index(row, 0))), sidebar->rows()->items()[row]);
  ASSERT_FALSE(mark.isEmpty());
  // Sent directly: the test pointer may already stand there from an earlier test.
  QMouseEvent move(QEvent::MouseMove, mark.center(), QPointF(list->viewport()->mapToGlobal(mark.center().toPoint())),
                   Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(list->viewport(), &move);
  EXPECT_EQ(list->viewport()->cursor().shape(), Qt::PointingHandCursor);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, mark.center().toPoint());
  QCoreApplication::processEvents();
  EXPECT_TRUE(fold.periods().isEmpty()) << "the card stays folded";
  auto *sheet = window.findChild<RecapSheet *>();
  ASSERT_TRUE(sheet);
  EXPECT_TRUE(sheet->isVisible());
  EXPECT_EQ(sheet->chosen(), (RecapPeriod{RecapKind::week, QDate(2026, 12, 28)}));
  EXPECT_EQ(sheet->title()->text(), u"28 Dec – 3 Jan recap"_s);
  QWidget *card = sheet->parentWidget();
  ASSERT_TRUE(card);
  EXPECT_EQ(card->objectName(), u"recap-drawer"_s);
  EXPECT_EQ(card->width(), 372);
  // The list's right edge is mapped into the window before adding the gap of 8, so for a list
  // ending at 300 the drawer begins at 308.
  EXPECT_EQ(card->x(), list->mapTo(&window, QPoint(list->width(), 0)).x() + 8) << "beside the list, not over it";

  ASSERT_TRUE(sheet->segment(RecapKind::year));
  QTest::mouseClick(sheet->segment(RecapKind::year), Qt::LeftButton);
  EXPECT_EQ(sheet->chosen().kind, RecapKind::year);
  // The week reaches over New Year. Its last day, 3 January 2027, picks the year; its first day
  // would have given 2026.
  EXPECT_EQ(sheet->title()->text(), u"2027 recap"_s) << "around the week's last day";
  if (qEnvironmentVariableIsSet("TUVO_SAVE_PNG")) window.grab().save(u"/tmp/sidebar-recap-sheet.png"_s);
  EXPECT_TRUE(sheet->segment(RecapKind::year)->isChecked());
  // Closing may delete the sheet, which would leave the raw pointer dangling. The QPointer turns
  // null in that case and can still be asked.
  const QPointer<RecapSheet> open(sheet);
  QTest::mouseClick(sheet->closeButton(), Qt::LeftButton);
  // processEvents leaves deferred deletions waiting, so they are carried out by hand. The search
  // for a sheet after the next click would otherwise still find this one.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(open.isNull() || !open->isVisible()) << "the close button closes it";

  // The day heading's mark opens the day; the rest of the heading opens nothing.
  const QString dayKey =
      u"recap-heading-day-"_s + Instant::fromMillis(kNowMs).toDateTime().toUTC().date().toString(u"yyyy-M-d"_s);
  const int dayRow = sidebar->rows()->rowOfKey(dayKey);
  ASSERT_GE(dayRow, 0);
  clickItem(sidebar, dayKey, QPoint(40, 10));
  QCoreApplication::processEvents();
  EXPECT_EQ(window.findChild<RecapSheet *>(), nullptr);
  const QRectF dayMark =
      recapMarkRect(QRectF(list->visualRect(list->model()->index(dayRow, 0))), sidebar->rows()->items()[dayRow]);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, dayMark.center().toPoint());
  QCoreApplication::processEvents();
  sheet = window.findChild<RecapSheet *>();
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->chosen().kind, RecapKind::day);
  EXPECT_TRUE(sheet->subtitle()->text().startsWith(u"Today so far · "_s)) << sheet->subtitle()->text().toStdString();
  OverlayLayer *layer = OverlayLayer::of(&window);
  // Closed through the overlay layer this time and not by the sheet's button, after checking that
  // the top overlay is the recap's.
  ASSERT_TRUE(layer && layer->top());
  EXPECT_EQ(layer->top()->config().barrierLabel, u"Close recap"_s);
  layer->top()->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  // The card's icon is a button of its own for screen readers, and its tap opens the week.
  QAccessibleInterface *week = spoken(sidebar, cardKey);
  ASSERT_NE(week, nullptr);
  ASSERT_EQ(week->childCount(), 1);
  QAccessibleInterface *icon = week->child(0);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->role(), QAccessible::Button);
  EXPECT_EQ(icon->text(QAccessible::Name), u"Watch the recap of 28 December – 3 January"_s);
  ASSERT_NE(icon->actionInterface(), nullptr);
  icon->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  QCoreApplication::processEvents();
  sheet = nullptr;
  // A closed sheet may still be a hidden child of the window, so the search takes the visible one
  // and not the first it finds.
  for (RecapSheet *shown : window.findChildren<RecapSheet *>())
    if (shown->isVisible()) sheet = shown;
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->chosen(), (RecapPeriod{RecapKind::week, QDate(2026, 12, 28)}));
}

}  // namespace
}  // namespace tuvo
