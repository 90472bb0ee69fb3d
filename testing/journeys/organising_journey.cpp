// Organising: a person makes notes and puts them in order. A new note is written, tagged from
// the page's tag button, pinned and filed in a new folder from the page's menu; a second note is found again by
// searching as they type in the search palette; tabs hold two notes, a split
// shows them side by side; a note goes to another day from the day strip; back and forward
// walk the notes opened; one note is archived, one deleted and brought back with the toast's
// Undo, and one moved to Hidden Notes behind a PIN kept in the real keyring, then shown
// again with that PIN. Each step is checked in the stored file through the product's own
// stores and on screen through what the app tells assistive technology.
#include "model/records/folder_store.h"
#include "model/records/note_day_store.h"
#include "model/records/tag_store.h"
#include "store/json_file_store.h"
#include "testing/journeys/journey.h"
#include "testing/journeys/keyring_session.h"
#include "testing/wait_for.h"

#include <gtest/gtest.h>

using namespace tuvo;
using namespace tuvo::journeys;

namespace organising_journey {

constexpr uint32_t kMenuItem = 35;
constexpr uint32_t kListRow = 32;

const char *const kPin = "2468";

// The showing names, for a step that did not find what it looked for.
QString shownLabels(Journey &j) {
  QStringList names;
  for (const AccessibleNode &n : j.accessible())
    if (!n.name.isEmpty() && names.size() < 60) names.append(n.name.left(40));
  return names.join(QStringLiteral(" | "));
}

QStringList tagNamesOf(Journey &j, const QString &noteId) {
  QStringList names;
  j.readStores([&](JsonFileStore &store) {
    TagStore tags(store);
    waitFor(tags.load());
    for (const Tag &tag : tags.tagsOf(noteId)) names.append(tag.name.v);
  });
  return names;
}

std::optional<QDate> dayOf(Journey &j, const QString &noteId) {
  std::optional<QDate> day;
  j.readStores([&](JsonFileStore &store) {
    NoteDayStore days(store);
    waitFor(days.load());
    day = days.dayFor(noteId);
  });
  return day;
}

// The name of the folder the note is shown in; empty when it is in none.
QString folderOf(Journey &j, const QString &noteId) {
  QString name;
  j.readStores([&](JsonFileStore &store) {
    FolderStore folders(store);
    waitFor(folders.load());
    if (const std::optional<QString> id = folders.tree().shownFolderOfNote(noteId))
      if (const FolderNode *node = folders.tree().node(*id)) name = node->name;
  });
  return name;
}

QString selectedId(const Stored &s) { return s.settings.value(u"selectedNote.v1").toString(); }


TEST(Organising, TagsPinsSearchTabsDaysArchiveUndoAndHiddenNotes) {
  Journey j(QStringLiteral("organising"), {.session = true}, 90);
  ASSERT_TRUE(j.start());
  ASSERT_TRUE(j.startApp());
  ASSERT_TRUE(j.waitStored([](const Stored &s) { return s.selected().has_value(); }, 15000));
  const std::map<ShortcutAction, KeyCombo> keys = j.shortcutTable();
  auto press = [&](ShortcutAction action) {
    const auto it = keys.find(action);
    if (it != keys.end()) j.chord(it->second);
    return it != keys.end();
  };
  // One item of the page's menu.
  auto pageMenu = [&](const QString &item) {
    j.waitPixelsSettle({}, 2000);
    if (!j.clickOn(QStringLiteral("More"))) return false;
    const std::optional<QRect> at = j.find(item, 3000, [](const AccessibleNode &n) { return n.role == kMenuItem; });
    if (at) j.click(at->center());
    return at.has_value();
  };
  // A new note with its title and a line, made with the new-note key; its id once stored.
  auto newNote = [&](const QString &title, const QString &line) -> QString {
    const QString was = selectedId(j.stored());
    j.key(QStringLiteral("ctrl+n"));
    if (!j.waitStored([&](const Stored &s) { return s.selected() && selectedId(s) != was; }, 5000)) return {};
    j.write(title + QStringLiteral("{Return}") + line);
    const QString body = title + QLatin1Char('\n') + line + QLatin1Char('\n');
    return j.waitStored([&](const Stored &s) { return s.selectedBody() == body; }, 4000) ? selectedId(j.stored())
                                                                                         : QString();
  };

  // A new note, tagged from the page.
  const QString shopping = newNote(QStringLiteral("Shopping"), QStringLiteral("milk and bread"));
  ASSERT_TRUE(j.step(QStringLiteral("organising.new-note"), !shopping.isEmpty(),
                     QStringLiteral("stored %1").arg(j.stored().selectedBody())));
  if (j.step(QStringLiteral("organising.tag.button"), j.clickOn(QStringLiteral("Add a tag")), shownLabels(j))) {
    (void)j.find(QStringLiteral("Find or create a tag"), 2000);
    j.type(QStringLiteral("groceries"));
    j.key(QStringLiteral("Return"));
    j.waitUntil([&] { return tagNamesOf(j, shopping).contains(QStringLiteral("groceries")); }, 3000);
    j.key(QStringLiteral("Escape"));
    j.step(QStringLiteral("organising.tag"), tagNamesOf(j, shopping) == QStringList{QStringLiteral("groceries")},
           QStringLiteral("the note's tags: %1").arg(tagNamesOf(j, shopping).join(u", ")));
    j.step(QStringLiteral("organising.tag.shown"), j.find(QStringLiteral("groceries"), 2000).has_value(), shownLabels(j));
    j.shot(QStringLiteral("tagged"));
  }

  // Pinned from the page's menu.
  if (j.step(QStringLiteral("organising.pin.menu"), pageMenu(QStringLiteral("Pin note")), shownLabels(j))) {
    j.step(QStringLiteral("organising.pin"), j.waitStored([&](const Stored &s) {
      for (const json::Value &id : s.settings.value(u"pinnedNoteIds.v1").toArray())
        if (id.toString() == shopping) return true;
      return false;
    }, 3000), QStringLiteral("the note is not among the pinned"));
  }

  // Filed in a new folder from the page's menu.
  if (j.step(QStringLiteral("organising.folder.menu"), pageMenu(QStringLiteral("Move to folder…")), shownLabels(j))) {
    (void)j.find(QStringLiteral("Find or create a folder"), 2000);
    j.type(QStringLiteral("Kitchen"));
    j.key(QStringLiteral("Return"));
    j.step(QStringLiteral("organising.folder"),
           j.waitUntil([&] { return folderOf(j, shopping) == QStringLiteral("Kitchen"); }, 3000),
           QStringLiteral("the note is in \"%1\"").arg(folderOf(j, shopping)));
    j.key(QStringLiteral("Escape"));
    j.waitPixelsSettle({}, 2000);
  }

  // A second note, then the first found again by typing part of a word into the search.
  const QString recipes = newNote(QStringLiteral("Recipes"), QStringLiteral("lentil soup"));
  j.step(QStringLiteral("organising.second-note"), !recipes.isEmpty(), QStringLiteral("not stored"));
  if (j.step(QStringLiteral("organising.search.key"), press(ShortcutAction::findNotes))) {
    j.waitPixelsSettle({}, 2000);
    j.type(QStringLiteral("shopp"), 60);
    j.waitPixelsSettle({}, 2000);
    j.shot(QStringLiteral("search-typed"));
    j.key(QStringLiteral("Return"));
    j.step(QStringLiteral("organising.search"),
           j.waitStored([&](const Stored &s) { return selectedId(s) == shopping; }, 3000),
           QStringLiteral("Enter on the first result opened %1").arg(j.stored().selectedBody().left(30)));
  }

  // Back and forward between the two notes opened.
  if (press(ShortcutAction::goBack)) {
    j.step(QStringLiteral("organising.back"), j.waitStored([&](const Stored &s) { return selectedId(s) == recipes; }, 3000),
           QStringLiteral("back opened %1").arg(j.stored().selectedBody().left(30)));
  }
  if (press(ShortcutAction::goForward)) {
    j.step(QStringLiteral("organising.forward"),
           j.waitStored([&](const Stored &s) { return selectedId(s) == shopping; }, 3000),
           QStringLiteral("forward opened %1").arg(j.stored().selectedBody().left(30)));
  }

  // Tabs: a note in a tab of its own, the next-tab key goes round to the other.
  if (j.step(QStringLiteral("organising.tab.key"), press(ShortcutAction::newNoteInNewTab))) {
    const bool made = j.waitStored([&](const Stored &s) { return selectedId(s) != shopping; }, 3000);
    const QString tabbed = selectedId(j.stored());
    j.write(QStringLiteral("Tabbed{Return}in a tab"));
    j.step(QStringLiteral("organising.tab"), made && j.waitStored([&](const Stored &s) {
      return s.note(tabbed) && (*s.note(tabbed))->body == QStringLiteral("Tabbed\nin a tab\n");
    }, 3000), QStringLiteral("no new note in a new tab"));
    press(ShortcutAction::nextTab);
    j.step(QStringLiteral("organising.next-tab"), j.waitStored([&](const Stored &s) { return selectedId(s) != tabbed; }, 3000),
           QStringLiteral("the next tab did not open"));
    j.shot(QStringLiteral("tabs"));
  }

  // A split: a second pane beside the note, closed again with its close button.
  if (press(ShortcutAction::splitEditor)) {
    const std::optional<QRect> second = j.find(QStringLiteral("*"), 3000, [](const AccessibleNode &n) {
      return n.name.endsWith(QStringLiteral("pane 2 of 2"));
    });
    j.shot(QStringLiteral("split"));
    if (j.step(QStringLiteral("organising.split"), second.has_value(), shownLabels(j))) {
      const std::optional<QRect> close = j.find(QStringLiteral("Close pane"), 2000, [&](const AccessibleNode &n) {
        return n.screenRect.x() - j.windowRect().x() >= second->x();
      });
      if (close) j.click(close->center());
      j.step(QStringLiteral("organising.split-closed"),
             j.waitUntil([&] { return !j.find(QStringLiteral("*"), 100, [](const AccessibleNode &n) {
               return n.name.endsWith(QStringLiteral("pane 2 of 2"));
             }); }, 3000),
             shownLabels(j));
    }
  }

  // A day: yesterday's page from the day strip, written on.
  {
    const QDate yesterday = QDate::currentDate().addDays(-1);
    const QString dayName = QLocale(QLocale::English, QLocale::UnitedKingdom).toString(yesterday, QStringLiteral("dddd, d MMMM"));
    j.clickOn(QStringLiteral("December"));
    const std::optional<QRect> day = j.find(dayName + QLatin1Char('*'), 3000);
    if (j.step(QStringLiteral("organising.day.strip"), day.has_value(), shownLabels(j))) {
      const QString was = selectedId(j.stored());
      j.click(day->center());
      j.waitPixelsSettle({}, 2000);
      j.type(QStringLiteral("written yesterday"));
      const bool written = j.waitStored([&](const Stored &s) {
        return selectedId(s) != was && s.selectedBody().contains(QStringLiteral("written yesterday"));
      }, 3000);
      const QString dayNote = selectedId(j.stored());
      j.shot(QStringLiteral("day"));
      j.step(QStringLiteral("organising.day"), written && dayOf(j, dayNote) == yesterday,
             QStringLiteral("the note is on %1").arg(dayOf(j, dayNote) ? dayOf(j, dayNote)->toString(Qt::ISODate)
                                                                      : QStringLiteral("no day")));
    }
  }

  // Archive the recipes from the page's menu, found with the search palette.
  j.key(QStringLiteral("Escape"));
  if (press(ShortcutAction::findNotes)) {
    j.type(QStringLiteral("recip"), 60);
    j.waitPixelsSettle({}, 2000);
    j.key(QStringLiteral("Return"));
    j.waitStored([&](const Stored &s) { return selectedId(s) == recipes; }, 3000);
  }
  if (j.step(QStringLiteral("organising.archive.menu"), pageMenu(QStringLiteral("Archive note")), shownLabels(j))) {
    j.step(QStringLiteral("organising.archive"), j.waitStored([&](const Stored &s) {
      return s.note(recipes) && (*s.note(recipes))->archivedAt.has_value();
    }, 3000), QStringLiteral("the note is not archived"));
  }
  // The archived note leaves the notes list.
  if (press(ShortcutAction::toggleSidebar)) {
    const bool listed = j.find(QStringLiteral("Tabbed*"), 3000, [](const AccessibleNode &n) { return n.role == kListRow; })
                            .has_value();
    const bool archivedListed =
        j.find(QStringLiteral("Recipes*"), 300, [](const AccessibleNode &n) { return n.role == kListRow; }).has_value();
    j.shot(QStringLiteral("list-after-archive"));
    j.step(QStringLiteral("organising.archive.left-list"), listed && !archivedListed, shownLabels(j));
    press(ShortcutAction::toggleSidebar);
    j.waitPixelsSettle({}, 2000);
  }

  // Delete with Undo: the toast's Undo brings the note back.
  const QString scratch = newNote(QStringLiteral("Scratch"), QStringLiteral("to be deleted"));
  if (j.step(QStringLiteral("organising.delete.note"), !scratch.isEmpty()) && press(ShortcutAction::toggleSidebar)) {
    const std::optional<QRect> found =
        j.find(QStringLiteral("Scratch*"), 3000, [](const AccessibleNode &n) { return n.role == kListRow; });
    if (j.step(QStringLiteral("organising.delete.row"), found.has_value(), shownLabels(j))) {
      // The row's own menu: a click would open the note and close the list.
      j.click(found->center(), 3);
      const std::optional<QRect> item =
          j.find(QStringLiteral("Delete*"), 3000, [](const AccessibleNode &n) { return n.role == kMenuItem; });
      j.step(QStringLiteral("organising.delete.menu"), item.has_value(), shownLabels(j));
      if (item) j.click(item->center());
      // Deleting asks first; the Undo comes either way.
      if (const std::optional<QRect> ask = j.find(QStringLiteral("Delete"), 2000, [](const AccessibleNode &n) {
            return n.role == 43;
          }))
        j.click(ask->center());
      const bool trashed = j.waitStored([&](const Stored &s) {
        return s.note(scratch) && (*s.note(scratch))->trashedAt.has_value();
      }, 3000);
      j.shot(QStringLiteral("deleted"));
      j.step(QStringLiteral("organising.delete"), trashed, QStringLiteral("the note is not in Recently deleted"));
      // The toast tells its action with its message; the action sits at its right end.
      const std::optional<QRect> toast = j.find(QStringLiteral("*"), 3000, [](const AccessibleNode &n) {
        return n.description == QStringLiteral("Undo");
      });
      if (toast) j.click(QPoint(toast->right() - 22, toast->center().y()));
      if (trashed && j.step(QStringLiteral("organising.undo.button"), toast.has_value(), shownLabels(j))) {
        j.step(QStringLiteral("organising.undo"), j.waitStored([&](const Stored &s) {
          return s.note(scratch) && !(*s.note(scratch))->trashedAt.has_value();
        }, 3000), QStringLiteral("the note stayed deleted"));
      }
    }
    j.key(QStringLiteral("Escape"));
    j.waitPixelsSettle({}, 2000);
  }

  // Hidden Notes: the shopping note moves there behind a new PIN kept in the keyring.
  if (press(ShortcutAction::findNotes)) {
    j.type(QStringLiteral("shopp"), 60);
    j.waitPixelsSettle({}, 2000);
    j.key(QStringLiteral("Return"));
    j.waitStored([&](const Stored &s) { return selectedId(s) == shopping; }, 3000);
  }
  const QStringList keyringBefore = j.keyringLabels();
  if (j.step(QStringLiteral("organising.hide.menu"), pageMenu(QStringLiteral("Move to Hidden Notes")), shownLabels(j))) {
    const bool asked = j.find(QStringLiteral("Confirm PIN"), 3000).has_value();
    j.shot(QStringLiteral("pin-setup"));
    if (j.step(QStringLiteral("organising.hide.pin-asked"), asked, shownLabels(j))) {
      j.clickOn(QStringLiteral("PIN"));
      j.type(QString::fromLatin1(kPin));
      j.clickOn(QStringLiteral("Confirm PIN"));
      j.type(QString::fromLatin1(kPin));
      j.clickOn(QStringLiteral("Create PIN"));
    }
    j.step(QStringLiteral("organising.hide"), j.waitStored([&](const Stored &s) {
      return s.note(shopping) && (*s.note(shopping))->hiddenAt.has_value();
    }, 4000), QStringLiteral("the note is not hidden"));
    j.step(QStringLiteral("organising.hide.pin-in-keyring"),
           j.waitUntil([&] { return j.keyringLabels().size() > keyringBefore.size(); }, 3000),
           QStringLiteral("the keyring holds %1").arg(j.keyringLabels().join(u", ")));
  }
  // Shown again with the PIN after the app starts anew: the PIN comes from the keyring.
  EXPECT_EQ(j.endApp(), 0);
  if (j.startApp()) {
    j.waitStored([](const Stored &s) { return s.selected().has_value(); }, 15000);
    press(ShortcutAction::toggleHiddenFolder);
    const bool asked = j.find(QStringLiteral("PIN"), 3000).has_value();
    j.shot(QStringLiteral("pin-unlock"));
    if (j.step(QStringLiteral("organising.unhide.pin-asked"), asked, shownLabels(j))) {
      // A wrong PIN keeps them hidden; the right one shows the hidden note.
      j.type(QStringLiteral("1357"));
      j.key(QStringLiteral("Return"));
      j.waitPixelsSettle({}, 2000);
      j.step(QStringLiteral("organising.unhide.wrong-pin"),
             !j.find(QStringLiteral("Hidden"), 300).has_value() && j.find(QStringLiteral("PIN"), 1000).has_value(),
             shownLabels(j));
      j.clickOn(QStringLiteral("PIN"));
      j.key(QStringLiteral("ctrl+a"));
      j.type(QString::fromLatin1(kPin));
      j.key(QStringLiteral("Return"));
      const bool shown = j.find(QStringLiteral("Hidden"), 4000).has_value() &&
                         j.waitStored([&](const Stored &s) { return selectedId(s) == shopping; }, 3000);
      j.shot(QStringLiteral("hidden-shown"));
      j.step(QStringLiteral("organising.unhide"), shown, shownLabels(j));
    }
  }
  EXPECT_EQ(j.endApp(), 0);
}

}  // namespace organising_journey
