/*
 * Checks the M4A writer and the duration reader against bytes assembled by hand, then against real
 * ffmpeg output. The local helpers build ADTS frames and MP4 boxes without using the writer, so a
 * mistake there is not mirrored in the expected values. Box contents are found by walking a path
 * of types and compared as 32-bit words. One test also covers turning a cut-off recording on disk
 * into a finished file. The ffmpeg tests skip themselves where the programs are not installed.
 */
#include "voice/m4a_file.h"
#include "voice/recording_stream.h"

#include "testing/voice/audio_tools.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tuvo {
namespace {

using testing::hasProgram;
using testing::runTool;

// Each byte goes through quint8 first, since a signed char above 0x7F would otherwise smear its
// sign over the higher bits. The caller keeps at + 4 within the array.
quint32 be32(const QByteArray &b, qsizetype at) {
  return (quint32(quint8(b[at])) << 24) | (quint32(quint8(b[at + 1])) << 16) | (quint32(quint8(b[at + 2])) << 8) |
         quint32(quint8(b[at + 3]));
}

// Builds one ADTS frame, by default 16000 Hz mono with profile 1. The payload counts up from fill,
// so its bytes can be recognised in the output. The CRC bytes are filler, which works because the
// scan skips them unchecked.
QByteArray adtsFrame(int payload, bool crc = false, int rateIndex = 8, int channels = 1, int fill = 0) {
  const int length = (crc ? 9 : 7) + payload;
  QByteArray f;
  f.append(char(0xFF));
  f.append(char(0xF0 | (crc ? 0 : 1)));
  f.append(char((1 << 6) | (rateIndex << 2) | (channels >> 2)));
  f.append(char(((channels & 3) << 6) | ((length >> 11) & 3)));
  f.append(char((length >> 3) & 0xFF));
  f.append(char(((length & 7) << 5) | 0x1F));
  // The two low bits stay zero: one data block per frame, the one form the scan accepts.
  f.append(char(0xFC));
  if (crc) f.append(2, char(0xAB));
  for (int i = 0; i < payload; ++i) f.append(char(fill + i));
  return f;
}

// Payload of the box at a path of nested types.
std::optional<BoxRange> boxAt(const QByteArray &file, std::initializer_list<const char *> path) {
  BoxRange range{0, file.size()};
  for (const char *type : path) {
    char t[5] = {};
    std::copy_n(type, 4, t);
    const auto found = findBox(file, range.start, range.end, t);
    if (!found) return std::nullopt;
    // Each payload found becomes the area searched for the next type, so a path can pass only
    // through boxes whose payload begins directly with child boxes.
    range = *found;
  }
  return range;
}

// Reads a box as words after its version and flags. A missing box gives an empty list, so the
// comparison in the test fails instead of reading out of range; a tail shorter than four bytes is
// left out.
QList<quint32> fullBoxWords(const QByteArray &file, std::initializer_list<const char *> path) {
  QList<quint32> words;
  const auto box = boxAt(file, path);
  if (!box) return words;
  for (qsizetype at = box->start + 4; at + 4 <= box->end; at += 4) words.append(be32(file, at));
  return words;
}

// Seventeen frames are one more than a chunk holds, which brings out both the full and the short
// chunk in the tables. Payload sizes run from 10 to 26 bytes, so a wrong offset cannot pass by
// coincidence of equal sizes.
TEST(M4aWrite, HandMadeFramesGiveTheIndexAndConfig) {
  QByteArray adts;
  for (int i = 0; i < 17; ++i) adts += adtsFrame(10 + i);
  const auto m4a = writeM4a(adts);
  ASSERT_TRUE(m4a);
  // The first frame is the encoder's priming: the edit list skips it, the media keeps it.
  EXPECT_EQ(readM4aDuration(*m4a), 16 * 1024 * 1000 / 16000);
  // The last word is the two 16-bit halves of the playback rate, 1 and 0, read together.
  EXPECT_EQ(fullBoxWords(*m4a, {"moov", "trak", "edts", "elst"}), (QList<quint32>{1, 16 * 1024, 1024, 0x00010000}));
  // Word 4 is the duration, after two times, the track number and a reserved word.
  EXPECT_EQ(fullBoxWords(*m4a, {"moov", "trak", "tkhd"}).mid(4, 1), QList<quint32>{16 * 1024});
  // The timescale, then a duration that still counts all 17 frames.
  EXPECT_EQ(fullBoxWords(*m4a, {"moov", "trak", "mdia", "mdhd"}).mid(2, 2), (QList<quint32>{16000, 17 * 1024}));
  // A lone frame stays whole rather than present nothing.
  const auto lone = writeM4a(adtsFrame(10));
  ASSERT_TRUE(lone);
  // 64 ms: the whole frame is presented.
  EXPECT_EQ(readM4aDuration(*lone), 1024 * 1000 / 16000);
  EXPECT_FALSE(boxAt(*lone, {"moov", "trak", "edts"}));
  EXPECT_EQ(fullBoxWords(*m4a, {"moov", "trak", "mdia", "minf", "stbl", "stsc"}),
            (QList<quint32>{2, 1, 16, 1, 2, 1, 1}));
  const auto stco = fullBoxWords(*m4a, {"moov", "trak", "mdia", "minf", "stbl", "stco"});
  ASSERT_EQ(stco.size(), 3);
  EXPECT_EQ(stco[0], 2u);
  const auto mdat = boxAt(*m4a, {"mdat"});
  ASSERT_TRUE(mdat);
  EXPECT_EQ(stco[1], quint32(mdat->start));
  // The sizes 10 to 25 add up to 280, which is where the second chunk must begin.
  qsizetype firstSixteen = 0;
  for (int i = 0; i < 16; ++i) firstSixteen += 10 + i;
  EXPECT_EQ(stco[2], quint32(mdat->start + firstSixteen));
  EXPECT_EQ(quint8(m4a->at(mdat->start)), 0);  // payload only, header gone
  EXPECT_EQ(mdat->end, m4a->size());
  const auto esds = boxAt(*m4a, {"moov", "trak", "mdia", "minf", "stbl", "stsd"});
  // The fields at the start of "stsd" stop boxAt from going deeper, so the descriptor is searched
  // for as bytes: tag 5, length 2, then the two configuration bytes.
  ASSERT_TRUE(esds);
  EXPECT_TRUE(m4a->mid(esds->start, esds->end - esds->start).contains(QByteArray("\x05\x02\x14\x08", 4)));
}

// Every accepted input keeps exactly the two leading frames, 5 + 6 = 11 payload bytes; the others
// must give no file at all.
TEST(M4aWrite, ScanStopsAtTheFirstUnusableFrame) {
  struct Case {
    const char *name;
    QByteArray input;
    int frames;  // 0: no file
    qsizetype payloadBytes;
  };
  const QByteArray two = adtsFrame(5) + adtsFrame(6);
  // The scan does not search ahead for a sync word, so one stray byte in front loses both frames.
  // The truncated case has a complete header that claims 16 bytes where 10 remain. A frame with no
  // payload has a length equal to its header and is refused.
  const Case cases[] = {
      {"crc headers keep payloads only", adtsFrame(5, true) + adtsFrame(6, true), 2, 11},
      {"rate change ends the file", two + adtsFrame(7, false, 4), 2, 11},
      {"channel change ends the file", two + adtsFrame(7, false, 8, 2), 2, 11},
      {"truncated last frame dropped", two + adtsFrame(9).left(10), 2, 11},
      {"garbage after frames", two + QByteArray(20, 'x'), 2, 11},
      {"no sync word", QByteArray(1, char(0)) + two, 0, 0},
      {"empty", QByteArray(), 0, 0},
      {"header only length", adtsFrame(0), 0, 0},
      {"rate index 13", adtsFrame(5, false, 13), 0, 0},
      {"channel config 0", adtsFrame(5, false, 8, 0), 0, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const auto m4a = writeM4a(c.input);
    if (c.frames == 0) {
      EXPECT_FALSE(m4a);
      continue;
    }
    ASSERT_TRUE(m4a);
    // One frame fewer than stored, because the priming is not presented: 64 ms for two frames.
    EXPECT_EQ(readM4aDuration(*m4a), (c.frames - 1) * 1024 * 1000 / 16000);
    const auto mdat = boxAt(*m4a, {"mdat"});
    ASSERT_TRUE(mdat);
    EXPECT_EQ(mdat->end - mdat->start, c.payloadBytes);
  }
}

// Each frame is 37 bytes, so cutting 12 off the end damages only the twentieth. Nineteen remain,
// and without the priming 18 are presented: 1152 ms.
TEST(RecordingStream, CutOffStreamIsSalvagedAndAnEmptyOneRemoved) {
  QTemporaryDir dir;
  const QString stream = dir.filePath(QStringLiteral("voice-1.aac"));
  const QString target = dir.filePath(QStringLiteral("voice-1.m4a"));
  QByteArray adts;
  for (int i = 0; i < 20; ++i) adts += adtsFrame(30);
  ASSERT_TRUE(testing::writeBytes(stream, adts.left(adts.size() - 12)));  // power loss mid-frame
  EXPECT_TRUE(wrapAdtsFile(stream, target));
  EXPECT_EQ(readM4aDuration(testing::readBytes(target)), 18 * 1024 * 1000 / 16000);
  EXPECT_FALSE(QFileInfo::exists(stream));
  EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral(".tmp")));

