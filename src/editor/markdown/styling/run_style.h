#pragma once

#include "editor/markdown/markdown_spans.h"
#include "model/format_span.h"
#include "settings/settings_enums.h"
#include "kit/theme/text_style.h"

#include <functional>

namespace tuvo {
class UiTheme;
enum class HighlightKind;
}  // namespace tuvo

namespace tuvo::markdown {

enum class CodeTokenKind : quint8;

// Lines drawn through a run, combinable.
enum DecorationLine : quint8 { kNoDecoration = 0, kUnderline = 1, kLineThrough = 2 };

// The style of one run of the note text: the theme's text style plus what only the note
// text needs. Unset fields come from the enclosing style.
struct RunStyle {
  TextStyle text;
  std::optional<bool> italic;
  std::optional<quint8> decoration;  // DecorationLine bits
  std::optional<Colour> decorationColour;
  friend bool operator==(const RunStyle &, const RunStyle &) = default;
};

// Puts the set fields of `top` over `base`.
[[nodiscard]] RunStyle mergeStyle(const RunStyle &base, const RunStyle &top);

// What the run styles read: the controller's theme and the note's writing font.
struct StyleContext {
  const UiTheme &theme;
  WritingFont font = WritingFont::clean;
};

using StyleTest = std::function<bool(MarkdownStyle)>;

[[nodiscard]] double headingSize(int level);
// size × height / 24: the zoom a note's body style was made for.
[[nodiscard]] double lineScale(const RunStyle &style);

[[nodiscard]] RunStyle headingTextStyle(const RunStyle &style, int level, WritingFont font, double sizeFactor);
[[nodiscard]] RunStyle headingStyleFor(const RunStyle &style, int level, const std::optional<Colour> &upper,
                                       const Colour &lower, WritingFont font);
[[nodiscard]] RunStyle codeTextStyle(const RunStyle &style, WritingFont noteFont);
[[nodiscard]] RunStyle blockStyle(const RunStyle &style, const RunStyle &base, const StyleTest &test,
                                  const StyleContext &ctx);
[[nodiscard]] RunStyle inlineStyle(const RunStyle &style, const StyleTest &test, const Colour &linkColour,
                                   const QString &text, const StyleContext &ctx);
[[nodiscard]] RunStyle superSubStyle(const RunStyle &style, const QString &text, bool superscript);
// The table view's and the inline results' style for a set of markdown styles.
[[nodiscard]] RunStyle styleFor(const RunStyle &style, const QList<MarkdownStyle> &styles, const Colour &linkColour,
                                const StyleContext &ctx, const QString &text = {});

// Heading and subtitle formats restyle their line; any other format gives the plain text style.
[[nodiscard]] RunStyle paragraphFormatStyle(const RunStyle &style, NoteFormat paragraph, WritingFont font,
                                            const std::optional<Colour> &subtitleColour,
                                            const std::optional<Colour> &colour);
[[nodiscard]] RunStyle bareLinkStyle(const RunStyle &style, const UiTheme &theme);
[[nodiscard]] std::optional<RunStyle> codeTokenStyle(CodeTokenKind kind, const UiTheme &theme);
[[nodiscard]] RunStyle calculationTokenStyle(HighlightKind kind, const UiTheme &theme);

}  // namespace tuvo::markdown
