#include "editor/field/views/controller_line_source.h"

#include "editor/field/views/editor_line_layout.h"
#include "editor/markdown/styling/note_text_controller.h"
#include "editor/markdown/styling/styling_basis.h"

#include "core/text/changed_range.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace tuvo {

namespace {

// Hidden markers are styled 0.01 wide; anything this small is out of sight.
constexpr double kHiddenSize = 0.1;

// What of a run style its character format reads: the runs of a screen share few of them.
struct FormatKey {
  std::optional<QString> family;
  std::optional<QStringList> fallbacks;
  std::optional<double> fontSize;
  std::optional<int> weight;
  std::optional<bool> italic;
  std::optional<double> letterSpacing;
  std::optional<quint8> decoration;
  std::optional<Colour> colour;
  std::optional<Colour> decorationColour;
  friend bool operator==(const FormatKey &, const FormatKey &) = default;
};

size_t colourHash(const std::optional<Colour> &c, size_t seed) {
  return c ? qHashMulti(seed, c->a, c->r, c->g, c->b) : seed;
}

// Found by the hash table through the key's namespace; the others stay in sight.
using ::qHash;
size_t qHash(const FormatKey &k, size_t seed = 0) {
  seed = qHashMulti(seed, k.family.value_or(QString()), k.fontSize.value_or(-1), k.weight.value_or(-1),
                    k.italic.value_or(false), k.letterSpacing.value_or(-1), k.decoration.value_or(0xFF));
  return colourHash(k.decorationColour, colourHash(k.colour, seed));
}

constexpr qsizetype kFormatsKept = 512;

struct SourceState {
  QPointer<markdown::NoteTextController> controller;
  markdown::RunStyle base;
  double textScale = 1;
  markdown::NoteTextValue styledFor;
  // The basis the lines are styled from, and the one the layout last heard of.
  std::shared_ptr<const markdown::StylingBasis> basis;
  std::shared_ptr<const markdown::StylingBasis> told;
  // Bases the lines took between two questions, when the value changed before the layout
  // asked: lines styled from a basis other than the last can hold what no damage names.
  int untold = 0;
  // Formats shared by runs of the same style, made once rather than per run.
  QHash<FormatKey, QTextCharFormat> formats;
};

const QTextCharFormat &formatFor(SourceState &state, const markdown::RunStyle &style) {
  const TextStyle &t = style.text;
  FormatKey key{t.family, t.fallbacks,           t.fontSize, t.weight, style.italic, t.letterSpacing, style.decoration,
                t.colour, style.decorationColour};
  auto it = state.formats.constFind(key);
  if (it == state.formats.constEnd()) {
    if (state.formats.size() >= kFormatsKept) state.formats.clear();
    it = state.formats.insert(key, partialRunFormat(style, state.textScale));
  }
  return *it;
}

// Whether a run's style puts it out of sight, as its merge over the base would say.
bool hiddenStyle(const markdown::RunStyle &base, const markdown::RunStyle &style) {
  const std::optional<double> &size = style.text.fontSize ? style.text.fontSize : base.text.fontSize;
  return size && *size < kHiddenSize;
}

// Takes the controller's basis when its value changed since the lines were last styled, or
// at every question (a theme or a table's measured rows change it too); true when it did.
bool refresh(SourceState &state, markdown::NoteTextController &c, bool always) {
  const markdown::NoteTextValue &v = c.value();
  const markdown::NoteTextValue &was = state.styledFor;
  // Shared text data means the same text, without comparing a long note per line.
  const bool sameText =
      (v.text.constData() == was.text.constData() && v.text.size() == was.text.size()) || v.text == was.text;
  if (sameText && v.text.constData() != was.text.constData()) state.styledFor.text = v.text;
  if (!always && state.basis && sameText && v.selection == was.selection && v.composing == was.composing) return false;
  const bool composing = v.composing.start >= 0 && v.composing.end > v.composing.start;
  std::shared_ptr<const markdown::StylingBasis> next =
      c.stylingBasis(state.base, state.textScale, composing ? std::optional(v.composing) : std::nullopt);
  state.styledFor = v;
  const bool changed = next != state.basis;
  state.basis = std::move(next);
  return changed;
}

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
  auto lineInfo = [state](qsizetype start, qsizetype end) {
    EditorLineInfo info;
    markdown::NoteTextController *c = state->controller.data();
    if (c == nullptr) {
      return info;
    }
    if (refresh(*state, *c, false) && state->basis != state->told) {
      ++state->untold;
    }
    const markdown::LineLayout line = c->lineLayoutIn(*state->basis, start, end);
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
      run.hidden = hiddenStyle(state->base, piece.style);
      run.format = formatFor(*state, piece.style);
      info.runs.append(std::move(run));
    }
    return info;
  };
  auto damage = [state](const StylingQuestion &question) -> std::optional<QList<markdown::TextRange>> {
    markdown::NoteTextController *c = state->controller.data();
    if (c == nullptr) {
      return std::nullopt;
    }
    const bool moved = refresh(*state, *c, true);
    const std::shared_ptr<const markdown::StylingBasis> was = std::exchange(state->told, state->basis);
    const int untold = std::exchange(state->untold, 0);
    const bool strayed = untold > 1 || (untold == 1 && moved);
    if (!was || question.scopes.isEmpty() || strayed) {
      return std::nullopt;
    }
    const QString &old = was->text;
    const QString &text = state->basis->text;
    if (text.size() != question.textLength) {
      return std::nullopt;
    }
    ChangedRange edit{text.size(), old.size(), text.size()};
    if (question.edited) {
      const qsizetype shift = text.size() - old.size();
      edit = {question.edited->start, question.edited->end - shift, question.edited->end};
    } else if (old.constData() != text.constData() && old != text) {
      return std::nullopt;
    }
    return c->stylingDamage(*was, *state->basis, edit, question.scopes);
  };
  return {std::move(lineInfo), std::move(damage)};
}

}  // namespace tuvo
