#include "attachments/attachment_offsets.h"

#include "core/text/attachment_char.h"

#include <QSet>

namespace tuvo {

QList<Attachment> attachmentOffsets(const QList<Attachment> &attachments, QStringView body) {
  QList<Attachment> kept;
  if (attachments.isEmpty() || !body.contains(QChar(kAttachmentChar))) return kept;
  QSet<qsizetype> taken;
  for (const auto &a : attachments) {
    const qsizetype at = a.offset();
    if (at < 0 || at >= body.size() || body[at] != QChar(kAttachmentChar) || taken.contains(at)) continue;
    taken.insert(at);
    kept.append(a);
  }
  std::stable_sort(kept.begin(), kept.end(),
                   [](const Attachment &a, const Attachment &b) { return a.offset() < b.offset(); });
  return kept;
}

QList<Attachment> readAttachmentList(const json::Value &value, QStringView body) {
  if (!value.isArray()) return {};
  QList<Attachment> read;
  for (const auto &item : value.toArray()) {
    if (auto a = Attachment::fromJson(item)) read.append(std::move(*a));
  }
  return attachmentOffsets(read, body);
}

}  // namespace tuvo
