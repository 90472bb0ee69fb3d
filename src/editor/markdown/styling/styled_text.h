#pragma once

#include "editor/markdown/styling/run_style.h"

#include <QList>

namespace tuvo::markdown {

enum class PlaceholderAlignment : quint8 { top, baseline, middle };

// What the text layout reserves for one inline view.
struct PlaceholderDimensions {
  double width = 0;
  double height = 0;
  PlaceholderAlignment alignment = PlaceholderAlignment::top;
  double baselineOffset = 0;  // top to baseline, for baseline alignment
  friend bool operator==(const PlaceholderDimensions &, const PlaceholderDimensions &) = default;
};

// One run of the styled note text, or an inline view standing at one character.
struct StyledPiece {
  enum class Kind : quint8 { text, embed, formula };
  Kind kind = Kind::text;
  qsizetype start = 0;
  qsizetype end = 0;
  QString text;
  RunStyle style;
  quintptr view = 0;  // embed or formula view handle
  PlaceholderDimensions size;
  double boxWidth = 0;  // display formulas sit centred in a box this wide
  friend bool operator==(const StyledPiece &, const StyledPiece &) = default;
};

struct StyledText {
  QList<StyledPiece> pieces;
  QList<std::pair<qsizetype, PlaceholderDimensions>> formulas;
};

// The whole note's styled text as the text field lays it out.
struct NoteTextSpan {
  RunStyle style;
  QList<StyledPiece> children;
  [[nodiscard]] QList<StyledPiece> inlineViews() const {
    QList<StyledPiece> out;
    for (const StyledPiece &p : children)
      if (p.kind != StyledPiece::Kind::text) out.append(p);
    return out;
  }
};

// One line as the editor's own line layout takes it.
struct LineLayout {
  bool hidden = false;
  int hangingIndent = 0;
  double inset = 0;
  QList<PlaceholderDimensions> placeholders;
  std::optional<double> lineHeight;
  RunStyle style;
  QList<StyledPiece> runs;
};

}  // namespace tuvo::markdown
