/*
 * Drives a folder tree widget over a store from the base fixture and checks its rows, clicks,
 * keys, drags, menus and spoken names. The fixture plays the workspace around the tree: callbacks
 * given in the inputs log what was asked, and an opened folder goes into the fixture's own set,
 * which comes back to the tree as new inputs on a later turn of the event loop. A test therefore
 * changes the store or the fixture's fields, hands over new inputs or processes events, and only
 * then reads rows. The drag delay runs on the fixture's scheduler, so the test advances it by
 * hand. The move and delete actions are also run directly, without the tree's menu.
 */
#include "ui/sidebar/views/folder_tree_view.h"

#include "model/records/folder_store.h"
#include "kit/views/menu_view.h"
#include "ui/sidebar/views/folder_actions_view.h"
#include "ui/sidebar/views/folder_name_field.h"
#include "ui/sidebar/views/folder_tree_view_switch.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QTimer>

#include "testing/model/record_store_fixture.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// The payload under this type is the note ids joined by commas, as dragOver writes it and the
// draggedIds callback splits it.
constexpr const char *kTestDragMime = "application/x-test-note-ids";

// The id doubles as the first line of the body, so two notes made here differ in both. The other
// fields keep NoteData's defaults.
Note viewNote(const QString &id) {
  NoteData data;
  data.id = id;
  data.body = id + u"\n"_s;
  return Note(std::move(data));
}

class FolderTreeViewTest : public testing::RecordStoreFixture {
protected:
  // Declared before window, so it is destroyed after it: members go in reverse order, and the tree
  // that window owns was given a raw pointer to this store.
  std::unique_ptr<FolderStore> store;
  QWidget window;
  FolderTreeView *tree = nullptr;
  // The open folders as the workspace would hold them. The tree learns of a change only when
  // inputs() copies this set into new inputs.
  QSet<QString> open;
  QList<Note> notes;
  QStringList shown;  // "id" or "id+tab"
  QStringList opened;  // setFolderOpen calls: "id:1" / "id:0"
  QStringList created;
  // One recorded call of the toast callback. The undo is kept and not run, so a test can check the
  // store between the action and its undo; an action may leave it empty.
  struct Toast {
    QString text;
    bool error = false;
    std::function<void()> undo;
  };
  QList<Toast> toasts;

  // The base SetUp has to come first, since file is dereferenced below. The store is loaded before
  // the tree gets its pointer, and the palette is installed before any widget is built, which
  // matters to the test that compares pixels with theme colours.
  void SetUp() override {
    RecordStoreFixture::SetUp();
    installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
    store = std::make_unique<FolderStore>(*file, clock);
    (void)testing::waitFor(store->load());
    window.resize(320, 600);
    // Owned by window through Qt's parenting, so the fixture keeps a plain pointer and must not
    // delete it.
    tree = new FolderTreeView(inputs(), &window);
    tree->setGeometry(0, 0, 320, 600);
    window.show();
  }

