// "Your tags" on the settings page of the running application, over its own tag store.
#include "app/views/app_entry.h"
#include "app/views/testdata/app_screens.h"
#include "app/views/testdata/in_process_app.h"
#include "model/note_store.h"
#include "model/records/tag_store.h"
#include "testing/kit/menu_probe.h"
#include "kit/toast_center.h"
#include "kit/views/menu_view.h"
#include "kit/views/toast_view.h"
#include "ui/settings/views/settings_page.h"
#include "ui/sidebar/views/tag_settings.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// Runs the application in process and checks that the tag rows on its settings page and the tag
// store agree. A test puts tags into app->tags(), opens a section of the page, finds the
// TagSettings widget through its row, then acts on it with mouse, keys or direct calls. The
// results are read back both from the widget and from the store. Changes reach the page through
// the event loop, so the helpers and tests run spinEvents between an action and the checks that
// depend on it.
class AppTagSettingsTest : public InProcessAppTest {
protected:
  SettingsPage *openSettingsAt(const QString &section) { return openSettingsPage(*app, section); }
  // Gives null when the page has no such row or the row holds no TagSettings, so callers assert
  // the result before using it. The lookup is made on each call, and a result is good only until
  // the page builds its rows again.
  static TagSettings *tagSettingsOf(SettingsPage *page) {
    QWidget *row = page->findRowByKey(u"tags-setting"_s);
    return row ? row->findChild<TagSettings *>() : nullptr;
  }
  // A missing label reads as an empty string, so a comparison with the wanted text fails without a
  // null pointer being followed.
  QString labelText(QWidget *in, const QString &key) {
    auto *label = in->findChild<QLabel *>(key);
    return label ? label->text() : QString();
  }
  MenuView *openMenu() {
    return tuvo::testing::shownMenuIn(*app->window());
  }
  void choose(MenuView *menu, const QString &key) {
    // ADD_FAILURE records the failure but does not stop the test, so the lines after a missing
    // entry still run.
    if (!tuvo::testing::pressMenuEntry(*menu, key)) ADD_FAILURE() << "no entry " << key.toStdString();
    spinEvents();
  }
  void pressMore(TagSettings *tags, const QString &tagId) {
    auto *more = tags->findChild<QAbstractButton *>(u"settings-tag-more-"_s + tagId);
    // ASSERT_TRUE leaves only this helper, not the test that called it. The tests therefore assert
    // that a menu is shown after each call.
    ASSERT_TRUE(more);
    QTest::mousePress(more, Qt::LeftButton);
    QTest::mouseRelease(more, Qt::LeftButton);
    spinEvents();
  }
};

TEST_F(AppTagSettingsTest, TheNotesSectionListsThePersonsTagsAndFollowsTheStore) {
  const QString noteId = app->notes().createNote(u"Groceries\n"_s)->id;
  const auto work = app->tags().createTag(u"Work"_s);
  const auto home = app->tags().createTag(u"Home"_s);
  ASSERT_TRUE(work && home);
  // Only Work goes on the note, so the page has to show both forms of the count: "1 note" for Work
  // and "0 notes" for Home.
  ASSERT_TRUE(app->tags().setNoteTags(noteId, {work->id}));
  spinEvents();

  // Reads the store afresh on each call, so the same comparison holds before and after the order
  // changes, and the test need not know where a new tag is placed.
  const auto storeOrder = [this] {
    QStringList ids;
    for (const Tag &t : app->tags().tags()) ids.append(t.id);
    return ids;
  };

  SettingsPage *page = openSettingsAt(u"notes"_s);
  ASSERT_TRUE(page);
  TagSettings *tags = tagSettingsOf(page);
  ASSERT_TRUE(tags);
  EXPECT_TRUE(tags->isVisible());
  EXPECT_EQ(tags->shownIds(), storeOrder());
  EXPECT_EQ(tags->shownIds().size(), 2);
  EXPECT_EQ(labelText(tags, u"settings-tag-name-"_s + work->id), u"Work"_s);
  EXPECT_EQ(labelText(tags, u"settings-tag-count-"_s + work->id), u"1 note"_s);
  EXPECT_EQ(labelText(tags, u"settings-tag-count-"_s + home->id), u"0 notes"_s);

  // A tag made elsewhere shows up in the open page.
  const auto later = app->tags().createTag(u"Later"_s);
  ASSERT_TRUE(later);
  spinEvents();
  EXPECT_EQ(tags->shownIds().size(), 3);
  EXPECT_EQ(tags->shownIds(), storeOrder());

  // Dragging the last row to the top writes the one order of tags.
  const QString last = tags->shownIds().last();
  tags->moveRow(2, 0);
  spinEvents();
  ASSERT_FALSE(storeOrder().isEmpty());
  EXPECT_EQ(storeOrder().first(), last);
  EXPECT_EQ(tags->shownIds(), storeOrder());
}

