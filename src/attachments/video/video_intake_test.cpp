/*
 * Tests the way from picked files to stored video attachments, along with the header checks and
 * refusal texts it rests on. The fixture makes real clips with ffmpeg once and runs addVideos
 * against a store in a temporary folder. The box tests instead build tiny files byte by byte, so
 * that each header field can be wrong on its own. Message and extension tests need neither files
 * nor a store.
 */
#include "attachments/video/video_intake.h"

#include "attachments/attachment_store.h"
#include "attachments/video/video_checks.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "testing/attachments/media_fixtures.h"
#include "testing/test_environment.h"
#include "testing/voice/await_task.h"

using namespace Qt::StringLiterals;
using tuvo::testing::awaitTask;
using namespace tuvo::testing;

namespace tuvo {
namespace {

// The clips are made once for the suite and shared, while each test gets fresh folders and a fresh
// store. m_support must stay declared before store, which is built from its path and destroyed
// first.
class VideoIntakeTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    s_clips = new QTemporaryDir;
    const QString dir = s_clips->path();
    ASSERT_TRUE(makeClip(dir + u"/plain.mp4"_s));
    // Copies the streams and adds a rotation, giving a clip whose display size is the plain one's
    // with the sides swapped.
    ASSERT_TRUE(runFfmpeg({u"-i"_s, dir + u"/plain.mp4"_s, u"-c"_s, u"copy"_s, u"-metadata:s:v:0"_s, u"rotate=90"_s},
                          dir + u"/turned.mp4"_s));
    // An MP4-family file with a duration but no video track.
    ASSERT_TRUE(runFfmpeg({u"-f"_s, u"lavfi"_s, u"-i"_s, u"sine=d=1"_s, u"-c:a"_s, u"aac"_s}, dir + u"/sound.m4a"_s));
  }
  static void TearDownTestSuite() { delete s_clips; }

