// One keystroke in a table cell through the whole note editor offscreen: a key on the cell
// editor, the cell written into the note's markdown, the store told, the body laid out again
// and the cell editor re-placed over its cell. A 30×6 table inside a 100 000-character note
// (goal < 4 ms a key).
#include "editor/field/views/editor_text_field.h"
#include "editor/markdown/styling/note_text_controller.h"
#include "editor/note/note_editor_core.h"
#include "editor/note/views/note_editor.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QApplication>
#include <QKeyEvent>

#include <benchmark/benchmark.h>

namespace {

using namespace tuvo;

// Shows a note editor over a long note that has its table near the start, opens one table cell
// with a synthetic click, then alternates typing a letter and deleting it. Each key goes straight
// to the cell's own field, and the change callback copies the resulting note text into a local
// string. The layout is forced after every key, so its cost falls inside the measured time.
QString tableNote() {
  QString table = QStringLiteral("| Item | Qty | Price | Place | Note | Done |\n|---|---|---|---|---|---|\n");
  for (int i = 0; i < 29; ++i)
    table += QStringLiteral("| item %1 | %2 | 12.50 | shop | a short note | no |\n").arg(i).arg(i * 3);
  QString text = QStringLiteral("Title\n\nSome words before the table.\n\n") + table + QStringLiteral("\n");
  const QString filler = QStringLiteral("A paragraph of plain words that fills the note after the table.\n\n");
  while (text.size() < 100'000) text += filler;
  return text;
}

// Events are turned before the rebuild to deliver what is already queued, and again after it for
// what the rebuild itself posts.
void settle(NoteEditor &editor) {
  QCoreApplication::processEvents();
  editor.rebuildNow();
  QCoreApplication::processEvents();
}

void BM_CellKeystroke(benchmark::State &state) {
  installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
  NoteEditorPane pane;
  pane.noteId = QStringLiteral("bench");
  pane.text = tableNote();
  pane.markdownInNotes = true;
  // Declared before the editor because the callback keeps a reference to it, so it must outlive
  // the editor.
  QString stored;
  pane.onChanged = [&stored](const QString &text, const QList<FormatSpan> &, const QList<Attachment> &,
                             std::optional<EditRange>) { stored = text; };
  NoteEditor editor(std::move(pane));
  editor.resize(900, 800);
  editor.show();
  settle(editor);
  settle(editor);
  const markdown::TableSpan table =
      editor.controller().parsedNote(editor.core().value().text)->spans().tables.value(0);
  // Indices count from zero: column 4 is "Note", whose cells read "a short note". An empty result
  // ends the benchmark before the click needs a position.
  const std::optional<QRectF> rect = editor.cellRect(table, 5, 4);
  if (!rect) {
    state.SkipWithError("the table is not laid out");
    return;
  }
  editor.core().setEditingCell(std::nullopt);
  // Looked up before the click, so the field must already exist as a child; the click is then
  // expected to make this same object visible.
  auto *cell = editor.findChild<EditorTextField *>(QStringLiteral("table-cell-editor"));
  // Open the cell as a tap would.
  QMouseEvent press(QEvent::MouseButtonPress, rect->center(), editor.textField().viewport()->mapToGlobal(rect->center()),
                    Qt::LeftButton, Qt::LeftButton, {});
  // A release reports the left button as its cause but no button as still held, unlike the press.
  QMouseEvent release(QEvent::MouseButtonRelease, rect->center(),
                      editor.textField().viewport()->mapToGlobal(rect->center()), Qt::LeftButton, Qt::NoButton, {});
  QApplication::sendEvent(editor.textField().viewport(), &press);
  QApplication::sendEvent(editor.textField().viewport(), &release);
  settle(editor);
  if (!cell || !cell->isVisible()) {
    state.SkipWithError("the cell editor did not open");
    return;
  }
  bool type = true;
  for (auto _ : state) {
    // Alternating the two keys keeps the note from growing: after any even number of keys it is
    // back at its starting length.
    QKeyEvent key(QEvent::KeyPress, type ? Qt::Key_X : Qt::Key_Backspace, Qt::NoModifier,
                  type ? QStringLiteral("x") : QString());
    QApplication::sendEvent(cell, &key);
    editor.rebuildNow();
    benchmark::DoNotOptimize(stored.size());
    type = !type;
  }
  if (!stored.contains(QStringLiteral("a shortx note")) && !stored.contains(QStringLiteral("a short note")))
    state.SkipWithError("the keys did not reach the store");
}
BENCHMARK(BM_CellKeystroke)->Unit(benchmark::kMillisecond);

}  // namespace
