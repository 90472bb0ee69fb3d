// Anchors: places in the text named by unit ids.
#include "model/note_doc.h"

#include <algorithm>

namespace tuvo {

DocAnchor NoteDoc::anchorAt(qsizetype offset) {
  offset = std::clamp<qsizetype>(offset, 0, body().visibleLength());
  if (offset == 0) return {};
  return DocAnchor{body().idOf(body().visibleAt(offset - 1))};
}

bool NoteDoc::isAnchorKnown(const DocAnchor &anchor) const {
  return !anchor.id || body().nodeById(*anchor.id) != FugueTree::kNone;
}

std::optional<qsizetype> NoteDoc::anchorOffset(const DocAnchor &anchor) {
  if (!anchor.id) return std::nullopt;
  const FugueTree::Node node = body().nodeById(*anchor.id);
  if (node == FugueTree::kNone) return std::nullopt;
  if (!body().isDeleted(node)) return body().indexOf(node);
  // A unit deleted with its line feed (or next to a deleted one) no longer names a line.
  if (!body().gapHasNoNewline(node)) return std::nullopt;
  const FugueTree::Node before = body().previousVisible(node);
  return before == FugueTree::kNone ? 0 : body().indexOf(before) + 1;
}

qsizetype NoteDoc::offsetOfAnchor(std::span<const DocTextRange> ranges, QStringView key) {
  const auto anchor = DocAnchor::parseKey(key);
  if (!anchor || !isAnchorKnown(*anchor)) return -1;
  const auto offset = anchorOffset(*anchor);
  if (!offset) return -1;
  const auto after = std::upper_bound(ranges.begin(), ranges.end(), *offset,
                                      [](qsizetype o, const DocTextRange &r) { return o < r.start; });
  if (after == ranges.begin()) return -1;
  const auto range = after - 1;
  return range->end >= *offset ? range - ranges.begin() : -1;
}

}  // namespace tuvo
