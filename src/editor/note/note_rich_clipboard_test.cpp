/*
 * Exercises copying and pasting against a real attachment store in a temporary folder and a
 * channel that merely records what is written. The fixture builds small notes whose attachments
 * can claim a larger size than their stored bytes, so the limits are reached without large data.
 * The tests cover the limits and their toasts, the shifting of format spans when an attachment
 * turns into text, and the naming, cleanup and refusal of pasted files.
 */
#include "editor/note/note_rich_clipboard.h"

#include "attachments/attachment_store.h"
#include "core/text/attachment_char.h"
#include "platform/rich_clipboard_channel.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "testing/voice/await_task.h"

using namespace Qt::StringLiterals;
using tuvo::testing::awaitTask;

namespace tuvo {
namespace {

class RecordingChannel final : public RichClipboardChannel {
public:
  // One entry per write, so an empty list proves the clipboard was not touched.
  QList<RichClipboardMap> written;
  void write(const RichClipboardMap &map) override { written.append(map); }
};

// A note of images, a voice note and a file, their bytes in a store of its own.
class NoteClipboardTest : public ::testing::Test {
protected:
  // Must stay declared before the store, which takes its path on construction and has to be
  // destroyed before the folder goes.
  QTemporaryDir dir;
  AttachmentStore store{dir.path()};
  RecordingChannel channel;

