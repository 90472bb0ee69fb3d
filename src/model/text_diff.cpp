#include "model/text_diff.h"

#include <algorithm>
#include <optional>

namespace tuvo {

namespace {

struct Step {
  qsizetype x;  // base position
  bool insert;
  char16_t unit;  // inserted unit
};

// Myers' O((N+M)D) difference bounded to kMaxEditDistance steps; none beyond the bound.
std::optional<std::vector<Step>> myers(QStringView a, QStringView b) {
  const qsizetype n = a.size();
  const qsizetype m = b.size();
  const qsizetype bound = std::min(n + m, TextDiff::kMaxEditDistance);
  const qsizetype offset = bound + 1;
  std::vector<qsizetype> v(size_t(2 * bound + 3), 0);
  std::vector<std::vector<qsizetype>> trace;
  qsizetype steps = -1;
  for (qsizetype d = 0; d <= bound && steps < 0; ++d) {
    trace.emplace_back(v.begin() + (offset - d - 1), v.begin() + (offset + d + 2));
    for (qsizetype k = -d; k <= d; k += 2) {
      qsizetype x = (k == -d || (k != d && v[offset + k - 1] < v[offset + k + 1])) ? v[offset + k + 1]
                                                                                 : v[offset + k - 1] + 1;
      qsizetype y = x - k;
      while (x < n && y < m && a[x] == b[y]) {
        ++x;
        ++y;
      }
      v[offset + k] = x;
      if (x >= n && y >= m) {
        steps = d;
        break;
      }
    }
  }
  if (steps < 0) return std::nullopt;
  std::vector<Step> script;
  qsizetype x = n;
  qsizetype y = m;
  for (qsizetype d = steps; d >= 1; --d) {
    const std::vector<qsizetype> &vd = trace[d];
    // trace[d] holds V for diagonals -d-1 ... d+1 before pass d.
    const auto at = [&](qsizetype k) { return vd[k + d + 1]; };
    const qsizetype k = x - y;
    const bool down = k == -d || (k != d && at(k - 1) < at(k + 1));
    const qsizetype prevK = down ? k + 1 : k - 1;
    const qsizetype px = at(prevK);
    const qsizetype py = px - prevK;
    while (x > px && y > py) {
      --x;
      --y;
    }
    if (down) {
      script.push_back({px, true, b[py].unicode()});
    } else {
      script.push_back({px, false, 0});
    }
    x = px;
    y = py;
  }
  std::reverse(script.begin(), script.end());
  return script;
}

}  // namespace

QList<TextEdit> TextDiff::editsBetween(QStringView base, QStringView other) {
  const qsizetype baseLength = base.size();
  const qsizetype otherLength = other.size();
  const qsizetype shorter = std::min(baseLength, otherLength);
  qsizetype p = 0;
  while (p < shorter && base[p] == other[p]) ++p;
  qsizetype s = 0;
  while (s < shorter - p && base[baseLength - 1 - s] == other[otherLength - 1 - s]) ++s;
  const QStringView a = base.sliced(p, baseLength - s - p);
  const QStringView b = other.sliced(p, otherLength - s - p);
  if (a.isEmpty() && b.isEmpty()) return {};
  const TextEdit whole{p, baseLength - s, b.toString()};
  if (a.isEmpty() || b.isEmpty()) return {whole};
  const auto script = myers(a, b);
  if (!script) return {whole};
  QList<TextEdit> edits;
  bool open = false;
  for (const Step &step : *script) {
    if (!open || step.x != edits.last().end - p) {
      edits.append({step.x + p, step.x + p, {}});
      open = true;
    }
    if (step.insert) {
      edits.last().text.append(QChar(step.unit));
    } else {
      edits.last().end = step.x + p + 1;
    }
  }
  return edits;
}

TextDiff TextDiff::between(QStringView base, QStringView ours, QStringView theirs) {
  const QList<TextEdit> e1 = editsBetween(base, ours);
  const QList<TextEdit> e2 = editsBetween(base, theirs);
  TextDiff out;
  out.oursStart.resize(size_t(ours.size()));
  out.oursEnd.resize(size_t(ours.size()));
  out.theirsStart.resize(size_t(theirs.size()));
  out.theirsEnd.resize(size_t(theirs.size()));
  out.text.reserve(std::max(ours.size(), theirs.size()));
  struct Side {
    const QList<TextEdit> &edits;
    std::vector<qint32> &start;
    std::vector<qint32> &end;
    qsizetype nextEdit = 0;
    qsizetype nextUnit = 0;
    qsizetype deletedUpTo = 0;
  };
  Side sides[2] = {{e1, out.oursStart, out.oursEnd}, {e2, out.theirsStart, out.theirsEnd}};
  qint32 c = 0;
  for (qsizetype j = 0; j <= base.size(); ++j) {
    for (Side &side : sides) {
      if (side.nextEdit < side.edits.size() && side.edits[side.nextEdit].start == j) {
        const TextEdit &edit = side.edits[side.nextEdit++];
        for (const QChar unit : edit.text) {
          side.start[side.nextUnit] = c;
          out.text.append(unit);
          ++c;
          side.end[side.nextUnit++] = c;
        }
        side.deletedUpTo = edit.end;
      }
    }
    if (j == base.size()) break;
    const bool kept[2] = {j >= sides[0].deletedUpTo, j >= sides[1].deletedUpTo};
    for (int i = 0; i < 2; ++i) {
      if (kept[i]) sides[i].start[sides[i].nextUnit] = c;
    }
    if (kept[0] && kept[1]) {
      out.text.append(base[j]);
      ++c;
    }
    for (int i = 0; i < 2; ++i) {
      if (kept[i]) sides[i].end[sides[i].nextUnit++] = c;
    }
  }
  return out;
}

qsizetype TextDiff::compute(const std::vector<qint32> &table, qsizetype offset) const {
  if (offset > 0) return offset < qsizetype(table.size()) ? table[size_t(offset)] : text.size();
  return table.empty() ? 0 : table.front();
}

qsizetype TextDiff::lineStartOf(qsizetype offset) const {
  const qsizetype i = std::min<qsizetype>(offset, qsizetype(oursEnd.size()));
  return i > 0 ? oursEnd[size_t(i - 1)] : 0;
}

}  // namespace tuvo
