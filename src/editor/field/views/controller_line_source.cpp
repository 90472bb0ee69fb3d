#include "editor/field/views/controller_line_source.h"

#include "editor/field/views/editor_line_layout.h"
#include "editor/markdown/styling/note_text_controller.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace tuvo {

namespace {

// Hidden markers are styled 0.01 wide; anything this small is out of sight.
constexpr double kHiddenSize = 0.1;

struct SourceState {
  QPointer<markdown::NoteTextController> controller;
  markdown::RunStyle base;
  double textScale = 1;
  markdown::NoteTextValue styledFor;
  bool built = false;
  markdown::NoteTextController::LineBuilder builder;
};

}  // namespace

QTextCharFormat partialRunFormat(const markdown::RunStyle &style, double textScale) {
  QTextCharFormat format;
  const TextStyle &t = style.text;
  QStringList families;
  if (t.family) {
    families.append(*t.family);
  }
  if (t.fallbacks) {
    families += *t.fallbacks;
  }
  if (!families.isEmpty()) {
    format.setFontFamilies(families);
  }
  if (t.fontSize) {
    // Points at 96 dpi keep fractional sizes that pixel sizes would round.
    format.setFontPointSize(std::max(0.01, *t.fontSize * textScale) * 0.75);
  }
  if (t.weight) {
    format.setFontWeight(std::clamp(*t.weight, 100, 900));
  }
  if (style.italic) {
    format.setFontItalic(*style.italic);
  }
  if (t.letterSpacing) {
    format.setFontLetterSpacingType(QFont::AbsoluteSpacing);
    format.setFontLetterSpacing(*t.letterSpacing);
  }
  if (style.decoration) {
    format.setFontUnderline((*style.decoration & markdown::kUnderline) != 0);
    format.setFontStrikeOut((*style.decoration & markdown::kLineThrough) != 0);
  }
  if (t.colour) {
    format.setForeground(t.colour->toQColor());
  }
  if (style.decorationColour) {
    format.setUnderlineColor(style.decorationColour->toQColor());
  }
  return format;
}

EditorTextField::LineInfoSource controllerLineSource(markdown::NoteTextController &controller,
                                                     const markdown::RunStyle &base, double textScale) {
  auto state = std::make_shared<SourceState>();
  state->controller = &controller;
  state->base = base;
  state->textScale = textScale;
  return [state](qsizetype start, qsizetype end) {
    EditorLineInfo info;
    markdown::NoteTextController *c = state->controller.data();
    if (c == nullptr) {
      return info;
    }
    const markdown::NoteTextValue &v = c->value();
    const markdown::NoteTextValue &was = state->styledFor;
    // Shared text data means the same text, without comparing a long note per line.
    const bool sameText = (v.text.constData() == was.text.constData() && v.text.size() == was.text.size()) ||
                          v.text == was.text;
    if (sameText && v.text.constData() != was.text.constData()) {
      state->styledFor.text = v.text;
    }
    if (!state->built || !sameText || v.selection != was.selection || v.composing != was.composing) {
      const bool composing = v.composing.start >= 0 && v.composing.end > v.composing.start;
      state->builder = c->lineLayoutFor(state->base, state->textScale,
                                        composing ? std::optional(v.composing) : std::nullopt);
      state->styledFor = v;
      state->built = true;
    }
    const markdown::LineLayout line = state->builder(start, end);
    const double scale = markdown::lineScale(state->base) * state->textScale;
    info.hidden = line.hidden;
    info.prefixLength = std::max(line.hangingIndent, 0);
    info.indent = std::isfinite(line.inset) ? std::max(line.inset * scale, 0.0) : 0;
    if (line.lineHeight && std::isfinite(*line.lineHeight) && *line.lineHeight > 0) {
      info.rowHeight = *line.lineHeight * scale;
    }
    for (const markdown::StyledPiece &piece : line.runs) {
      const qsizetype from = std::clamp<qsizetype>(piece.start, start, end) - start;
      const qsizetype to = std::clamp<qsizetype>(piece.end, start, end) - start;
      if (to <= from) {
        continue;
      }
      if (piece.kind != markdown::StyledPiece::Kind::text) {
        const double width = std::isfinite(piece.size.width) ? std::max(piece.size.width, 0.0) : 0;
        info.placeholders.append({int(from), width});
        if (std::isfinite(piece.size.height) && piece.size.height > info.rowHeight.value_or(0)) {
          info.rowHeight = piece.size.height;
        }
        continue;
      }
      LineFormatRun run;
      run.start = int(from);
      run.length = int(to - from);
      const markdown::RunStyle merged = markdown::mergeStyle(state->base, piece.style);
      run.hidden = merged.text.fontSize && *merged.text.fontSize < kHiddenSize;
      run.format = partialRunFormat(piece.style, state->textScale);
      info.runs.append(std::move(run));
    }
    return info;
  };
}

}  // namespace tuvo
