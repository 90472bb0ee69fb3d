// Media tiles of the note editor:
//  - BM_PlanMediaTiles: the tile plan of a note with 200 attachments (single images, image
//    rows, voice notes and files) for one body build (goal < 1 ms);
//  - BM_RebuildTilesInEditor: the same note's tiles built again in a shown editor, the views
//    kept by key (goal < 1 ms);
//  - BM_RebuildTilesAfterTyping: the tiles built again after a letter typed in the title,
//    which moves every attachment by one (goal < 1 ms);
//  - BM_ScrollSixtyImages: one scroll step and paint of a shown editor over a note of 60
//    decoded images; the slowest frame is reported as max_frame_ms (goal: none over 16 ms).
#include "editor/field/views/editor_text_field.h"
#include "editor/note/media_tiles.h"
#include "editor/note/views/image_block.h"
#include "editor/note/views/media_tiles_layer.h"
#include "editor/note/views/note_editor.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

using namespace tuvo;

constexpr QChar kMark(0xFFFC);

// 200 attachments: every fourth line a row of three images, the rest single images, voice
// notes and files between lines of prose.
std::pair<QString, QList<Attachment>> noteWithAttachments(int count, std::optional<QByteArray> bytes = {}) {
  QString text = QStringLiteral("Title\n");
  QList<Attachment> list;
  int made = 0;
  for (int line = 0; made < count; ++line) {
    text += QStringLiteral("Some words between the media of line %1\n").arg(line);
    const int perLine = line % 4 == 0 ? 3 : 1;
    for (int k = 0; k < perLine && made < count; ++k, ++made) {
      const qsizetype at = text.size();
      text += kMark;
      const QString hash = QStringLiteral("h%1").arg(made);
      if (bytes || line % 4 != 3 || k > 0) {
        ImageAttachment img;
        img.width = 1200;
        img.height = 900;
        img.pendingBytes = bytes;
        list.append(Attachment(at, hash, {}, QStringLiteral("image/png"), 1, QStringLiteral("id"), img));
      } else if (line % 8 == 3) {
        list.append(Attachment(at, hash, {}, QStringLiteral("audio/mp4"), 1, QStringLiteral("id"), VoiceAttachment{}));
      } else {
        list.append(Attachment(at, hash, {}, QStringLiteral("application/pdf"), 1, QStringLiteral("id"),
                               FileAttachment{QStringLiteral("report.pdf")}));
      }
    }
    text += u'\n';
  }
  return {text, list};
}

void BM_PlanMediaTiles(benchmark::State &state) {
  auto [text, list] = noteWithAttachments(200);
  MediaTileInputs in;
  in.text = text;
  in.attachments = list;
  in.columnWidth = 640;
  in.availableHeight = 900;
  in.titleRoom = 40;
  for (auto _ : state) {
    QList<MediaTilePlan> plans = planMediaTiles(in);
    benchmark::DoNotOptimize(plans);
  }
}
BENCHMARK(BM_PlanMediaTiles)->Unit(benchmark::kMicrosecond);

std::unique_ptr<NoteEditor> shownEditor(const QString &text, const QList<Attachment> &list) {
  installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
  NoteEditorPane pane;
  pane.noteId = QStringLiteral("bench");
  pane.text = text;
  pane.attachments = list;
  pane.onChanged = [](const QString &, const QList<FormatSpan> &, const QList<Attachment> &, std::optional<EditRange>) {};
  auto editor = std::make_unique<NoteEditor>(std::move(pane), NoteEditorContext{});
  editor->resize(800, 900);
  editor->show();
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  editor->rebuildNow();
  return editor;
}

void BM_RebuildTilesInEditor(benchmark::State &state) {
  auto [text, list] = noteWithAttachments(200);
  auto editor = shownEditor(text, list);
  for (auto _ : state) {
    const bool changed = editor->mediaTiles().build(640, 900, 1, 0);
    benchmark::DoNotOptimize(changed);
  }
}
BENCHMARK(BM_RebuildTilesInEditor)->Unit(benchmark::kMicrosecond);

void BM_RebuildTilesAfterTyping(benchmark::State &state) {
  auto [text, list] = noteWithAttachments(200);
  auto editor = shownEditor(text, list);
  EditorTextField &field = editor->textField();
  field.setFocus();
  field.setSelection(markdown::EditorSelection::caret(2), SelectionCause::tap);
  editor->mediaTiles().build(640, 900, 1, 0);
  bool type = true;
  for (auto _ : state) {
    state.PauseTiming();
    // The key reaches the note; the editor's own build of the body waits for the event loop,
    // which is not turned here, so that only this build follows the key.
    QKeyEvent press(QEvent::KeyPress, type ? Qt::Key_A : Qt::Key_Backspace, Qt::NoModifier,
                    type ? QStringLiteral("a") : QString());
    QApplication::sendEvent(&field, &press);
    type = !type;
    state.ResumeTiming();
    const bool changed = editor->mediaTiles().build(640, 900, 1, 0);
    benchmark::DoNotOptimize(changed);
  }
}
BENCHMARK(BM_RebuildTilesAfterTyping)->Unit(benchmark::kMicrosecond)->Iterations(200);

void BM_ScrollSixtyImages(benchmark::State &state) {
  QImage picture(1200, 900, QImage::Format_RGB32);
  picture.fill(QColor(90, 140, 200));
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "PNG");
  auto [text, list] = noteWithAttachments(60, png);
  auto editor = shownEditor(text, list);
  EditorTextField &field = editor->textField();
  // Scroll through once so that every picture is decoded before measuring.
  QElapsedTimer warm;
  warm.start();
  for (double y = 0; y <= field.maxScrollOffset() && warm.elapsed() < 20000; y += 300) {
    field.jumpTo(y);
    editor->rebuildNow();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  field.jumpTo(0);
  double worst = 0;
  double direction = 1;
  for (auto _ : state) {
    QElapsedTimer frame;
    frame.start();
    const double next = field.scrollOffset() + direction * 40;
    if (next > field.maxScrollOffset() || next < 0) direction = -direction;
    field.jumpTo(std::clamp(next, 0.0, field.maxScrollOffset()));
    QCoreApplication::processEvents();
    editor->repaint();
    worst = std::max(worst, frame.nsecsElapsed() / 1e6);
  }
  state.counters["max_frame_ms"] = worst;
}
BENCHMARK(BM_ScrollSixtyImages)->Unit(benchmark::kMillisecond)->Iterations(300);

}  // namespace
