/*
 * Builders make an image, a voice note or a file for a given offset, and fourThings hangs them on
 * a body whose anchors it finds by scanning. Voice and file take hash and size from their own
 * bytes, which lets the comparison recompute the hash after a round trip.
 */
#pragma once

// A copied note with four attachments, and how tests compare attachments that went through
// the clipboard.

#include "formats/clipboard/rich_clipboard.h"

#include <gtest/gtest.h>

#include "testing/attachment_text.h"
#include "testing/test_environment.h"

namespace tuvo::testing {

using namespace Qt::StringLiterals;

inline ClipboardImage clipboardImage(qsizetype offset, char fill, double factor = 1.0) {
  return ClipboardImage{offset, QByteArray(300, fill), u"image/png"_s, 1600, 1200, factor};
}

inline ClipboardAttachment clipboardVoiceAt(qsizetype offset) {
  const QByteArray bytes(500, 'v');
  VoiceAttachment voice;
  voice.durationMs = 4200;
  return {Attachment(offset, sha256Hex(bytes), randomBytes32(), u"audio/mp4"_s, bytes.size(), std::nullopt, voice),
          bytes};
}

// Unlike the voice note, the file has an attachment id, so the comparison can show that reading
// drops it.
inline ClipboardAttachment clipboardFileAt(qsizetype offset) {
  const QByteArray bytes("%PDF-1.7 tiny");
  return {Attachment(offset, sha256Hex(bytes), randomBytes32(), u"application/pdf"_s, bytes.size(), u"srv-1"_s,
                     FileAttachment{u"report.pdf"_s}),
          bytes};
}

// "a ▣ b ▣ c ▣ d ▣": a voice at 2, images at 6 and 14, a file at 10.
inline RichClipboard fourThings() {
  RichClipboard clip;
  clip.body = u"a ▣ bold ▣ c ▣ d ▣"_att;
  // The scan yields 2, 9, 13 and 17 and follows the text when it is edited. The bold span below, 4
  // to 8 with the end excluded, does not.
  const QList<qsizetype> at = [&] {
    QList<qsizetype> out;
    for (qsizetype i = 0; i < clip.body.size(); ++i)
      if (clip.body[i] == QChar(kAttachmentChar)) out.append(i);
    return out;
  }();
  // Listed against offset order, which the tests of ordering depend on.
  clip.images = {clipboardImage(at[3], 'q', 0.5), clipboardImage(at[1], 'p')};
  clip.attachments = {clipboardVoiceAt(at[0]), clipboardFileAt(at[2])};
  clip.formats = {FormatSpan{4, 8, NoteFormat::bold}};
  return clip;
}

inline void expectSameAttachments(const QList<ClipboardAttachment> &read, const QList<ClipboardAttachment> &written) {
  // On a size mismatch this leaves only the helper, which keeps the loop in range; the calling
  // test runs on.
  ASSERT_EQ(read.size(), written.size());
  for (qsizetype i = 0; i < read.size(); ++i) {
    EXPECT_EQ(read[i].bytes, written[i].bytes);
    EXPECT_EQ(read[i].attachment.hash(), sha256Hex(written[i].bytes));
    EXPECT_EQ(read[i].attachment.offset(), written[i].attachment.offset());
    EXPECT_EQ(read[i].attachment.kind(), written[i].attachment.kind());
    // The key has to be a new one while the attachments still compare equal below, so equality
    // must not depend on the key.
    EXPECT_NE(read[i].attachment.key(), written[i].attachment.key());
    EXPECT_FALSE(read[i].attachment.attachmentId());
    EXPECT_TRUE(read[i].attachment == written[i].attachment.withAttachmentId(std::nullopt));
  }
}

}  // namespace tuvo::testing
