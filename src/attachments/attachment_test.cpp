/*
 * Pins down how attachment records are read from JSON, changed and written back, and the helpers
 * for anchors and file names that go with them. Most tests start from a small valid record,
 * replace one field and check whether fromJson refuses the record, drops only the bad part or
 * keeps it as an unknown kind. Expected output is often compared as encoded text, so the order and
 * presence of fields count as well as their values. Equality, hashing, offset filtering and name
 * cleaning are checked on the same kinds of value.
 */
#include "attachments/attachment.h"
#include "attachments/attachment_offsets.h"
#include "core/json/json.h"

#include <gtest/gtest.h>

#include "testing/attachment_text.h"
#include "testing/test_environment.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// Base64 of `n` equal bytes. A record needs a key that decodes to exactly 32 bytes, so other
// lengths serve as bad input.
QString key(int n = 32) {
  return QString::fromLatin1(QByteArray(n, 'k').toBase64());
}

// std::get throws when the attachment holds another kind, which fails the test. The result is a
// reference, so callers that pass a temporary read the field within the same expression.
template <typename T>
const T &as(const Attachment &a) {
  return std::get<T>(a.details());
}

json::Object parseObject(const QString &text) {
  return json::parse(text).toObject();
}

// Has no "kind", which is read as an image. The hash "h1" is enough here, since reading a record
// asks only that it isn't empty, unlike the store's 64 hex characters.
json::Object baseImage() {
  return parseObject(uR"({"offset":3,"hash":"h1","key":")"_s + key() +
                     uR"(","mime":"image/png","width":40,"height":30,"bytes":99})"_s);
}

TEST(AttachmentJson, ImageWithoutKindRoundTripsWithoutKind) {
  const auto a = Attachment::fromJson(baseImage());
  ASSERT_TRUE(a);
  EXPECT_EQ(a->kind(), AttachmentKind::image);
  EXPECT_EQ(json::encode(a->toJson()), json::encode(baseImage()));
  json::Object withKind = baseImage();
  withKind.insert(u"kind"_s, u"image"_s);
  // An explicit "image" reads to the same value as leaving the kind out.
  EXPECT_EQ(*Attachment::fromJson(withKind), *a);
}

// A source address changes the written form: width and height move into "size", "bytes" is left
// out, and the real attachment id gives way to the all-zero one.
TEST(AttachmentJson, ImageWithSrcIsWrittenAsLinkedImage) {
  json::Object o = baseImage();
  o.insert(u"src"_s, u"https://example.org/a.png"_s);
  o.insert(u"attachmentId"_s, u"real-id"_s);
  const auto a = Attachment::fromJson(o);
  ASSERT_TRUE(a);
  const json::Object out = a->toJson();
  EXPECT_EQ(
      json::encode(out),
      uR"({"kind":"linkedImage","offset":3,"hash":"h1","key":")"_s + key() +
          uR"(","mime":"image/png","size":{"width":40,"height":30},"attachmentId":"00000000-0000-0000-0000-000000000000","src":"https://example.org/a.png"})"_s);
  const auto back = Attachment::fromJson(out);
  ASSERT_TRUE(back);
  // The all-zero id is read back as no id and the absent byte count as 0, so this form doesn't
  // bring back all that was put in.
  EXPECT_FALSE(back->attachmentId());
  EXPECT_EQ(back->bytes(), 0);
  EXPECT_EQ(as<ImageAttachment>(*back).src, u"https://example.org/a.png"_s);
}

TEST(AttachmentJson, CommonFieldsThatDropTheRecord) {
  const struct {
    const char *what;
    QString key;
    json::Value value;
  } cases[] = {
      {"31-byte key", u"key"_s, key(31)},      {"33-byte key", u"key"_s, key(33)},
      {"undecodable key", u"key"_s, u"***"_s}, {"negative offset", u"offset"_s, -1},
      {"fractional offset", u"offset"_s, 1.5}, {"empty mime", u"mime"_s, u""_s},
      {"empty hash", u"hash"_s, u""_s},        {"image width as text", u"width"_s, u"40"_s},
  };
  // Each case spoils one field of a valid record, and that alone must make fromJson give nothing.
  // `what` names the failing case in the output.
  for (const auto &c : cases) {
    json::Object o = baseImage();
    o.insert(c.key, c.value);
    EXPECT_FALSE(Attachment::fromJson(o)) << c.what;
  }
  json::Object noKey = baseImage();
  noKey.remove(u"key");
  EXPECT_FALSE(Attachment::fromJson(noKey));
  // A value that isn't an object is refused in the same way instead of throwing.
  EXPECT_FALSE(Attachment::fromJson(json::Value(u"text"_s)));
}

