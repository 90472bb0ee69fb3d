#include "editor/markdown/editing/offset_map.h"

#include <algorithm>

namespace tuvo::markdown {

OffsetMap OffsetMap::apply(const QString &oldText, QList<TextEdit> edits) {
  std::stable_sort(edits.begin(), edits.end(), [](const TextEdit &a, const TextEdit &b) { return a.start < b.start; });
  OffsetMap out;
  const qsizetype n = oldText.size();
  qsizetype size = n;
  bool ordered = true;
  for (qsizetype i = 0, at = 0; i < edits.size(); ++i) {
    const TextEdit &e = edits[i];
    ordered = ordered && e.start >= at && e.end >= e.start && e.end <= n;
    at = e.end;
    size += e.text.size() - (e.end - e.start);
  }
  if (edits.isEmpty()) {
    out.m_text = oldText;
  } else if (ordered) {
    // Notes are long and a batch is a few small edits: one pass into one buffer, not a
    // copy and a move of the whole text per edit.
    const QStringView old(oldText);
    out.m_text.reserve(size);
    qsizetype at = 0;
    for (const TextEdit &e : edits) {
      out.m_text.append(old.sliced(at, e.start - at));
      out.m_text.append(e.text);
      at = e.end;
    }
    out.m_text.append(old.sliced(at));
  } else {
    out.m_text = oldText;
    // Back to front, so the offsets of the earlier edits stay valid.
    for (qsizetype i = edits.size() - 1; i >= 0; --i) {
      const TextEdit &e = edits[i];
      const qsizetype start = std::clamp<qsizetype>(e.start, 0, out.m_text.size());
      const qsizetype end = std::clamp<qsizetype>(e.end, start, out.m_text.size());
      out.m_text.replace(start, end - start, e.text);
    }
  }
  if (ordered && !edits.isEmpty()) {
    out.m_changed = ChangedRange{edits.first().start, edits.last().end, edits.last().end + size - n};
  }
  out.m_edits = std::move(edits);
  return out;
}

qsizetype OffsetMap::map(qsizetype offset, bool toStart) const {
  const qsizetype length = m_text.size();
  qsizetype delta = 0;
  for (const TextEdit &e : m_edits) {
    if (e.start > offset) break;
    if (e.end >= offset) {
      const qsizetype at = e.start + delta + (toStart ? 0 : e.text.size());
      return std::clamp<qsizetype>(at, 0, length);
    }
    delta += e.text.size() - (e.end - e.start);
  }
  return std::clamp<qsizetype>(offset + delta, 0, length);
}

}  // namespace tuvo::markdown
