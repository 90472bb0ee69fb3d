#pragma once

#include "formats/blocks/block.h"

#include <QMap>

namespace tuvo {

struct ConvertedNoteBody {
  QMap<qsizetype, qsizetype> offsets;  // input placeholder offset → output offset
  QList<FormatSpan> formats;           // empty for markdown output
  QString text;
};

// A body from the rich form to markdown (toMarkdown) or back, keeping every attachment
// placeholder and telling where each went. A placeholder missing from `offsets` was
// dropped by the conversion; its attachment goes with it.
[[nodiscard]] ConvertedNoteBody convertNoteBody(const QString &text, const QList<FormatSpan> &formats,
                                                bool toMarkdown);
// Images the conversion itself produced (markdown images in the text) are not kept.
[[nodiscard]] ConvertedBody dropConversionImages(const ConvertedBody &body);

}  // namespace tuvo
