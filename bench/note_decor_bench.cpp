// Drawn decorations and task folds of the note editor:
//  - BM_PaintVisibleDecorations: one paint of the block decoration painter over the visible
//    part of a 1 MB markdown note holding 2000 list items, 200 code blocks and 500 tasks, in
//    a shown editor (goal < 4 ms a frame);
//  - BM_TaskLinesAfterKeystroke: after one typed character in a 100 000-character note with
//    1000 tasks (half with details, some folds stored), the task lines parsed again, the
//    folds read and the fold state of 60 visible lines asked (goal < 1 ms).
#include "editor/field/views/editor_text_field.h"
#include "editor/markdown/views/decoration_layer.h"
#include "editor/note/task_folds.h"
#include "editor/note/views/note_editor.h"
#include "tasks/task_hints.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace tuvo;

QString decoratedNote(qsizetype size) {
  QString text = QStringLiteral("Title\n\n");
  text.reserve(size + 400);
  int lists = 0, codes = 0, tasks = 0;
  for (int i = 0; text.size() < size; ++i) {
    // Per round: 10 list items, 1 code block, 2.5 tasks, a quote, a rule and prose, so
    // that a megabyte holds about 2000 items, 200 code blocks and 500 tasks.
    if (lists < 2000)
      for (int k = 0; k < 10; ++k, ++lists) text += QStringLiteral("- list item %1 with `code` in it\n").arg(lists);
    text += u'\n';
    if (codes < 200) {
      text += QStringLiteral("```js\nconst a%1 = 1;\nconst b = a * 2;\n```\n\n").arg(codes++);
    }
    for (int k = 0; k < (i % 2 ? 3 : 2) && tasks < 500; ++k, ++tasks)
      text += QStringLiteral("- [%1] task %2 for the week\n").arg(QString(QChar(tasks % 3 ? u' ' : u'x'))).arg(tasks);
    text += QStringLiteral("\n> a quote that runs\n> > over two lines\n\n---\n\n");
    while (text.size() < size && text.size() % 5000 > 200)
      text += QStringLiteral("A paragraph with **bold**, *italic* and a [link](https://example.org) in it.\n\n");
  }
  return text;
}

void BM_PaintVisibleDecorations(benchmark::State &state) {
  installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
  const QString text = decoratedNote(1'000'000);
  QTemporaryDir dir;
  TaskHints hints(JsonFileStoreOptions{dir.path(), nullptr, nullptr, {}});
  QFuture<void> loading = hints.load();
  while (!hints.isLoaded()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  NoteEditorPane pane;
  pane.noteId = QStringLiteral("bench");
  pane.text = text;
  pane.markdownInNotes = true;
  pane.onChanged = [](const QString &, const QList<FormatSpan> &, const QList<Attachment> &, std::optional<EditRange>) {};
  NoteEditorContext context;
  context.taskHints = &hints;
  NoteEditor editor(std::move(pane), context);
  editor.resize(720, 900);
  editor.show();
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  editor.textField().setSelection(markdown::EditorSelection::caret(text.size() / 2), SelectionCause::tap);
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  editor.rebuildNow();
  auto *layer = editor.findChild<markdown::DecorationLayer *>(QStringLiteral("note-decorations"));
  if (!layer) {
    state.SkipWithError("no decoration layer");
    return;
  }
  const int before = layer->paintCount();
  for (auto _ : state) layer->repaint();
  if (layer->paintCount() == before) state.SkipWithError("the layer did not paint");
  state.counters["tasks"] = double(editor.taskFolds().taskLines(text).size());
}
BENCHMARK(BM_PaintVisibleDecorations)->Unit(benchmark::kMillisecond);

QString taskNote(qsizetype size, int taskCount) {
  QString text = QStringLiteral("Tasks\n\n");
  for (int i = 0; i < taskCount; ++i) {
    text += QStringLiteral("%1 task number %2 to do\n").arg(QString(QChar(i % 4 ? u'☐' : u'☑'))).arg(i);
    if (i % 2) text += QStringLiteral("  a detail line for task %1\n  and another one\n").arg(i);
  }
  while (text.size() < size) text += QStringLiteral("Some prose between the tasks, long enough to fill the note.\n");
  return text;
}

void BM_TaskLinesAfterKeystroke(benchmark::State &state) {
  QTemporaryDir dir;
  TaskHints hints(JsonFileStoreOptions{dir.path(), nullptr, nullptr, {}});
  QFuture<void> loading = hints.load();
  while (!hints.isLoaded()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  QString text = taskNote(100'000, 1000);
  TaskFolds folds;
  folds.setNoteId(QStringLiteral("bench"));
  folds.setHints(&hints);
  // Some stored flags, as after a person folded and opened tasks for a while.
  const QList<TaskLine> first = folds.taskLines(text);
  for (int i = 0; i < first.size(); i += 7) folds.toggleTaskFold(first[i]);
  const qsizetype middle = text.size() / 2;
  QList<qsizetype> visibleStarts;
  for (qsizetype at = text.indexOf(u'\n', middle) + 1; visibleStarts.size() < 60 && at > 0;
       at = text.indexOf(u'\n', at) + 1)
    visibleStarts.append(at);
  bool add = true;
  for (auto _ : state) {
    if (add)
      text.insert(middle, u'x');
    else
      text.remove(middle, 1);
    add = !add;
    const QList<TaskLine> &lines = folds.taskLines(text);
    benchmark::DoNotOptimize(lines.size());
    benchmark::DoNotOptimize(folds.foldedDetails().size());
    for (const qsizetype start : visibleStarts) benchmark::DoNotOptimize(folds.lineDisplay(start));
  }
  state.counters["tasks"] = double(folds.taskLines(text).size());
}
BENCHMARK(BM_TaskLinesAfterKeystroke)->Unit(benchmark::kMicrosecond);

}  // namespace
