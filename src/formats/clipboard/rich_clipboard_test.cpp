/*
 * Puts the three clipboard flavours to the test from outside: a mixed note goes out and comes back
 * through the private JSON and the HTML marker, small clips pin down the placeholder and size
 * rules, and tables of damaged payloads go through both readers. Apart from the absent and
 * malformed texts, a damaged case changes one thing in a payload that is otherwise accepted, so a
 * refusal points at a single rule. The case name is printed when an expectation fails.
 */
#include "formats/clipboard/rich_clipboard.h"
#include "formats/blocks/html_writer.h"

#include "core/json/json.h"

#include <gtest/gtest.h>

#include "formats/clipboard/testdata/rich_clipboard_fixtures.h"
#include "testing/attachment_text.h"
#include "testing/test_environment.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

using testing::expectSameAttachments;
using testing::fourThings;

TEST(RichClipboard, ThePrivateFlavourCarriesEverythingBack) {
  const RichClipboard clip = fourThings();
  const RichClipboardMap map = clip.toPlatformMap();
  const std::optional<RichClipboard> read = RichClipboard::fromPrivateJson(map.tuvo);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->body, clip.body);
  EXPECT_EQ(read->formats, clip.formats);
  // List equality fixes the order too: the fixture lists the later image first, and the private
  // reader has to return that order, not one sorted by offset.
  EXPECT_EQ(read->images, clip.images);
  // The flag has three states, and unset must not come back as false.
  EXPECT_EQ(read->markdown, std::nullopt);
  expectSameAttachments(read->attachments, clip.attachments);
  EXPECT_EQ(map.image, clip.images[1].bytes);  // the first by offset
  EXPECT_EQ(map.imageMime, u"image/png"_s);
}

TEST(RichClipboard, TheHtmlMarkerRecreatesTheImagesAlone) {
  const RichClipboard clip = fourThings();
  const QString html = clip.toHtml();
  ASSERT_TRUE(html.startsWith(u"<!--veverized:"_s));
  const std::optional<RichClipboard> read = RichClipboard::fromHtmlMarker(html);
  ASSERT_TRUE(read);
  // Only images are recreated, so the voice note and the file survive as placeholder text. Each
  // placeholder puts 12 characters in place of one, which moves the image anchors from 9 and 17 to
  // 20 and 39.
  EXPECT_EQ(read->body, u"a [Voice note] bold ▣ c [Attachment] d ▣"_att);
  ASSERT_EQ(read->images.size(), 2);
  // The voice placeholder moves the first image 11 characters on.
  EXPECT_EQ(read->images[0].offset, clip.images[1].offset + 11);
  EXPECT_EQ(read->images[0].bytes, clip.images[1].bytes);
  // Images come back in offset order here, so the half-width one, listed first in the fixture, is
  // now second.
  EXPECT_EQ(read->images[1].widthFactor, 0.5);
  EXPECT_TRUE(read->attachments.isEmpty());
  EXPECT_TRUE(read->formats.isEmpty());
  EXPECT_TRUE(html.contains(u"<b>bold</b>"_s));
}

TEST(RichClipboard, PlainTextAndTagsFollowTheirRules) {
  RichClipboard clip;
  // The anchors sit at 0, 2, 4 and 6, and nothing claims the one at 6; plain text still writes it
  // as [Attachment].
  clip.body = u"▣ ▣ ▣ ▣"_att;
  clip.images = {testing::clipboardImage(0, 'x')};
  clip.attachments = {testing::clipboardVoiceAt(2), testing::clipboardFileAt(4)};
  EXPECT_EQ(clip.toPlainText(), u"[Image] [Voice note] [Attachment] [Attachment]"_s);
  clip.markdown = true;
  EXPECT_EQ(clip.toPlainText(), u"![image] [Voice note] [Attachment] [Attachment]"_s);

  // A factor of 1 corresponds to a width of 720: 0.5 gives 360, and the 1600 by 1200 source makes
  // the height 360 * 1200 / 1600 = 270. The factor 0.1 is raised to 0.25, hence 180, and both
  // readers return the raised value.
  const QString half = clipboardImageTag(0, testing::clipboardImage(0, 'x', 0.5));
  EXPECT_TRUE(half.contains(u"width=\"360\" height=\"270\">"_s)) << half.toStdString();
  const QString tiny = clipboardImageTag(3, testing::clipboardImage(0, 'x', 0.1));
  EXPECT_TRUE(tiny.startsWith(u"<img data-veverized-image=\"3\" src=\"data:image/png;base64,"_s));
  EXPECT_TRUE(tiny.contains(u"alt=\"image\" width=\"180\""_s));
  RichClipboard small;
  small.body = u"▣"_att;
  small.images = {testing::clipboardImage(0, 'x', 0.1)};
  EXPECT_EQ(RichClipboard::fromPrivateJson(small.toPrivateJson())->images[0].widthFactor, 0.25);
  EXPECT_EQ(RichClipboard::fromHtmlMarker(small.toHtml())->images[0].widthFactor, 0.25);
  EXPECT_EQ(escapeHtmlAttribute(u"a&<\">"_s), u"a&amp;&lt;&quot;&gt;"_s);

  RichClipboard noImages;
  noImages.body = u"text ▣"_att;
  noImages.attachments = {testing::clipboardFileAt(5)};
  const RichClipboardMap map = noImages.toPlatformMap();
  EXPECT_FALSE(map.html.contains(u"<!--"_s));
  EXPECT_FALSE(map.image);
  EXPECT_FALSE(map.imageMime);
}

