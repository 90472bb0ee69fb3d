// The shortcut table: every key combination the app loads for its actions, pressed through
// the X server as a person presses it, with the focus in a note's text, in its title line,
// in the notes list or in the find palette. Each row checks the action's effect (in the
// stored file, the window manager's state or on screen) and, where the focus is in text,
// that the key typed nothing there: the workspace's keys act wherever the focus is.
#include "core/json/json.h"
#include "testing/journeys/journey.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>

using namespace tuvo;
using namespace tuvo::journeys;
using A = ShortcutAction;

namespace shortcuts_journey {

enum class Focus { note, title, list, palette };

QString focusName(Focus f) {
  switch (f) {
    case Focus::note: return QStringLiteral("note");
    case Focus::title: return QStringLiteral("title");
    case Focus::list: return QStringLiteral("list");
    case Focus::palette: return QStringLiteral("palette");
  }
  return {};
}

// What a row's press should do, judged after it against what was before it.
struct Before {
  Stored stored;
  QImage window;
  QStringList states;
  int windows = 0;
};
using Effect = std::function<bool(Journey &, const Before &)>;

// How long the row being walked waits for its effect (shorter for a listed known fault): long
// enough for a loaded machine, and a wait on a condition ends as soon as it holds.
constexpr int kPatience = 15000;
int g_wait = kPatience;

const QString kKeysBody = QStringLiteral("Keys\nalpha line\nbeta words\n2 + 3\ngamma line\n");

Effect screenChanges() {
  // More than a blinking caret or a clock.
  return [](Journey &j, const Before &b) { return j.waitPixelsChange(b.window, {}, g_wait, 600); };
}
Effect screenChangesBy(int pixels) {
  return [pixels](Journey &j, const Before &b) { return j.waitPixelsChange(b.window, {}, g_wait, pixels); };
}
Effect railChanges() {
  // The rail's own pixels: the whole window scales, not only the note.
  return [](Journey &j, const Before &b) {
    const QRect rail(0, 0, 76, j.windowRect().height());
    return j.waitPixelsChange(b.window.copy(rail), rail, g_wait, 200);
  };
}
Effect storedFlag(const char *key, bool to) {
  return [key, to](Journey &j, const Before &) {
    return j.waitStored([&](const Stored &s) { return s.settings.value(QString::fromLatin1(key)).toBool() == to; }, g_wait);
  };
}
Effect zoomMoves(int direction) {
  return [direction](Journey &j, const Before &b) {
    const double was = b.stored.settings.value(u"zoom.v1").toDouble(1.0);
    return j.waitStored([&](const Stored &s) {
      const double now = s.settings.value(u"zoom.v1").toDouble(1.0);
      return direction == 0 ? now == 1.0 : (now - was) * direction > 0;
    }, g_wait);
  };
}
Effect liveNotes(int delta) {
  return [delta](Journey &j, const Before &b) {
    return j.waitStored([&](const Stored &s) { return s.live().size() == b.stored.live().size() + delta; }, g_wait);
  };
}
Effect selectionChanges() {
  return [](Journey &j, const Before &b) {
    const QString was = b.stored.settings.value(u"selectedNote.v1").toString();
    return j.waitStored([&](const Stored &s) { return s.settings.value(u"selectedNote.v1").toString() != was; }, g_wait);
  };
}
Effect selects(const std::function<QString(const Stored &)> &wanted) {
  return [wanted](Journey &j, const Before &b) {
    const QString id = wanted(b.stored);
    return !id.isEmpty() &&
           j.waitStored([&](const Stored &s) { return s.settings.value(u"selectedNote.v1").toString() == id; }, g_wait);
  };
}
Effect bodyHolds(const char *text) {
  return [text](Journey &j, const Before &) {
    return j.waitStored([&](const Stored &s) { return s.selectedBody().contains(QString::fromUtf8(text)); }, g_wait);
  };
}
Effect aboveToggles() {
  return [](Journey &j, const Before &b) {
    const bool was = b.states.contains(QStringLiteral("_NET_WM_STATE_ABOVE"));
    return j.waitUntil([&] { return j.x().windowStates(j.window()).contains(QStringLiteral("_NET_WM_STATE_ABOVE")) != was; },
                       g_wait);
  };
}
Effect windowHides() {
  return [](Journey &j, const Before &) { return j.waitUntil([&] { return !j.x().windowOf(j.app().processId()); }, g_wait); };
}
Effect windowShows() {
  return [](Journey &j, const Before &) { return j.waitUntil([&] { return j.x().windowOf(j.app().processId()).has_value(); }, g_wait); };
}

// The word the row selected left the text, and no note left the live ones.
Effect cutsAndKeepsTheNote(const char *selected, const char *left) {
  return [selected, left](Journey &j, const Before &b) {
    return j.waitStored([&](const Stored &s) {
      if (s.live().size() != b.stored.live().size()) return false;
      for (const Note &n : s.notes) {
        if (n->body.contains(QString::fromUtf8(left)) && !n->body.contains(QString::fromUtf8(selected))) return true;
      }
      return false;
    }, g_wait);
  };
}
// Signed out there is no Shared destination: the key has nothing to show and must type nothing.
Effect nothingToShow() {
  return [](Journey &, const Before &) { return true; };
}

struct Row {
  A action;
  Focus focus;
  Effect effect;
  const char *before = "";  // typed first, after the focus is set (see script_keys.h)
  const char *after = "";   // puts things back for the next row
  bool bodyMayChange = false;
  const char *aspect = "";  // tells rows of one action and focus apart
  const char *prepare = "";  // typed at the end of the open note before the focus is set
};

QString nameOf(A action) { return shortcutActionName(action); }


TEST(Shortcuts, EveryKeyActsWhereverTheFocusIs) {
  Journey j(QStringLiteral("shortcuts"), {}, 170);
  ASSERT_TRUE(j.start());
  ASSERT_TRUE(j.startApp());
  ASSERT_TRUE(j.waitStored([](const Stored &s) { return s.selected().has_value(); }, 15000));
  const std::map<A, KeyCombo> table = j.shortcutTable();
  j.note(QStringLiteral("the app loads %1 bound actions").arg(table.size()));

  // One note of its own for the keys to act on.
  j.key(QStringLiteral("ctrl+n"));
  j.write(QStringLiteral("Keys{Return}alpha line{Return}beta words{Return}2 + 3{Return}gamma line"));
  ASSERT_TRUE(j.waitStored([](const Stored &s) { return s.selectedBody() == kKeysBody; }, kPatience))
      << "the journey's own note was not stored: " << j.stored().selectedBody().toStdString();
  const QString keysId = j.stored().settings.value(u"selectedNote.v1").toString();

  auto press = [&](A action) {
    const auto it = table.find(action);
    if (it == table.end()) return false;
    j.chord(it->second);
    return true;
  };
  // The open list is white beside a dimmed page; without it the page is white to its left edge.
  auto listOpen = [&] {
    const QImage w = j.grab();
    return !w.isNull() && w.pixel(250, 700) != w.pixel(500, 700);
  };
  // The focus a row asks for, in the open note.
  auto focus = [&](Focus f) {
    switch (f) {
      case Focus::note:
        j.click(QPoint(500, 262));  // the line under the title
        j.key(QStringLiteral("ctrl+End"));
        break;
      case Focus::title:
        j.click(QPoint(500, 262));
        j.key(QStringLiteral("ctrl+Home"));
        break;
      case Focus::list:
        if (!listOpen()) {
          const QImage closed = j.grab();
          press(A::toggleSidebar);
          j.waitPixelsChange(closed, {}, kPatience, 2000);
        }
        j.waitPixelsSettle();
        j.click(QPoint(250, 210));  // the list's first row
        break;
      case Focus::palette: {
        const QImage closed = j.grab();
        press(A::findNotes);
        j.waitPixelsChange(closed, {}, kPatience, 2000);
        break;
      }
    }
    j.waitPixelsSettle();
  };
  // The store quiet and no write on its way: one still in flight (its ".tmp" beside the file,
  // not yet renamed over it) lands after the press and reads as the key's doing. A loaded disk
  // takes its time over the write's sync.
  const auto writing = [&] { return QFileInfo::exists(j.settingsPath() + QStringLiteral(".tmp")); };
  auto storeQuiet = [&] {
    for (int tries = 0; tries < 5; ++tries) {
      j.waitUntil([&] { return !writing(); }, kPatience);
      j.waitStoreQuiet();
      if (!writing()) return;
    }
  };
  auto unfocus = [&](Focus f) {
    if (f == Focus::list && listOpen()) press(A::toggleSidebar);
    if (f == Focus::palette) j.key(QStringLiteral("Escape"));
    if (f == Focus::list || f == Focus::palette) j.waitPixelsSettle();
  };

  QString selectedBeforeLastRow;
  const Row rows[] = {
      // The window's own keys, first in the note's text.
      {A::toggleResults, Focus::note, [](Journey &jj, const Before &b) {
         return storedFlag("resultsVisible.v2", false)(jj, b) && screenChanges()(jj, b);
       }, "", ""},
      {A::toggleResults, Focus::note, storedFlag("resultsVisible.v2", true)},
      {A::toggleAlwaysOnTop, Focus::note, aboveToggles()},
      {A::toggleAlwaysOnTop, Focus::title, aboveToggles()},
      {A::toggleAlwaysOnTop, Focus::list, aboveToggles()},
      {A::toggleAlwaysOnTop, Focus::list, aboveToggles()},
      {A::zoomIn, Focus::note, zoomMoves(1)},
      {A::zoomOut, Focus::note, zoomMoves(-1)},
      {A::zoomIn, Focus::note, railChanges(), "", "{ctrl+minus}", false, "whole-window"},
      {A::zoomIn, Focus::list, zoomMoves(1), "", "{ctrl+minus}"},
      {A::resetZoom, Focus::note, zoomMoves(0), "{ctrl+equal}"},
      {A::showTasks, Focus::note, screenChanges(), "", "{alt+1}"},
      {A::showTasks, Focus::title, screenChanges(), "", "{alt+1}"},
      {A::showTasks, Focus::list, screenChanges(), "", "{alt+1}"},
      {A::showTasks, Focus::palette, screenChanges(), "", "{alt+1}"},
      {A::showNotes, Focus::note, screenChanges(), "{alt+2}"},
      {A::showDrawings, Focus::note, screenChanges(), "", "{alt+1}"},
      {A::showShared, Focus::note, nothingToShow()},
      {A::showArchive, Focus::note, screenChanges(), "", "{alt+1}"},
      {A::toggleSidebar, Focus::note, screenChanges(), "", "{ctrl+s}"},
      {A::openSettings, Focus::note, screenChanges(), "", "{Escape}"},
      {A::findNotes, Focus::note, screenChanges(), "", "{Escape}"},
      {A::findInNote, Focus::note, screenChanges(), "", "{Escape}"},
      {A::newTask, Focus::note, screenChanges(), "", "{Escape}"},
      {A::toggleTuvoAi, Focus::note, screenChanges(), "", "{Escape}"},
      {A::toggleHiddenFolder, Focus::note, screenChanges(), "", "{Escape}"},
      {A::formatLink, Focus::note, screenChanges(), "{ctrl+shift+Left}", "{Escape}"},
      {A::insertImage, Focus::note, screenChanges(), "", "{Escape}"},
      {A::insertVideo, Focus::note, screenChanges(), "", "{Escape}"},
      {A::insertFile, Focus::note, screenChanges(), "", "{Escape}"},
      {A::openCamera, Focus::note, screenChanges(), "", "{Escape}"},
      // The text's own keys, on a word typed for them at the end of the note.
      {A::formatBold, Focus::note, bodyHolds("**fmt**"), "{Return}fmt{shift+ctrl+Left}", "", true},
      {A::formatItalic, Focus::note, bodyHolds("*fmt*"), "{Return}fmt{shift+ctrl+Left}", "", true},
      {A::formatStrikethrough, Focus::note, bodyHolds("~~fmt~~"), "{Return}fmt{shift+ctrl+Left}", "", true},
      {A::formatCode, Focus::note, bodyHolds("`fmt`"), "{Return}fmt{shift+ctrl+Left}", "", true},
      {A::cycleTextStyle, Focus::note, bodyHolds("\n# styled"), "{Return}styled", "", true},
      {A::formatBullets, Focus::note, bodyHolds("\n- styled"), "{Return}styled", "", true},
      {A::formatChecklist, Focus::note, bodyHolds("\n- [ ] styled"), "{Return}styled", "", true},
      // Notes, tabs and panes. A new note that is still untouched is reused, so each new-note
      // row starts from a note with something written in it.
      {A::newNote, Focus::note, [](Journey &jj, const Before &b) { return liveNotes(1)(jj, b) && selectionChanges()(jj, b); }},
      {A::goBack, Focus::note, selects([&](const Stored &) { return selectedBeforeLastRow; })},
      {A::goForward, Focus::note, selectionChanges()},
      {A::nextTab, Focus::note, selectionChanges()},
      {A::previousTab, Focus::note, selectionChanges()},
      // A tab of an untouched blank note closes for good; one with writing comes back.
      {A::closeTab, Focus::note, selectionChanges(), "", "", false, "", " written"},
      {A::reopenTab, Focus::note, selectionChanges(), "", ""},
      {A::newNote, Focus::title, liveNotes(1), "", "", false, "", " written"},
      {A::newNote, Focus::list, liveNotes(1), "", "", false, "", " written"},
      {A::newNote, Focus::palette, liveNotes(1), "", "", false, "", " written"},
      {A::newNoteInNewTab, Focus::note, liveNotes(1), "", "", false, "", " written"},
      {A::newNoteAnywhere, Focus::note, liveNotes(1), "", "", false, "", " written"},
      {A::splitEditor, Focus::note, screenChanges(), "", ""},
      // The focus ring moves to the other pane, from the first one: the split gave the new pane
      // the focus, and the note's click lands in it too in a window this narrow. (Without the
      // first key the row saw only what else changed on the screen meanwhile, or nothing.)
      {A::focusSecondPane, Focus::note, screenChangesBy(150), "{ctrl+1}", "{ctrl+1}{ctrl+w}"},
      {A::newDrawing, Focus::note, liveNotes(1), "", "{alt+1}", false, "", " written"},
      // In a note's text Shift+Delete is the text's own cut, as everywhere on this desktop.
      {A::deleteNote, Focus::note, cutsAndKeepsTheNote("cut word", "\ncut"), "{Return}cut word{shift+ctrl+Left}", "", true},

      {A::openApp, Focus::note, windowHides()},
      {A::openApp, Focus::note, windowShows()},
  };

  // An overlay (palette, settings, a dialog) dims the whole window, the rail's edge too.
  const QPoint railEdge(5, 400);
  const QRgb undimmed = j.grab().pixel(railEdge);
  auto closeOverlays = [&] {
    for (int tries = 0; tries < 3; ++tries) {
      const QImage now = j.grab();
      if (now.isNull() || now.pixel(railEdge) == undimmed) return;
      // Escape, then a tap outside: an overlay that lost its focus may not hear Escape.
      if (tries == 0) {
        j.key(QStringLiteral("Escape"));
      } else {
        j.click(railEdge);
      }
      j.waitPixelsSettle();
    }
  };

  int checked = 0;
  for (const Row &row : rows) {
    QString id = QStringLiteral("shortcuts.%1.%2").arg(nameOf(row.action), focusName(row.focus));
    if (*row.aspect) id += QLatin1Char('.') + QString::fromUtf8(row.aspect);
    if (!j.step(id + QStringLiteral(".bound"), table.count(row.action) == 1,
                QStringLiteral("the app loads no binding for %1").arg(nameOf(row.action))))
      continue;
    closeOverlays();
    if (*row.prepare) {
      focus(Focus::note);
      const QString was = j.stored().selectedBody();
      j.write(QString::fromUtf8(row.prepare));
      j.waitStored([&](const Stored &s) { return s.selectedBody() != was; }, g_wait);
    }
    if (row.action != A::openApp || j.x().windowOf(j.app().processId())) focus(row.focus);
    if (*row.before) {
      j.write(QString::fromUtf8(row.before));
      j.waitPixelsSettle();
    }
    storeQuiet();
    Before before{j.stored(), j.grab(), j.x().windowStates(j.window())};
    const QString selected = before.stored.settings.value(u"selectedNote.v1").toString();
    g_wait = j.patience(id, kPatience);
    press(row.action);
    const bool acted = row.effect(j, before);
    // A key that ends the app fails its row; a new start walks the rest.
    if (!j.step(id + QStringLiteral(".app-lives"), j.appRunning(), j.endDescription())) {
      if (!j.startApp()) break;
      j.waitStored([](const Stored &s) { return s.selected().has_value(); }, 10000);
      continue;
    }
    // Nothing of the key may land in the text that had the focus.
    bool typedNothing = true;
    if (!row.bodyMayChange && (row.focus == Focus::note || row.focus == Focus::title)) {
      const QString was = before.stored.note(selected) ? (*before.stored.note(selected))->body : QString();
      // A typed key reaches the file within one debounced write, or with the write then on its way.
      const auto typed = [&](const Stored &s) { return s.note(selected) && (*s.note(selected))->body != was; };
      typedNothing = !j.waitStored(typed, 500);
      if (typedNothing && writing()) {
        j.waitUntil([&] { return !writing(); }, kPatience);
        typedNothing = !typed(j.stored());
      }
    }
    j.step(id, acted && typedNothing,
           QStringLiteral("%1 with the focus in the %2: %3")
               .arg(table.at(row.action).label(), focusName(row.focus),
                    !acted ? QStringLiteral("no effect") : QStringLiteral("it typed into the text: %1")
                                                               .arg(QString::fromUtf8(json::encodeUtf8(
                                                                   j.stored().note(selected) ? (*j.stored().note(selected))->body : QString())))));
    selectedBeforeLastRow = selected;
    ++checked;
    j.shot(id);
    unfocus(row.focus);
    if (*row.after) {
      j.write(QString::fromUtf8(row.after));
      j.waitPixelsSettle();
    }
  }
  j.note(QStringLiteral("%1 rows walked").arg(checked));
  EXPECT_EQ(j.endApp(), 0);
}

}  // namespace shortcuts_journey
