#pragma once

#include "model/note.h"
#include "ui/sidebar/note_row_texts.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace tuvo {

// The width of a text on one line in the style it is drawn in. Layout rules take one, so
// they are tested without fonts.
using TextMeasurer = std::function<double(const QString &)>;

// Voice, video, image: the kinds a note holds, in the order their glyphs show.
[[nodiscard]] QList<NoteMedia> mediaGlyphKinds(const NoteSummary &summary);

struct CardPreview {
  QString text;
  bool fallback = false;  // "No text yet", "Voice note"…: drawn in italics
};
// A card's second line: the search snippet, the preview line or its result, else what the
// note holds.
[[nodiscard]] CardPreview cardPreviewText(const Note &note, const NoteSummary &summary,
                                          const std::optional<QString> &previewOverride);

// Tag dots show the first three tags.
inline constexpr int kMaxTagDots = 3;

struct CardFooterInputs {
  QString text;
  std::optional<QString> shortText;
  bool viewOnly = false;
  bool showTagName = false;
  int checklistTotal = 0;
  int mediaGlyphs = 0;  // before the footer shrinks them
  bool shared = false;
  int tagCount = 0;
  QString firstTagName;
};

// What of the footer is drawn in the width it has.
struct CardFooterFit {
  QString text;
  bool showTagName = false;
  int mediaGlyphs = 0;
};
// Drops, while the line does not fit: the tag name, then the long text for the short one,
// then every media glyph but the first.
[[nodiscard]] CardFooterFit fitCardFooter(const CardFooterInputs &in, double width, const TextMeasurer &measure);
// The line's estimated width with these choices (the fit test).
[[nodiscard]] double cardFooterWidth(const CardFooterInputs &in, const QString &text, bool showTagName,
                                     int mediaGlyphs, const TextMeasurer &measure);

// How each card style fills its footer.
struct CardFooterChoice {
  bool sharedGlyph = false;
  bool viewOnlyLabel = false;
  bool tagName = false;
  bool shortText = false;
  int maxMediaGlyphs = 0;
  double dotSpacing = 2;
};
[[nodiscard]] CardFooterChoice cardFooterChoice(NoteRowStyle style);

// A size that grows with the person's text scale, but by at most 40 % and never shrinks.
[[nodiscard]] double scaledSize(double textScale, double size);
// "1 note", "0 notes", "1000 notes": no digit grouping.
[[nodiscard]] QString formatNoteCount(qsizetype n);
// The note and folder counts that are above zero, for joining with " and ".
[[nodiscard]] QStringList countParts(qsizetype notes, qsizetype folders);

}  // namespace tuvo
