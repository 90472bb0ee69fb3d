// The assistant panel opened on a long chat: 200 answers of about 2 KB of markdown, each with
// its question and three sources, from making the panel to its first paint (goal: < 50 ms).
#include "ai/assistant/assistant_controller.h"
#include "ai/chats/chat_store.h"
#include "ai/panel/assistant_panel_controller.h"
#include "ai/views/assistant_panel.h"
#include "core/time/clock.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"
#include "model/note_store.h"
#include "store/json_file_store.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace tuvo;

// Adds whole pairs of bullets until the text has at least 2,000 characters, so no markdown is cut
// in the middle. The opening of answer 0 has 79 characters and a pair 154: twelve pairs reach
// 1,927, the thirteenth ends at 2,081.
QString answerText(int i) {
  QString text = QStringLiteral("## Answer %1\n\nHere is what your notes say about **the trip** and *the budget*:\n\n").arg(i);
  while (text.size() < 2000) {
    text += QStringLiteral("- Book the hotel near the river, see https://example.org/hotels for the list\n"
                           "- Pay the `deposit` before Friday and keep the receipt with the other papers\n");
  }
  return text;
}

// Members are declared in the order they depend on each other: the stores use the file in `dir`,
// and the controller uses both stores. Destruction runs the other way, so nothing loses what it
// refers to.
struct Fixture {
  QTemporaryDir dir;
  std::unique_ptr<JsonFileStore> file;
  std::unique_ptr<NoteStore> notes;
  std::unique_ptr<ChatStore> chats;
  std::unique_ptr<AssistantController> controller;
  AssistantPanelController panel;

  Fixture() {
    JsonFileStore::Options options;
    options.folder = dir.path();
    file = std::make_unique<JsonFileStore>(QStringLiteral("tuvo-notes.json"), options);
    // Waits by running events instead of blocking, so that work the load hands to this thread can
    // still be done. The application object must exist by now.
    auto loading = file->load();
    while (!loading.isFinished()) QCoreApplication::processEvents();
    notes = std::make_unique<NoteStore>(*file, SystemClock::instance());
    auto notesLoading = notes->load();
    while (!notesLoading.isFinished()) QCoreApplication::processEvents();
    QStringList ids;
    // Real notes, so that the ids listed as sources in the answers can be looked up by the panel's
    // noteTitle function.
    for (int n = 0; n < 3; ++n) ids.append(notes->createNote(QStringLiteral("Source %1\nbody\n").arg(n))->id);
    chats = std::make_unique<ChatStore>(*file, [] { return true; }, SystemClock::instance());
    controller = std::make_unique<AssistantController>(*chats, *notes, AssistantControllerOptions{});
    Chat chat;
    chat.id = QStringLiteral("long-chat");
    chat.title = QStringLiteral("A long conversation");
    // One instant serves the chat and all its messages, so their times cannot tell them apart; the
    // sequence is that of the list, where each question is appended just before its answer.
    chat.createdAt = chat.updatedAt = chat.titleAt = chat.modelAt = SystemClock::instance().now();
    chat.model = cloudModelOption();
    for (int i = 0; i < 200; ++i) {
      ChatMessage question;
      question.id = QStringLiteral("q%1").arg(i);
      question.role = TuvoRole::user;
      question.text = QStringLiteral("What about the trip, part %1?").arg(i);
      question.at = chat.createdAt;
      ChatMessage answer;
      answer.id = QStringLiteral("a%1").arg(i);
      answer.role = TuvoRole::assistant;
      answer.text = answerText(i);
      answer.at = chat.createdAt;
      answer.model = cloudModelOption();
      for (const QString &id : ids) answer.read.append({id, QStringLiteral("Source"), chat.createdAt});
      // Equals the number of ids listed in `read` above; keep the two in step.
      answer.matching = 3;
      chat.messages.append(question);
      chat.messages.append(answer);
    }
    // The chat must be in the store before the controller is asked to select it by id.
    chats->putChat(chat);
    controller->selectChat(chat.id);
    panel.open();
  }
};

void BM_PanelToFirstPaint(benchmark::State &state) {
  installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
  // Made outside the loop, so loading the stores and writing 400 messages is not timed. The
  // library may call this function several times while it looks for an iteration count, and each
  // call builds a new fixture.
  Fixture f;
  QImage target(360, 800, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    // Filled anew in each round because the panel takes it by move.
    AssistantPanelInputs in;
    in.controller = f.controller.get();
    in.panel = &f.panel;
    in.chats = f.chats.get();
    // Holds the fixture by reference, which is sound because each panel is destroyed within its
    // round, before `f`. An id without a note gives no title.
    in.noteTitle = [&f](const QString &id) -> std::optional<QString> {
      const std::optional<Note> note = f.notes->findNote(id);
      return note ? std::optional<QString>(note->displayTitle()) : std::nullopt;
    };
    auto panel = std::make_unique<AssistantPanel>(std::move(in));
    panel->resize(360, 800);
    // The first paint: layout and painting of what the panel shows, its end in view.
    panel->render(&target);
    benchmark::DoNotOptimize(target.constBits());
    state.PauseTiming();
    // Taking the panel down is not part of opening it, so it happens with the timer paused.
    panel.reset();
    // No event loop runs between rounds, so objects given to deleteLater would stay and pile up. A
    // null receiver delivers the pending deletions for all objects.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PanelToFirstPaint)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
