// A very long note in the running application: its first screen comes promptly and the keys
// typed while it opens all reach it.
#include "app/views/testdata/in_process_app.h"

#include "editor/field/views/editor_text_field.h"
#include "editor/markdown/styling/note_text_controller.h"
#include "editor/note/checklist_taps.h"
#include "editor/note/note_editor_core.h"
#include "editor/note/views/note_editor.h"
#include "model/note_store.h"
#include "tasks/task_list_controller.h"
#include "tasks/task_tracker.h"
#include "testing/child_run.h"
#include "ui/home/home_workspace.h"
#include "ui/home/views/home_workspace_view.h"
#include "ui/home/views/panes_area.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QTimer>
#include <QWindow>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <numeric>
#include <vector>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tuvo {
namespace {

// Mostly prose, as a long journal or a pasted log is, with a calculation now and then.
QString bigNote(int lines) {
  static const char16_t *const kLines[] = {u"Groceries for the week and the weekend",
                                           u"Meeting notes: plan the trip to the coast",
                                           u"Remember to water the plants on Sunday",
                                           u"Called the bank about the new card",
                                           u"Coffee: 12.40"};
  QString text = u"Journal"_s;
  for (int i = 0; i < lines; ++i) text += u'\n' + QString::fromUtf16(kLines[i % 5]);
  return text;
}

// A million lines of plain prose, as a pasted log or a years-long journal is.
QString plainNote(int lines) {
  static const char16_t *const kLines[] = {u"Groceries for the week and the weekend",
                                           u"Meeting notes: plan the trip to the coast",
                                           u"Remember to water the plants on Sunday",
                                           u"Called the bank about the new card"};
  QString text = u"Journal"_s;
  for (int i = 0; i < lines; ++i) text += u'\n' + QString::fromUtf16(kLines[i % 4]);
  return text;
}

// The process's resident size now, in MiB.
qint64 residentMiB() {
  QFile status(u"/proc/self/status"_s);
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray &line : status.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong() / 1024;
  return 0;
}

class AppBigNoteTest : public InProcessAppTest {
protected:
  // Opens the note with `typed` queued as keys, as the window system queues keys typed at
  // once: each goes where the focus is when its turn comes. Gives the editor and the time to
  // its first screen.
  std::pair<NoteEditor *, qint64> openTyping(const QString &id, const QString &typed) {
    QWindow *window = app->homeView()->window()->windowHandle();
    EXPECT_NE(window, nullptr);
    QElapsedTimer timer;
    timer.start();
    app->home()->openNoteById(id);
    for (const QChar c : typed) {
      const int key = Qt::Key_A + (c.unicode() - u'a');
      QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, QString(c)));
      QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, QString(c)));
    }
    NoteEditor *editor = nullptr;
    waitUntil([&] {
      editor = qobject_cast<NoteEditor *>(app->homeView()->panesArea()->editorOf(id));
      return editor && editor->isVisible() && editor->textField().caretRectFor({0}).has_value();
    });
    return {editor, timer.elapsed()};
  }

  // Whether the editor's whole-text work ends within two minutes.
  static bool settles(NoteEditor &editor) {
    QElapsedTimer working;
    working.start();
    while (!editor.controller().settled() && working.elapsed() < 120'000) spinEvents(50);
    return editor.controller().settled();
  }

  // Idle a moment, and on until the field has readied its text for the next key and no
  // long note's first tasks read runs: on a loaded machine either can outlast the moment.
  void idleUntilReadied(NoteEditor &editor) {
    spinEvents(500);
    const TaskTracker &tracker = app->home()->taskController()->tracker();
    QElapsedTimer waited;
    waited.start();
    while ((editor.textField().isReadyingForNextKey() || tracker.firstReadsRunning() > 0) && waited.elapsed() < 60'000)
      spinEvents(20);
  }

  struct Middle {
    NoteEditor *editor = nullptr;  // none when the note did not open or its work did not end
    QString text;
    qsizetype caret = 0;
  };
  // Plain lines (a million unless told) opened, their whole-text work done and the caret at the
  // end of a line in their middle.
  Middle openPlainLinesAtTheirMiddle(int lines = 1'000'000) {
    const Note note = app->notes().createNote(plainNote(lines));
    NoteEditor *editor = openTyping(note->id, {}).first;
    if (!editor || !settles(*editor)) return {};
    Middle middle{editor, editor->core().value().text, 0};
    middle.caret = middle.text.indexOf(u'\n', middle.text.size() / 2);
    editor->core().setSelection(markdown::EditorSelection::caret(middle.caret));
    spinEvents(100);
    return middle;
  }

  // Types "d" into the window: the milliseconds from its event to its frame painted.
  qint64 typeToFrame() {
    QWindow *window = app->homeView()->window()->windowHandle();
    QElapsedTimer key;
    key.start();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_D, Qt::NoModifier, u"d"_s);
    QCoreApplication::sendEvent(window, &press);
    QCoreApplication::sendPostedEvents();
    app->homeView()->window()->repaint();
    return key.elapsed();
  }
};