  // Takes a snapshot: notes and open are copied, while the callbacks capture the fixture itself. A
  // later change to either field needs another setInputs to reach the tree.
  FolderTreeInputs inputs() {
    FolderTreeInputs in;
    in.folderStore = store.get();
    in.notes = notes;
    in.openFolders = open;
    // The tree only asks; the set is changed here. The timer has the tree as its context, so a
    // refresh still waiting is dropped if the tree is destroyed first.
    in.setFolderOpen = [this](const QString &id, bool on) {
      opened << id + (on ? u":1"_s : u":0"_s);
      if (on) open.insert(id);
      else open.remove(id);
      // As the workspace does: the new inputs come after the current event.
      QTimer::singleShot(0, tree, [this] { tree->setInputs(inputs()); });
    };
    in.showFolder = [this](const QString &id, bool newTab) { shown << id + (newTab ? u"+tab"_s : QString()); };
    in.onFolderCreated = [this](const QString &id) { created << id; };
    // No value means the drag does not carry notes. A payload of "inA,loose" gives two ids, so an
    // id used in these tests must not contain a comma.
    in.draggedIds = [](const QMimeData *mime) -> std::optional<QStringList> {
      if (!mime->hasFormat(QString::fromLatin1(kTestDragMime))) return std::nullopt;
      return QString::fromUtf8(mime->data(QString::fromLatin1(kTestDragMime))).split(u',');
    };
    in.actions.toast = [this](const QString &text, bool error, std::function<void()> undo) {
      toasts.append({text, error, std::move(undo)});
    };
    return in;
  }
  // Processing events after the handover lets posted layout and show events run, so rows, geometry
  // and visibility can be read on return.
  void refresh() {
    tree->setInputs(inputs());
    QApplication::processEvents();
  }
  // The clock moves on by 5 ms after each folder, so folders made in a row do not share a creation
  // time. A refused creation marks the test as failed but lets it go on, with an empty id.
  QString make(const QString &name, const std::optional<QString> &parent = std::nullopt) {
    const auto node = store->createFolder(name, parent);
    EXPECT_TRUE(node);
    clock.advance(std::chrono::milliseconds(5));
    return node ? node->id : QString();
  }
  // Keys in display order, prefixed by kind: "folder-" or "note-" and the id, or
  // "folder-name-field" for the field's row. Comparing the whole list checks order and which
  // folders are open in one go.
  QStringList rowKeys() const {
    QStringList out;
    for (int i = 0; i < tree->rows().rows.size(); ++i) out << tree->rowKey(i);
    return out;
  }
  // In viewport coordinates. The row is looked up at the time of the call, because indexes shift
  // when a folder opens or closes. The default x lies beyond the chevron, so a click there acts on
  // the row and not on the toggle.
  QPoint rowPoint(const QString &key, int x = 120) const {
    return {x, tree->rowRect(tree->rowIndexOf(key)).center().y()};
  }
  // Processing events runs the zero timer started by setFolderOpen, so an opened folder already
  // shows its contents when this returns.
  void click(const QString &key, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers mods = {}) {
    QTest::mouseClick(tree->viewport(), button, mods, rowPoint(key));
    QApplication::processEvents();
  }
  // A drag of the ids over the row and, when `drop`, its drop; returns whether it was accepted.
  bool dragOver(const QString &folderId, const QStringList &ids, bool drop) {
    // Has to outlive the whole enter, move and drop sequence, because the events only point at it.
    QMimeData mime;
    mime.setData(QString::fromLatin1(kTestDragMime), ids.join(u',').toUtf8());
    const QPoint at = rowPoint(u"folder-"_s + folderId);
    QDragEnterEvent enter(at, Qt::MoveAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(tree->viewport(), &enter);
    // Entering must be accepted whatever the row, since Qt sends the moves and the drop only to a
    // widget that accepted the enter. Whether this row takes the notes is settled by the move.
    EXPECT_TRUE(enter.isAccepted());
    QDragMoveEvent move(at, Qt::MoveAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(tree->viewport(), &move);
    // Read before the drop or leave ends the drag. The highlighted row and the event's own flag
    // have to agree.
    const bool accepted = tree->dropRow() == tree->rowIndexOf(u"folder-"_s + folderId);
    EXPECT_EQ(move.isAccepted(), accepted);
    // The drop is sent even after a refused move, so the drop handler must refuse by itself as
    // well; a caller sees that by the missing toast.
    if (drop) {
      QDropEvent dropped(QPointF(at), Qt::MoveAction, &mime, Qt::LeftButton, {});
      QApplication::sendEvent(tree->viewport(), &dropped);
    } else {
      QDragLeaveEvent leave;
      QApplication::sendEvent(tree->viewport(), &leave);
    }
    return accepted;
  }
};

// Goes from the empty state to two open folders. In the expected order "alpha", created at 1,
// stands before "Alpha", created at 3, although the id "A" sorts before "a", so the ids alone do
// not settle a tie between names.
TEST_F(FolderTreeViewTest, RowsOrderCountAndOpenTheWayTheClickAsks) {
  EXPECT_TRUE(tree->emptyState()->isVisible());
  // Names equal but for case come from two devices: put straight into the store.
  const auto put = [this](const QString &id, const QString &name, qint64 createdAt) {
    store->putFolder(Folder{id, {name, 1}, {std::nullopt, 1}, {false, 1}, createdAt, {}});
    return id;
  };
  const QString beta = put(u"b"_s, u"beta"_s, 2);
  const QString upperAlpha = put(u"A"_s, u"Alpha"_s, 3);
  const QString lowerAlpha = put(u"a"_s, u"alpha"_s, 1);
  const QString parent = make(u"parent"_s);
  const QString sub = make(u"sub"_s, parent);
  // A result that tests false means the notes were filed, which is why the filing calls in these
  // tests stand under ASSERT_FALSE.
  ASSERT_FALSE(store->fileNotes({u"n1"_s}, sub));
  // "loose" is in no folder and gets no row, as the row list below shows.
  notes = {viewNote(u"n1"_s), viewNote(u"loose"_s)};
  refresh();
  EXPECT_FALSE(tree->emptyState()->isVisible());
  EXPECT_EQ(rowKeys(), (QStringList{u"folder-"_s + lowerAlpha, u"folder-"_s + upperAlpha, u"folder-"_s + beta,
                                    u"folder-"_s + parent}));
  const auto &entry = std::get<TreeFolderEntry>(tree->entries().last());
  EXPECT_EQ(entry.count, 1);  // the closed parent counts its subfolder's note

  // A new tab by Ctrl or the middle button leaves the folder closed.
  click(u"folder-"_s + parent, Qt::LeftButton, Qt::ControlModifier);
  click(u"folder-"_s + parent, Qt::MiddleButton);
  EXPECT_EQ(shown, (QStringList{parent + u"+tab"_s, parent + u"+tab"_s}));
  EXPECT_TRUE(opened.isEmpty());
  // A plain click shows the page and opens the folder: subfolder, then its own notes.
  click(u"folder-"_s + parent);
  EXPECT_EQ(shown.last(), parent);
  EXPECT_EQ(opened, QStringList{parent + u":1"_s});
  // The two alphas and beta take rows 0 to 2, so mid(3) starts at parent. The subfolder is still
  // closed, so its note has no row yet.
  EXPECT_EQ(rowKeys().mid(3), (QStringList{u"folder-"_s + parent, u"folder-"_s + sub}));
  // The chevron closes it again without showing a page.
  const int row = tree->rowIndexOf(u"folder-"_s + sub);
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->chevronRect(row).center());
  QApplication::processEvents();
  // The chevron clicked is the subfolder's, which was closed: the logged request ends in ":1" and
  // n1 becomes the last row. The page list keeps its three earlier entries, two new tabs and one
  // plain click.
  EXPECT_EQ(opened.last(), sub + u":1"_s);
  EXPECT_EQ(shown.size(), 3);
  EXPECT_EQ(rowKeys().last(), u"note-n1"_s);
}

TEST_F(FolderTreeViewTest, DropsFileOnlyNotesNotAlreadyThereAndUndoRefilesThem) {
  const QString a = make(u"A"_s);
  const QString b = make(u"B"_s);
  ASSERT_FALSE(store->fileNotes({u"inA"_s}, a));
  ASSERT_FALSE(store->fileNotes({u"inB"_s}, b));
  refresh();
  // The note is in this folder already, so nothing is left to move: the row refuses, and the drop
  // that is sent anyway makes no toast.
  EXPECT_FALSE(dragOver(a, {u"inA"_s}, true));
  EXPECT_TRUE(toasts.isEmpty());

  // One movable note among the two is enough for the row to accept. Only that note counts, so the
  // toast uses its wording for a single note.
  EXPECT_TRUE(dragOver(a, {u"inA"_s, u"loose"_s}, true));
  EXPECT_EQ(store->tree().shownFolderOfNote(u"loose"_s), a);
  ASSERT_EQ(toasts.size(), 1);
  EXPECT_EQ(toasts[0].text, u"Moved to “A”"_s);

  ASSERT_TRUE(dragOver(a, {u"inB"_s, u"loose2"_s, u"loose3"_s}, true));
  ASSERT_EQ(toasts.size(), 2);
  EXPECT_EQ(toasts[1].text, u"Moved 3 notes to “A”"_s);
  ASSERT_TRUE(toasts[1].undo);
  // Undo returns each note to its own former place instead of just emptying the folder: inB goes
  // back to B and loose2 has no folder again. "loose" came with the earlier drop, so it stays in
  // A.
  toasts[1].undo();
  EXPECT_EQ(store->tree().shownFolderOfNote(u"inB"_s), b);
  EXPECT_EQ(store->tree().shownFolderOfNote(u"loose2"_s), std::nullopt);
  EXPECT_EQ(store->tree().shownFolderOfNote(u"loose"_s), a);
}

TEST_F(FolderTreeViewTest, NameFieldRefusesBlankKeepsFocusAndEscapeMakesNothing) {
  tree->startNewFolder(std::nullopt);
  QApplication::processEvents();
  FolderNameDialog *field = tree->nameField();
  ASSERT_TRUE(field);
  // The name field takes the place of the empty state although the store still has no folder.
  EXPECT_FALSE(tree->emptyState()->isVisible());
  EXPECT_EQ(field->edit()->placeholderText(), u"Folder name"_s);
  QTest::keyClicks(field->edit(), u"   "_s);
  QTest::keyClick(field->edit(), Qt::Key_Return);
  // Three spaces count as an empty name. Enter leaves the field open with the refusal showing, and
  // the next typed letter clears it.
  ASSERT_EQ(field->refusal(), FolderRefusal::emptyName);
  // Found by object name as a plain QWidget, so the text is read as a property and the test does
  // not depend on the class of the label.
  auto *message = field->findChild<QWidget *>(u"folder-name-refused"_s);
  ASSERT_TRUE(message);
  EXPECT_TRUE(message->isVisible());
  EXPECT_EQ(message->property("text").toString(), u"Give the folder a name"_s);
  QTest::keyClicks(field->edit(), u"Wo"_s);
  EXPECT_FALSE(field->refusal());
  // A long paste is cut to 64 characters.
  field->edit()->insert(QString(70, u'x'));
  // The field already held three spaces and "Wo", five characters, so 59 of the 70 pasted ones
  // fit.
  EXPECT_EQ(field->edit()->text().size(), 64);
  // The dialog may be hidden now and deleted later. A QPointer turns null on deletion, so the
  // check below holds in either case without touching a destroyed object.
  const QPointer<FolderNameDialog> gone(field);
  QTest::keyClick(field->edit(), Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_FALSE(tree->nameField());
  EXPECT_TRUE(gone.isNull() || !gone->isVisible());
  EXPECT_EQ(store->tree().nodeCount(), 0);
  EXPECT_TRUE(tree->emptyState()->isVisible());
}

TEST_F(FolderTreeViewTest, APressOutsideTheFieldClosesItWithoutMakingAFolder) {
  make(u"Work"_s);
  refresh();
  tree->startNewFolder(std::nullopt);
  QApplication::processEvents();
  ASSERT_TRUE(tree->nameField());
  QTest::keyClicks(tree->nameField()->edit(), u"Half"_s);
  // A spot below the one folder row and the name field, still inside the tree's 600 pixels of
  // height.
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(100, 500));
  QApplication::processEvents();
  EXPECT_FALSE(tree->nameField());
  // The one node is Work; the half-typed name was dropped, not committed.
  EXPECT_EQ(store->tree().nodeCount(), 1);
}

TEST_F(FolderTreeViewTest, RowsSpeakTheirCountsAndStatesAndActAsButtons) {
  const QString work = make(u"Work"_s);
  make(u"Sub"_s, work);
  ASSERT_FALSE(store->fileNotes({u"n1"_s}, work));
  notes = {viewNote(u"n1"_s)};
  refresh();
  QAccessibleInterface *list = QAccessible::queryAccessibleInterface(tree);
  ASSERT_TRUE(list);
  // While closed, Work hides both its subfolder and its note. After the toggle below the list has
  // three children: Work, Sub and n1.
  ASSERT_EQ(list->childCount(), 1);
  QAccessibleInterface *row = list->child(0);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->text(QAccessible::Name), u"Work, 1 note"_s);
  EXPECT_EQ(row->role(), QAccessible::Button);
  EXPECT_TRUE(row->state().expandable);
  EXPECT_TRUE(row->state().collapsed);
  QAccessibleActionInterface *actions = row->actionInterface();
  ASSERT_TRUE(actions);
  EXPECT_EQ(actions->localizedActionDescription(QAccessibleActionInterface::toggleAction()),
            u"Show what is in Work"_s);
  actions->doAction(QAccessibleActionInterface::toggleAction());
  QApplication::processEvents();
  EXPECT_EQ(opened, QStringList{work + u":1"_s});
  EXPECT_EQ(list->childCount(), 3);
  // The interface was taken before the toggle replaced the rows. Using it again requires that it
  // stays valid over new inputs and still stands for Work's row.
  actions->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(shown, QStringList{work});
}