  // Five bytes cannot hold a header, so nothing can be salvaged: the stream is removed, and the
  // target from the first half must survive.
  ASSERT_TRUE(testing::writeBytes(stream, QByteArray(5, 'x')));
  EXPECT_FALSE(wrapAdtsFile(stream, target));
  EXPECT_FALSE(QFileInfo::exists(stream));
  EXPECT_EQ(readM4aDuration(testing::readBytes(target)), 18 * 1024 * 1000 / 16000);  // untouched
  EXPECT_FALSE(wrapAdtsFile(dir.filePath(QStringLiteral("none.aac")), target));
}

// The size counts the eight header bytes too, and type must have four characters.
QByteArray box(const char *type, const QByteArray &payload) {
  QByteArray b;
  const auto size = quint32(payload.size() + 8);
  for (int i = 3; i >= 0; --i) b.append(char((size >> (8 * i)) & 0xFF));
  b.append(type, 4);
  return b + payload;
}

QByteArray word(quint32 v) {
  QByteArray b;
  for (int i = 3; i >= 0; --i) b.append(char((v >> (8 * i)) & 0xFF));
  return b;
}

// A version 0 movie header: version and two times as zeros, the two values under test, then 80
// bytes of zeros to fill the usual 100.
QByteArray mvhd0(quint32 timescale, quint32 duration) {
  return box("mvhd", word(0) + word(0) + word(0) + word(timescale) + word(duration) + QByteArray(80, '\0'));
}

