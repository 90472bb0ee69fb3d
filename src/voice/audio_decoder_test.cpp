/*
 * Checks the voice file services from the outside: decoding and encoding, the private work folder,
 * export file names and the outcomes of an export. The AudioFiles tests run the installed ffmpeg
 * for real audio and switch to a scripted runner for failures that are hard to provoke, such as an
 * exit with no output or a program that does not start. Besides the returned values they look at
 * the folders afterwards, since temporary and partial files must be gone after success, failure
 * and early dropping alike.
 */
#include "voice/audio_decoder.h"
#include "voice/aac_encoder.h"
#include "voice/m4a_file.h"
#include "voice/save_dialog.h"
#include "voice/voice_export.h"
#include "voice/voice_folder.h"

#include "testing/voice/audio_tools.h"
#include "testing/voice/await_task.h"
#include "testing/voice/fake_ffmpeg.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace tuvo {
namespace {

// Gives each test its own temporary directory and a private work folder below it. Inputs and
// targets go beside the work folder through path(), so workFiles() lists just what the decoder
// left behind. Without ffmpeg on the machine, SetUp() skips the test before the folder is made.
class AudioFiles : public ::testing::Test {
protected:
  void SetUp() override {
    if (!testing::hasProgram(QStringLiteral("ffmpeg"))) GTEST_SKIP() << "ffmpeg not installed";
    ASSERT_TRUE(m_dir.isValid());
    m_work = m_dir.filePath(QStringLiteral("work"));
    ASSERT_TRUE(ensurePrivateFolder(m_work));
  }
  QString path(const QString &name) const { return m_dir.filePath(name); }
  QStringList workFiles() const { return QDir(m_work).entryList(QDir::Files); }

  QTemporaryDir m_dir;
  QString m_work;
  QProcessFfmpegRunner m_runner;
};

// Awaits the task and answers the message of the expected exception type. Any other exception
// passes through and fails the test, and a task that succeeds gives a text that matches no
// expected sentence. The task is created by the caller before the try block, so this suits
// coroutines, whose exceptions surface when they are awaited, and not functions that throw
// directly.
template <typename E, typename Task>
QString failureOf(Task &&task) {
  try {
    testing::awaitTask(std::forward<Task>(task));
  } catch (const E &error) {
    return error.message();
  }
  return QStringLiteral("(no failure)");
}

TEST_F(AudioFiles, EncodeThenDecodeRoundTrip) {
  const QString pcm = path(QStringLiteral("in.pcm"));
  // 48000 samples at 16 kHz are three seconds, hence the 3000 ms expected below.
  ASSERT_TRUE(testing::writeBytes(pcm, testing::sinePcm(48000)));
  const QString target = path(QStringLiteral("out.m4a"));
  testing::awaitTask(AacEncoder(m_runner).encode(pcm, target));
  EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral(".part.m4a")));
  const auto ms = readM4aDuration(testing::readBytes(target));
  ASSERT_TRUE(ms);
  EXPECT_NEAR(double(*ms), 3000, 100);

  AudioDecoder decoder(m_runner, m_work);
  const DecodedPcm decoded = testing::awaitTask(decoder.decode(target));
  EXPECT_EQ(decoded.sampleRate, 16000);
  // AAC codes audio in frames of 1024 samples, so the decoded length need not match the input
  // exactly; the tolerance is two frames.
  EXPECT_NEAR(double(decoded.sampleCount), 48000, 2048);
  EXPECT_EQ(QFileInfo(decoded.file).size(), decoded.sampleCount * 2);
  EXPECT_TRUE(QFileInfo(decoded.file).fileName().startsWith(QStringLiteral("tuvo-decode-")));
  // The file must lie directly in the work folder, or the emptiness check at the end would prove
  // nothing.
  EXPECT_EQ(QFileInfo(decoded.file).absolutePath(), QFileInfo(m_work).absoluteFilePath());
  decoded.deleteFile();
  EXPECT_TRUE(workFiles().isEmpty());
}