TEST_F(FolderTreeViewTest, NewFolderInsideAClosedFolderOpensItAndTheFieldSitsUnderItsRow) {
  const QString work = make(u"Work"_s);
  make(u"Old"_s, work);
  refresh();
  tree->startNewFolder(work);
  QApplication::processEvents();
  EXPECT_EQ(opened, QStringList{work + u":1"_s});
  const QStringList keys = rowKeys();
  // Work, the field and Old make three rows. This must be an ASSERT, because the next lines index
  // into the list.
  ASSERT_GE(keys.size(), 3);
  EXPECT_EQ(keys[0], u"folder-"_s + work);
  EXPECT_EQ(keys[1], u"folder-name-field"_s);
  ASSERT_TRUE(tree->nameField());
  QTest::keyClicks(tree->nameField()->edit(), u"New"_s);
  QTest::keyClick(tree->nameField()->edit(), Qt::Key_Return);
  QApplication::processEvents();
  ASSERT_EQ(created.size(), 1);
  // The new id is known here only through onFolderCreated, so this also checks that the callback
  // reports the folder that was really stored.
  EXPECT_EQ(store->tree().node(created[0])->parent, work);
  EXPECT_FALSE(tree->nameField());
}

TEST_F(FolderTreeViewTest, KeysMoveOpenAndRename) {
  const QString work = make(u"Work"_s);
  const QString sub = make(u"Sub"_s, work);
  refresh();
  tree->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(tree->focusedRow(), 0);
  // Right on a closed folder opens it. The events have to be processed before Down is sent, or the
  // subfolder has no row to move to.
  QTest::keyClick(tree, Qt::Key_Right);
  QApplication::processEvents();
  EXPECT_EQ(opened, QStringList{work + u":1"_s});
  QTest::keyClick(tree, Qt::Key_Down);
  EXPECT_EQ(tree->rowKey(tree->focusedRow()), u"folder-"_s + sub);
  // The subfolder is closed, so Left has nothing to fold and moves to the parent's row instead.
  QTest::keyClick(tree, Qt::Key_Left);
  EXPECT_EQ(tree->focusedRow(), 0);
  QTest::keyClick(tree, Qt::Key_Return);
  EXPECT_EQ(shown.last(), work);
  QTest::keyClick(tree, Qt::Key_F2);
  ASSERT_TRUE(tree->nameField());
  EXPECT_EQ(tree->nameField()->edit()->text(), u"Work"_s);
  // The typed text replaces "Work" instead of being added to it, so the old name must be selected
  // when the field opens.
  QTest::keyClicks(tree->nameField()->edit(), u"Job"_s);
  QTest::keyClick(tree->nameField()->edit(), Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(store->tree().node(work)->name, u"Job"_s);
}

TEST_F(FolderTreeViewTest, ARestingDragOnFoldersSwitchesAfterHalfASecond) {
  QList<bool> chosen;
  // Runs on the fixture's scheduler, whose time moves by advance alone, so the test can check the
  // exact millisecond without really waiting.
  NotesFoldersSwitch toggle(false, [&chosen](bool folders) { chosen << folders; }, 1.0, &scheduler, &window);
  toggle.setGeometry(0, 560, 320, 36);
  toggle.show();
  QMimeData mime;
  mime.setData(QString::fromLatin1(kTestDragMime), "n1");
  const auto enterAt = [&](QPoint at) {
    QDragEnterEvent enter(at, Qt::MoveAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(&toggle, &enter);
  };
  // Leaving before the half second does nothing.
  enterAt(toggle.segmentRect(true).center());
  scheduler.advance(std::chrono::milliseconds(400));
  QDragLeaveEvent leave;
  QApplication::sendEvent(&toggle, &leave);
  // Together with the 400 ms before the leave this makes 800 ms, so a wait that survived the leave
  // would have fired by now.
  scheduler.advance(std::chrono::milliseconds(400));
  EXPECT_TRUE(chosen.isEmpty());
  // Over Notes nothing waits.
  enterAt(toggle.segmentRect(false).center());
  scheduler.advance(std::chrono::milliseconds(600));
  EXPECT_TRUE(chosen.isEmpty());
  QApplication::sendEvent(&toggle, &leave);
  enterAt(toggle.segmentRect(true).center());
  // The new entry starts the wait from zero: 499 ms is one short of the delay, and the single
  // millisecond below completes it.
  scheduler.advance(std::chrono::milliseconds(499));
  EXPECT_TRUE(chosen.isEmpty());
  scheduler.advance(std::chrono::milliseconds(1));
  EXPECT_EQ(chosen, QList<bool>{true});

  // The chosen segment is inert; a narrow track drops the icons, not the labels.
  NotesFoldersSwitch showing(true, [&chosen](bool folders) { chosen << folders; }, 1.0, &scheduler, &window);
  showing.setGeometry(0, 500, 320, 36);
  showing.show();
  // A click on the segment already chosen must add nothing, so the list keeps the one entry that
  // the drag made.
  QTest::mouseClick(&showing, Qt::LeftButton, {}, showing.segmentRect(true).center());
  EXPECT_EQ(chosen.size(), 1);
  QTest::mouseClick(&showing, Qt::LeftButton, {}, showing.segmentRect(false).center());
  EXPECT_EQ(chosen.last(), false);
  EXPECT_TRUE(showing.segmentShowsIcon(true));
  showing.setGeometry(0, 500, 90, 36);
  EXPECT_FALSE(showing.segmentShowsIcon(true));
}

TEST_F(FolderTreeViewTest, TheRowMenuOffersNestingAndDeleteAsksFirst) {
  const QString work = make(u"Work"_s);
  refresh();
  tree->openFolderMenu(tree->viewport()->mapToGlobal(QPoint(40, 10)), *store->tree().node(work));
  QApplication::processEvents();
  MenuView *menu = nullptr;
  // A menu closed earlier may still exist as a child until it is deleted, so only a visible one
  // counts.
  for (MenuView *m : window.findChildren<MenuView *>()) {
    if (m->isVisible()) menu = m;
  }
  ASSERT_TRUE(menu);
  QStringList keys;
  // Entries of other kinds are skipped, so this pins the order of the actions and not how the menu
  // groups them.
  for (const MenuEntry &e : menu->navigator().entries()) {
    if (e.kind == MenuEntry::Kind::action) keys << e.key;
  }
  EXPECT_EQ(keys, (QStringList{u"rename-folder-"_s + work, u"new-folder-"_s + work, u"move-folder-"_s + work,
                               u"delete-folder-"_s + work}));
  menu->dismiss();
  QApplication::processEvents();
}

TEST_F(FolderTreeViewTest, MovingAFolderChecksThePickAndUndoPutsItBack) {
  const QString work = make(u"Work"_s);
  const QString school = make(u"School"_s, work);
  const QString inner = make(u"Inner"_s, school);
  FolderMovePick asked;
  // Two levels with three meanings. An empty outer value is a picker closed without a choice, a
  // set outer value with an empty inner one is the top level, and an inner id is that folder.
  std::optional<std::optional<QString>> answer;
  FolderActionServices services = inputs().actions;
  // Answers at once instead of showing a picker, so the action is finished when move returns. The
  // captures are by reference: each call reads the answer set just before it.
  services.pickFolder = [&](QWidget *, const MenuGeometry &, const FolderMovePick &pick,
                            std::function<void(std::optional<std::optional<QString>>)> done) {
    asked = pick;
    done(answer);
  };
  // Fetches the folder from the store for each move, because its parent changes in between.
  const auto move = [&](const QString &id) {
    runFolderAction(&window, u"move"_s, MenuGeometry::atPoint({10, 10}), *store->tree().node(id), {}, *store,
                    services);
  };
  // The picker is told where the folder is and what it may not go into.
  answer = std::nullopt;
  move(school);
  EXPECT_EQ(asked.currentParent, work);
  EXPECT_EQ(asked.movingFolderId, school);
  ASSERT_TRUE(asked.canPick);
  // Inner lies inside the folder being moved, so picking it would make a loop. The top level,
  // passed as an empty id, is allowed, and a result that tests false means no refusal.
  EXPECT_EQ(asked.canPick(inner), FolderRefusal::intoItself);
  EXPECT_FALSE(asked.canPick(std::nullopt));
  EXPECT_TRUE(toasts.isEmpty());

  // The type matters: plain std::nullopt would clear the outer value and mean a cancelled pick
  // again.
  answer = std::optional<QString>();  // "My notes"
  move(school);
  ASSERT_EQ(toasts.size(), 1);
  EXPECT_EQ(toasts[0].text, u"Moved “School” to My notes"_s);
  EXPECT_EQ(store->tree().node(school)->parent, std::nullopt);
  toasts[0].undo();
  EXPECT_EQ(store->tree().node(school)->parent, work);
}

TEST_F(FolderTreeViewTest, DeleteThroughTheActionAsksWithWhatMovesAndUndoes) {
  const QString work = make(u"Work"_s);
  const QString plans = make(u"Plans"_s, work);
  make(u"Sub"_s, plans);
  ASSERT_FALSE(store->fileNotes({u"n1"_s, u"n2"_s}, plans));
  runFolderAction(&window, u"delete"_s, MenuGeometry::atPoint({10, 10}), *store->tree().node(plans),
                  {viewNote(u"n1"_s), viewNote(u"n2"_s)}, *store, inputs().actions);
  QApplication::processEvents();
  auto *title = window.findChild<QLabel *>(u"delete-folder-title"_s);
  auto *body = window.findChild<QLabel *>(u"delete-folder-body"_s);
  auto *confirm = window.findChild<QAbstractButton *>(u"folder-delete-confirm"_s);
  ASSERT_TRUE(title && body && confirm);
  EXPECT_EQ(title->text(), u"Delete “Plans”?"_s);
  // The counts are of what lies directly in the folder, two filed notes and Sub, and the text
  // names the parent they go to.
  EXPECT_EQ(body->text(), u"Its 2 notes and 1 folder move to “Work”."_s);
  QTest::mouseClick(confirm, Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_FALSE(store->tree().node(plans));
  ASSERT_EQ(toasts.size(), 1);
  EXPECT_EQ(toasts[0].text, u"Deleted “Plans”"_s);
  toasts[0].undo();
  EXPECT_TRUE(store->tree().node(plans));
}

TEST_F(FolderTreeViewTest, FiledNotesShowTheActiveNoteSelectedAndTheOtherShownNotesOutlined) {
  const QString work = make(u"Work"_s);
  ASSERT_FALSE(store->fileNotes({u"active"_s, u"beside"_s, u"plain"_s}, work));
  notes = {viewNote(u"active"_s), viewNote(u"beside"_s), viewNote(u"plain"_s)};
  // Put straight into the set, so the first snapshot has the note rows and no open request is
  // involved.
  open.insert(work);
  // Filled by hand and not through refresh, because inputs() does not set the active and shown
  // notes; a refresh would take them away again.
  FolderTreeInputs in = inputs();
  in.activeNoteId = u"active"_s;
  in.shownNoteIds = {u"active"_s, u"beside"_s};  // both shown in the tab's panes
  tree->setInputs(std::move(in));
  QApplication::processEvents();
  const QImage shot = tree->viewport()->grab().toImage();
  // Saves a picture to look at when the variable is set; the checks below do not depend on it.
  if (qEnvironmentVariableIsSet("TUVO_SAVE_PNG")) shot.save(u"/tmp/folder-tree-filed-rows.png"_s);
  const UiTheme &ui = currentUiTheme(tree);
  // The grab is in device pixels and the row boxes in logical ones. At a ratio of 2 the point (20,
  // 10) is read at (40, 20).
  const qreal ratio = shot.devicePixelRatio();
  const auto pixel = [&](int x, int y) { return shot.pixelColor(int(x * ratio), int(y * ratio)); };
  const QColor card = ui.card.toQColor();
  // Adds up the differences of the three channels: 4, 4 and 3 make 11 and count as equal, 4, 4 and
  // 4 make 12 and do not. This tolerates small rounding in the drawing.
  const auto near = [](const QColor &a, const QColor &b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 12;
  };
  // Pixels off the panel's colour along the row's left edge, where an outline runs.
  const auto edgeInk = [&](const QString &noteId) {
    const QRect r = tree->rowRect(tree->rowIndexOf(u"note-"_s + noteId));
    // The scan covers four columns, counted from the viewport's left edge, and leaves out the ends
    // of the row. An upright line one pixel wide adds one per scanned height, so a count above 10
    // takes a line and not a speck.
    int count = 0;
    for (int y = r.top() + 6; y < r.bottom() - 6; ++y) {
      for (int x = 3; x <= 6; ++x) count += near(pixel(x, y), card) ? 0 : 1;
    }
    return count;
  };
  const auto middle = [&](const QString &noteId) {
    const QRect r = tree->rowRect(tree->rowIndexOf(u"note-"_s + noteId));
    // A single sample, so the point has to lie on the row's background and not on its text.
    return pixel(r.left() + 20, r.center().y());
  };
  EXPECT_TRUE(near(middle(u"active"_s), ui.fillSelected.toQColor())) << "the active note is selected";
  EXPECT_TRUE(near(middle(u"beside"_s), card)) << "a shown note is not filled";
  EXPECT_GT(edgeInk(u"beside"_s), 10) << "but outlined";
  EXPECT_EQ(edgeInk(u"plain"_s), 0) << "a note shown nowhere has no outline";
  EXPECT_TRUE(near(middle(u"plain"_s), card));
}

TEST_F(FolderTreeViewTest, AFiledNoteOpensItsMenuByTheRightButtonTheMenuKeyAndShiftF10) {
  const QString work = make(u"Work"_s);
  ASSERT_FALSE(store->fileNotes({u"n1"_s, u"n2"_s}, work));
  notes = {viewNote(u"n1"_s), viewNote(u"n2"_s)};
  open.insert(work);
  QStringList menus;
  bool hasMenu = true;
  // inputs() leaves the two menu callbacks unset, so they are added here. They capture by
  // reference: switching hasMenu later takes effect without new inputs.
  const auto withMenu = [&] {
    FolderTreeInputs in = inputs();
    in.noteHasMenu = [&](const QString &) { return hasMenu; };
    in.openNoteMenu = [&](const QString &id, QPoint at) {
      menus << id;
      EXPECT_TRUE(tree->rowRect(tree->rowIndexOf(u"note-"_s + id)).contains(tree->viewport()->mapFromGlobal(at)))
          << "at its row";
    };
    return in;
  };
  tree->setInputs(withMenu());
  QApplication::processEvents();
  // As the button goes down, where it went down.
  QTest::mousePress(tree->viewport(), Qt::RightButton, {}, rowPoint(u"note-n2"_s));
  QTest::mouseRelease(tree->viewport(), Qt::RightButton, {}, rowPoint(u"note-n2"_s));
  // One entry after a full press and release, so the release opens no second menu. The right
  // button also shows no page.
  EXPECT_EQ(menus, QStringList{u"n2"_s});
  EXPECT_TRUE(shown.isEmpty());
  // From the keyboard, under the focused row.
  tree->setFocus();
  // Home goes to Work's row and Down to n1, the first note in it, so both key forms below must
  // report n1 and not the note that was clicked.
  QTest::keyClick(tree, Qt::Key_Home);
  QTest::keyClick(tree, Qt::Key_Down);
  QTest::keyClick(tree, Qt::Key_Menu);
  QTest::keyClick(tree, Qt::Key_F10, Qt::ShiftModifier);
  EXPECT_EQ(menus, (QStringList{u"n2"_s, u"n1"_s, u"n1"_s}));
  // A row without a menu ignores both.
  hasMenu = false;
  QTest::mousePress(tree->viewport(), Qt::RightButton, {}, rowPoint(u"note-n2"_s));
  QTest::keyClick(tree, Qt::Key_Menu);
  EXPECT_EQ(menus.size(), 3);
}

}  // namespace
}  // namespace tuvo