TEST(M4aDuration, HeaderTable) {
  const QByteArray ftyp = box("ftyp", "M4A " + word(0));
  const QByteArray mdat = box("mdat", QByteArray(100, 'a'));
  // Version 1 widens the times and the duration to 64 bits, which puts the duration at byte 24 of
  // the payload. At timescale 1000 the 90061 units are milliseconds.
  QByteArray v1 = word(0x01000000) + QByteArray(16, '\0') + word(1000) + word(0) + word(90061) + QByteArray(80, '\0');
  // A 32-bit size of 1 announces a 64-bit size after the type; 24 is 16 header bytes plus 8 of
  // content.
  QByteArray largeMdat = word(1) + QByteArray("mdat") + word(0) + word(24) + QByteArray(8, 'z');
  QByteArray beyond = box("mdat", QByteArray(10, 'a'));
  // Raises the stated size from 18 to 200, far past the real end of the file.
  beyond[3] = char(200);
  struct Case {
    const char *name;
    QByteArray file;
    std::optional<qint64> ms;
  };
  // An empty ms means the reader must report no duration, which differs from a duration of 0. In
  // the rounding case 1000 units at timescale 3 are 333333.3 ms, cut to 333333. The huge version 1
  // case overwrites the eight duration bytes at offset 24.
  const Case cases[] = {
      {"version 0", ftyp + box("moov", mvhd0(16000, 32000)) + mdat, 2000},
      {"moov after mdat", ftyp + mdat + box("moov", mvhd0(16000, 32000)), 2000},
      {"truncated to whole ms", ftyp + box("moov", mvhd0(3, 1000)), 333333},
      {"version 1", box("moov", box("mvhd", v1)), 90061},
      {"64-bit box size", ftyp + largeMdat + box("moov", mvhd0(1000, 5)), 5},
      {"size 0 runs to end", box("moov", mvhd0(1000, 7)).replace(0, 4, word(0)), 7},
      {"missing moov", ftyp + mdat, std::nullopt},
      {"moov without mvhd", ftyp + box("moov", box("trak", {})), std::nullopt},
      {"duration 0xFFFFFFFF", box("moov", mvhd0(1000, 0xFFFFFFFF)), std::nullopt},
      {"duration 0", box("moov", mvhd0(1000, 0)), std::nullopt},
      {"timescale 0", box("moov", mvhd0(0, 10)), std::nullopt},
      {"size beyond end", ftyp + beyond, std::nullopt},
      {"short mvhd", box("moov", box("mvhd", word(0) + word(0))), std::nullopt},
      {"empty mvhd", box("moov", box("mvhd", {})), std::nullopt},
      {"version 2", box("moov", box("mvhd", word(0x02000000) + QByteArray(40, 'x'))), std::nullopt},
      {"box size below header", word(4) + QByteArray("moov") + mvhd0(1, 1), std::nullopt},
      {"large size past end", word(1) + QByteArray("moov") + word(0xFFFFFFFF) + word(0xFFFFFFFF), std::nullopt},
      {"huge v1 duration", box("moov", box("mvhd", QByteArray(v1).replace(24, 8, word(0xFFFFFFFF) + word(0xFFFFFFFF)))),
       std::nullopt},
      {"empty file", QByteArray(), std::nullopt},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(readM4aDuration(c.file), c.ms);
  }
}

