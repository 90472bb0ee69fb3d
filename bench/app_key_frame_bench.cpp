// A key to the painted frame in the whole running application: the built tuvo-notes on a
// private X server with a window manager, 10,000 notes in its store and a note of 10 KB, 100 KB
// or 1 MB open, typed into with real X keys (words, Backspace, Enter), each key timed from its
// press to the first image the app puts to the server after it (frame_put_shim stamps every
// put). The same keys then go to the note editor alone in a window of its own on the same
// display (this program started with --editor-window), the editor's own share. Beside each:
// the run time of the program's interface thread per key, including what comes after the frame.
// Goals on one core: p95 <= 8 ms at 100 KB, <= 16 ms at 1 MB.
// TUVO_BENCH_APP names another build's tuvo-notes to time instead of this build's;
// TUVO_BENCH_KEY_LOG a file for each key's time.
#include "note_editor_rig.h"
#include "notes_settings_file.h"
#include "testing/journeys/journey.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <limits>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#ifndef TUVO_FRAME_SHIM
#define TUVO_FRAME_SHIM ""
#endif

namespace {

using namespace tuvo;
using journeys::Journey;

constexpr int kStoreNotes = 10'000;
constexpr int kKeys = 200;

std::int64_t monotonicNs() {
  timespec at{};
  ::clock_gettime(CLOCK_MONOTONIC, &at);
  return std::int64_t(at.tv_sec) * 1'000'000'000 + at.tv_nsec;
}

// The pipe the shim writes its stamps to; held open for reading and writing so that a writer
// never meets a pipe without a reader.
class FramePipe {
public:
  FramePipe() {
    m_path = m_dir.filePath(QStringLiteral("frames"));
    if (::mkfifo(QFile::encodeName(m_path).constData(), 0600) == 0)
      m_fd = ::open(QFile::encodeName(m_path).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  }
  ~FramePipe() {
    if (m_fd >= 0) ::close(m_fd);
  }
  FramePipe(const FramePipe &) = delete;
  FramePipe &operator=(const FramePipe &) = delete;

  [[nodiscard]] bool isOpen() const { return m_fd >= 0; }
  [[nodiscard]] const QString &path() const { return m_path; }

  // The first stamp at or after `since`, waited for up to `ms`; older ones are dropped.
  std::optional<std::int64_t> firstAfter(std::int64_t since, int ms) {
    const std::int64_t deadline = monotonicNs() + std::int64_t(ms) * 1'000'000;
    for (;;) {
      std::int64_t stamp = 0;
      while (::read(m_fd, &stamp, sizeof stamp) == ssize_t(sizeof stamp))
        if (stamp >= since) return stamp;
      const std::int64_t left = deadline - monotonicNs();
      if (left <= 0) return std::nullopt;
      pollfd wait{m_fd, POLLIN, 0};
      ::poll(&wait, 1, int(left / 1'000'000) + 1);
    }
  }
  // Waits `ms`, dropping whatever the app puts meanwhile (the rest of a frame, a late repaint).
  void quiet(int ms) { firstAfter(std::numeric_limits<std::int64_t>::max(), ms); }

private:
  QTemporaryDir m_dir;
  QString m_path;
  int m_fd = -1;
};

// X key codes of the keys typed (the server's keyboard: evdev code + 8).
constexpr std::uint8_t kBackspace = 22, kReturn = 36, kSpace = 65;
std::uint8_t keycodeOf(char letter) {
  static const char *const kRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  static const std::uint8_t kRowStarts[] = {24, 38, 52};
  for (int row = 0; row < 3; ++row)
    if (const char *at = std::strchr(kRows[row], letter)) return std::uint8_t(kRowStarts[row] + (at - kRows[row]));
  return kSpace;
}

// Words with a space after each, an Enter after every seventh word and a Backspace taking
// back a letter in every fifth.
std::vector<std::uint8_t> keyPlan(int count) {
  static const char *const kWords[] = {"the", "quick", "brown", "fox", "jumps", "over", "lazy", "dog", "and", "runs"};
  std::vector<std::uint8_t> keys;
  for (int word = 0; int(keys.size()) < count; ++word) {
    const char *text = kWords[word % 10];
    for (const char *c = text; *c; ++c) keys.push_back(keycodeOf(*c));
    if (word % 5 == 4) keys.push_back(kBackspace);
    keys.push_back(word % 7 == 6 ? kReturn : kSpace);
  }
  keys.resize(std::size_t(count));
  return keys;
}

// One key pressed and let go; the milliseconds to the next put image, or none within a second.
std::optional<double> keyToFrame(journeys::XDisplay &x, FramePipe &frames, std::uint8_t key) {
  const std::int64_t pressed = monotonicNs();
  x.pressChord({key});
  const std::optional<std::int64_t> put = frames.firstAfter(pressed, 1000);
  if (!put) return std::nullopt;
  return double(*put - pressed) / 1e6;
}

// A person typing fast: the next key 40 ms after a frame, and a pause of 300 ms (past the
// store's quiet time before it writes) after every twentieth key.
void settleAfterKey(FramePipe &frames, int index) { frames.quiet(index % 20 == 19 ? 300 : 40); }

// The time the process's main (interface) thread has run, in nanoseconds.
double mainThreadRunNs(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/task/%1/schedstat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return 0;
  return stat.readAll().split(' ').value(0).toDouble();
}

struct Quantiles {
  double p50 = 0, p95 = 0, max = 0;
};
Quantiles quantilesOf(std::vector<double> samples) {
  if (samples.empty()) return {};
  std::sort(samples.begin(), samples.end());
  const auto at = [&](int percent) { return samples[std::min(samples.size() - 1, samples.size() * std::size_t(percent) / 100)]; };
  return {at(50), at(95), samples.back()};
}

// The store of 10,000 notes with the opened note first and selected.
QByteArray settingsWithOpenNote(const QString &body) {
  const QString id = QStringLiteral("a0000000-0000-4000-8000-000000000001");
  QByteArray text = settingsFileWithNotes(kStoreNotes - 1);
  QByteArray quoted = QJsonDocument(QJsonArray{body}).toJson(QJsonDocument::Compact);
  quoted = quoted.mid(1, quoted.size() - 2);
  const QByteArray note = R"({"id":")" + id.toLatin1() + R"(","body":)" + quoted +
                          R"(,"createdAt":1700000060000,"updatedAt":1700000060000},)";
  text.replace(R"("notes":[)", R"("notes":[)" + note);
  text.replace(R"({"onboarding.v1":1,)", R"({"onboarding.v1":1,"selectedNote.v1":")" + id.toLatin1() + R"(",)");
  return text;
}

// Clicks into the text at `inWindow` and goes to that line's end, then lets the window settle.
void placeCaret(Journey &j, uint32_t window, const QPoint &inWindow, FramePipe &frames) {
  j.x().click(j.x().geometry(window).topLeft() + inWindow);
  j.x().waitButtonsUp();
  frames.quiet(300);
  j.x().pressChord({115});  // End
  frames.quiet(500);
}

std::vector<double> typeKeys(Journey &j, FramePipe &frames, int &missed) {
  std::vector<double> samples;
  const std::vector<std::uint8_t> keys = keyPlan(kKeys);
  for (int i = 0; i < int(keys.size()); ++i) {
    const std::optional<double> ms = keyToFrame(j.x(), frames, keys[std::size_t(i)]);
    if (ms) samples.push_back(*ms);
    else ++missed;
    settleAfterKey(frames, i);
  }
  return samples;
}

// The note editor alone, this program started again on the journey's display.
std::vector<double> editorAlone(Journey &j, FramePipe &frames, qsizetype size, int &missed, double &cpuMsPerKey) {
  QProcess *editor = j.startHelper(QCoreApplication::applicationFilePath(),
                                   {QStringLiteral("--editor-window"), QString::number(size)});
  if (!editor) return {};
  std::optional<uint32_t> window;
  j.waitUntil([&] { return (window = j.x().windowOf(editor->processId())).has_value(); }, 60000);
  if (!window) return {};
  frames.quiet(1500);
  placeCaret(j, *window, QPoint(300, 300), frames);
  const double ranBefore = mainThreadRunNs(editor->processId());
  std::vector<double> samples = typeKeys(j, frames, missed);
  cpuMsPerKey = (mainThreadRunNs(editor->processId()) - ranBefore) / 1e6 / kKeys;
  j.stopHelper(editor);
  return samples;
}

void BM_AppKeyToFrame(benchmark::State &state) {
  const qsizetype size = state.range(0) * 1000;
  if (!QFile::exists(QStringLiteral(TUVO_FRAME_SHIM))) {
    state.SkipWithError("frame_put_shim is not built");
    return;
  }
  Journey j(QStringLiteral("app-key-frame-%1").arg(state.range(0)), {}, 900);
  if (!j.start()) {
    state.SkipWithError("the display did not come up");
    return;
  }
  const QString body = bench::markdownNote(size);
  const QString data = j.homeFolder("data") + QStringLiteral("/tuvo-notes");
  QDir().mkpath(data);
  QFile settings(data + QStringLiteral("/tuvo-notes.json"));
  const QByteArray settingsText = settingsWithOpenNote(body);
  if (!settings.open(QIODevice::WriteOnly) || settings.write(settingsText) != settingsText.size()) {
    state.SkipWithError("cannot write the settings file");
    return;
  }
  settings.close();
  FramePipe frames;
  if (!frames.isOpen()) {
    state.SkipWithError("no pipe for the frames");
    return;
  }
  j.setEnvironment(QStringLiteral("LD_PRELOAD"), QStringLiteral(TUVO_FRAME_SHIM));
  j.setEnvironment(QStringLiteral("TUVO_FRAME_PIPE"), frames.path());
  if (const QString other = qEnvironmentVariable("TUVO_BENCH_APP"); !other.isEmpty()) j.setProgram(other);
  if (!j.startApp()) {
    state.SkipWithError("the app did not start");
    return;
  }
  frames.quiet(2000);
  // The editor's text column, a few lines under the title.
  const QRect window = j.windowRect();
  placeCaret(j, j.window(), QPoint(window.width() * 3 / 5, 300), frames);

  int missed = 0;
  std::vector<double> samples;
  const std::vector<std::uint8_t> keys = keyPlan(int(state.max_iterations));
  int i = 0;
  const double ranBefore = mainThreadRunNs(j.app().processId());
  // TUVO_BENCH_KEY_LOG names a file that gets a line a key: its index, X key code and time.
  QFile keyLog(qEnvironmentVariable("TUVO_BENCH_KEY_LOG"));
  if (!keyLog.fileName().isEmpty()) (void)keyLog.open(QIODevice::Append | QIODevice::Text);
  for (auto _ : state) {
    const std::optional<double> ms = keyToFrame(j.x(), frames, keys[std::size_t(i)]);
    if (ms) samples.push_back(*ms);
    else ++missed;
    if (keyLog.isOpen())
      keyLog.write(QStringLiteral("%1 kb:%2 key %3 code %4 %5 ms\n")
                       .arg(j.app().processId())
                       .arg(state.range(0))
                       .arg(i)
                       .arg(keys[std::size_t(i)])
                       .arg(ms.value_or(-1), 0, 'f', 2)
                       .toUtf8());
    state.SetIterationTime(ms.value_or(1000.0) / 1e3);
    settleAfterKey(frames, i++);
  }
  const double appCpuMsPerKey = (mainThreadRunNs(j.app().processId()) - ranBefore) / 1e6 / double(samples.size() + missed);
  j.waitStoreQuiet();
  const QString stored = j.stored().selectedBody();
  state.counters["typed_into_note"] = stored.size() > body.size() && stored.contains(QStringLiteral("quick")) ? 1 : 0;
  j.endApp();

  int editorMissed = 0;
  j.setEnvironment(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  const Quantiles app = quantilesOf(samples);
  double editorCpuMsPerKey = 0;
  const Quantiles editor = quantilesOf(editorAlone(j, frames, size, editorMissed, editorCpuMsPerKey));
  state.counters["p50_ms"] = app.p50;
  state.counters["p95_ms"] = app.p95;
  state.counters["max_ms"] = app.max;
  state.counters["editor_p50_ms"] = editor.p50;
  state.counters["editor_p95_ms"] = editor.p95;
  state.counters["missed"] = missed + editorMissed;
  state.counters["ui_cpu_ms_per_key"] = appCpuMsPerKey;
  state.counters["editor_cpu_ms_per_key"] = editorCpuMsPerKey;
  state.counters["notes"] = kStoreNotes;
  std::printf("%6lld KB note, %d notes: app p50 %.2f / p95 %.2f ms (max %.1f, interface thread %.2f ms a key); "
              "editor alone p50 %.2f / p95 %.2f ms (%.2f ms a key)\n",
              static_cast<long long>(state.range(0)), kStoreNotes, app.p50, app.p95, app.max, appCpuMsPerKey, editor.p50,
              editor.p95, editorCpuMsPerKey);
}
BENCHMARK(BM_AppKeyToFrame)->ArgName("kb")->Arg(10)->Arg(100)->Arg(1000)->Iterations(kKeys)->UseManualTime()->Unit(
    benchmark::kMillisecond);

// The editor window on its own: started on the journey's display, it runs until stopped.
int editorWindow(int argc, char **argv, qsizetype size) {
  QApplication app(argc, argv);
  bench::EditorBench rig(bench::markdownNote(size), 0);
  rig.editor->setWindowTitle(QStringLiteral("editor alone"));
  return QApplication::exec();
}

}  // namespace

int main(int argc, char **argv) {
  if (argc == 3 && std::strcmp(argv[1], "--editor-window") == 0) return editorWindow(argc, argv, std::atoll(argv[2]));
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
