/*
 * Works out what a note's card or touch row says and how wide a card's footer comes out, without
 * drawing anything. Text is measured through the function the caller passes, and results depend on
 * the arguments alone. fitCardFooter measures with cardFooterWidth again after each thing it gives
 * up. Where a function takes both a note and a summary, the summary must be of that same note,
 * since some facts are read from one and some from the other.
 */
#include "ui/sidebar/note_card_layout.h"

#include "core/text/formatters.h"

#include <algorithm>
#include <chrono>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

constexpr double kFooterGlyph = 14;
constexpr double kFooterGap = 4;

// Three dots take 6 * 3 + 2 * 2 = 22, and a higher tag count stays at 22 because no further dots
// are shown.
double tagDotsEstimate(int tags) {
  if (tags <= 0) return 0;
  if (tags > kMaxTagDots) return 22;
  return 6.0 * tags + 2.0 * (tags - 1);
}

}  // namespace

QList<NoteMedia> mediaGlyphKinds(const NoteSummary &summary) {
  QList<NoteMedia> kinds;
  // The order comes from this list, since attachmentKinds is a set and has no order of its own.
  for (NoteMedia m : {NoteMedia::voice, NoteMedia::video, NoteMedia::image}) {
    if (summary.attachmentKinds.contains(m)) kinds << m;
  }
  return kinds;
}

QList<RowHold> touchRowHolds(const Note &note, const NoteSummary &summary,
                             const std::optional<QString> &presenceText, bool viewOnly) {
  QList<RowHold> holds;
  if (presenceText) holds.append({RowHoldKind::live, *presenceText});
  if (summary.checklistCount > 0) {
    holds.append({RowHoldKind::checklist,
                  QString::number(summary.doneCount) + u" of "_s + QString::number(summary.checklistCount)});
  }
  qint64 voiceMs = 0;
  qint64 videoMs = 0;
  int images = 0;
  for (const Attachment &a : note->attachments) {
    // A negative duration counts as zero, so it cannot shorten the total of the other recordings.
    if (const auto *voice = std::get_if<VoiceAttachment>(&a.details())) voiceMs += std::max<qint64>(0, voice->durationMs);
    if (const auto *video = std::get_if<VideoAttachment>(&a.details())) videoMs += std::max<qint64>(0, video->durationMs);
    if (a.kind() == AttachmentKind::image) ++images;
  }
  const auto length = [](qint64 ms) { return formatDuration(std::chrono::milliseconds(ms)); };
  // Voice and video appear when the summary lists them, even if their lengths add up to zero.
  // Pictures go by the count taken from the note itself.
  if (summary.attachmentKinds.contains(NoteMedia::voice)) holds.append({RowHoldKind::voice, length(voiceMs)});
  if (summary.attachmentKinds.contains(NoteMedia::video)) holds.append({RowHoldKind::video, length(videoMs)});
  if (images > 0) holds.append({RowHoldKind::image, QString::number(images)});
  if (viewOnly) holds.append({RowHoldKind::viewOnly, u"View only"_s});
  return holds;
}

CardPreview cardPreviewText(const Note &note, const NoteSummary &summary,
                            const std::optional<QString> &previewOverride) {
  // The override wins whenever it is set, even if its text is empty.
  if (previewOverride) return {*previewOverride, false};
  if (!summary.previewIsComputation && summary.previewLine) return {*summary.previewLine, false};
  // A computed line shows its result if there is one, otherwise the line as written.
  if (summary.previewIsComputation) {
    if (summary.previewResult) return {*summary.previewResult, false};
    if (summary.previewLine) return {*summary.previewLine, false};
  }
  if (note.isBlank()) return {u"No text yet"_s, true};
  if (note->drawing) return {u"Drawing"_s, true};
  if (summary.attachmentKinds.contains(NoteMedia::voice)) return {u"Voice note"_s, true};
  if (summary.attachmentKinds.contains(NoteMedia::image)) return {u"Image"_s, true};
  if (summary.attachmentKinds.contains(NoteMedia::video)) return {u"Video"_s, true};
  return {u"No text yet"_s, true};
}