// Builds payloads by hand so that they can break rules toPrivateJson keeps. Version 2 is the
// accepted one, so a case that leaves it alone fails for its own reason.
QString privateJson(const QString &body, const json::Array &entries, qint64 v = 2) {
  return json::encode(json::Object{{u"v"_s, v}, {u"body"_s, body}, {u"attachments"_s, entries}});
}

json::Object imageEntry(qint64 offset, const QString &mime = u"image/png"_s) {
  return json::Object{{u"kind"_s, u"image"_s}, {u"offset"_s, offset}, {u"mime"_s, mime},
                      {u"width"_s, 2},         {u"height"_s, 2},      {u"widthFactor"_s, 1.0},
                      {u"data"_s, u"AAEC"_s}};
}

TEST(RichClipboard, DamagedPrivateFlavoursAreRefusedWhole) {
  const QString one = u"▣"_att;
  // Each of the 21 entries has its own anchor, so the count, one above kMaxEntries, is all that is
  // wrong.
  json::Array many;
  QString manyBody;
  for (int i = 0; i < 21; ++i) {
    manyBody += QChar(kAttachmentChar);
    many.append(imageEntry(i));
  }
  json::Object linked = imageEntry(0);
  linked.insert(u"kind"_s, u"linkedImage"_s);
  json::Object unknown = imageEntry(0);
  unknown.insert(u"kind"_s, u"hologram"_s);
  json::Object huge = imageEntry(0);
  // kMaxBytes / 3 is 8,388,608, so this makes 33,554,440 base64 characters, which decode to
  // 25,165,830 bytes, 6 over the budget.
  huge.insert(u"data"_s, QString(4 * (RichClipboard::kMaxBytes / 3) + 8, u'A'));
  json::Object empty = imageEntry(0);
  empty.insert(u"data"_s, u""_s);
  json::Object badBase64 = imageEntry(0);
  badBase64.insert(u"data"_s, u"A*B="_s);
  struct Case {
    const char *name;
    QString text;
  } cases[] = {
      {"empty", QString()},
      {"not JSON", u"{"_s},
      {"21 entries", privateJson(manyBody, many)},
      {"version 1", privateJson(one, {imageEntry(0)}, 1)},
      {"same offset twice", privateJson(u"▣▣"_att, {imageEntry(0), imageEntry(0)})},
      {"offset on a letter", privateJson(u"a▣"_att, {imageEntry(0)})},
      {"offset past the end", privateJson(one, {imageEntry(1)})},
      {"an anchor nobody claims", privateJson(u"▣▣"_att, {imageEntry(0)})},
      {"linked image", privateJson(one, {linked})},
      {"unknown kind", privateJson(one, {unknown})},
      {"data beyond the budget", privateJson(one, {huge})},
      {"no bytes", privateJson(one, {empty})},
      {"not base64", privateJson(one, {badBase64})},
      {"not an image type", privateJson(one, {imageEntry(0, u"image/svg+xml"_s)})},
  };
  for (const Case &c : cases) EXPECT_FALSE(RichClipboard::fromPrivateJson(c.text)) << c.name;
  // The control case: the same helpers yield an accepted payload, here with an upper-case MIME
  // type.
  EXPECT_TRUE(RichClipboard::fromPrivateJson(privateJson(one, {imageEntry(0, u"IMAGE/PNG"_s)})));
}

TEST(RichClipboard, DamagedMarkersAreRefusedWhole) {
  RichClipboard clip;
  clip.body = u"x ▣"_att;
  clip.images = {testing::clipboardImage(2, 'i')};
  const QString html = clip.toHtml();
  // Cutting the HTML here leaves the marker without its image, and appending from here repeats the
  // image index.
  const qsizetype tagAt = html.indexOf(u"<img"_s);
  struct Case {
    const char *name;
    QString html;
    bool accepted;
  } cases[] = {
      {"as written", html, true},
      {"upper-case IMG", QString(html).replace(u"<img"_s, u"<IMG"_s), true},
      {"no tag for the index", html.left(tagAt), false},
      {"mime differs in case", QString(html).replace(u"data:image/png"_s, u"data:image/PNG"_s), false},
      {"tag index repeats", html + html.mid(tagAt), false},
      {"no marker", html.mid(html.indexOf(u"-->"_s) + 3), false},
      {"absent", QString(), false},
  };
  for (const Case &c : cases) EXPECT_EQ(RichClipboard::fromHtmlMarker(c.html).has_value(), c.accepted) << c.name;
  // The null QString in the table still arrives as an optional that holds a value, so the empty
  // optional needs its own check.
  EXPECT_FALSE(RichClipboard::fromHtmlMarker(std::nullopt));
}

}  // namespace
}  // namespace tuvo