TEST_F(AudioFiles, DecodeFailuresLeaveNoTemporaryFile) {
  const QString text = path(QStringLiteral("notes.txt"));
  ASSERT_TRUE(testing::writeBytes(text, "this is not audio at all\n"));
  AudioDecoder decoder(m_runner, m_work);
  EXPECT_EQ(failureOf<AudioDecodeException>(decoder.decode(text)), QStringLiteral("This recording could not be read."));
  // A missing input and an unreadable one give the same sentence, because both reach decode() as a
  // nonzero exit code.
  EXPECT_EQ(failureOf<AudioDecodeException>(decoder.decode(path(QStringLiteral("missing.m4a")))),
            QStringLiteral("This recording could not be read."));
  EXPECT_TRUE(workFiles().isEmpty());

  testing::FakeFfmpegRunner fake;
  // Exit code 0 without an output file takes the zero sample path in decode(), which has its own
  // sentence.
  fake.onStart = [](testing::FakeFfmpegProcess &child) { child.exit(0); };  // ran, wrote nothing
  AudioDecoder empty(fake, m_work);
  EXPECT_EQ(failureOf<AudioDecodeException>(empty.decode(text)), QStringLiteral("This recording has no audio in it."));
  fake.failStart = true;
  EXPECT_EQ(failureOf<AudioDecodeException>(empty.decode(text)),
            QStringLiteral("This build cannot read recordings on the device."));
  EXPECT_TRUE(workFiles().isEmpty());
  // value(0) is the first start, and its first two arguments must name the input.
  EXPECT_EQ(fake.startedArguments.value(0).mid(0, 2), (QStringList{"-i", text}));
}

// Runs through the ways an encode can fail while a file already stands at the target, and checks
// at the end that its old bytes survived them. A successful encode then replaces it.
TEST_F(AudioFiles, TargetIsReplacedOnlyByASuccessfulEncode) {
  const QString target = path(QStringLiteral("keep.m4a"));
  ASSERT_TRUE(testing::writeBytes(target, "old recording"));
  const QString onebyte = path(QStringLiteral("one.pcm"));
  // One byte is half a sample, so the input counts as empty and ffmpeg must not be started at all.
  ASSERT_TRUE(testing::writeBytes(onebyte, "x"));
  testing::FakeFfmpegRunner fake;
  EXPECT_EQ(failureOf<RecordingSaveException>(AacEncoder(fake).encode(onebyte, target)),
            QStringLiteral("This recording has no audio in it."));
  EXPECT_TRUE(fake.started.empty());

  // A broken encode (odd PCM is fine for ffmpeg, a missing input is not).
  EXPECT_EQ(failureOf<RecordingSaveException>(AacEncoder(m_runner).encode(path(QStringLiteral("none.pcm")), target)),
            QStringLiteral("This recording has no audio in it."));
  // Leaves a partial output and then fails. The last argument is the output path, which is the
  // .part.m4a name and not the target, so the checks below can tell whether the partial file was
  // removed and the target left alone.
  fake.onStart = [](testing::FakeFfmpegProcess &child) {
    testing::writeBytes(child.arguments.last(), "half");
    child.exit(1);
  };
  const QString pcm = path(QStringLiteral("in.pcm"));
  ASSERT_TRUE(testing::writeBytes(pcm, testing::sinePcm(1600)));
  EXPECT_EQ(failureOf<RecordingSaveException>(AacEncoder(fake).encode(pcm, target)),
            QStringLiteral("This recording could not be saved."));
  // The argument list is compared whole: raw PCM carries no header, so the format, rate and
  // channel count must stand before -i for ffmpeg to read the input correctly.
  EXPECT_EQ(fake.startedArguments.last(),
            (QStringList{"-f", "s16le", "-ar", "16000", "-ac", "1", "-i", pcm, "-c:a", "aac", "-b:a", "48000", "-f",
                         "ipod", "-y", target + ".part.m4a"}));
  fake.failStart = true;
  EXPECT_EQ(failureOf<RecordingSaveException>(AacEncoder(fake).encode(pcm, target)),
            QStringLiteral("This build cannot save recordings on the device."));
  EXPECT_EQ(testing::readBytes(target), QByteArray("old recording"));
  EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral(".part.m4a")));

  // The target now holds a real recording, since a duration can be read from it where the old text
  // was.
  testing::awaitTask(AacEncoder(m_runner).encode(pcm, target, 32000, 16000));
  EXPECT_TRUE(readM4aDuration(testing::readBytes(target)));
}

