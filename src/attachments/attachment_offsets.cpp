/*
 * Keeps attachments tied to the U+FFFC characters of a body while its text changes. Reading a
 * stored list, shifting after an edit and moving a line all build a candidate list first and end
 * in attachmentOffsets, which drops whatever no longer sits on an anchor. For an edit,
 * replacedRange works out which stretch of the old body was replaced and shiftAttachmentsOver
 * applies it. The functions hold no state and return new lists.
 */
#include "attachments/attachment_offsets.h"

#include "core/text/attachment_char.h"

#include <QSet>

#include <algorithm>

namespace tuvo {

QList<Attachment> attachmentOffsets(const QList<Attachment> &attachments, QStringView body) {
  QList<Attachment> kept;
  if (attachments.isEmpty() || !body.contains(QChar(kAttachmentChar))) return kept;
  QSet<qsizetype> taken;
  // When two records claim one offset, the earlier in list order wins, so this check has to come
  // before the sort.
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

ReplacedRange replacedRange(QStringView oldBody, QStringView newBody, std::optional<qsizetype> selectionStart,
                            std::optional<qsizetype> selectionEnd) {
  const qsizetype n = oldBody.size();
  const qsizetype m = newBody.size();
  // True when replacing only [start, end) can turn the old body into the new one. For "a▣b" to
  // "aZZb" with (1, 2), inserted is 4 - (3 - 2) - 1 = 2, "a" and "b" match, and it fits. A
  // negative count would make prefix and tail overlap in the new body.
  const auto fits = [&](qsizetype start, qsizetype end) {
    if (start < 0 || end < start || end > n) return false;
    const qsizetype inserted = m - (n - end) - start;
    if (inserted < 0) return false;
    return oldBody.first(start) == newBody.first(start) && oldBody.sliced(end) == newBody.sliced(m - (n - end));
  };
  if (selectionStart && selectionEnd && *selectionStart >= 0 && *selectionEnd >= 0) {
    const qsizetype lo = std::min(*selectionStart, *selectionEnd);
    const qsizetype hi = std::max(*selectionStart, *selectionEnd);
    if (hi <= n) {
      if (lo != hi) {
        if (fits(lo, hi)) return {lo, hi};
      } else if (m < n) {
        // With only a caret, the d missing characters lay just before it (backspace) or just after
        // it (delete key). Repeated characters can fit both, so the order of these two tests
        // decides which anchor survives.
        const qsizetype d = n - m;
        if (fits(lo - d, lo)) return {lo - d, lo};
        if (fits(lo, lo + d)) return {lo, lo + d};
      } else if (fits(lo, lo)) {
        return {lo, lo};
      }
    }
  }
  qsizetype start = 0;
  const qsizetype shorter = std::min(n, m);
  while (start < shorter && oldBody[start] == newBody[start]) ++start;
  // Stopping at shorter - start keeps a character from counting in both prefix and suffix. "▣▣" to
  // "▣" gives start 1, suffix 0 and the range [1, 2).
  qsizetype suffix = 0;
  while (suffix < shorter - start && oldBody[n - 1 - suffix] == newBody[m - 1 - suffix]) ++suffix;
  return {start, n - suffix};
}

QList<Attachment> shiftAttachmentsOver(const QList<Attachment> &attachments, QStringView newBody, qsizetype oldLength,
                                       ReplacedRange replaced) {
  const qsizetype delta = newBody.size() - oldLength;
  QList<Attachment> out;
  out.reserve(attachments.size());
  for (const Attachment &a : attachments) {
    if (a.offset() < replaced.start) {
      out.append(a);
    } else if (a.offset() >= replaced.end) {
      out.append(a.withOffset(a.offset() + delta));
    }
  }
  return attachmentOffsets(out, newBody);
}

QList<Attachment> shiftAttachments(const QList<Attachment> &attachments, QStringView newBody, QStringView oldBody,
                                   std::optional<qsizetype> selectionStart, std::optional<qsizetype> selectionEnd) {
  // Equal bodies return the list as it is, without the anchor check.
  if (attachments.isEmpty() || newBody == oldBody) return attachments;
  return shiftAttachmentsOver(attachments, newBody, oldBody.size(),
                              replacedRange(oldBody, newBody, selectionStart, selectionEnd));
}

qsizetype lineCount(QStringView body) {
  if (body.isEmpty()) return 0;
  return body.count(u'\n') + (body.endsWith(u'\n') ? 0 : 1);
}

std::optional<MovedAttachmentLine> moveAttachmentLine(QStringView body, const QList<Attachment> &attachments,
                                                      qsizetype to, qsizetype from) {
  const QList<QStringView> lines = body.split(u'\n');
  if (from < 0 || from >= lines.size()) return std::nullopt;
  if (lines[from].size() != 1 || lines[from][0] != QChar(kAttachmentChar)) return std::nullopt;
  // `to` names a gap in the old numbering, and the gaps on both sides of the line leave it in
  // place.
  if (to < 0 || to > lineCount(body) || to == from || to == from + 1) return std::nullopt;
  QList<qsizetype> order;
  for (qsizetype i = 0; i < lines.size(); ++i)
    if (i != from) order.append(i);
  // Taking the line out lowers each later index by one. Moving 0 to 3 among three lines inserts at
  // 2 and gives the order 1, 2, 0.
  order.insert(from < to ? to - 1 : to, from);

  QList<qsizetype> oldStarts(lines.size()), newStarts(lines.size());
  qsizetype at = 0;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    oldStarts[i] = at;
    at += lines[i].size() + 1;
  }
  MovedAttachmentLine out;
  at = 0;
  for (qsizetype k = 0; k < order.size(); ++k) {
    if (k > 0) out.body.append(u'\n');
    out.body.append(lines[order[k]]);
    newStarts[order[k]] = at;
    at += lines[order[k]].size() + 1;
  }
  out.mapping = [oldStarts, newStarts](qsizetype offset) {
    const auto after = std::upper_bound(oldStarts.begin(), oldStarts.end(), offset);
    const qsizetype line = std::max<qsizetype>(0, (after - oldStarts.begin()) - 1);
    return offset + newStarts[line] - oldStarts[line];
  };
  QList<Attachment> moved;
  moved.reserve(attachments.size());
  for (const Attachment &a : attachments) moved.append(a.withOffset(out.mapping(a.offset())));
  out.attachments = attachmentOffsets(moved, out.body);
  return out;
}

}  // namespace tuvo
