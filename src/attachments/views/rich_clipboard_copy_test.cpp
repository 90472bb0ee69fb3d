#include "formats/clipboard/rich_clipboard.h"
#include "platform/rich_clipboard_channel.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <gtest/gtest.h>

#include "testing/attachment_text.h"
#include "testing/test_environment.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

ClipboardImage copiedImage(qsizetype offset, char fill, double factor = 1.0) {
  return ClipboardImage{offset, QByteArray(300, fill), u"image/png"_s, 1600, 1200, factor};
}

ClipboardAttachment copiedVoiceAt(qsizetype offset) {
  const QByteArray bytes(500, 'v');
  VoiceAttachment voice;
  voice.durationMs = 4200;
  return {Attachment(offset, sha256Hex(bytes), randomBytes32(), u"audio/mp4"_s, bytes.size(), std::nullopt, voice),
          bytes};
}

ClipboardAttachment copiedFileAt(qsizetype offset) {
  const QByteArray bytes("%PDF-1.7 tiny");
  return {Attachment(offset, sha256Hex(bytes), randomBytes32(), u"application/pdf"_s, bytes.size(), u"srv-1"_s,
                     FileAttachment{u"report.pdf"_s}),
          bytes};
}

// "a ▣ b ▣ c ▣ d ▣": a voice at 2, images at 6 and 14, a file at 10.
RichClipboard copiedFourThings() {
  RichClipboard clip;
  clip.body = u"a ▣ bold ▣ c ▣ d ▣"_att;
  const QList<qsizetype> at = [&] {
    QList<qsizetype> out;
    for (qsizetype i = 0; i < clip.body.size(); ++i)
      if (clip.body[i] == QChar(kAttachmentChar)) out.append(i);
    return out;
  }();
  clip.images = {copiedImage(at[3], 'q', 0.5), copiedImage(at[1], 'p')};
  clip.attachments = {copiedVoiceAt(at[0]), copiedFileAt(at[2])};
  clip.formats = {FormatSpan{4, 8, NoteFormat::bold}};
  return clip;
}

void expectSameCopiedAttachments(const QList<ClipboardAttachment> &read, const QList<ClipboardAttachment> &written) {
  ASSERT_EQ(read.size(), written.size());
  for (qsizetype i = 0; i < read.size(); ++i) {
    EXPECT_EQ(read[i].bytes, written[i].bytes);
    EXPECT_EQ(read[i].attachment.hash(), sha256Hex(written[i].bytes));
    EXPECT_EQ(read[i].attachment.offset(), written[i].attachment.offset());
    EXPECT_EQ(read[i].attachment.kind(), written[i].attachment.kind());
    EXPECT_NE(read[i].attachment.key(), written[i].attachment.key());
    EXPECT_FALSE(read[i].attachment.attachmentId());
    EXPECT_TRUE(read[i].attachment == written[i].attachment.withAttachmentId(std::nullopt));
  }
}

TEST(RichClipboard, TheSystemClipboardGivesAllThreeFlavoursBack) {
  const RichClipboard clip = copiedFourThings();
  const RichClipboardMap map = clip.toPlatformMap();
  QtRichClipboardChannel channel;
  channel.write(map);
  const QMimeData *data = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->text(), map.text);
  EXPECT_EQ(data->html(), map.html);
  const QString tuvo = QString::fromUtf8(data->data(QString::fromLatin1(kRichClipboardMime)));
  EXPECT_EQ(tuvo, map.tuvo);
  EXPECT_EQ(data->data(u"image/png"_s), *map.image);
  const std::optional<RichClipboard> fromPrivate = RichClipboard::fromPrivateJson(tuvo);
  ASSERT_TRUE(fromPrivate);
  EXPECT_EQ(fromPrivate->images, clip.images);
  expectSameCopiedAttachments(fromPrivate->attachments, clip.attachments);
  const std::optional<RichClipboard> fromHtml = RichClipboard::fromHtmlMarker(data->html());
  ASSERT_TRUE(fromHtml);
  EXPECT_EQ(fromHtml->images.size(), 2);
}

}  // namespace
}  // namespace tuvo