class M4aWithFfmpeg : public ::testing::Test {
protected:
  // Skipping or failing an assertion here keeps the test body from running, so the tests can rely
  // on both programs and the directory.
  void SetUp() override {
    if (!hasProgram(QStringLiteral("ffmpeg")) || !hasProgram(QStringLiteral("ffprobe"))) {
      GTEST_SKIP() << "ffmpeg/ffprobe not installed";
    }
    ASSERT_TRUE(m_dir.isValid());
  }
  QString path(const QString &name) const { return m_dir.filePath(name); }
  QTemporaryDir m_dir;
};

// The counts cover a lone frame without an edit list, exactly one full chunk, and one frame beyond
// it. The 1.2 s source yields more than 17 frames, so -frames:a decides the number.
TEST_F(M4aWithFfmpeg, WrappedAdtsPlaysBack) {
  for (const int frames : {1, 16, 17}) {
    SCOPED_TRACE(frames);
    const QString adtsPath = path(QStringLiteral("in%1.aac").arg(frames));
    const auto made = runTool(QStringLiteral("ffmpeg"),
                              {"-nostdin", "-loglevel", "error", "-f", "lavfi", "-i",
                               "sine=frequency=300:sample_rate=16000:duration=1.2", "-ac", "1", "-c:a", "aac", "-b:a",
                               "48000", "-frames:a", QString::number(frames), "-f", "adts", "-y", adtsPath});
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    const auto m4a = writeM4a(testing::readBytes(adtsPath));
    ASSERT_TRUE(m4a);
    const QString out = path(QStringLiteral("out%1.m4a").arg(frames));
    ASSERT_TRUE(testing::writeBytes(out, *m4a));
    // The priming frame is skipped by players, except in a file of that frame alone.
    const int samples = (frames > 1 ? frames - 1 : 1) * 1024;
    EXPECT_EQ(readM4aDuration(*m4a), samples * 1000 / 16000);
    EXPECT_NEAR(testing::probeSeconds(out), samples / 16000.0, 0.001);
    const auto decoded = runTool(QStringLiteral("ffmpeg"), {"-nostdin", "-v", "error", "-i", out, "-f", "s16le", "-"});
    EXPECT_EQ(decoded.exitCode, 0) << decoded.err.toStdString();
    // ffmpeg can report damaged input and still exit with 0, so its error output must be empty as
    // well.
    EXPECT_TRUE(decoded.err.trimmed().isEmpty()) << decoded.err.toStdString();
    // Two bytes per mono sample. For 17 frames that is 32768 bytes, which shows the decoder
    // honoured the edit list.
    EXPECT_EQ(decoded.out.size(), samples * 2);
  }
}

TEST_F(M4aWithFfmpeg, DurationOfAnFfmpegFileMatchesFfprobe) {
  const QString out = path(QStringLiteral("ipod.m4a"));
  const auto made = runTool(QStringLiteral("ffmpeg"), {"-nostdin", "-loglevel", "error", "-f", "lavfi", "-i",
                                                       "sine=frequency=300:sample_rate=16000:duration=2.345", "-ac",
                                                       "1", "-c:a", "aac", "-f", "ipod", "-y", out});
  ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
  const QByteArray bytes = testing::readBytes(out);
  // The ranges cover payloads, so the box header begins 8 bytes before moov->start.
  const auto moov = findBox(bytes, 0, bytes.size(), "moov");
  const auto mdat = findBox(bytes, 0, bytes.size(), "mdat");
  ASSERT_TRUE(moov && mdat);
  // Makes sure this sample has its index at the end, so the reader has to step over the audio to
  // reach it.
  EXPECT_GT(moov->start, mdat->start);
  const auto ms = readM4aDuration(bytes);
  ASSERT_TRUE(ms);
  // The reader drops fractions of a millisecond, hence the tolerance.
  EXPECT_NEAR(double(*ms), testing::probeSeconds(out) * 1000, 1.0);
  // An encoder killed before its index: the file has no moov and no duration.
  EXPECT_FALSE(readM4aDuration(bytes.left(moov->start - 8)));
}

}  // namespace
}  // namespace tuvo