double cardFooterWidth(const CardFooterInputs &in, const QString &text, bool showTagName, int mediaGlyphs,
                       const TextMeasurer &measure) {
  QList<double> parts;
  const int glyphs = mediaGlyphs + (in.shared ? 1 : 0);
  // Gaps lie between glyphs, hence one fewer than the glyphs: two take 14 * 2 + 4 = 32.
  if (glyphs > 0) parts << kFooterGlyph * glyphs + kFooterGap * (glyphs - 1);
  if (in.tagCount > 0) {
    double tags = tagDotsEstimate(in.tagCount);
    if (showTagName) tags += kFooterGap + measure(in.firstTagName);
    parts << tags;
  }
  if (in.viewOnly) parts << 18 + measure(u"View only"_s);
  double total = 0;
  if (!parts.isEmpty()) {
    // The 8 is added once, and only when some part stands beside the text. A lone shared glyph
    // with a text of 30 gives 8 + 14 + 30 = 52.
    total = 8;
    for (double p : parts) total += p;
    total += kFooterGap * double(parts.size() - 1);
  }
  // The checklist's 17 is not one of the parts, so it brings neither the 8 nor a gap with it.
  if (in.checklistTotal >= 1) total += 17;
  return total + measure(text);
}

// Each step runs only if the line is still too wide after the ones before it, so their order sets
// what is given up first. The result can still exceed the width: the last media glyph, the shared
// glyph and the "View only" label are not dropped.
CardFooterFit fitCardFooter(const CardFooterInputs &in, double width, const TextMeasurer &measure) {
  CardFooterFit fit{in.text, in.showTagName && in.tagCount > 0, in.mediaGlyphs};
  // Captures fit by reference, so each call measures what is left at that moment. A line exactly
  // as wide as the space counts as fitting.
  const auto fits = [&] { return cardFooterWidth(in, fit.text, fit.showTagName, fit.mediaGlyphs, measure) <= width; };
  if (!fits()) fit.showTagName = false;
  if (!fits() && in.shortText) fit.text = *in.shortText;
  if (!fits() && fit.mediaGlyphs >= 2) fit.mediaGlyphs = 1;
  return fit;
}

CardFooterChoice cardFooterChoice(NoteRowStyle style) {
  CardFooterChoice c;
  switch (style) {
    case NoteRowStyle::card:
      c.sharedGlyph = true;
      c.shortText = true;
      c.maxMediaGlyphs = 2;
      c.dotSpacing = 4;
      break;
    case NoteRowStyle::gridCard:
      c.viewOnlyLabel = true;
      c.tagName = true;
      c.maxMediaGlyphs = 2;
      c.dotSpacing = 2;
      break;
    case NoteRowStyle::phoneCard:
      c.sharedGlyph = true;
      c.shortText = true;
      break;
    case NoteRowStyle::drawingCard:
      c.sharedGlyph = true;
      break;
    // Other styles keep the struct's defaults, which turn everything off. The phone and drawing
    // cards likewise leave maxMediaGlyphs at 0.
    default:
      break;
  }
  return c;
}

// A size of 20 becomes 28 at a text scale of 1.5 and stays 20 at 0.8.
double scaledSize(double textScale, double size) { return size * std::clamp(textScale, 1.0, 1.4); }

QString formatNoteCount(qsizetype n) { return n == 1 ? u"1 note"_s : QString::number(n) + u" notes"_s; }

// A count of zero adds no part, so two zeros give an empty list and the caller has nothing to
// join.
QStringList countParts(qsizetype notes, qsizetype folders) {
  QStringList parts;
  if (notes > 0) parts << formatNoteCount(notes);
  if (folders == 1) parts << u"1 folder"_s;
  else if (folders > 1) parts << QString::number(folders) + u" folders"_s;
  return parts;
}

}  // namespace tuvo
