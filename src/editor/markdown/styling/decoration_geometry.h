#pragma once

#include "editor/markdown/markdown_spans.h"
#include "kit/theme/colour.h"

#include <QPointF>
#include <QRectF>
#include <QStringList>

#include <optional>

namespace tuvo::markdown {

// The text field's line layout as the decoration layer reads it.
class FieldLineLayout {
public:
  virtual ~FieldLineLayout() = default;
  [[nodiscard]] virtual int lineOf(qsizetype offset) const = 0;
  // The top of a line in field coordinates; the line count gives the bottom of the last.
  [[nodiscard]] virtual double lineTop(int line) const = 0;
};

// The rounded box behind a code block and, when its opening fence is hidden, the rule
// under its header line (in layer coordinates).
struct CodeBlockBox {
  QRectF rect;
  std::optional<double> headerRuleY;
  friend bool operator==(const CodeBlockBox &, const CodeBlockBox &) = default;
};

inline constexpr double kCodeBoxRadius = 10;

// `yOffset` converts a field y into layer coordinates; left, right, top and bottom are the
// block's line box in layer coordinates.
[[nodiscard]] CodeBlockBox codeBlockBox(const ParsedNote &parsed, const SpanList<TextRange> &hidden,
                                        const BlockDecorationSpan &block, const FieldLineLayout &layout, double yOffset,
                                        double left, double right, double top, double bottom);

// Icon path data split into commands and numbers.
[[nodiscard]] QStringList iconPathTokens(QStringView pathData);

// Reads the points of an icon's path tokens, scaled from the 24-unit grid to 14 px.
class IconPointReader {
public:
  IconPointReader(QStringList tokens, QPointF origin) : m_tokens(std::move(tokens)), m_origin(origin) {}
  [[nodiscard]] bool atEnd() const { return m_next >= m_tokens.size(); }
  // The next command letter, or an empty text when a number stands next.
  [[nodiscard]] QString nextCommand();
  [[nodiscard]] QPointF nextPoint();

private:
  [[nodiscard]] double nextNumber();
  QStringList m_tokens;
  QPointF m_origin;
  qsizetype m_next = 0;
};

}  // namespace tuvo::markdown

namespace tuvo {
class UiTheme;
}

namespace tuvo::markdown {

// The colours the decoration layer paints with, taken from the theme when the editor builds.
struct DecorationColours {
  Colour textSecondary;
  Colour border;          // rules
  Colour decorationLine;  // quote bars
  Colour fill;            // link chips
  Colour divider;         // code box border and header rule
  Colour decorationFill;  // code box fill
  Colour decorationFillAlt;
  Colour accentFill;
  Colour toolkit;
  Colour controlOutline;
  Colour chipFill;
  Colour textSubtle;  // link icon
  Colour table;       // table header row
  friend bool operator==(const DecorationColours &, const DecorationColours &) = default;
};

[[nodiscard]] DecorationColours decorationColours(const UiTheme &theme, const Colour &toolkitColour);

}  // namespace tuvo::markdown
