// Paste and copy in notes. The rich copy of 20 images of 24 MiB in all: "ui_thread_ms" is the
// interface thread's CPU time per copy (goal < 50 ms), the wall time includes the workers
// that read the bytes and build the flavours. Pasting 1 MB of HTML into a note with Markdown
// on: the wall time from the key to the inserted text (goal < 300 ms).
#include "attachments/attachment_store.h"
#include "core/text/attachment_char.h"
#include "editor/note/media_adding.h"
#include "editor/note/note_paste.h"
#include "editor/note/note_rich_clipboard.h"
#include "platform/rich_clipboard_channel.h"
#include "testing/editor/note_editor_test_support.h"

#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <ctime>

using namespace Qt::StringLiterals;

namespace {

// Feedback that does nothing: show drops its message and progress returns null, so no toast is
// built inside the timed paste.
class QuietToasts final : public tuvo::AddingToasts {
public:
  void show(const tuvo::ToastConfig &) override {}
  std::unique_ptr<tuvo::AddingProgress> progress(const QString &) override { return nullptr; }
};

// A clipboard held in memory. read always reports ok and hands out whatever the benchmark put in
// map, while write only adds up the size of the payload, so a copy made through this channel can't
// be read back from it.
class BenchChannel final : public tuvo::RichClipboardChannel {
public:
  QVariantMap map;
  qint64 written = 0;
  void write(const tuvo::RichClipboardMap &m) override { written += m.tuvo.size(); }
  tuvo::RichClipboardRead read() override { return {tuvo::RichClipboardRead::Status::ok, map, {}}; }
  std::optional<QString> plainText() override { return map.value(u"text"_s).toString(); }
};

// Milliseconds of CPU time used by the calling thread alone: work on other threads and time spent
// asleep don't count. Two readings can be subtracted only if both were taken on the same thread.
double pasteBenchCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

void BM_RichCopyTwentyImages(benchmark::State &state) {
  QTemporaryDir dir;
  tuvo::AttachmentStore store(dir.filePath(u"support"_s));
  tuvo::NoteClipSource note;
  note.markdown = true;
  // The division rounds down, so twenty images never exceed the limit for one copy. With a limit
  // of 24 MiB each is 1,258,291 bytes, 25,165,820 together, 4 below it.
  constexpr qint64 kEach = tuvo::RichClipboard::kMaxBytes / 20;
  for (int i = 0; i < 20; ++i) {
    QByteArray bytes(kEach, Qt::Uninitialized);
    // A seed per image gives each one different bytes, and the same ones on every run.
    QRandomGenerator gen(quint32(i + 1));
    gen.fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    const QString hash = QCoro::waitFor(store.saveBytes(bytes, u".png"_s));
    tuvo::ImageAttachment details;
    details.width = 1600;
    details.height = 1200;
    note.text += u"Picture "_s + QString::number(i) + u' ';
    // The length is read before the placeholder character is appended, so it is the index that
    // character will get. "Picture 0 " has 10 characters: the first image sits at 10, its line
    // break at 11, and the second image at 22.
    note.attachments.append(tuvo::Attachment(note.text.size(), hash, tuvo::randomBytes32(), u"image/png"_s,
                                             bytes.size(), std::nullopt, details));
    note.text += tuvo::kAttachmentChar;
    note.text += u'\n';
  }
  BenchChannel channel;
  double uiMs = 0;
  for (auto _ : state) {
    const double before = pasteBenchCpuMs();
    const auto start = std::chrono::steady_clock::now();
    QCoro::Task<tuvo::RichCopyOutcome> copy = tuvo::noteclip::copy(note, 0, note.text.size(), store, channel);
    const tuvo::RichCopyOutcome outcome = QCoro::waitFor(copy);
    const auto end = std::chrono::steady_clock::now();
    uiMs += pasteBenchCpuMs() - before;
    // With UseManualTime the reported time is what is set here, in seconds, once per iteration.
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    if (!outcome.copied) state.SkipWithError("the copy was refused");
  }
  state.counters["ui_thread_ms"] = benchmark::Counter(uiMs / double(state.iterations()));
  state.counters["copied_MiB"] = double(kEach * 20) / (1024.0 * 1024.0);
}
BENCHMARK(BM_RichCopyTwentyImages)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

QVariantMap megabyteOfHtml() {
  QString body;
  QString plain;
  // Only the HTML body's length ends the loop. The plain text grows beside it, without the
  // headings and list items.
  for (int i = 0; body.size() < 1'000'000; ++i) {
    if (i % 12 == 0) body += u"<h2>Section %1</h2>"_s.arg(i);
    // One arg call fills both places marked %1, the paragraph's number and its link.
    body += u"<p>Paragraph %1 with <b>bold</b>, <a href=\"https://example.com/p/%1\">a link</a> and <code>code</code> "
            u"in a longer sentence that reads like prose.</p>"_s.arg(i);
    if (i % 20 == 0) body += u"<ul><li>one</li><li>two</li></ul>"_s;
    plain += u"Paragraph %1 with bold, a link and code in a longer sentence that reads like prose.\n"_s.arg(i);
  }
  return {{u"html"_s, u"<html><body>"_s + body + u"</body></html>"_s}, {u"text"_s, plain}};
}

void BM_PasteMegabyteOfHtml(benchmark::State &state) {
  BenchChannel channel;
  channel.map = megabyteOfHtml();
  double uiMs = 0;
  for (auto _ : state) {
    // A fresh editor for each iteration, so every paste meets the same short note and not the
    // result of the paste before.
    state.PauseTiming();
    tuvo::testing::EditorFixture fixture;
    fixture.open(u"Reading list\n"_s);
    // "Reading list" and its line break are 13 characters, so the caret stands at the very end, on
    // the empty second line.
    fixture.caret(13);
    tuvo::MediaAdding adding(*fixture.editor, std::make_shared<QuietToasts>());
    tuvo::NotePastePorts ports;
    ports.channel = &channel;
    tuvo::NotePaste paste(*fixture.editor, adding, std::make_shared<QuietToasts>(), ports);
    state.ResumeTiming();
    const double before = pasteBenchCpuMs();
    const auto start = std::chrono::steady_clock::now();
    QCoro::Task<tuvo::PasteRoute> task = paste.paste(tuvo::SelectionCause::keyboard);
    const tuvo::PasteRoute route = QCoro::waitFor(task);
    const auto end = std::chrono::steady_clock::now();
    uiMs += pasteBenchCpuMs() - before;
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    // The length alone would not prove the route: the plain text is itself over 500,000
    // characters, so pasting it would pass that test without any HTML being converted.
    if (route != tuvo::PasteRoute::blocks || fixture.editor->value().text.size() < 100'000)
      state.SkipWithError("the HTML was not pasted as blocks");
  }
  state.counters["ui_thread_ms"] = benchmark::Counter(uiMs / double(state.iterations()));
}
BENCHMARK(BM_PasteMegabyteOfHtml)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
