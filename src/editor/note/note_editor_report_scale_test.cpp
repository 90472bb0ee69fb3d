#include "testing/editor/note_editor_test_support.h"

#include "testing/test_environment.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

namespace tuvo {
namespace {

using namespace Qt::StringLiterals;
using testing::EditorFixture;

// A plain note long enough that each key's reported text is written into the buffer of one
// reported before, ending in a line the keys never touch.
QString longNote() {
  QString text;
  for (int i = 0; text.size() < EditorTextValue::kSpareFrom + 4096; ++i) text += u"line %1 of words\n"_s.arg(i);
  return text + u"tail\n"_s;
}

// Runs of keys typed, deleted and replaced at random places while the editor holds its blank
// line at the end: every text the store receives is the editor's text without that line, as a
// plain copy cut from it gives it, whether the key came with its range or as a bare value.
TEST(NoteEditorReportScaleTest, KeysBeforeTheHeldBlankLineReportTheTextWithoutIt) {
  const QStringList typed = {u"a"_s, u"b"_s, u" "_s, u"\n"_s, u"xyz"_s, u"é"_s};
  QRandomGenerator random(104);
  for (int run = 0; run < 3; ++run) {
    EditorFixture f;
    NoteEditorPane pane;
    pane.noteId = u"n1"_s;
    pane.text = longNote();
    pane.markdownInNotes = false;
    pane.readyToType = true;
    f.open(std::move(pane));
    f.settle();
    ASSERT_EQ(f.editor->value().text, f.store.content.text + u"\n"_s);
    // Keys land before "tail\n" and the held line.
    const qsizetype untouched = 6;
    qsizetype caret = random.bounded(int(f.editor->value().text.size() - untouched));
    for (int key = 0; key < 60; ++key) {
      const QString text = f.editor->value().text;
      const qsizetype room = text.size() - untouched;
      if (random.bounded(8) == 0) caret = random.bounded(int(room));
      caret = std::min(caret, room);
      qsizetype from = caret;
      qsizetype to = caret;
      QString inserted;
      switch (random.bounded(4)) {
      case 0:
        from = std::max<qsizetype>(0, caret - 1 - random.bounded(3));
        break;
      case 1:
        to = std::min(room, caret + random.bounded(1, 5));
        inserted = typed[random.bounded(int(typed.size()))];
        break;
      default:
        inserted = typed[random.bounded(int(typed.size()))];
      }
      const EditorSelection after = EditorSelection::caret(from + inserted.size());
      const qsizetype reports = f.store.ranges.size();
      if (key % 5 == 4) {
        QString next = text;
        next.replace(from, to - from, inserted);
        f.editor->setValue(EditorTextValue{next, after, {-1, -1}});
      } else {
        f.editor->commitEdit(from, to, inserted, after);
      }
      caret = after.extent;
      const QString &now = f.editor->value().text;
      ASSERT_TRUE(now.endsWith(u"tail\n\n"_s)) << run << ":" << key;
      ASSERT_EQ(f.store.ranges.size(), reports + (now == text ? 0 : 1)) << run << ":" << key;
      ASSERT_EQ(f.store.content.text, QString(now.constData(), now.size() - 1)) << run << ":" << key;
      ASSERT_EQ(f.editor->reportedText(), f.store.content.text) << run << ":" << key;
      // The store keeps only its latest text, so the one before it is free for the next key.
      f.store.reported.clear();
    }
  }
}

}  // namespace
}  // namespace tuvo