TEST_F(AppBigNoteTest, ItsFirstScreenComesPromptlyAndKeysTypedAsItOpensAllArrive) {
  const Note note = app->notes().createNote(bigNote(100'000));
  const QString typed = u"xyz"_s;
  const auto [editor, firstScreen] = openTyping(note->id, typed);
  RecordProperty("first_screen_ms", int(firstScreen));
  ASSERT_NE(editor, nullptr);
  waitUntil([&] { return editor->core().value().text.contains(typed); });
  // A guard against a freeze, not the speed goal (bench/big_note_open_bench holds that): wide
  // enough for a loaded two-core machine.
  EXPECT_LT(firstScreen, 30000) << "the first screen of a 100 000-line note took " << firstScreen << " ms";
}

TEST_F(AppBigNoteTest, AMillionPlainLinesOpenAtOnceAndTheKeysTypedMeanwhileAreStoredInOrder) {
  const QString body = plainNote(1'000'000);
  const Note note = app->notes().createNote(body);
  const QString typed = u"qwerty"_s;
  const auto [editor, firstScreen] = openTyping(note->id, typed);
  ASSERT_NE(editor, nullptr);
  RecordProperty("first_screen_ms", int(firstScreen));
  const auto stored = [&] {
    const std::optional<Note> now = app->notes().findNote(note->id);
    return now ? (*now)->body : QString();
  };
  // The caret opens at the end of the note, below a blank line the editor keeps there.
  waitUntil([&] { return stored().endsWith(typed); });
  const QString now = stored();
  ASSERT_TRUE(now.startsWith(body)) << "the keys went in before the end";
  const QStringView between = QStringView(now).mid(body.size(), now.size() - body.size() - typed.size());
  EXPECT_TRUE(between.count(u'\n') == between.size() && between.size() <= 2) << between.toString().toStdString();
  // A guard against a freeze, not the speed goal (bench/big_note_open_bench holds that).
  EXPECT_LT(firstScreen, 10000) << "the first screen of a 1 000 000-line note took " << firstScreen << " ms";
}

// Closing a note whose whole-text work still runs on the workers stops that work: the pool
// is idle at once, and nothing of it reaches the note opened next.
TEST_F(AppBigNoteTest, ANoteLeftAtOnceStopsItsWorkersAndTheNextNoteGetsNothingOfThem) {
  const Note big = app->notes().createNote(plainNote(1'000'000));
  const Note next = app->notes().createNote(u"Shopping\nMilk and bread"_s);
  const auto [editor, firstScreen] = openTyping(big->id, {});
  ASSERT_NE(editor, nullptr);
  ASSERT_FALSE(editor->controller().settled()) << "the whole-text work ended before the note was left";
  app->home()->openNoteById(next->id);
  NoteEditor *shown = nullptr;
  waitUntil([&] {
    shown = qobject_cast<NoteEditor *>(app->homeView()->panesArea()->editorOf(next->id));
    return shown && shown->isVisible();
  });
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(app->homeView()->panesArea()->editorOf(big->id), nullptr);
  // The editor left goes as the window's event loop would take it.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // What is left of the work once the note is gone: a chunk of lines at most.
  QElapsedTimer left;
  left.start();
  const bool idle = markdown::longNoteWorkers().waitForDone(5000);
  RecordProperty("workers_after_close_ms", int(left.elapsed()));
  EXPECT_TRUE(idle) << "the workers of the note left still ran 5 s later";
  // The whole work runs for over ten seconds; a chunk and the memory's return take a few hundred
  // milliseconds, more when other tests share the cores.
  EXPECT_LT(left.elapsed(), 3000) << "the workers of the note left ran on for " << left.elapsed() << " ms";
  spinEvents(200);
  // The editor keeps a blank line below a note's last line.
  EXPECT_EQ(shown->controller().text().trimmed(), next->body);
  EXPECT_TRUE(shown->controller().settled());
  EXPECT_EQ(app->notes().findNote(big->id).value()->body, big->body);
}

// Until a long note's whole parse is made its first screen reads two windows, its start and
// its end; a reader of what lies between waits for the whole parse rather than go wrong.
TEST_F(AppBigNoteTest, ReadersOfTheMiddleOfALongNoteWaitForItsWholeParse) {
  const QString head = u"Journal\n- [ ] water the plants\n\n"_s;
  const QString middle = u"\n\n- [ ] call the plumber\n- [x] pay the rent\n\n| a | b |\n| - | - |\n| 1 | 2 |\n\n"_s;
  const QString body = head + plainNote(500'000) + middle + plainNote(500'000);
  const qsizetype tableStart = body.indexOf(u"| a |");
  const qsizetype tableEnd = body.indexOf(u"| 2 |") + 5;
  const Note note = app->notes().createNote(body);
  const auto [editor, firstScreen] = openTyping(note->id, {});
  ASSERT_NE(editor, nullptr);
  ASSERT_FALSE(editor->controller().settled()) << "the whole parse was there before the readers asked";

  // The whole checklist counts, not the windows' part of it.
  const ChecklistProgress progress = editor->checklistProgress();
  EXPECT_EQ(progress.total, 3);
  EXPECT_EQ(progress.done, 1);

  // A caret put inside the table in the middle leaves it, as the caret does in any table.
  editor->core().setSelection(markdown::EditorSelection::caret(tableStart + 3));
  const qsizetype caret = editor->core().value().selection.base;
  EXPECT_TRUE(caret <= tableStart || caret >= tableEnd) << "the caret stayed inside the table at " << caret;
}

// A key typed in the middle of a long note of plain lines, once their whole-text work is done:
// it reaches the note, and the parse made for it is made anew from near the key, not from the
// top of the one long paragraph the lines are. A tenth of a million lines is as long a
// paragraph for that and lays out in a tenth of the time.
TEST_F(AppBigNoteTest, AKeyInTheMiddleOfALongNoteOfPlainLinesIsParsedFromNearIt) {
  const auto [editor, text, caret] = openPlainLinesAtTheirMiddle(100'000);
  ASSERT_NE(editor, nullptr);
  const markdown::ParsedNotePtr before = editor->controller().parsedNote(text);

  RecordProperty("key_to_frame_ms", int(typeToFrame()));

  const QString now = editor->core().value().text;
  ASSERT_EQ(now, QString(text).insert(caret, u'd'));
  const markdown::ParsedNotePtr after = editor->controller().parsedNote(now);
  const std::optional<ChangedRange> stretch = editor->controller().parseStretch(before, after);
  ASSERT_TRUE(stretch.has_value());
  const qsizetype linesAbove = QStringView(now).mid(stretch->start, caret - stretch->start).count(u'\n');
  EXPECT_LE(linesAbove, 17) << "the key's parse began " << linesAbove << " lines above it";
  EXPECT_LE(stretch->newEnd - caret, 40 * 20) << "the key's parse ran on to " << stretch->newEnd;
}

// The pages this thread has faulted in so far.
long faultsOfThisThread() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_minflt;
}

// Keys in the middle of a million plain lines (the 40 MB text is what makes a fresh copy of
// it costly: about 19,500 pages faulted in a key, which was most of a key's time). One opening
// serves both halves, the note's whole-text work being most of this test's time.
//
// First the first keys, the window idle a moment before each: the field's text was readied for
// them between keys, so none writes the field a fresh copy faulted in page by page. What the
// editor hands the store, the text without its held blank line, is such a copy at the first
// key; later keys write their edit into the buffer of a copy reported before, and only one of
// them finds that buffer still held (the first copy outlives its key) and maps a fresh one.
//
// Then keys typed one after another: each one's copy of the text is written into memory an
// earlier key's copy had mapped, not into fresh memory.
TEST_F(AppBigNoteTest, KeysInAMillionPlainLinesWriteIntoMemoryMappedBefore) {
  const auto [editor, text, caret] = openPlainLinesAtTheirMiddle();
  ASSERT_NE(editor, nullptr);
  const long textPages = long(text.size() * sizeof(QChar) / 4096);
  {
    SCOPED_TRACE("the first keys, idle before each");
    constexpr int kKeys = 6;
    std::vector<long> faults;
    for (int i = 0; i < kKeys; ++i) {
      idleUntilReadied(*editor);
      const long before = faultsOfThisThread();
      (void)typeToFrame();
      faults.push_back(faultsOfThisThread() - before);
    }
    RecordProperty("first_key_faults", int(faults[0]));
    const long later = std::accumulate(faults.begin() + 1, faults.end(), 0L);
    RecordProperty("later_keys_faults", int(later));
    ASSERT_EQ(editor->core().value().text, QString(text).insert(caret, QString(kKeys, u'd')));
    EXPECT_LT(faults[0], textPages + 4000) << "the first key faulted in " << faults[0]
                                           << " pages, a copy of the text is " << textPages;
    EXPECT_LT(later, textPages + 4000) << "keys 2 to " << kKeys << " faulted in " << later
                                       << " pages, a copy of the text is " << textPages;
    for (int i = 3; i < kKeys; ++i)
      EXPECT_LT(faults[i], 4000) << "key " << i + 1 << " faulted in " << faults[i] << " pages";
  }
  {
    SCOPED_TRACE("keys one after another");
    // The first keys map the copies the later ones write into.
    for (int i = 0; i < 3; ++i) (void)typeToFrame();
    spinEvents(100);
    // The median key: a save of the note may fall on one of them.
    constexpr int kKeys = 7;
    std::vector<long> faults;
    for (int i = 0; i < kKeys; ++i) {
      const long before = faultsOfThisThread();
      (void)typeToFrame();
      faults.push_back(faultsOfThisThread() - before);
    }
    std::sort(faults.begin(), faults.end());
    const long median = faults[kKeys / 2];
    RecordProperty("faults_per_key", int(median));
    ASSERT_EQ(editor->core().value().text, QString(text).insert(caret, QString(6 + 3 + kKeys, u'd')));
    EXPECT_LT(median, 4000) << "a key faulted in " << median << " pages";
  }
}

// The longest gap between 1 ms ticks of the interface thread while it watches: as wall time,
// and as the thread's own processor time, which other processes on a shared machine don't add to.
class StallWatch {
public:
  StallWatch() {
    m_ticker.setInterval(1);
    QObject::connect(&m_ticker, &QTimer::timeout, &m_ticker, [this] { tick(); });
    m_since.start();
    m_cpuSince = threadCpuNs();
    m_ticker.start();
  }
  [[nodiscard]] qint64 longestMs() {
    tick();
    return m_longest / 1'000'000;
  }
  [[nodiscard]] qint64 longestWorkMs() {
    tick();
    return m_longestWork / 1'000'000;
  }

private:
  static qint64 threadCpuNs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
  }
  void tick() {
    const qint64 cpu = threadCpuNs();
    m_longest = std::max(m_longest, m_since.nsecsElapsed());
    m_longestWork = std::max(m_longestWork, cpu - m_cpuSince);
    m_since.restart();
    m_cpuSince = cpu;
  }
  QTimer m_ticker;
  QElapsedTimer m_since;
  qint64 m_cpuSince = 0;
  qint64 m_longest = 0;
  qint64 m_longestWork = 0;
};

// A million lines, one in five a calculation: once its first screen shows, the whole
// evaluation never holds the window for long and in the end the last line has its result;
// a key typed then reaches the note.
TEST_F(AppBigNoteTest, AMillionLineCalculationNoteNeverHoldsTheWindowWhileItIsEvaluated) {
  const QString body = bigNote(1'000'000);
  const Note note = app->notes().createNote(body);
  const auto opened = openTyping(note->id, {});
  NoteEditor *const editor = opened.first;
  ASSERT_NE(editor, nullptr);
  RecordProperty("first_screen_ms", int(opened.second));
  const int lastLine = int(body.count(u'\n'));
  ASSERT_TRUE(body.endsWith(u"Coffee: 12.40"_s));
  const auto evaluated = [&] { return editor->core().calcResult().lines.contains(lastLine); };
  ASSERT_FALSE(evaluated()) << "the whole evaluation ended before the first screen";
  StallWatch watch;
  QElapsedTimer whole;
  whole.start();
  while (!evaluated() && whole.elapsed() < 300'000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  const qint64 longest = watch.longestMs();
  const qint64 longestWork = watch.longestWorkMs();
  RecordProperty("evaluation_ms", int(whole.elapsed()));
  RecordProperty("longest_stall_ms", int(longest));
  RecordProperty("longest_work_ms", int(longestWork));
  std::printf("evaluated in %lld ms, longest stall %lld ms (%lld ms of the thread's own work)\n",
              static_cast<long long>(whole.elapsed()), static_cast<long long>(longest),
              static_cast<long long>(longestWork));
  ASSERT_TRUE(evaluated());
  EXPECT_EQ(editor->core().calcResult().lines.value(lastLine).display, u"12.40"_s);
  // Goal 16 ms a step (about 30 here); slices on this thread held it 140–190 ms at their start
  // and end. The thread's own work is bounded tightly; the wall-clock gap, which a loaded machine
  // stretches, only loosely, to catch a wait on the workers.
  EXPECT_LT(longestWork, 100) << "the window's thread worked " << longestWork << " ms at once while the note was evaluated";
  EXPECT_LT(longest, 500) << "the window was held " << longest << " ms while the note was evaluated";

  // A key typed now, from its event to its frame painted.
  const qint64 keyMs = typeToFrame();
  RecordProperty("key_to_frame_ms", int(keyMs));
  std::printf("a key after the evaluation: %lld ms to its frame\n", static_cast<long long>(keyMs));
  EXPECT_TRUE(editor->core().value().text.endsWith(u"d"_s));
  // A guard against a freeze, not the goal.
  EXPECT_LT(keyMs, 3000) << "a key took " << keyMs << " ms to its frame";
}

class AppBigNoteMemoryChild : public AppBigNoteTest {};

// Run by AppBigNoteMemory in a process of its own, whose heap no earlier test has grown:
// what opening a million-line note adds to the resident size once its work is done.
TEST_F(AppBigNoteMemoryChild, OpensOnce) {
  if (!qEnvironmentVariableIsSet("TUVO_BIGNOTE_MEMORY")) GTEST_SKIP() << "run by AppBigNoteMemory";
  const Note note = app->notes().createNote(plainNote(1'000'000));
  const qint64 before = residentMiB();
  NoteEditor *editor = openTyping(note->id, {}).first;
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(settles(*editor));
  idleUntilReadied(*editor);
  std::printf("opened %lld MiB\n", static_cast<long long>(residentMiB() - before));
  std::fflush(stdout);
}

// What a long note's first parse on a worker freed goes back to the system once the work is
// done, rather than stay with the worker's thread for the life of the process.
TEST(AppBigNoteMemory, TheMemoryOfAMillionLinesFirstParseIsGivenBackOnceItsWorkIsDone) {
  const testing::ChildRun run =
      testing::runThisProgram(u"AppBigNoteMemoryChild.*"_s, {{"TUVO_BIGNOTE_MEMORY", "1"}}, 180s, 3LL << 30);
  const std::string output = run.output.toStdString();
  ASSERT_EQ(run.exitCode, 0) << output;
  const QRegularExpressionMatch opened = QRegularExpression(u"opened (-?\\d+) MiB"_s).match(QString::fromUtf8(run.output));
  ASSERT_TRUE(opened.hasMatch()) << output;
  RecordProperty("opened_mib", opened.captured(1).toInt());
  // Kept without the give-back: about 400 MiB; with it about 310 (the note's text in the
  // editor, its parse, its links and its calculation reading).
  EXPECT_LT(opened.captured(1).toInt(), 360) << output;
}

}  // namespace
}  // namespace tuvo