TEST(AttachmentJson, WidthFactorRule) {
  const struct {
    double in;
    double out;
  } cases[] = {{0.1, 0.25}, {2, 1.0}, {-1, 1.0}, {0, 1.0}, {0.5, 0.5}};
  // Small positive factors are raised to 0.25 and large ones cut to 1, but zero and negative ones
  // count as unset and give 1, not 0.25.
  for (const auto &c : cases) {
    json::Object o = baseImage();
    o.insert(u"widthFactor"_s, c.in);
    EXPECT_DOUBLE_EQ(as<ImageAttachment>(*Attachment::fromJson(o)).widthFactor, c.out) << c.in;
  }
  json::Object one = baseImage();
  one.insert(u"widthFactor"_s, 1.0);
  // 1.0 is the default and is left out when writing, so records without a factor stay unchanged.
  EXPECT_FALSE(Attachment::fromJson(one)->toJson().contains(u"widthFactor"));
  EXPECT_DOUBLE_EQ(as<ImageAttachment>(Attachment::fromJson(baseImage())->withWidthFactor(0.01)).widthFactor, 0.25);
}

json::Object voiceObject() {
  return parseObject(uR"({"kind":"voice","offset":0,"hash":"abcdefabcdef0123","key":")"_s + key() +
                     uR"(","mime":"audio/mp4","bytes":10,"durationMs":5000})"_s);
}

// `at` tells the takes apart in the checks. The default kind "x" is one that reads; tests pass
// another kind or text for the special cases.
json::Object take(int at, const QString &kind = u"x"_s, const QString &text = u"post"_s) {
  return json::Object{{u"kind"_s, kind}, {u"text"_s, text}, {u"engine"_s, u"e"_s}, {u"at"_s, at}};
}

TEST(AttachmentJson, VoiceKeepsWhatReadsAndDropsTheRest) {
  json::Object o = voiceObject();
  // 99 bytes of peaks are one short of the 100 that the round-trip test below shows to be
  // accepted; only the field is dropped, not the recording.
  o.insert(u"peaks"_s, QString::fromLatin1(QByteArray(99, 'p').toBase64()));
  o.insert(u"transcript"_s, json::Object{{u"lang"_s, u"en"_s}});  // no engine: unreadable
  json::Array takes;
  for (int i = 0; i < 8; ++i) takes.append(take(i));
  // This take has a kind that isn't accepted and the next one a blank text, so neither may count
  // towards the limit.
  takes.append(take(100, u"tiktok"_s));
  takes.append(take(101, u"x"_s, u"  "_s));
  o.insert(u"takes"_s, takes);
  const auto a = Attachment::fromJson(o);
  ASSERT_TRUE(a);
  const VoiceAttachment *v = &as<VoiceAttachment>(*a);
  EXPECT_FALSE(v->peaks);
  EXPECT_FALSE(v->transcript);
  ASSERT_EQ(v->takes.size(), 6);
  // Of the readable takes 0 to 7 the newest six remain, 2 to 7. Cutting to six before dropping the
  // unreadable ones would have left just 4 to 7.
  EXPECT_EQ(v->takes.first().at, 2);
  EXPECT_EQ(v->takes.last().at, 7);
  // The first 12 characters of the 16 in this record's hash.
  EXPECT_EQ(a->voiceId(), u"abcdefabcdef"_s);

  // Unlike bad peaks or a bad transcript, a duration of zero refuses the whole record.
  json::Object zero = voiceObject();
  zero.insert(u"durationMs"_s, 0);
  EXPECT_FALSE(Attachment::fromJson(zero));
}