// Typing at once after New tag: every key reaches the name field that opens for it.
TEST_F(AppTagSettingsTest, KeysTypedAsNewTagOpensItsFieldAllReachTheField) {
  SettingsPage *page = openSettingsAt(u"notes"_s);
  ASSERT_TRUE(page);
  TagSettings *tags = tagSettingsOf(page);
  ASSERT_TRUE(tags);
  auto *newTag = tags->findChild<QPushButton *>(u"settings-new-tag"_s);
  ASSERT_TRUE(newTag);
  QTest::mouseClick(newTag, Qt::LeftButton);
  for (const QChar c : u"errands"_s) {
    // The focus is looked up for each key, because it can pass to the new field between two of
    // them. When no widget has the focus the key goes to the window. No spinEvents stands between
    // the click and the keys, as waiting there would hide a key lost while the field opens.
    QWidget *focus = QApplication::focusWidget() ? QApplication::focusWidget() : app->window();
    QTest::keyClick(focus, c.toLatin1());
  }
  spinEvents(200);
  QWidget *focus = QApplication::focusWidget() ? QApplication::focusWidget() : app->window();
  QTest::keyClick(focus, Qt::Key_Return);
  spinEvents();
  EXPECT_TRUE(app->tags().findByName(u"errands").has_value())
      << "tags: " << (app->tags().tags().isEmpty() ? std::string("none") : app->tags().tags().first().name.v.toStdString());
}

// The name field opens below the button, past the bottom of a page scrolled to its end: the
// page scrolls to show it.
TEST_F(AppTagSettingsTest, TheNewTagsFieldIsScrolledIntoView) {
  SettingsPage *page = openSettingsAt(u"notes"_s);
  ASSERT_TRUE(page);
  // A low window makes the page longer than its viewport; the check on buttonBottom below confirms
  // it.
  app->window()->resize(600, 480);
  // The page's answers to its opening questions (tray, autostart, the Hidden Notes PIN, voice)
  // each build its rows anew when they come, later on a loaded machine: the rows are taken once
  // they hold still.
  QPointer<TagSettings> tags;
  waitUntil([&] {
    tags = tagSettingsOf(page);
    spinEvents(400);
    // The same widget must still be there after 400 ms of events. The QPointer turns null if the
    // widget was destroyed, so a new one that happened to get the same address is not taken for
    // the old one.
    return tags && tags == tagSettingsOf(page);
  });
  ASSERT_TRUE(tags);
  QScrollArea *scroll = nullptr;
  // Climbs from the rows to the nearest enclosing scroll area; with none, the loop ends at the top
  // with scroll still null.
  for (QWidget *w = tags->parentWidget(); w && !scroll; w = w->parentWidget()) scroll = qobject_cast<QScrollArea *>(w);
  ASSERT_TRUE(scroll);
  auto *newTag = tags->findChild<QPushButton *>(u"settings-new-tag"_s);
  ASSERT_TRUE(newTag);
  // The button at the bottom edge of the page, as a person scrolling down first sees it.
  const int buttonBottom = newTag->mapTo(scroll->widget(), QPoint(0, newTag->height())).y();
  ASSERT_GT(buttonBottom, scroll->viewport()->height()) << "the page does not scroll";
  scroll->verticalScrollBar()->setValue(buttonBottom - scroll->viewport()->height());
  const QPointer<TagSettings> before(tags);
  QTest::mouseClick(newTag, Qt::LeftButton);
  spinEvents(100);
  ASSERT_TRUE(before) << "the tags' rows were made anew";
  auto *field = tags->findChild<QLineEdit *>(u"tag-name-field"_s);
  ASSERT_TRUE(field);
  // The field's rectangle in viewport coordinates, which change with scrolling; contains() needs
  // the whole field inside, not just a part.
  const QRect shown(field->mapTo(scroll->viewport(), QPoint(0, 0)), field->size());
  EXPECT_TRUE(scroll->viewport()->rect().contains(shown))
      << "field at y " << shown.y() << ".." << shown.bottom() << ", page shows 0.." << scroll->viewport()->height();
}

