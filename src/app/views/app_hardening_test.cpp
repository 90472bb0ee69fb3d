// What the running application keeps on disk stays this user's alone.
#include "app/views/testdata/in_process_app.h"

#include "app/process_end.h"

#include "attachments/attachment_store.h"
#include "attachments/images/testdata/image_fixtures.h"
#include "editor/field/field_clipboard.h"
#include "editor/field/views/editor_text_field.h"
#include "editor/note/note_editor_core.h"
#include "editor/note/views/note_editor.h"
#include "kit/toast_center.h"
#include "kit/views/toast_view.h"
#include "model/note_store.h"
#include "testing/app_process.h"
#include "testing/child_run.h"
#include "testing/clocks.h"
#include "testing/other_user.h"
#include "testing/voice/await_task.h"
#include "ui/home/home_workspace.h"
#include "ui/home/views/home_workspace_view.h"
#include "ui/home/views/panes_area.h"

#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMimeData>
#include <QRegularExpression>
#include <QTest>
#include <QThreadPool>

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>

#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tuvo {
namespace {

int modeOf(const QString &path) {
  struct stat info {};
  return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

void writeWithMode(const QString &path, const QByteArray &bytes, int mode) {
  ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
  file.close();
  ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
}

const QString kBlob = u"images/ab/ab"_s + QString(62, u'0') + u".png"_s;

// A data folder as an earlier version left it: folders 0755, files 0644, and links to a file
// and a folder outside that must be left as they are.
class AppPrivateFilesTest : public InProcessAppTest {
protected:
  void adjustOptions(AppEntryOptions &) override {
    support = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    writeWithMode(support + u'/' + kBlob, "png", 0644);
    writeWithMode(support + u"/tuvo-docs/n1.json.damaged-20200101-000000"_s, "{}", 0644);
    writeWithMode(support + u"/models/noise/model.onnx"_s, "onnx", 0664);
    writeWithMode(outside.filePath(u"shared.txt"_s), "shared", 0644);
    for (const QString &folder : {support, support + u"/images"_s, support + u"/images/ab"_s, support + u"/tuvo-docs"_s,
                                 support + u"/models"_s, support + u"/models/noise"_s})
      ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    ASSERT_TRUE(QFile::link(outside.filePath(u"shared.txt"_s), support + u"/images/ab/link"_s));
    writeWithMode(outside.filePath(u"folder/inside.txt"_s), "shared too", 0644);
    ASSERT_EQ(::chmod(QFile::encodeName(outside.filePath(u"folder"_s)).constData(), 0755), 0);
    ASSERT_TRUE(QFile::link(outside.filePath(u"folder"_s), support + u"/linked-folder"_s));
  }
  QString support;
  QTemporaryDir outside;
};

TEST_F(AppPrivateFilesTest, EarlierFilesAreNarrowedAtStartAndNewBlobsArePrivate) {
  struct Row {
    QString path;
    int mode;
  };
  const Row rows[] = {{u""_s, 0700},           {u"images"_s, 0700},         {u"images/ab"_s, 0700},
                      {kBlob, 0600},           {u"tuvo-docs"_s, 0700},      {u"tuvo-docs/n1.json.damaged-20200101-000000"_s, 0600},
                      {u"models/noise"_s, 0700}, {u"models/noise/model.onnx"_s, 0600}};
  for (const Row &row : rows) {
    SCOPED_TRACE(row.path.toStdString());
    EXPECT_EQ(modeOf(support + u'/' + row.path), row.mode);
  }
  for (const QString &name : {u"shared.txt"_s, u"folder/inside.txt"_s})
    EXPECT_EQ(modeOf(outside.filePath(name)), 0644) << name.toStdString();
  EXPECT_EQ(modeOf(outside.filePath(u"folder"_s)), 0755);

  AttachmentStore store(support);
  QTemporaryDir elsewhere;
  writeWithMode(elsewhere.filePath(u"photo.jpg"_s), "a photo taken elsewhere", 0644);
  const QString adopted = testing::awaitTask(store.adoptFile(elsewhere.filePath(u"photo.jpg"_s), u".jpg"_s));
  const QString small = testing::awaitTask(store.saveBytes("small", u".txt"_s));
  const QString large = testing::awaitTask(store.saveBytes(QByteArray(AttachmentStore::kWorkerBytes + 1, 'x'), u".bin"_s));
  for (const QString &hash : {adopted, small, large}) {
    const std::optional<QString> file = testing::awaitTask(store.fileFor(hash));
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(modeOf(*file), 0600) << file->toStdString();
    EXPECT_EQ(modeOf(QFileInfo(*file).absolutePath()), 0700) << file->toStdString();
  }
}

// What a paste brings, by name, so that the child process builds the same clipboard.
QMimeData *clipboardFor(const QString &name) {
  auto *data = new QMimeData;
  const qsizetype over = FieldClipboard::kMaxPasteLength + 1;
  if (name == u"longText") {
    data->setText(QString(over, u'x'));
  } else if (name == u"longHtml") {
    data->setHtml(u"<p>"_s + QString(over, u'y') + u"</p>"_s);
    data->setText(QString(over, u'y'));
  } else if (name == u"imageBomb") {
    // 20000 x 20000 pixels declared in a file of 1 MiB: 1.6 GB once decoded.
    data->setData(u"image/png"_s, testing::declaredPng(20000, 20000, 1 << 20));
  } else if (name == u"htmlImageBomb") {
    const QByteArray bomb = testing::declaredPng(20000, 20000, 1 << 20).toBase64();
    data->setHtml(u"<p>Look</p><img src=\"data:image/png;base64,"_s + QString::fromLatin1(bomb) + u"\">"_s);
    data->setText(u"Look"_s);
  } else if (name == u"heavyHtml") {
    QString html;
    const QString cell = u"<b class=\"c\">ab</b><i>cd</i> "_s;
    while (html.size() + cell.size() < FieldClipboard::kMaxPasteLength) html += cell;
    data->setHtml(html);
    data->setText(u"abcd"_s);
  } else if (name == u"manyAttributes") {
    QString html = u"<p><span"_s;
    for (int i = 0; i < 200'000; ++i) html += u" a"_s + QString::number(i) + u"=\"v\""_s;
    data->setHtml(html + u">kept</span></p>"_s);
    data->setText(u"kept"_s);
  }
  return data;
}

class AppPasteLimitsChild : public InProcessAppTest {};

// Run by AppPasteLimitsTest in a child process: pastes one clipboard into a new note, then
// reports what the note grew by, the toast, and how long a save before quitting took.
TEST_F(AppPasteLimitsChild, PastesOnce) {
  const QString name = qEnvironmentVariable("TUVO_PASTE_CASE");
  if (name.isEmpty()) GTEST_SKIP() << "run by AppPasteLimitsTest";
  const Note note = app->notes().createNote(u"Start"_s);
  app->home()->openNoteById(note->id);
  NoteEditor *editor = nullptr;
  waitUntil([&] {
    editor = qobject_cast<NoteEditor *>(app->homeView()->panesArea()->editorOf(note->id));
    return editor && editor->isVisible() && editor->textField().caretRectFor({0}).has_value();
  });
  ASSERT_NE(editor, nullptr);
  editor->textField().setFocus();
  const QString before = editor->core().value().text;
  QGuiApplication::clipboard()->setMimeData(clipboardFor(name));
  const auto toast = [&] {
    const ToastCenter *center = toastCenterFor(editor);
    return center && center->current() ? center->current()->message : QString();
  };
  QElapsedTimer clock;
  clock.start();
  QTest::keyClick(&editor->textField(), Qt::Key_V, Qt::ControlModifier);
  const bool quitNow = qEnvironmentVariableIsSet("TUVO_PASTE_QUIT");
  if (!quitNow) {
    while (clock.elapsed() < 20000 && toast().isEmpty() && editor->core().value().text == before)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // The text of a paste can land before the refusal of an image in it is read out.
    QElapsedTimer more;
    more.start();
    while (more.elapsed() < 3000 && toast().isEmpty()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  const qint64 pasted = clock.elapsed();
  clock.restart();
  waitFor(app->saveBeforeQuit());
  std::printf("pasted after %lld ms\nsaved after %lld ms\ngrew %lld\ntoast %s\n", static_cast<long long>(pasted),
              static_cast<long long>(clock.elapsed()),
              static_cast<long long>(editor->core().value().text.size() - before.size()), qPrintable(toast()));
  std::fflush(stdout);
  if (quitNow) {
    // As the application's entry point ends once its window has gone.
    app.reset();
    std::printf("ending at %lld\n", static_cast<long long>(clockMs(CLOCK_MONOTONIC)));
    std::fflush(stdout);
    // What the end of the application object does, then what the entry point does after it.
    QThreadPool::globalInstance()->waitForDone();
    endProcess(0);
  }
}

struct PasteCase {
  const char *name;
  const char *toast;  // empty: none
  qsizetype grew;     // the note's length by the paste
};

constexpr char kTooLong[] = "That is too much text to paste at once (the limit is 8,388,608 characters)";

class AppPasteLimitsTest : public ::testing::TestWithParam<PasteCase> {};

// The offscreen application alone peaks near 70 MiB, and near 110 MiB with an 8 Mi character
// clipboard (16 MiB in each of its few copies). An image bomb decoded would take 1.6 GB.
constexpr qint64 kPastePeakBound = 256LL << 20;

TEST_P(AppPasteLimitsTest, ARefusalSaysWhyAndTheChildStaysUnderTheBound) {
  const PasteCase &c = GetParam();
  const testing::ChildRun run = testing::runThisProgram(u"AppPasteLimitsChild.*"_s, {{"TUVO_PASTE_CASE", c.name}}, 60s,
                                                        2 * kPastePeakBound);
  const std::string output = run.output.toStdString();
  EXPECT_EQ(run.exitCode, 0) << output;
  EXPECT_FALSE(run.overMemory) << output;
  EXPECT_LT(run.peakBytes, kPastePeakBound) << output;
  EXPECT_TRUE(run.output.contains("grew " + QByteArray::number(c.grew) + "\n")) << output;
  EXPECT_TRUE(run.output.contains("toast " + QByteArray(c.toast) + "\n")) << output;
  const QRegularExpressionMatch took = QRegularExpression(u"pasted after (\\d+) ms"_s).match(QString::fromUtf8(run.output));
  ASSERT_TRUE(took.hasMatch()) << output;
  EXPECT_LT(took.captured(1).toInt(), 10000) << output;
}

INSTANTIATE_TEST_SUITE_P(
    Clipboards, AppPasteLimitsTest,
    ::testing::Values(PasteCase{"longText", kTooLong, 0}, PasteCase{"longHtml", kTooLong, 0},
                      PasteCase{"imageBomb", "pasted.png is not an image we can read", 0},
                      PasteCase{"htmlImageBomb", "pasted.png is not an image we can read", 7},
                      PasteCase{"manyAttributes", "", 4}),
    [](const ::testing::TestParamInfo<PasteCase> &row) { return std::string(row.param.name); });

// A paste still being read must not hold up the end of the process: the child saves and ends
// right after pasting, and from its last word to its end no paste is waited for.
TEST(AppPasteQuit, TheEndOfTheProcessDoesNotWaitForAPaste) {
  // Reading the first took minutes before its attributes were capped; the second takes seconds.
  for (const char *name : {"manyAttributes", "heavyHtml"}) {
    SCOPED_TRACE(name);
    const testing::ChildRun run = testing::runThisProgram(
        u"AppPasteLimitsChild.*"_s, {{"TUVO_PASTE_CASE", name}, {"TUVO_PASTE_QUIT", "1"}}, 60s, 2 * kPastePeakBound);
    const qint64 ended = clockMs(CLOCK_MONOTONIC);
    const std::string output = run.output.toStdString();
    EXPECT_EQ(run.exitCode, 0) << output;
    const QRegularExpressionMatch last = QRegularExpression(u"ending at (\\d+)"_s).match(QString::fromUtf8(run.output));
    ASSERT_TRUE(last.hasMatch()) << output;
    EXPECT_LT(ended - last.captured(1).toLongLong(), 1000) << output;
    const QRegularExpressionMatch saved = QRegularExpression(u"saved after (\\d+) ms"_s).match(QString::fromUtf8(run.output));
    ASSERT_TRUE(saved.hasMatch()) << output;
    EXPECT_LT(saved.captured(1).toInt(), 3000) << output;
  }
}

// The program as a person starts it with no runtime folder set, while another user listens
// where the instance socket used to be.
TEST(AppInstanceSocket, AnotherUsersSocketNeverGetsTheLaunchArgument) {
  if (const QString why = testing::OtherUser::unavailableBecause(); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
  if (AppProcessHome::program().isEmpty()) GTEST_SKIP() << "bin/tuvo-notes is not built";
  const QString planted = QDir::tempPath() + u"/tuvo-notes-%1.instance"_s.arg(::getuid());
  if (QFileInfo::exists(planted)) GTEST_SKIP() << planted.toStdString() << " is there already; another run owns it";
  AppProcessHome home;
  home.environment.remove(u"XDG_RUNTIME_DIR"_s);
  home.environment.insert(u"XDG_CACHE_HOME"_s, home.folder("home") + u"/cache"_s);
  testing::OtherUser other;
  ASSERT_TRUE(other.listenOn(planted));
  QProcess first;
  home.launch(first, {u"tuvo://join/secret-token"_s});
  const QString heard = QString::fromUtf8(other.finish());
  QFile::remove(planted);
  EXPECT_FALSE(heard.contains(u"secret-token"_s)) << heard.toStdString();
  EXPECT_EQ(first.state(), QProcess::Running) << "the start ended as if another instance had taken over";

  // Later starts still find this one, through a folder only this user may enter.
  const QString folder = home.folder("home") + u"/cache/tuvo-notes/instance"_s;
  ASSERT_TRUE(AppProcessHome::waitLong([&] { return QFileInfo::exists(folder + u"/tuvo-notes.instance"_s); }));
  EXPECT_EQ(modeOf(folder), 0700);
  QProcess second;
  home.launch(second, {u"--new-note"_s});
  EXPECT_TRUE(second.waitForFinished(20000));
  EXPECT_EQ(second.exitCode(), 0);
  first.terminate();
  EXPECT_TRUE(first.waitForFinished(20000));
}

}  // namespace
}  // namespace tuvo
