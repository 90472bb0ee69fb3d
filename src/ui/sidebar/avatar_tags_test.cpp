/*
 * Tests the avatar helpers, the picture cache and the tag chips. The avatar tests build their own
 * PNG data URLs, valid or damaged, and use the cache's decode counter to tell a remembered answer
 * from a new decode. The tag tests first check colour names and drop orders as plain functions,
 * then run the note operations against a TagStore built anew for each test.
 */
#include "model/records/tag_store.h"
#include "ui/sidebar/avatar_picture.h"
#include "ui/sidebar/tag_chips.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageReader>

#include "testing/model/record_store_fixture.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// Encodes a square of one colour as a real PNG, so the tests go through the same decoding as a
// received picture.
QString pngDataUrl(int side, QColor colour) {
  QImage image(side, side, QImage::Format_ARGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return u"data:image/png;base64,"_s + QString::fromLatin1(bytes.toBase64());
}

// The CRC-32 that ends each PNG chunk, worked out bit by bit. The header needs a correct one, or a
// reader could refuse it for its checksum and not for its size.
quint32 pngCrc(const QByteArray &bytes) {
  quint32 crc = 0xffffffffu;
  for (char ch : bytes) {
    crc ^= quint8(ch);
    // The bracket is all ones when the low bit is set and zero otherwise, so the constant is mixed
    // in only for a set bit.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  return crc ^ 0xffffffffu;
}

// A well-formed PNG header that claims 30000 × 30000 px, followed by no pixel data.
QByteArray hugePngHeader() {
  QByteArray png = QByteArray::fromHex("89504e470d0a1a0a0000000d");
  QByteArray chunk("IHDR");
  const auto be32 = [](QByteArray &to, quint32 v) {
    for (int s = 24; s >= 0; s -= 8) to.append(char((v >> s) & 0xff));
  };
  be32(chunk, 30000);
  be32(chunk, 30000);
  chunk.append(QByteArray::fromHex("0806000000"));
  png.append(chunk);
  // A chunk's checksum covers its type and data but not its length, which is why chunk is built
  // apart from png.
  be32(png, pngCrc(chunk));
  // An empty data chunk, so a reader reaches the end of the header.
  for (const QByteArray &type : {QByteArray("IDAT"), QByteArray("IEND")}) {
    be32(png, 0);
    png.append(type);
    be32(png, pngCrc(type));
  }
  return png;
}

TEST(AvatarTest, InitialOfNames) {
  // Words that begin with punctuation are skipped whole, so "(team) cy" gives C, and "?" is left
  // when no word remains. The emoji case is one grapheme made of several code points.
  const QList<std::pair<QString, QString>> cases{
      {u"ann lee"_s, u"A"_s},       {u"   bo"_s, u"B"_s},        {u"(team) cy"_s, u"C"_s},
      {u"... !!"_s, u"?"_s},        {u""_s, u"?"_s},             {u"👩‍🚀 Ann"_s, u"👩‍🚀"_s},
      {u"éva"_s, u"É"_s},           {u"\"Quoted\" Dee"_s, u"D"_s}, {u"ann@example.com"_s, u"A"_s},
  };
  for (const auto &[name, initial] : cases) EXPECT_EQ(initialOf(name), initial) << name.toStdString();
}

TEST(AvatarTest, StackFitsTheWidthAndEndsInACountChip) {
  // Five places would fit, but maxItems allows 3: two faces and a "+3" chip, 2 × 15.84 + 22 =
  // 53.68 wide.
  const AvatarStackLayout five = avatarStackLayout(5, 22, 3, true, 100);
  EXPECT_EQ(five.avatars, 2);
  EXPECT_EQ(five.overflow, 3);
  EXPECT_NEAR(five.width, 53.68, 1e-9);
  EXPECT_NEAR(overflowCountFontSize(28, u"+12"_s), 12.32, 1e-9);
  EXPECT_NEAR(overflowCountFontSize(28, u"+123"_s), 10.08, 1e-9);
  const AvatarStackLayout two = avatarStackLayout(2, 22, 3, true, 100);
  EXPECT_EQ(two.avatars, 2);
  EXPECT_EQ(two.overflow, 0);
  EXPECT_EQ(avatarStackLayout(5, 22, 3, true, 20).width, 0) << "not even one fits";
  EXPECT_EQ(avatarStackLayout(0, 22, 3, false, std::nullopt).width, 0);
  // 40 − 8 − 22 leaves 10, less than a step of 15.84, so there is one place and the chip takes it.
  EXPECT_EQ(avatarStackLayout(5, 22, 3, true, 40, 8).overflow, 5) << "the free width is kept: only the chip";
}

TEST(AvatarTest, CacheKeepsSixtyFourPicturesAndRemembersFailures) {
  AvatarPictureCache cache;
  QStringList urls;
  // The hues lie 5 degrees apart, from 0 to 320, to give 65 different URLs, one more than the
  // cache holds.
  for (int i = 0; i < 65; ++i) urls << pngDataUrl(2, QColor::fromHsv(i * 5, 200, 200));
  ASSERT_TRUE(cache.picture(urls[0]));
  (void)cache.picture(urls[1]);
  for (int i = 2; i < 64; ++i) (void)cache.picture(urls[i]);
  (void)cache.picture(urls[1]);  // used in between: stays
  EXPECT_EQ(cache.decodes(), 64);
  (void)cache.picture(urls[64]);  // the 65th evicts the least recently used, the first
  EXPECT_EQ(cache.size(), 64);
  (void)cache.picture(urls[1]);
  // 65 and not 66: the second use moved this picture ahead of the first one, so it was not the one
  // evicted.
  EXPECT_EQ(cache.decodes(), 65);
  (void)cache.picture(urls[0]);
  EXPECT_EQ(cache.decodes(), 66) << "the first is decoded again";

  AvatarPictureCache failures;
  const QString broken = u"data:image/png;base64,@@not base64@@"_s;
  EXPECT_FALSE(failures.picture(broken));
  EXPECT_FALSE(failures.picture(broken));
  EXPECT_EQ(failures.decodes(), 1) << "a failure is remembered";
  EXPECT_FALSE(failures.picture(u"https://example.com/me.png"_s));
  EXPECT_FALSE(failures.picture(std::nullopt));
  EXPECT_EQ(failures.size(), 1) << "other texts are not remembered";
}

TEST(AvatarTest, HostilePicturesShowTheInitialWithoutALargeAllocation) {
  // Each case fails at a different step: the text's length, the payload's characters, the marker,
  // the image format and the size in the header.
  const QList<std::pair<const char *, QString>> cases{
      {"2 MiB of text", u"data:image/png;base64,"_s + QString(2 * 1024 * 1024, u'A')},
      {"broken base64", u"data:image/png;base64,iVBOR*w0KGgo="_s},
      {"no base64 marker", u"data:image/png,rawbytes"_s},
      {"not an image", u"data:image/png;base64,"_s + QString::fromLatin1(QByteArray("hello world").toBase64())},
      {"30000 x 30000 header", u"data:image/png;base64,"_s + QString::fromLatin1(hugePngHeader().toBase64())},
  };
  for (const auto &[what, url] : cases) {
    AvatarPictureCache cache;
    EXPECT_FALSE(cache.picture(url)) << what;
    EXPECT_FALSE(cache.picture(url)) << what;
    // The counter rises before the text is examined, so even a text refused for its length counts
    // once; the second call is answered from the cache.
    EXPECT_EQ(cache.decodes(), 1) << what;
  }
  QBuffer header;
  header.setData(hugePngHeader());
  header.open(QIODevice::ReadOnly);
  // Shows that the reader does understand this header, so the refusal above comes from the size
  // bound and not from an unreadable file.
  EXPECT_EQ(QImageReader(&header).size(), QSize(30000, 30000)) << "refused by its header's size";
  // The marker makes this text 7 characters longer than the bound.
  EXPECT_FALSE(decodeDataUrlBase64(u"base64,"_s + QString(kMaxAvatarUrlChars, u'A')));
  // 22 is the length of "data:image/png;base64,", so only the payload is decoded.
  EXPECT_TRUE(decodeAvatarBytes(QByteArray::fromBase64(pngDataUrl(4, Qt::red).mid(22).toLatin1())));
  const std::optional<QImage> large =
      decodeAvatarBytes(QByteArray::fromBase64(pngDataUrl(1000, Qt::blue).mid(22).toLatin1()));
  ASSERT_TRUE(large);
  EXPECT_EQ(large->size(), QSize(kKeptAvatarSide, kKeptAvatarSide)) << "kept small in the cache";
}

TEST(TagColourTest, ByExactName) {
  // The lookup is case-sensitive, and a name it does not know, "none" included, gives no colour.
  const QList<std::pair<QString, std::optional<TagColour>>> cases{
      {u"teal"_s, TagColour::teal}, {u"mustard"_s, TagColour::mustard}, {u"rose"_s, TagColour::rose},
      {u"Teal"_s, std::nullopt},    {u""_s, std::nullopt},              {u"green"_s, std::nullopt},
      {u"none"_s, std::nullopt},
  };
  for (const auto &[name, colour] : cases) EXPECT_EQ(tagColourByName(name), colour) << name.toStdString();
}

TEST(TagChipTest, DropOrders) {
  const QStringList abc{u"A"_s, u"B"_s, u"C"_s};
  // The second argument is the chip dropped on, the third the dragged tag. A tag moved to the
  // right lands after the chip, one moved to the left before it.
  EXPECT_EQ(tagOrderAfterDrop(abc, u"C"_s, u"A"_s), (QStringList{u"B"_s, u"C"_s, u"A"_s}));
  EXPECT_EQ(tagOrderAfterDrop(abc, u"A"_s, u"C"_s), (QStringList{u"C"_s, u"A"_s, u"B"_s}));
  EXPECT_EQ(tagOrderAfterDrop(abc, u"B"_s, u"B"_s), std::nullopt);
  // X is not in the list yet, so it is inserted before the chip it is dropped on.
  EXPECT_EQ(tagOrderAfterDrop(abc, u"B"_s, u"X"_s), (QStringList{u"A"_s, u"X"_s, u"B"_s, u"C"_s}));
}

class TagChipStoreTest : public testing::RecordStoreFixture {
protected:
  std::unique_ptr<TagStore> store;
  void SetUp() override {
    // The base set-up comes first, since the store is built on the fixture's file and clock.
    RecordStoreFixture::SetUp();
    store = std::make_unique<TagStore>(*file, clock);
    (void)testing::waitFor(store->load());  // false: nothing stored yet
  }
  QString make(const QString &name) {
    const std::optional<Tag> t = store->createTag(name);
    // EXPECT_TRUE does not stop the test, so a failed creation returns an empty id instead of
    // reading an empty optional.
    EXPECT_TRUE(t);
    return t ? t->id : QString();
  }
  QStringList idsOf(const QString &noteId) {
    QStringList ids;
    for (const Tag &t : store->tagsOf(noteId)) ids << t.id;
    return ids;
  }
};

TEST_F(TagChipStoreTest, TwentyTagsRefuseAnotherAndChangeNothing) {
  QStringList tags;
  // One tag more than a note can hold, so that the last one can be refused.
  for (int i = 0; i < 21; ++i) tags << make(u"tag %1"_s.arg(i));
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(addNoteTag(*store, u"full"_s, tags[i])) << i << " " << tags[i].toStdString() << " " << idsOf(u"full"_s).size();
  EXPECT_TRUE(addNoteTag(*store, u"full"_s, tags[3])) << "already there";
  EXPECT_FALSE(addNoteTag(*store, u"full"_s, tags[20]));
  // Dropping a new tag on a chip is held to the same limit as adding one.
  EXPECT_FALSE(dropTagOnChip(*store, u"full"_s, tags[0], tags[20]));
  EXPECT_EQ(idsOf(u"full"_s), tags.mid(0, 20));

  ASSERT_TRUE(addNoteTag(*store, u"n"_s, tags[0]));
  ASSERT_TRUE(addNoteTag(*store, u"n"_s, tags[1]));
  // tags[0] is dropped on tags[1] to its right, so it lands after it.
  ASSERT_TRUE(dropTagOnChip(*store, u"n"_s, tags[1], tags[0]));
  EXPECT_EQ(idsOf(u"n"_s), (QStringList{tags[1], tags[0]}));
  ASSERT_TRUE(removeNoteTag(*store, u"n"_s, tags[1]));
  EXPECT_EQ(idsOf(u"n"_s), QStringList{tags[0]});
}

}  // namespace
}  // namespace tuvo