TEST_F(AppTagSettingsTest, SearchingColourFindsYourTags) {
  ASSERT_TRUE(app->tags().createTag(u"Work"_s));
  // Starts in another section, so that ending in notes shows that the click on the result changed
  // the section.
  SettingsPage *page = openSettingsAt(u"appearance"_s);
  ASSERT_TRUE(page);
  for (const QString &word : {u"colour"_s, u"label"_s, u"order"_s}) {
    page->searchField()->setText(word);
    spinEvents();
    EXPECT_TRUE(page->findChild<QAbstractButton *>(u"settings-search-result-tags-setting"_s)) << word.toStdString();
  }
  // The loop left "order" in the field. The search is made again and its result button looked up
  // anew, rather than keeping one from an earlier search.
  page->searchField()->setText(u"colour"_s);
  spinEvents();
  auto *result = page->findChild<QAbstractButton *>(u"settings-search-result-tags-setting"_s);
  ASSERT_TRUE(result);
  result->click();
  spinEvents(100);
  EXPECT_EQ(page->model().selectedSection(), SettingsSection::notes);
  TagSettings *tags = tagSettingsOf(page);
  ASSERT_TRUE(tags);
  EXPECT_EQ(tags->shownIds().size(), 1);
}

TEST_F(AppTagSettingsTest, EachRowsMoreButtonOpensTheTagsActions) {
  const auto work = app->tags().createTag(u"Work"_s);
  const auto home = app->tags().createTag(u"Home"_s);
  ASSERT_TRUE(work && home);
  SettingsPage *page = openSettingsAt(u"notes"_s);
  ASSERT_TRUE(page);
  TagSettings *tags = tagSettingsOf(page);
  ASSERT_TRUE(tags);

  // Rename puts the row under rename in place.
  pressMore(tags, work->id);
  MenuView *menu = openMenu();
  ASSERT_TRUE(menu);
  choose(menu, u"tag-action-rename"_s);
  EXPECT_EQ(tags->renamingId(), work->id);
  ASSERT_TRUE(tags->renameField());
  tags->renameField()->field()->setText(u"Office"_s);
  QTest::keyClick(tags->renameField()->field(), Qt::Key_Return);
  spinEvents();
  const std::optional<Tag> renamed = app->tags().findByName(u"Office");
  ASSERT_TRUE(renamed);
  // The same id under the new name shows that the tag was renamed and not replaced by a new one,
  // which would lose its place on notes.
  EXPECT_EQ(renamed->id, work->id);
  EXPECT_TRUE(tags->renamingId().isEmpty());

  // Delete asks first, then offers Undo over the window.
  pressMore(tags, home->id);
  menu = openMenu();
  ASSERT_TRUE(menu);
  choose(menu, u"tag-action-delete"_s);
  // Looked up from the window, not from the tag rows. The tag is deleted only after this button is
  // clicked.
  auto *confirm = app->window()->findChild<QPushButton *>(u"tag-delete-confirm"_s);
  ASSERT_TRUE(confirm);
  confirm->click();
  spinEvents();
  EXPECT_FALSE(app->tags().findByName(u"Home"));
  EXPECT_EQ(tags->shownIds(), QStringList{work->id});
  ToastCenter *toasts = toastCenterFor(app->window());
  ASSERT_TRUE(toasts && toasts->current());
  EXPECT_EQ(toasts->current()->actionLabel, u"Undo"_s);
  toasts->pressAction(toasts->current()->id);
  spinEvents();
  EXPECT_TRUE(app->tags().findByName(u"Home"));
  // Undo must bring the tag back under its old id, not merely a tag of the same name.
  EXPECT_TRUE(tags->shownIds().contains(home->id));
}

}  // namespace
}  // namespace tuvo