TEST(AttachmentJson, VoiceRoundTripWithNestedRecords) {
  json::Object o = voiceObject();
  o.insert(u"peaks"_s, QString::fromLatin1(QByteArray(100, 'p').toBase64()));
  o.insert(
      u"transcript"_s,
      json::parse(
          uR"({"lang":"en","engine":"w","at":5,"segments":[{"s":0,"e":10,"t":"hi","sp":1},{"s":"x"}],"jobId":"j","speakers":{"1":"Ann","x":"Bad","2":3}})"_s));
  // Only the text among the points survives; the number and the boolean are dropped.
  o.insert(u"summary"_s, json::parse(uR"({"engine":"s","at":6,"title":"T","points":[1,"only",false],"named":true})"_s));
  json::Object custom = take(1, u"custom"_s, u"p"_s);
  custom.insert(u"instruction"_s, u"do"_s);
  o.insert(u"takes"_s, json::Array{custom});
  const auto a = Attachment::fromJson(o);
  ASSERT_TRUE(a);
  const VoiceAttachment *v = &as<VoiceAttachment>(*a);
  ASSERT_TRUE(v->transcript);
  // The segment whose start is text is skipped without losing the transcript. Likewise the speaker
  // "x" goes because its key is no number, and speaker 2 because its name is no text.
  EXPECT_EQ(v->transcript->segments.size(), 1);
  EXPECT_EQ(v->transcript->speakers.size(), 1);
  EXPECT_EQ(v->transcript->speakers.value(1), u"Ann"_s);
  ASSERT_TRUE(v->summary);
  EXPECT_EQ(v->summary->points, QStringList{u"only"_s});
  EXPECT_EQ(
      json::encode(a->toJson()),
      uR"({"kind":"voice","offset":0,"hash":"abcdefabcdef0123","key":")"_s + key() +
          uR"(","mime":"audio/mp4","bytes":10,"durationMs":5000,"peaks":")"_s +
          QString::fromLatin1(QByteArray(100, 'p').toBase64()) +
          uR"(","transcript":{"lang":"en","engine":"w","at":5,"segments":[{"s":0,"e":10,"t":"hi","sp":1}],"jobId":"j","speakers":{"1":"Ann"}},"summary":{"engine":"s","at":6,"title":"T","points":["only"],"named":true},"takes":[{"kind":"custom","text":"p","engine":"e","at":1,"instruction":"do"}]})"_s);
  // When no point is left after the filtering, the whole summary is dropped, though the recording
  // itself still reads.
  json::Object allNumbers = o;
  allNumbers.insert(u"summary"_s, json::parse(uR"({"engine":"s","at":6,"title":"T","points":[1,2]})"_s));
  EXPECT_FALSE(as<VoiceAttachment>(*Attachment::fromJson(allNumbers)).summary);
}

TEST(AttachmentJson, UnknownKindsAreKeptWhole) {
  const json::Object future = parseObject(uR"({"kind":"hologram","offset":1,"hash":"h","key":")"_s + key() +
                                          uR"(","mime":"x/y","depth":7,"attachmentId":"a"})"_s);
  const auto a = Attachment::fromJson(future);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->kind(), AttachmentKind::unknown);
  EXPECT_EQ(as<UnknownAttachment>(*a).kindName(), u"hologram"_s);
  json::Object expected = future;
  expected.insert(u"offset"_s, 9);
  // An unknown record keeps fields it can't interpret, such as "depth". Its offset can be moved,
  // but setting an attachment id has no effect: the written id is still "a".
  EXPECT_EQ(a->withOffset(9).withAttachmentId(u"other"_s).toJson(), expected);

  // A known kind whose own field can't be read, here a name that is a number, is also kept as
  // unknown and written back unchanged rather than lost.
  const json::Object badFile =
      parseObject(uR"({"kind":"file","offset":1,"hash":"h","key":")"_s + key() + uR"(","mime":"x/y","name":5})"_s);
  const auto f = Attachment::fromJson(badFile);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->kind(), AttachmentKind::unknown);
  EXPECT_EQ(f->toJson(), badFile);
}

