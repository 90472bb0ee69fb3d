#include "editor/markdown/editing/offset_map.h"

#include <algorithm>

namespace tuvo::markdown {

OffsetMap OffsetMap::apply(const QString &oldText, QList<TextEdit> edits) {
  std::stable_sort(edits.begin(), edits.end(), [](const TextEdit &a, const TextEdit &b) { return a.start < b.start; });
  OffsetMap out;
  out.m_text = oldText;
  // Back to front, so the offsets of the earlier edits stay valid.
  for (qsizetype i = edits.size() - 1; i >= 0; --i) {
    const TextEdit &e = edits[i];
    const qsizetype start = std::clamp<qsizetype>(e.start, 0, out.m_text.size());
    const qsizetype end = std::clamp<qsizetype>(e.end, start, out.m_text.size());
    out.m_text.replace(start, end - start, e.text);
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
