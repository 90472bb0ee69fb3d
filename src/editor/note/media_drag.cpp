/*
 * Finds the drop line by rounding the pointer to the nearer line edge, limiting it to the allowed
 * lines and then refusing targets that move nothing or lie inside a block.
 */
#include "editor/note/media_drag.h"

#include "core/text/attachment_char.h"
#include "editor/note/media_tiles.h"

#include <algorithm>

namespace tuvo {

qsizetype mediaLineStart(QStringView text, qsizetype line) {
  qsizetype at = 0;
  for (qsizetype i = 0; i < line; ++i) {
    const qsizetype next = text.indexOf(u'\n', at);
    if (next < 0) return text.size();
    at = next + 1;
  }
  return at;
}

std::optional<qsizetype> mediaDropTarget(QStringView text, const MediaDropQuery &q) {
  qsizetype d = q.pointerLine;
  if (q.lineTop && q.nextLineTop && q.y > (*q.lineTop + *q.nextLineTop) / 2) d += 1;
  const qsizetype firstEnd = text.indexOf(u'\n') < 0 ? text.size() : text.indexOf(u'\n');
  bool firstIsMedia = firstEnd > 0;
  for (qsizetype i = 0; i < firstEnd && firstIsMedia; ++i) firstIsMedia = text[i] == kAttachmentChar;
  d = std::clamp<qsizetype>(d, firstIsMedia ? 0 : 1, std::max<qsizetype>(mediaLineCount(text), firstIsMedia ? 0 : 1));
  if (d == q.sourceLine || d == q.sourceLine + 1) return std::nullopt;
  if (q.insideBlock && q.insideBlock(mediaLineStart(text, d))) return std::nullopt;
  return d;
}

double mediaAutoScrollStep(double y, double height) {
  // In the 56 pixel band, y = 28 gives -8; from y = 0 upwards the step stays at -16.
  if (y < kMediaScrollBand) return -kMediaScrollMaxStep * std::min(1.0, (kMediaScrollBand - y) / kMediaScrollBand);
  if (y > height - kMediaScrollBand)
    return kMediaScrollMaxStep * std::min(1.0, (y - (height - kMediaScrollBand)) / kMediaScrollBand);
  return 0;
}

}  // namespace tuvo
