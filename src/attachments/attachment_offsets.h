#pragma once

#include "attachments/attachment.h"
#include "core/json/json_value.h"

#include <QList>
#include <QStringView>

namespace tuvo {

// The attachments that sit on a U+FFFC of `body`, the first for each offset, by offset.
[[nodiscard]] QList<Attachment> attachmentOffsets(const QList<Attachment> &attachments, QStringView body);

// A stored list read record by record and matched to the body; not a list gives none.
[[nodiscard]] QList<Attachment> readAttachmentList(const json::Value &value, QStringView body);

}  // namespace tuvo