TEST(AttachmentJson, VideoAndFile) {
  const json::Object video = parseObject(uR"({"kind":"video","offset":1,"hash":"h","key":")"_s + key() +
                                         uR"(","mime":"video/mp4","bytes":5,"width":4,"height":3,"durationMs":0})"_s);
  // A video of zero duration is refused outright, not kept as unknown like the file record with
  // the bad name.
  EXPECT_FALSE(Attachment::fromJson(video));
  json::Object ok = video;
  ok.insert(u"durationMs"_s, 700);
  ok.insert(u"widthFactor"_s, 0.5);
  EXPECT_EQ(Attachment::fromJson(ok)->toJson(), ok);

  const json::Object file = parseObject(uR"({"kind":"file","offset":1,"hash":"h","key":")"_s + key() +
                                        uR"(","mime":"text/plain","bytes":5,"name":"C:\\dir\\..a<1>.txt "})"_s);
  // The name is cleaned while reading: the folders, the leading dots and the trailing space go,
  // and each angle bracket becomes an underscore.
  EXPECT_EQ(as<FileAttachment>(*Attachment::fromJson(file)).name, u"a_1_.txt"_s);
}

TEST(AttachmentEquality, KeyAndSegmentTextsDoNotCount) {
  json::Object a = voiceObject();
  json::Object b = voiceObject();
  b.insert(u"key"_s, QString::fromLatin1(QByteArray(32, 'z').toBase64()));
  a.insert(u"transcript"_s, json::parse(uR"({"lang":"en","engine":"w","at":5,"segments":[{"s":0,"e":1,"t":"a"}]})"_s));
  b.insert(u"transcript"_s, json::parse(uR"({"lang":"en","engine":"w","at":5,"segments":[{"s":0,"e":1,"t":"b"}]})"_s));
  // Equal values must also have equal hashes, so qHash has to leave out the same parts that
  // equality does.
  EXPECT_EQ(*Attachment::fromJson(a), *Attachment::fromJson(b));
  EXPECT_EQ(qHash(*Attachment::fromJson(a)), qHash(*Attachment::fromJson(b)));
  EXPECT_NE(*Attachment::fromJson(a), Attachment::fromJson(a)->withOffset(1));
  EXPECT_NE(*Attachment::fromJson(a), *Attachment::fromJson(baseImage()));
}

TEST(AttachmentOffsets, KeepsFirstPerAnchorSortedByOffset) {
  const QString body = u"a▣b▣"_att;
  // The anchors stand at offsets 1 and 3, so 0 points at a letter and 9 lies past the end; both
  // are dropped.
  const Attachment img = *Attachment::fromJson(baseImage());
  const QList<Attachment> list{img.withOffset(3), img.withOffset(1), img.withOffset(3).withAttachmentId(u"second"_s),
                               img.withOffset(0), img.withOffset(9)};
  const QList<Attachment> kept = attachmentOffsets(list, body);
  ASSERT_EQ(kept.size(), 2);
  EXPECT_EQ(kept[0].offset(), 1);
  EXPECT_EQ(kept[1].offset(), 3);
  // Two records claim offset 3. The missing id shows that the first in list order won, even though
  // the result is sorted.
  EXPECT_FALSE(kept[1].attachmentId());
  EXPECT_TRUE(attachmentOffsets(list, u"plain"_s).isEmpty());
}

TEST(FileNames, ExtensionAndSanitising) {
  EXPECT_EQ(fileNameExtension(u"Report.PDF"), u".pdf"_s);
  // A leading dot alone starts no extension, a trailing dot gives an empty one, and a hyphen makes
  // the ending invalid; all three give an empty string.
  EXPECT_EQ(fileNameExtension(u".bashrc"), QString());
  EXPECT_EQ(fileNameExtension(u"name."), QString());
  EXPECT_EQ(fileNameExtension(u"a.tar-gz"), QString());
  EXPECT_EQ(fileNameExtension(u"a.tar.gz"), u".gz"_s);
  EXPECT_EQ(sanitizeFileName(u"C:\\Users\\a\\..report<1>.txt "), u"report_1_.txt"_s);
  // Nothing is left once dots and spaces are stripped, so a fixed name stands in.
  EXPECT_EQ(sanitizeFileName(u". . ."), u"File"_s);
  // 246 letters and ".PDF" make 250 characters. The cut to 200 keeps the ending, in lower case,
  // which leaves 196 for the rest.
  const QString longName = QString(250 - 4, u'n') + u".PDF"_s;
  const QString cut = sanitizeFileName(longName);
  EXPECT_EQ(cut.size(), 200);
  EXPECT_TRUE(cut.endsWith(u".pdf"));
  EXPECT_EQ(sha256Hex(QByteArray("abc")), u"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"_s);
}

}  // namespace
}  // namespace tuvo
