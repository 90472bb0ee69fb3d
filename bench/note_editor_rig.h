#pragma once

// The note editor alone in a window of its own over a note store in a temporary folder, and
// the markdown notes it is timed on: the editor benches' rig, on whatever platform the
// application object runs.
#include "editor/field/views/editor_text_field.h"
#include "editor/note/views/note_editor.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"
#include "model/note_store.h"
#include "paint_counter.h"
#include "store/json_file_store.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTemporaryDir>

#include <memory>

namespace tuvo::bench {

inline QString markdownNote(qsizetype size) {
  static const QStringList kBlocks = {
      QStringLiteral("A paragraph with **bold**, *italic*, `code` and a [link](https://example.org) in it."),
      QStringLiteral("- item one\n- item two with ~~struck~~ text\n  - nested [x] item"),
      QStringLiteral("> a quote that runs\n> over two lines, see www.example.com"),
      QStringLiteral("## A heading"),
      QStringLiteral("```js\nconst a = 1;\nconst b = a * 2;\n```"),
      QStringLiteral("| a | b |\n| - | :-: |\n| 1 | $x^2$ |"),
      QStringLiteral("Coffee: 12.40"),
  };
  QString text = QStringLiteral("Title\n\n");
  text.reserve(size + 200);
  for (int i = 0; text.size() < size; ++i) text += kBlocks[i % kBlocks.size()] + QStringLiteral("\n\n");
  return text;
}

inline QString longParagraph(qsizetype size) {
  static const QStringList kLines = {QStringLiteral("Groceries for the week and the weekend"),
                                     QStringLiteral("Meeting notes: plan the trip to the coast"),
                                     QStringLiteral("Remember to water the plants on Sunday")};
  QString text = QStringLiteral("Budget");
  for (int i = 0; text.size() < size; ++i) text += u'\n' + kLines[i % kLines.size()];
  return text;
}

// The note store in a temporary folder with `extra` other notes, and the editor on one note.
struct EditorBench {
  QTemporaryDir dir;
  JsonFileStore file{QStringLiteral("tuvo-notes.json"), JsonFileStoreOptions{dir.path(), nullptr, nullptr, {}}};
  NoteStore store{file};
  QString id;
  std::unique_ptr<NoteEditor> editor;

  EditorBench(const QString &text, int extra) {
    installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
    QFuture<void> loading = store.load();
    while (!loading.isFinished()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    for (int i = 0; i < extra; ++i) {
      store.createNote(QStringLiteral("Note %1\nA line of the note with some words in it").arg(i), false, false, false);
    }
    id = store.createNote(text, false, false, false)->id;
    NoteEditorPane pane;
    pane.noteId = id;
    pane.text = text;
    pane.markdownInNotes = true;
    pane.onChanged = [this](const QString &t, const QList<FormatSpan> &spans, const QList<Attachment> &attachments,
                            std::optional<EditRange> range) {
      store.updateContentFromEditor(id, t, spans, attachments, range);
    };
    pane.currentContent = [this]() -> std::optional<NoteContent> {
      const std::optional<Note> n = store.findNote(id);
      if (!n) return std::nullopt;
      return NoteContent{(*n)->attachments, (*n)->body, (*n)->formats};
    };
    editor = std::make_unique<NoteEditor>(std::move(pane));
    editor->resize(720, 900);
    editor->show();
    QApplication::setActiveWindow(editor.get());
    settle();
    EditorTextField &field = editor->textField();
    field.setFocus();
    const qsizetype middle = text.indexOf(QStringLiteral("paragraph"), text.size() / 2);
    field.setSelection(markdown::EditorSelection::caret(middle < 0 ? text.size() / 2 : middle + 4),
                       SelectionCause::tap);
    // Opening leaves timed work behind (focus, caret, task hints): done before the first key.
    QElapsedTimer quiet;
    quiet.start();
    while (quiet.elapsed() < 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }

  static void settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }

  // Swallows every frame request and paint event while it lives: what a key costs up to the
  // frame. Damage piles up unpainted and is painted once the blocker goes.
  struct FrameBlocker : QObject {
    FrameBlocker() { qApp->installEventFilter(this); }
    ~FrameBlocker() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override {
      return event->type() == QEvent::UpdateRequest || event->type() == QEvent::Paint;
    }
  };

  // One key through the whole editor to the painted frame; `repaintAll` paints the whole
  // window once more on top of the frame the event loop paints.
  [[gnu::noinline]] void key(bool type, bool repaintAll = true) {
    QKeyEvent press(QEvent::KeyPress, type ? Qt::Key_A : Qt::Key_Backspace, Qt::NoModifier,
                    type ? QStringLiteral("a") : QString());
    QApplication::sendEvent(&editor->textField(), &press);
    settle();
    if (repaintAll) editor->repaint();
  }

  using PaintCounter = tuvo::bench::PaintCounter;

  // One key, from the press until the frame its damage asks for is painted; the milliseconds.
  [[gnu::noinline]] double keyToFrame(bool type, const PaintCounter &painted) {
    QElapsedTimer timer;
    timer.start();
    QKeyEvent press(QEvent::KeyPress, type ? Qt::Key_A : Qt::Key_Backspace, Qt::NoModifier,
                    type ? QStringLiteral("a") : QString());
    QApplication::sendEvent(&editor->textField(), &press);
    const int before = painted.paints;
    for (int i = 0; i < 1000 && painted.paints == before; ++i) QCoreApplication::processEvents();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    settle();
    return ms;
  }

  [[gnu::noinline]] void type(QChar c) {
    const Qt::Key key = c == u' ' ? Qt::Key_Space : Qt::Key(Qt::Key_A + (c.unicode() - u'a'));
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
    QApplication::sendEvent(&editor->textField(), &press);
    settle();
  }
};

}  // namespace tuvo::bench
