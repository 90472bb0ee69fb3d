#pragma once

#include "core/text/attachment_char.h"
#include "editor/markdown/styling/run_style.h"
#include "editor/note/views/editor_body_layout.h"
#include "editor/note/views/runs_layout.h"
#include "model/format_span.h"
#include "settings/settings_enums.h"

#include <QList>
#include <QString>

#include <optional>

namespace tuvo {

namespace markdown {
class NoteTextController;
}

inline const QString kPlaceholderTitle = QStringLiteral("New Note");

// The length of the line starting at `lineStart` when every character of it is an
// attachment mark, else 0.
[[nodiscard]] qsizetype attachmentRunLength(QStringView text, qsizetype lineStart);
// An editable note whose first line (the second when the text begins with "\n") holds only
// attachment marks.
[[nodiscard]] bool noteStartsWithMedia(QStringView text, bool editable);
// The room the text field leaves under line 0 for the info row; none without a title or
// when the first line is media.
[[nodiscard]] std::optional<double> titleGapFor(QStringView text, const std::optional<TitleLayout> &title,
                                                double lineHeight);

// From the heights of the title's laid-out rows: lays the rows out again with a top-aligned
// placeholder after the last one that reaches `titleGapUnit` below it.
[[nodiscard]] TitleLayout titleLayoutFromRows(const QList<double> &rowHeights, double columnWidth,
                                              double titleGapUnit);

// Measures the note's title line, or the placeholder title over leading media, as the text
// field lays it out. Each of the two answers is kept for one key, so an unchanged title
// costs no layout.
class TitleMeasurer {
public:
  struct Inputs {
    QString text;
    bool editable = true;
    double columnWidth = 0;
    markdown::RunStyle bodyStyle;
    double textScale = 1;
    WritingFont font = WritingFont::clean;
    double zoom = 1;
    QList<FormatSpan> formatSpans;
    bool markdown = true;
    size_t markerState = 0;
    double titleGapUnit = 56.5;
    // Offsets of media tiles laid out inline.
    QList<qsizetype> mediaOffsets;
  };

  [[nodiscard]] std::optional<TitleLayout> measure(const Inputs &inputs, markdown::NoteTextController &controller);
  [[nodiscard]] std::optional<TitleLayout> measurePlaceholder(const Inputs &inputs);
  // Layouts made so far (each measurement lays out twice in principle; counted once).
  [[nodiscard]] int layoutCount() const { return m_layouts; }

private:
  struct TitleKey {
    QString line;
    double columnWidth = 0;
    markdown::RunStyle bodyStyle;
    double textScale = 1;
    WritingFont font = WritingFont::clean;
    double zoom = 1;
    QList<FormatSpan> formatSpans;
    bool markdown = true;
    size_t markerState = 0;
    double titleGapUnit = 0;
    friend bool operator==(const TitleKey &, const TitleKey &) = default;
  };
  struct PlaceholderKey {
    markdown::RunStyle bodyStyle;
    double columnWidth = 0;
    double textScale = 1;
    WritingFont font = WritingFont::clean;
    double zoom = 1;
    double titleGapUnit = 0;
    friend bool operator==(const PlaceholderKey &, const PlaceholderKey &) = default;
  };

  std::optional<std::pair<TitleKey, std::optional<TitleLayout>>> m_title;
  std::optional<std::pair<PlaceholderKey, std::optional<TitleLayout>>> m_placeholder;
  int m_layouts = 0;
};

}  // namespace tuvo