// The forms fed and read while they run give the same audio as the file to file ones, and
// leave nothing behind when dropped early.
TEST_F(AudioFiles, StreamedEncodeAndDecode) {
  const QByteArray sine = testing::sinePcm(48000);
  const QString target = path(QStringLiteral("streamed.m4a"));
  AacEncoder encoder(m_runner);
  {
    const std::unique_ptr<PcmEncoding> encoding = encoder.startEncoding(target);
    // The 96000 bytes go in as three parts of 32000, starting at 0, 32000 and 64000, one second
    // each.
    for (int part = 0; part < 3; ++part) encoding->write(sine.mid(part * 32000, 32000));
    testing::awaitTask(encoding->finish());
  }
  EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral(".part.m4a")));
  const auto ms = readM4aDuration(testing::readBytes(target));
  ASSERT_TRUE(ms);
  EXPECT_NEAR(double(*ms), 3000, 100);

  AudioDecoder decoder(m_runner, m_work);
  const DecodedPcm whole = testing::awaitTask(decoder.decode(target));
  const QByteArray expected = testing::readBytes(whole.file);
  whole.deleteFile();
  {
    const std::unique_ptr<PcmDecoding> decoding = decoder.startDecoding(target);
    // The answer may exceed the request, because the wait ends on a whole chunk and not on the
    // exact sample.
    EXPECT_GE(testing::awaitTask(decoding->waitForSamples(16000)), 16000);
    // 1 << 30 is far more than three seconds of samples, so this wait can end only when the
    // decoding does, and then answers the full count.
    EXPECT_EQ(testing::awaitTask(decoding->waitForSamples(1 << 30)), whole.sampleCount);
    EXPECT_EQ(decoding->total(), whole.sampleCount);
    // The file must be read inside this block, as dropping the decoding deletes it.
    EXPECT_EQ(testing::readBytes(decoding->file()), expected);
  }
  EXPECT_TRUE(workFiles().isEmpty());

  {
    SCOPED_TRACE("dropped while running");
    // Neither object is finished before the block ends, so their destructors have to stop ffmpeg
    // and clean up. No finished file may appear at the encoder's target either.
    const std::unique_ptr<PcmDecoding> decoding = decoder.startDecoding(target);
    const std::unique_ptr<PcmEncoding> encoding = encoder.startEncoding(path(QStringLiteral("dropped.m4a")));
    encoding->write(sine);
  }
  EXPECT_TRUE(workFiles().isEmpty());
  EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("dropped.m4a"))));
  EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("dropped.m4a.part.m4a"))));

  const QString text = path(QStringLiteral("notes.txt"));
  ASSERT_TRUE(testing::writeBytes(text, "this is not audio at all\n"));
  {
    const std::unique_ptr<PcmDecoding> decoding = decoder.startDecoding(text);
    EXPECT_EQ(failureOf<AudioDecodeException>(decoding->waitForSamples(1)),
              QStringLiteral("This recording could not be read."));
    // After a failure total() stays empty, so a partial count cannot pass for the whole length.
    EXPECT_FALSE(decoding->total());
    // finish() without a single write is the streamed form of an empty input.
    const std::unique_ptr<PcmEncoding> empty = encoder.startEncoding(path(QStringLiteral("empty.m4a")));
    EXPECT_EQ(failureOf<RecordingSaveException>(empty->finish()), QStringLiteral("This recording has no audio in it."));
  }
  EXPECT_TRUE(workFiles().isEmpty());
  EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("empty.m4a.part.m4a"))));
  testing::FakeFfmpegRunner fake;
  fake.failStart = true;
  EXPECT_THROW((void)AacEncoder(fake).startEncoding(target), RecordingSaveException);
  // startDecoding() is no coroutine and throws at the call, so there is no task to await. It
  // creates its output file before it starts ffmpeg, and the last check shows that the file was
  // removed again.
  EXPECT_THROW((void)AudioDecoder(fake, m_work).startDecoding(target), AudioDecodeException);
  EXPECT_TRUE(workFiles().isEmpty());
}

