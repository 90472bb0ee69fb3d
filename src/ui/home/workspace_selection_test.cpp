/*
 * Plays gestures on a WorkspaceSelection and checks where they leave it, then counts its
 * notifications in a separate test. Factories wrap each kind of gesture as a function, so a case
 * is a list of gestures run in order over the same five notes. The table compares picked ids, mode
 * flags and anchor only after the last gesture, so a case that cares about a step in between has
 * to end there.
 */
#include "ui/home/workspace_selection.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

using Gesture = std::function<void(WorkspaceSelection &)>;

const QStringList kList{u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s};

Gesture ctrlClick(const QString &id, std::optional<QString> seed = std::nullopt) {
  // Captured by value, because the gesture runs after the factory's arguments are gone.
  return [=](WorkspaceSelection &s) { s.toggle(id, seed); };
}
// The active note serves as anchor only while selection mode is off, so later gestures in a
// sequence can leave it out.
Gesture shiftClick(const QString &id, std::optional<QString> active = std::nullopt) {
  return [=](WorkspaceSelection &s) { s.selectRange(kList, id, active); };
}
Gesture shiftArrow(int step, std::optional<QString> active = std::nullopt) {
  return [=](WorkspaceSelection &s) { s.extendSelection(kList, step, active); };
}
// Sets the anchor and picks nothing; rows join through dragOver.
Gesture dragFrom(const QString &id) {
  return [=](WorkspaceSelection &s) { s.setAnchor(id); };
}
Gesture dragOver(const QString &id) {
  return [=](WorkspaceSelection &s) { s.dragTo(kList, id); };
}
Gesture removed(const QStringList &ids) {
  return [=](WorkspaceSelection &s) { s.remove(ids); };
}
const Gesture kStartExplicit = [](WorkspaceSelection &s) { s.startExplicit(); };
const Gesture kSelectAll = [](WorkspaceSelection &s) { s.selectAll(kList); };
const Gesture kClear = [](WorkspaceSelection &s) { s.clear(); };

TEST(WorkspaceSelectionTest, GestureSequences) {
  struct Case {
    const char *what;
    QList<Gesture> gestures;
    // Compared as a list, so order counts: picking c and then everything gives c, a, b, d, e.
    QStringList selected;
    bool active;
    bool isExplicit;
    std::optional<QString> anchor;
  };
  // In the back-and-forth drag the anchor is b and the base is empty: reaching e gives b to e, and
  // reaching a then rebuilds from the base as indices 0 to 1, so c, d and e drop out.
  const QList<Case> cases{
      {"shift+click without an active note selects only the clicked note", {shiftClick(u"c"_s)}, {u"c"_s}, true,
       false, u"c"_s},
      {"shift+click ranges from the visible active note", {shiftClick(u"d"_s, u"b"_s)},
       {u"b"_s, u"c"_s, u"d"_s}, true, false, u"b"_s},
      {"a second range replaces the first", {shiftClick(u"c"_s, u"c"_s), shiftClick(u"e"_s), shiftClick(u"a"_s)},
       {u"a"_s, u"b"_s, u"c"_s}, true, false, u"c"_s},
      {"a range adds to what ctrl+click picked",
       {ctrlClick(u"a"_s), ctrlClick(u"d"_s), shiftClick(u"e"_s)},
       {u"a"_s, u"d"_s, u"e"_s}, true, false, u"d"_s},
      {"ctrl+click on the last picked note ends selection mode", {ctrlClick(u"b"_s), ctrlClick(u"b"_s)}, {}, false,
       false, std::nullopt},
      {"an explicit start stays on after the last note is toggled off",
       {kStartExplicit, ctrlClick(u"b"_s), ctrlClick(u"b"_s)}, {}, true, true, u"b"_s},
      {"removing the last picked note ends even explicit selection",
       {kStartExplicit, ctrlClick(u"b"_s), removed({u"b"_s})}, {}, false, false, std::nullopt},
      {"removing notes that are not picked changes nothing", {ctrlClick(u"b"_s), removed({u"x"_s})}, {u"b"_s}, true,
       false, u"b"_s},
      {"shift+down with nothing selected and no active note picks the first", {shiftArrow(+1)}, {u"a"_s}, true, false,
       u"a"_s},
      {"shift+up with nothing selected picks the last", {shiftArrow(-1)}, {u"e"_s}, true, false, u"e"_s},
      {"shift+down twice from the active note", {shiftArrow(+1, u"b"_s), shiftArrow(+1, u"b"_s)},
       {u"b"_s, u"c"_s, u"d"_s}, true, false, u"b"_s},
      {"shift+down stops at the end of the list", {shiftArrow(+1, u"e"_s), shiftArrow(+1, u"e"_s)}, {u"e"_s}, true,
       false, u"e"_s},
      {"a drag that stays on its row selects nothing", {dragFrom(u"b"_s), dragOver(u"b"_s)}, {}, false, false,
       u"b"_s},
      {"a drag selects the rows it passes, back and forth",
       {dragFrom(u"b"_s), dragOver(u"c"_s), dragOver(u"e"_s), dragOver(u"a"_s)},
       {u"a"_s, u"b"_s}, true, false, u"b"_s},
      {"a drag in selection mode keeps what was picked before",
       {ctrlClick(u"e"_s), dragFrom(u"a"_s), dragOver(u"b"_s)},
       {u"e"_s, u"a"_s, u"b"_s}, true, false, u"a"_s},
      {"ctrl+click on the active note seeds it and at once toggles it off", {ctrlClick(u"c"_s, u"c"_s)}, {}, false,
       false, std::nullopt},
      {"ctrl+click outside selection mode seeds the active note", {ctrlClick(u"d"_s, u"a"_s)}, {u"a"_s, u"d"_s},
       true, false, u"d"_s},
      {"select all, then clear", {kSelectAll, kClear}, {}, false, false, std::nullopt},
      {"select all keeps what was picked first", {ctrlClick(u"c"_s), kSelectAll},
       {u"c"_s, u"a"_s, u"b"_s, u"d"_s, u"e"_s}, true, false, u"c"_s},
      {"an explicit start with nothing picked, cleared", {kStartExplicit, kClear}, {}, false, false, std::nullopt},
  };
  for (const Case &c : cases) {
    // A fresh object for each case, so no anchor or base carries over.
    WorkspaceSelection s;
    for (const Gesture &g : c.gestures) g(s);
    EXPECT_EQ(s.selected(), c.selected) << c.what;
    EXPECT_EQ(s.active(), c.active) << c.what;
    EXPECT_EQ(s.isExplicit(), c.isExplicit) << c.what;
    EXPECT_EQ(s.anchor(), c.anchor) << c.what;
  }
}

TEST(WorkspaceSelectionTest, NotifiesOnlyOnChange) {
  WorkspaceSelection s;
  int changes = 0;
  QObject::connect(&s, &WorkspaceSelection::changed, [&] { ++changes; });
  // None of these five calls may notify: nothing is picked, the id lists match nothing or are
  // empty, and a drag on its own anchor row is ignored. setAnchor has to come before dragTo, since
  // without an anchor the same drag would pick a.
  s.clear();
  s.remove({u"a"_s});
  s.selectAll({});
  s.setAnchor(u"a"_s);
  s.dragTo(kList, u"a"_s);
  EXPECT_EQ(changes, 0);
  s.toggle(u"a"_s);
  s.startExplicit();  // already on
  EXPECT_EQ(changes, 1);
  // One notification, although the whole state is reset.
  s.clear();
  EXPECT_EQ(changes, 2);
}

}  // namespace
}  // namespace tuvo