  // claimedBytes sets the recorded size only; the blob keeps its few real bytes. The offset 0 is
  // provisional, as noteOf assigns the real one.
  Attachment stored(const QByteArray &bytes, Attachment::Details details, const QString &mime,
                    std::optional<qint64> claimedBytes = std::nullopt) {
    const QString hash = awaitTask(store.saveBytes(bytes));
    return Attachment(0, hash, randomBytes32(), mime, claimedBytes.value_or(bytes.size()), std::nullopt,
                      std::move(details));
  }
  Attachment image(int n, std::optional<qint64> claimedBytes = std::nullopt) {
    ImageAttachment details;
    details.width = 40;
    details.height = 30;
    // The number makes each picture's bytes differ, so each gets a hash of its own.
    return stored(QByteArray("picture ") + QByteArray::number(n), details, u"image/png"_s, claimedBytes);
  }
  Attachment file(const QString &name, const QByteArray &bytes, std::optional<qint64> claimedBytes = std::nullopt) {
    return stored(bytes, FileAttachment{name}, u"application/pdf"_s, claimedBytes);
  }
  // "a▣b▣…" with one attachment at each placeholder.
  static NoteClipSource noteOf(const QList<Attachment> &attachments) {
    NoteClipSource note;
    note.markdown = false;
    for (const Attachment &a : attachments) {
      note.text += u'a';
      // The text size at this moment is the index the placeholder is about to take: 1 for the
      // first attachment, 3 for the second.
      note.attachments.append(a.withOffset(note.text.size()));
      note.text += kAttachmentChar;
    }
    note.text += u'z';
    return note;
  }
};

TEST_F(NoteClipboardTest, CopiesWithinTheClipboardLimitsOrSaysWhyNot) {
  struct Case {
    const char *what;
    QList<Attachment> attachments;
    bool copied;
    QString toast;
    int images;
    int others;
  };
  QList<Attachment> twentyOne;
  for (int i = 0; i < 21; ++i) twentyOne.append(image(i));
  QList<Attachment> twenty = twentyOne.mid(0, 20);
  // The claimed sizes do the work here: two images of 13 MiB make 26 MiB, over the image limit,
  // while 3 × 2 MiB of images pass and only the added 20 MiB file breaks the total.
  const Case cases[] = {
      {"21 images", twentyOne, false, u"Copy up to 20 images at a time"_s, 0, 0},
      {"20 images", twenty, true, u"Copied with images"_s, 20, 0},
      {"images over 24 MiB", {image(1, 13 << 20), image(2, 13 << 20)}, false,
       u"That image selection is too large to copy at once"_s, 0, 0},
      {"three images of 2 MiB and a file of 20 MiB",
       {image(1, 2 << 20), image(2, 2 << 20), image(3, 2 << 20), file(u"big.pdf"_s, "big", 20 << 20)}, true,
       u"Copied without its attachments, which are too large to copy at once"_s, 3, 0},
      {"a file", {file(u"a.pdf"_s, "pdf bytes")}, true, u"Copied with attachments"_s, 0, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // The channel is shared by the cases, so earlier writes have to go before counting.
    channel.written.clear();
    const NoteClipSource note = noteOf(c.attachments);
    const RichCopyOutcome outcome = awaitTask(noteclip::copy(note, 0, note.text.size(), store, channel));
    EXPECT_EQ(outcome.copied, c.copied);
    EXPECT_EQ(outcome.toast, c.toast);
    ASSERT_EQ(channel.written.size(), c.copied ? 1 : 0) << "a refused copy leaves the clipboard alone";
    if (!c.copied) continue;
    // Reading the private flavour back shows that the attachments survive serialising, not just
    // that something was written.
    const std::optional<RichClipboard> back = RichClipboard::fromPrivateJson(channel.written[0].tuvo);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->images.size(), c.images);
    EXPECT_EQ(back->attachments.size(), c.others);
  }
}

TEST_F(NoteClipboardTest, ALeftOutAttachmentBecomesItsTextAndTheSpansAfterItMoveWithIt) {
  NoteClipSource note;
  note.markdown = false;
  // The placeholder is at 1 and the space at 2, so "bold" covers 3 to 7.
  note.text = u"x"_s + QChar(kAttachmentChar) + u" bold"_s;
  // Bytes the store does not hold: the copy stands the placeholder text in for it.
  note.attachments = {Attachment(1, QString(64, u'e'), randomBytes32(), u"audio/mp4"_s, 9, std::nullopt,
                                 VoiceAttachment{})};
  note.spans = {{3, 7, NoteFormat::bold}};
  // Attachments are asked for here, so it is the missing blob, not the flag, that leads to the
  // substitute.
  const std::optional<RichClipboard> clip = awaitTask(noteclip::buildContent(note, 0, note.text.size(), true, store));
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->body, u"x[Voice note] bold"_s);
  ASSERT_EQ(clip->formats.size(), 1);
  // The 12 characters of "[Voice note]" replace one, moving 3 to 14 and 7 to 18.
  EXPECT_EQ(clip->formats[0].start, 14);
  EXPECT_EQ(clip->formats[0].end, 18);
}

TEST_F(NoteClipboardTest, APastedFileIsNamedByItsLastSegmentOnlyAndARefusedOneStopsThePaste) {
  RichClipboard clip;
  clip.body = u"see "_s + QChar(kAttachmentChar);
  const QByteArray bytes = "the file's bytes";
  // The offset 4 is the placeholder's index after "see ".
  clip.attachments = {{Attachment(4, sha256Hex(bytes), randomBytes32(), u"text/plain"_s, bytes.size(), std::nullopt,
                                  FileAttachment{u"../../escaped.txt"_s}),
                       bytes}};
  QTemporaryDir temp;
  const QByteArray oldTemp = qgetenv("TMPDIR");
  // Temporary folders made during the paste should land in this empty directory, so that anything
  // left behind shows up in the listing below.
  qputenv("TMPDIR", temp.path().toLocal8Bit());
  const std::optional<RichFragment> pasted = awaitTask(noteclip::storePasted(clip, store, 26'214'400));
  qputenv("TMPDIR", oldTemp);
  ASSERT_TRUE(pasted);
  ASSERT_EQ(pasted->attachments.size(), 1);
  const Attachment &a = pasted->attachments[0];
  EXPECT_EQ(a.file()->name, u"escaped.txt"_s);
  EXPECT_EQ(a.offset(), 4);
  EXPECT_EQ(a.hash(), sha256Hex(bytes));
  EXPECT_TRUE(awaitTask(store.fileFor(a.hash())));
  EXPECT_FALSE(QFile::exists(QDir(dir.path()).filePath(u"../escaped.txt"_s)));
  const QStringList leftovers = QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
  EXPECT_TRUE(leftovers.isEmpty()) << leftovers.join(u", "_s).toStdString();

  // The file has 16 bytes and the limit is 56, yet it is refused: the limit has to cover more than
  // the raw content.
  EXPECT_FALSE(awaitTask(noteclip::storePasted(clip, store, bytes.size() + 40)))
      << "a file over the note's limit is refused and nothing of the paste is inserted";
}

}  // namespace
}  // namespace tuvo