TEST(VoiceFolder, IsPrivateAndOwned) {
  QTemporaryDir dir;
  // The parent folder "a" does not exist yet, so the call has to create both levels.
  const QString work = dir.filePath(QStringLiteral("a/voice-work"));
  ASSERT_TRUE(ensurePrivateFolder(work));
  struct stat info {};
  ASSERT_EQ(::stat(QFile::encodeName(work).constData(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  ::chmod(QFile::encodeName(work).constData(), 0755);
  // An existing folder with wider permissions must be brought back to 0700, not merely accepted.
  ASSERT_TRUE(ensurePrivateFolder(work));
  ASSERT_EQ(::stat(QFile::encodeName(work).constData(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  const QString file = QDir(work).filePath(QStringLiteral("voice-1.m4a"));
  ASSERT_TRUE(testing::writeBytes(file, "x"));
  EXPECT_TRUE(isOwnFile(file));
  const QString link = QDir(work).filePath(QStringLiteral("voice-2.m4a"));
  // The link points to a file that does count as own, yet the link itself must be refused.
  ASSERT_TRUE(QFile::link(file, link));
  EXPECT_FALSE(isOwnFile(link));
  EXPECT_FALSE(isOwnFile(work));
  // A regular file at the path cannot serve as the folder, so the call must report failure.
  EXPECT_FALSE(ensurePrivateFolder(file));
}

TEST(VoiceExport, FileNameTable) {
  struct Case {
    QString title;
    QString name;
  };
  // Control characters, forbidden characters and runs of spaces end up as single spaces, with none
  // at the ends. Titles that leave nothing, or that begin with a dot, become "Voice note". The
  // limit is 80 UTF-16 units: 79 letters and " bcd" would be cut just after the space, which is
  // then dropped. The emoji takes units 80 and 81, so cutting at 80 would split the pair, and it
  // is left out whole.
  const Case cases[] = {
      {QString(), QStringLiteral("Voice note")},
      {QStringLiteral("\x01\x02\t\n"), QStringLiteral("Voice note")},
      {QStringLiteral(".hidden"), QStringLiteral("Voice note")},
      {QStringLiteral("  .x"), QStringLiteral("Voice note")},
      {QStringLiteral("a/b:c"), QStringLiteral("a b c")},
      {QStringLiteral("Q*?\"<>|\\ end"), QStringLiteral("Q end")},
      {QStringLiteral("  two   spaces "), QStringLiteral("two spaces")},
      {QString(100, QLatin1Char('a')), QString(80, QLatin1Char('a'))},
      {QString(79, QLatin1Char('a')) + QStringLiteral(" bcd"), QString(79, QLatin1Char('a'))},
      {QString(79, QLatin1Char('a')) + QStringLiteral("\U0001F600"), QString(79, QLatin1Char('a'))},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.title.toStdString());
    EXPECT_EQ(voiceExportFileName(c.title), c.name);
  }
}

// Stands in for the person at the save dialog: an empty answer means cancelled, and suggested
// keeps the name that was offered.
class ScriptedDialog final : public SaveDialog {
public:
  std::optional<QString> answer;
  QString suggested;
  QCoro::Task<std::optional<QString>> askSavePath(QString suggestedName, QList<FileTypeGroup>) override {
    suggested = suggestedName;
    co_return answer;
  }
};

TEST(VoiceExport, Outcomes) {
  QTemporaryDir dir;
  const QString recording = dir.filePath(QStringLiteral("rec.m4a"));
  ASSERT_TRUE(testing::writeBytes(recording, "recording bytes"));
  // Kept private, as the attachment store keeps it.
  ASSERT_TRUE(QFile::setPermissions(recording, QFile::ReadOwner | QFile::WriteOwner));
  const QString target = dir.filePath(QStringLiteral("chosen.m4a"));
  ASSERT_TRUE(testing::writeBytes(target, "older file"));
  auto present = [recording]() -> QCoro::Task<std::optional<QString>> { co_return recording; };
  auto absent = []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
  auto throwing = []() -> QCoro::Task<std::optional<QString>> {
    // The co_return below is not reached, but it makes the lambda a coroutine, so the exception is
    // raised when the task is awaited and not at the call.
    throw std::runtime_error("secret path /home/x");
    co_return std::nullopt;
  };
  ScriptedDialog dialog;

  EXPECT_EQ(testing::awaitTask(exportVoiceRecording(absent, QStringLiteral("T"), dialog)),
            VoiceExportOutcome::notDownloaded);
  // answer is still empty here, so the dialog reports a cancel. The suggested name shows the title
  // cleaned as in the table above, with the extension added.
  EXPECT_EQ(testing::awaitTask(exportVoiceRecording(present, QStringLiteral("Talk: 1/2"), dialog)),
            VoiceExportOutcome::cancelled);
  EXPECT_EQ(dialog.suggested, QStringLiteral("Talk 1 2.m4a"));
  EXPECT_EQ(testing::readBytes(target), QByteArray("older file"));
  // The exception has to become an outcome and must not escape to the caller.
  EXPECT_EQ(testing::awaitTask(exportVoiceRecording(throwing, QStringLiteral("T"), dialog)),
            VoiceExportOutcome::failed);

  dialog.answer = target;
  EXPECT_EQ(testing::awaitTask(exportVoiceRecording(present, QStringLiteral("T"), dialog)), VoiceExportOutcome::done);
  EXPECT_EQ(testing::readBytes(target), QByteArray("recording bytes"));
  // The exported file is the person's to share: an ordinary file, not the store's private one.
  EXPECT_EQ(QFile::permissions(target) & (QFile::ReadGroup | QFile::ReadOther), QFile::ReadGroup | QFile::ReadOther);

  dialog.answer = dir.filePath(QStringLiteral("no/such/folder/x.m4a"));
  EXPECT_EQ(testing::awaitTask(exportVoiceRecording(present, QStringLiteral("T"), dialog)), VoiceExportOutcome::failed);
  // Just rec.m4a and chosen.m4a remain, so the failed export left no extra file here.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

}  // namespace
}  // namespace tuvo
