#pragma once

// Copying part of a note with its images and attachments, and pasting such a copy into a
// note. The bytes travel through the attachment store: a copy reads them from it, a paste
// stores them again, and every pasted attachment gets a key of its own.
#include "attachments/attachment.h"
#include "formats/clipboard/rich_clipboard.h"
#include "model/format_span.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tuvo {

class AttachmentStore;
class RichClipboardChannel;

// The note as the copy reads it.
struct NoteClipSource {
  QString text;
  QList<FormatSpan> spans;
  QList<Attachment> attachments;
  bool markdown = true;
};

// How a copy ended, with the toast it shows (none when the text is empty).
struct RichCopyOutcome {
  enum class Icon { none, alert, warning };
  bool copied = false;
  QString toast;
  bool error = false;
  Icon icon = Icon::none;
};

// What a paste inserts: text whose spans and attachments are relative to its start.
struct RichFragment {
  QString text;
  QList<FormatSpan> spans;
  QList<Attachment> attachments;
};

namespace noteclip {

// The content of [start, end): images and, when `includeAttachments`, the other attachments
// with their bytes; an attachment left out stands as "[Voice note]" or "[Attachment]". None
// when an image's bytes are not on this device.
[[nodiscard]] QCoro::Task<std::optional<RichClipboard>> buildContent(NoteClipSource note, qsizetype start,
                                                                     qsizetype end, bool includeAttachments,
                                                                     AttachmentStore &store);
// Copies [start, end) within the clipboard's limits and writes the three flavours; the
// clipboard is left alone when nothing is copied.
[[nodiscard]] QCoro::Task<RichCopyOutcome> copy(NoteClipSource note, qsizetype start, qsizetype end,
                                                AttachmentStore &store, RichClipboardChannel &channel);
// The flavours' map built on a worker when the content is large, then written.
[[nodiscard]] QCoro::Task<void> write(RichClipboard content, RichClipboardChannel &channel);

// A read copy with its images and attachments stored again under new keys; none when one
// of them could not be stored (nothing of the paste is to be inserted then). Files go
// through a private paste folder and the attacher's checks, within `maxBytes`.
[[nodiscard]] QCoro::Task<std::optional<RichFragment>> storePasted(RichClipboard content, AttachmentStore &store,
                                                                   qint64 maxBytes);

}  // namespace noteclip
}  // namespace tuvo