  // An unreadable clip comes back as an empty array.
  static QByteArray clip(const QString &name) {
    QFile f(s_clips->filePath(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  QString place(const QString &name, const QByteArray &bytes) {
    const QString path = m_picked.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
  }
  // With neither length nor bytes given, addVideos has to ask the disk for the size.
  static PickedFile at(const QString &path) { return {path, std::nullopt, std::nullopt, std::nullopt}; }

  static inline QTemporaryDir *s_clips = nullptr;
  QTemporaryDir m_support;
  QTemporaryDir m_picked;
  AttachmentStore store{m_support.path()};
};

TEST_F(VideoIntakeTest, ClipsAreTakenOnlyWhenTheyCarryAVideoTrackWithASize) {
  const QByteArray plain = clip(u"plain.mp4"_s);
  // big.mov below declares max - 40 bytes, one more than the limit once the 41 bytes of sealing
  // overhead are taken off. It needs no file on disk, because the declared size is refused before
  // the copy.
  const qint64 max = 1 << 20;
  // The first ten entries are within the batch limit whether they are accepted or not, which
  // leaves the last two over it. gone.mp4 declares 100 bytes and so gets past the size check,
  // failing afterwards as unreadable instead of empty. memo.mp4 has a path that does not exist but
  // carries its bytes along.
  const QList<PickedFile> picked = {
      at(place(u"plain.mp4"_s, plain)),
      at(place(u"holiday.MOV"_s, plain)),
      at(place(u"turned.m4v"_s, clip(u"turned.mp4"_s))),
      at(place(u"sound.mp4"_s, clip(u"sound.m4a"_s))),
      at(u"/nowhere/clip.avi"_s),  // refused before anything is read
      at(place(u"empty.mp4"_s, {})),
      {u"/nowhere/big.mov"_s, std::nullopt, max - 40, std::nullopt},
      {u"/nowhere/memo.mp4"_s, std::nullopt, std::nullopt, plain},
      at(place(u"junk.mp4"_s, "not a movie at all")),
      {u"/nowhere/gone.mp4"_s, std::nullopt, 100, std::nullopt},
      at(place(u"eleventh.mp4"_s, plain)),
      at(place(u"twelfth.mp4"_s, plain)),
  };
  const AddedVideos added = awaitTask(addVideos(picked, max, store));

  // In the order of picking, with the files over the batch limit at the end.
  const QList<VideoRefusal> refusals = {
      {0, u"sound.mp4"_s, VideoRejection::unreadable},    {0, u"clip.avi"_s, VideoRejection::unsupported},
      {0, u"empty.mp4"_s, VideoRejection::empty},         {max - 40, u"big.mov"_s, VideoRejection::tooLarge},
      {0, u"junk.mp4"_s, VideoRejection::unreadable},     {0, u"gone.mp4"_s, VideoRejection::unreadable},
      {0, u"eleventh.mp4"_s, VideoRejection::tooMany},    {0, u"twelfth.mp4"_s, VideoRejection::tooMany},
  };
  EXPECT_EQ(added.refusals, refusals);
  // plain.mp4, holiday.MOV, turned.m4v and memo.mp4 remain.
  ASSERT_EQ(added.videos.size(), 4);
  // The MIME type follows the extension of the name, so the same bytes give video/mp4 and
  // video/quicktime.
  const struct {
    QString mime;
    qint64 width, height;
  } expected[] = {{u"video/mp4"_s, 320, 240},
                  {u"video/quicktime"_s, 320, 240},
                  {u"video/x-m4v"_s, 240, 320},
                  {u"video/mp4"_s, 320, 240}};
  for (int i = 0; i < 4; ++i) {
    const Attachment &v = added.videos[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(v.mime(), expected[i].mime);
    ASSERT_TRUE(v.video());
    EXPECT_EQ(v.video()->width, expected[i].width);
    EXPECT_EQ(v.video()->height, expected[i].height);
    EXPECT_EQ(v.video()->durationMs, 2000);
    EXPECT_EQ(v.key().size(), 32);
    // The hash is that of the unsealed clip; entry 2 is the turned one.
    EXPECT_EQ(v.hash(), sha256Hex(i == 2 ? clip(u"turned.mp4"_s) : plain));
    EXPECT_TRUE(awaitTask(store.fileFor(v.hash())));
  }
  // These two hold identical bytes, so equal keys would mean the key came from the content.
  EXPECT_NE(added.videos[0].key(), added.videos[1].key());
}

TEST_F(VideoIntakeTest, AVideoOfExactlyTheAllowanceIsTakenAndOneByteMoreIsNot) {
  const QByteArray plain = clip(u"plain.mp4"_s);
  // Adding 41 makes the limit inside addVideos equal to the clip's size, which holds while
  // FileAttacher::kSealOverhead is 41.
  const qint64 max = plain.size() + 41;
  const AddedVideos added = awaitTask(
      addVideos({at(place(u"a.mp4"_s, plain)), at(place(u"b.mp4"_s, plain + '\0'))}, max, store));
  ASSERT_EQ(added.videos.size(), 1);
  // The clip with one extra byte is refused by size, before its headers are looked at.
  EXPECT_EQ(added.refusals, (QList<VideoRefusal>{{plain.size() + 1, u"b.mp4"_s, VideoRejection::tooLarge}}));
}

std::optional<VideoInfo> infoOf(const QByteArray &file) { return VideoChecks::videoInfoOf(file); }

TEST(VideoChecks, TheBoxWalkReadsWhatTheHeadersSayAndStopsAtWhatTheyCannotHold) {
  // 6000 units at 600 per second are 10 seconds, the 10000 ms expected in the table.
  const QByteArray moovHead = mvhd(600, 6000);
  const QByteArray plainTrak = trak(tkhd(0, 0x10000, 0x10000, 320, 240), "vide");
  const QByteArray wideTrak = trak(tkhd(1, 0x10000, 0x10000, 640, 360), "vide");
  // Zero for both scale terms marks a quarter turn, so 1920 by 1080 must be reported as 1080 by
  // 1920.
  const QByteArray turnedTrak = trak(tkhd(0, 0, 0, 1920, 1080), "vide");
  const QByteArray soundTrak = trak(tkhd(0, 0x10000, 0x10000, 0, 0), "soun");
  const QByteArray ftyp = box("ftyp", "isom");
  // The same movie, closed by a box of size 0 that runs to the end.
  QByteArray openEnded = ftyp + be32(0) + QByteArray("moov") + moovHead + plainTrak;
  // A moov whose length sits in the 64-bit field.
  const QByteArray moovBody = moovHead + plainTrak;
  // The length counts the 16 header bytes as well as the body; the 1 in the 32-bit field points to
  // it.
  QByteArray large = ftyp + be32(1) + QByteArray("moov") + be64(quint64(moovBody.size()) + 16) + moovBody;
  // 2^63 is the first length that no longer fits a signed offset.
  QByteArray huge = ftyp + be32(1) + QByteArray("moov") + be64(quint64(1) << 63) + moovBody;
  // This is 2^64 - 8, which would move a position back by 8 if it were simply added.
  QByteArray wrapped = ftyp + be32(1) + QByteArray("moov") + be64(~quint64(0) - 7) + moovBody;
  // A trak claiming more than its moov holds ends the walk of the moov.
  QByteArray overrun = box("moov", moovHead + be32(quint32(plainTrak.size() + 100)) + plainTrak.mid(4));

  // A wrong length costs the whole box: in the truncated case the moov claims 10 bytes more than
  // are left, so the walk ends before its intact mvhd is seen. In the version 2 case, byte 8 is
  // the first after the tkhd header, the version.
  const struct {
    const char *name;
    QByteArray file;
    std::optional<VideoInfo> info;
  } cases[] = {
      {"plain", box("moov", moovHead + plainTrak), VideoInfo{320, 240, 10000}},
      {"version 1 track header", box("moov", moovHead + wideTrak), VideoInfo{640, 360, 10000}},
      {"a quarter turn", box("moov", moovHead + turnedTrak), VideoInfo{1080, 1920, 10000}},
      {"sound only", box("moov", moovHead + soundTrak), std::nullopt},
      {"sound before video", box("moov", moovHead + soundTrak + plainTrak), VideoInfo{320, 240, 10000}},
      {"version 2 track header", box("moov", moovHead + trak(tkhd(0, 1, 1, 320, 240).replace(8, 1, "\x02"), "vide")),
       std::nullopt},
      {"no movie header", box("moov", plainTrak), std::nullopt},
      {"no duration", box("moov", mvhd(600, 0) + plainTrak), std::nullopt},
      {"all-ones duration", box("moov", mvhd(600, 0xFFFFFFFFu) + plainTrak), std::nullopt},
      {"zero time scale", box("moov", mvhd(0, 6000) + plainTrak), std::nullopt},
      {"size 0 runs to the end", openEnded, VideoInfo{320, 240, 10000}},
      {"64-bit length", large, VideoInfo{320, 240, 10000}},
      {"64-bit length of 2^63", huge, std::nullopt},
      {"64-bit length that wraps", wrapped, std::nullopt},
      {"child past its parent", overrun, std::nullopt},
      {"truncated", box("moov", moovHead + plainTrak).chopped(10), std::nullopt},
      {"empty", QByteArray(), std::nullopt},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(infoOf(c.file), c.info);
  }
}

TEST(VideoChecks, DurationsAreWholeMillisecondsAndHugeOnesAreRefused) {
  // Lays out a version 1 mvhd: 4 bytes of version and flags, 16 of times, then the time scale at
  // 20 and the duration at 24.
  auto v1 = [](quint32 timescale, quint64 duration) {
    return box("moov", box("mvhd", QByteArray("\x01\0\0\0", 4) + QByteArray(16, '\0') + be32(timescale) +
                                       be64(duration) + QByteArray(80, '\0')));
  };
  EXPECT_EQ(readM4aDuration(box("moov", mvhd(600, 6000))), 10000);
  // A third of a second is 333.3 ms; the fraction is dropped.
  EXPECT_EQ(readM4aDuration(box("moov", mvhd(3, 1))), 333);
  EXPECT_EQ(readM4aDuration(v1(1000, 90061001)), 90061001);
  // 2^62 seconds fits a signed 64-bit number but is stopped by the bound on whole seconds, before
  // the multiplication by 1000.
  EXPECT_EQ(readM4aDuration(v1(1, quint64(1) << 62)), std::nullopt);
  EXPECT_EQ(readM4aDuration(v1(1000, ~quint64(0))), std::nullopt);
  EXPECT_EQ(readM4aDuration(v1(1000, quint64(kMaxMediaDurationMs))), kMaxMediaDurationMs);
  // One past the maximum has the same whole seconds as the maximum, 9007199254740, so the first
  // bound lets it through and the check on the final milliseconds refuses it.
  EXPECT_EQ(readM4aDuration(v1(1000, quint64(kMaxMediaDurationMs) + 1)), std::nullopt);
}

TEST(VideoChecks, ChildBoxesComeInFileOrderUntilTheVisitorStops) {
  // The free box takes bytes 0 to 9, so the first trak has its payload at 17 to 19. The next is a
  // bare header from 19 to 27 with an empty payload at 27.
  const QByteArray file = box("free", "a") + box("trak", "xy") + box("trak", "") + box("trak", "z");
  QList<BoxRange> seen;
  forEachBox(file, 0, file.size(), "trak", [&](BoxRange r) {
    seen.append(r);
    // Stops after the second match, so the third trak must not appear.
    return seen.size() < 2;
  });
  EXPECT_EQ(seen, (QList<BoxRange>{{17, 19}, {27, 27}}));
  EXPECT_EQ(findBox(file, 0, file.size(), "none"), std::nullopt);
  // A reversed range, or one reaching past the bytes, finds nothing, even though a trak is there.
  EXPECT_EQ(findBox(file, 5, 2, "trak"), std::nullopt);
  EXPECT_EQ(findBox(file, 0, file.size() + 1, "trak"), std::nullopt);
}

TEST(VideoRefusalMessage, EachReasonHasItsSentence) {
  // 200 * 1048576 bytes, shown as 200 MB; 262144000 is 250 MB.
  const qint64 max = 209715200;
  const struct {
    VideoRejection reason;
    qint64 size;
    int more;
    QString name;
    QString text;
  } cases[] = {
      {VideoRejection::tooLarge, 262144000, 0, u"clip.mov"_s,
       u"clip.mov (250 MB) is too big to add. Videos can be up to 200 MB. Try a shorter clip."_s},
      {VideoRejection::tooLarge, 0, 0, u"a.mp4"_s,
       u"a.mp4 is too big to add. Videos can be up to 200 MB. Try a shorter clip."_s},
      {VideoRejection::tooLarge, 262144000, 2, u"a.mp4"_s,
       u"a.mp4 and 2 others are too big to add. Videos can be up to 200 MB. Try shorter clips."_s},
      {VideoRejection::tooLarge, 262144000, 1, u"a.mp4"_s,
       u"a.mp4 and 1 other are too big to add. Videos can be up to 200 MB. Try shorter clips."_s},
      {VideoRejection::tooMany, 0, 0, u"k.mp4"_s, u"k.mp4 is beyond the 10-video selection limit."_s},
      {VideoRejection::tooMany, 0, 3, u"k.mp4"_s,
       u"k.mp4 is beyond the 10-video selection limit. 3 more could not be added."_s},
      {VideoRejection::unsupported, 0, 0, u"clip.avi"_s, u"clip.avi is not an MP4, M4V, or MOV video."_s},
      {VideoRejection::unreadable, 0, 0, {}, u"This video is not a video this device can play."_s},
      {VideoRejection::empty, 0, 1, u"e.mp4"_s, u"e.mp4 is empty. 1 more could not be added."_s},
  };
  // A size of 0 leaves the brackets out, an empty name becomes "This video", and the count of
  // others is worded differently for too-large files.
  for (const auto &c : cases) EXPECT_EQ(videoRefusalMessage(c.reason, max, c.size, c.more, c.name), c.text);
  // A size one byte over the limit is shown rounded up to the next tenth, never as the limit.
  EXPECT_EQ(videoRefusalMessage(VideoRejection::tooLarge, 26214400, 26214401),
            u"This video (25.1 MB) is too big to add. Videos can be up to 25 MB. Try a shorter clip."_s);
}

TEST(VideoExtension, OnlyTheMp4FamilyCounts) {
  EXPECT_EQ(videoExtension(u"holiday.MOV"), u".mov"_s);
  EXPECT_EQ(videoExtension(u"a.b.m4v"), u".m4v"_s);
  EXPECT_EQ(videoExtension(u"clip.avi"), std::nullopt);
  // Without a dot the name has no extension, even if it spells one.
  EXPECT_EQ(videoExtension(u"mp4"), std::nullopt);
  EXPECT_EQ(videoExtension(u"clip."), std::nullopt);
}

}  // namespace
}  // namespace tuvo
