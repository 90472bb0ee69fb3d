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

// The small items of a touch row's holds line, in the order they show.
enum class RowHoldKind { live, checklist, voice, video, image, viewOnly };
struct RowHold {
  RowHoldKind kind = RowHoldKind::live;
  QString label;
  friend bool operator==(const RowHold &, const RowHold &) = default;
};
// Who is here, checklist progress ("2 of 5"), the recordings' and videos' total length, the
// number of pictures, and "View only", each only when the note has it.
[[nodiscard]] QList<RowHold> touchRowHolds(const Note &note, const NoteSummary &summary,
                                           const std::optional<QString> &presenceText, bool viewOnly);
// The holds sit this far apart at their natural widths; the row clips them, never wraps them.
inline constexpr double kRowHoldGap = 12;
// Text is large in touch rows and phone cards when 15 px come out at 19.5 px or more.
[[nodiscard]] inline bool touchTextIsLarge(double textScale) { return 15 * textScale >= 19.5; }

// A size that grows with the person's text scale, but by at most 40 % and never shrinks.
[[nodiscard]] double scaledSize(double textScale, double size);
// "1 note", "0 notes", "1000 notes": no digit grouping.
[[nodiscard]] QString formatNoteCount(qsizetype n);
// The note and folder counts that are above zero, for joining with " and ".
[[nodiscard]] QStringList countParts(qsizetype notes, qsizetype folders);

}  // namespace tuvo
