#include "sync/engine/catch_up_merge.h"

#include "core/text/attachment_char.h"
#include "model/text_diff.h"

#include <QHash>

#include <vector>

namespace tuvo::sync {

namespace {

using FormatBits = quint8;

FormatBits catchUpBitOf(NoteFormat format) { return FormatBits(1u << unsigned(format)); }

// Which formats cover each unit of a text.
std::vector<FormatBits> catchUpFormatBits(const QList<FormatSpan> &spans, qsizetype length) {
  std::vector<FormatBits> bits(size_t(length), 0);
  // Normalised spans of one format never overlap: at most one pass per format over the text.
  for (const FormatSpan &span : normalizeFormatSpans(spans, length)) {
    for (qsizetype i = span.start; i < span.end; ++i) bits[size_t(i)] |= catchUpBitOf(span.format);
  }
  return bits;
}

// For each unit of `side`, the unit of `base` it stems from; -1 for a unit the side added.
std::vector<qint32> catchUpBaseUnits(const QString &base, const QString &side) {
  std::vector<qint32> out(size_t(side.size()), -1);
  // Merged against an unchanged base, the side is the merged text and the base's table says
  // where each of its units went.
  const TextDiff diff = TextDiff::between(base, base, side);
  if (diff.text != side) return out;
  for (size_t i = 0; i < diff.oursStart.size() && i < diff.oursEnd.size(); ++i) {
    const qint32 from = diff.oursStart[i];
    if (diff.oursEnd[i] > from && from >= 0 && from < side.size()) out[size_t(from)] = qint32(i);
  }
  return out;
}

// For each unit of the merged text, the unit of one side it came from, or -1.
std::vector<qint32> catchUpSideUnits(const TextDiff &merged, const std::vector<qint32> &start,
                                     const std::vector<qint32> &end) {
  std::vector<qint32> out(size_t(merged.text.size()), -1);
  for (size_t u = 0; u < start.size() && u < end.size(); ++u) {
    const qint32 from = start[u];
    if (end[u] > from && from >= 0 && from < merged.text.size()) out[size_t(from)] = qint32(u);
  }
  return out;
}

QHash<qsizetype, Attachment> catchUpAttachmentsByUnit(const QList<Attachment> &attachments, const QString &text) {
  QHash<qsizetype, Attachment> out;
  for (const Attachment &a : attachments) {
    const qsizetype at = a.offset();
    if (at >= 0 && at < text.size() && text[at] == QChar(kAttachmentChar) && !out.contains(at)) out.insert(at, a);
  }
  return out;
}

std::optional<Attachment> catchUpAttachmentAt(const QHash<qsizetype, Attachment> &byUnit, qsizetype unit) {
  const auto it = byUnit.constFind(unit);
  return it == byUnit.cend() ? std::nullopt : std::optional<Attachment>(*it);
}

// The same attachment with the same details, wherever it sits.
bool catchUpSameAttachment(const std::optional<Attachment> &a, const std::optional<Attachment> &b) {
  if (!a || !b) return !a && !b;
  return a->withOffset(0).toJson() == b->withOffset(0).toJson();
}

QList<FormatSpan> catchUpSpansOf(const std::vector<FormatBits> &bits) {
  QList<FormatSpan> spans;
  for (const NoteFormat format : {NoteFormat::bold, NoteFormat::italic, NoteFormat::heading, NoteFormat::subtitle}) {
    const FormatBits bit = catchUpBitOf(format);
    qsizetype start = -1;
    for (qsizetype i = 0; i <= qsizetype(bits.size()); ++i) {
      const bool on = i < qsizetype(bits.size()) && (bits[size_t(i)] & bit);
      if (on && start < 0) start = i;
      if (!on && start >= 0) {
        spans.append(FormatSpan{start, i, format});
        start = -1;
      }
    }
  }
  return normalizeFormatSpans(spans, qsizetype(bits.size()));
}

}  // namespace

NoteContent mergeNoteContent(const QString &baseText, const std::optional<QList<FormatSpan>> &baseFormats,
                             const std::optional<QList<Attachment>> &baseAttachments, const NoteContent &note,
                             const NoteContent &record) {
  const TextDiff merged = TextDiff::between(baseText, note.text, record.text);
  const std::vector<qint32> oursAt = catchUpSideUnits(merged, merged.oursStart, merged.oursEnd);
  const std::vector<qint32> theirsAt = catchUpSideUnits(merged, merged.theirsStart, merged.theirsEnd);
  const std::vector<qint32> oursBase = catchUpBaseUnits(baseText, note.text);
  const std::vector<qint32> theirsBase = catchUpBaseUnits(baseText, record.text);
  const std::vector<FormatBits> oursBits = catchUpFormatBits(note.formats, note.text.size());
  const std::vector<FormatBits> theirsBits = catchUpFormatBits(record.formats, record.text.size());
  const std::optional<std::vector<FormatBits>> baseBits =
      baseFormats ? std::optional(catchUpFormatBits(*baseFormats, baseText.size())) : std::nullopt;
  const QHash<qsizetype, Attachment> oursFiles = catchUpAttachmentsByUnit(note.attachments, note.text);
  const QHash<qsizetype, Attachment> theirsFiles = catchUpAttachmentsByUnit(record.attachments, record.text);
  const QHash<qsizetype, Attachment> baseFiles =
      catchUpAttachmentsByUnit(baseAttachments.value_or(QList<Attachment>()), baseText);

  NoteContent out;
  out.text = merged.text;
  std::vector<FormatBits> bits(size_t(merged.text.size()), 0);
  for (qsizetype m = 0; m < merged.text.size(); ++m) {
    const qint32 o = oursAt[size_t(m)];
    const qint32 t = theirsAt[size_t(m)];
    const FormatBits ob = o >= 0 ? oursBits[size_t(o)] : 0;
    const FormatBits tb = t >= 0 ? theirsBits[size_t(t)] : 0;
    // A unit both sides kept from the base; one side's own additions stand alone.
    const qint32 b = o >= 0 && t >= 0 && oursBase[size_t(o)] == theirsBase[size_t(t)] ? oursBase[size_t(o)] : -1;
    if (b >= 0) {
      // Per format: the note's value where the note changed it, else the record's.
      const FormatBits bb = baseBits ? (*baseBits)[size_t(b)] : tb;
      const FormatBits changed = FormatBits(ob ^ bb);
      bits[size_t(m)] = FormatBits((changed & ob) | (~changed & tb));
    } else {
      bits[size_t(m)] = FormatBits(ob | tb);
    }
    if (merged.text[m] != QChar(kAttachmentChar)) continue;
    const std::optional<Attachment> oa = o >= 0 ? catchUpAttachmentAt(oursFiles, o) : std::nullopt;
    const std::optional<Attachment> ta = t >= 0 ? catchUpAttachmentAt(theirsFiles, t) : std::nullopt;
    std::optional<Attachment> chosen;
    if (b >= 0) {
      const std::optional<Attachment> ba = baseAttachments ? catchUpAttachmentAt(baseFiles, b) : ta;
      // Equal on both sides, the note's own object stays: it may carry what only this device knows.
      chosen = catchUpSameAttachment(oa, ta) || !catchUpSameAttachment(oa, ba) ? oa : ta;
    } else {
      chosen = oa ? oa : ta;
    }
    if (chosen) out.attachments.append(chosen->withOffset(m));
  }
  out.formats = catchUpSpansOf(bits);
  return out;
}

}  // namespace tuvo::sync
