/*
 * Derives the style of a run of note text by copying an incoming style and overriding some of its
 * fields. For markdown, styleFor runs the block step first (heading, quote, code) and the inline
 * step on its result, so inline styles win where both set a field. Font height is a multiple of
 * font size, so steps that change the size also rework the height to reach a chosen pixel line
 * height. Token styles set just a few fields, which lets mergeStyle lay them over another style.
 */
#include "editor/markdown/styling/run_style.h"

#include "calc/notes/calc_line_scanner.h"
#include "editor/markdown/styling/code_highlighter.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/writing_font.h"

#include <algorithm>

namespace tuvo::markdown {
namespace {

// An unset field in `from` leaves `into` alone, so a merge can replace a value but cannot clear
// it.
template <typename T>
void over(std::optional<T> &into, const std::optional<T> &from) {
  if (from) into = from;
}

RunStyle coloured(const Colour &c) {
  RunStyle s;
  s.text.colour = c;
  return s;
}

// The variations go in before the weight: the other order would overwrite whatever
// withVariableWeight puts there.
RunStyle weighted(RunStyle s, double weight, const FontVariations &variations) {
  s.text.variations = variations;
  s.text = withVariableWeight(s.text, weight);
  return s;
}

// A new size that keeps the line's pixel height.
RunStyle resized(RunStyle s, double newSize) {
  // The old pixel height must be taken before fontSize changes: 15 at 1.6 is 24 pixels, so at size
  // 13 the height becomes 24 / 13.
  if (s.text.fontSize && s.text.height && newSize > 0) s.text.height = *s.text.fontSize * *s.text.height / newSize;
  s.text.fontSize = newSize;
  return s;
}

}  // namespace

RunStyle mergeStyle(const RunStyle &base, const RunStyle &top) {
  RunStyle out = base;
  TextStyle &t = out.text;
  const TextStyle &f = top.text;
  over(t.colour, f.colour);
  over(t.fontSize, f.fontSize);
  over(t.weight, f.weight);
  over(t.letterSpacing, f.letterSpacing);
  over(t.height, f.height);
  over(t.variations, f.variations);
  over(t.family, f.family);
  over(t.fallbacks, f.fallbacks);
  // Features are replaced as a whole list, not joined; an empty list keeps the base's. evenLeading
  // can be switched on by a merge but not off.
  if (!f.features.isEmpty()) t.features = f.features;
  if (f.evenLeading) t.evenLeading = true;
  over(out.italic, top.italic);
  over(out.decoration, top.decoration);
  over(out.decorationColour, top.decorationColour);
  return out;
}

double headingSize(int level) {
  switch (level) {
    case 2:
      return 19;
    case 3:
      return 17;
    case 4:
    case 5:
    case 6:
      return noteFontSize(WritingFont::clean);
    default:
      return 22;
  }
}

double lineScale(const RunStyle &style) {
  if (style.text.fontSize && style.text.height) return *style.text.fontSize * *style.text.height / 24;
  return 1;
}

RunStyle headingTextStyle(const RunStyle &style, int level, WritingFont font, double sizeFactor) {
  RunStyle out = style;
  std::optional<double> size;
  if (style.text.fontSize) size = *style.text.fontSize * sizeFactor;
  std::optional<double> line;
  // The target line is 40 pixels for level 1 and 36 for deeper levels, times the body's zoom. A
  // body of 15 at 1.6 has scale 1, so a level 2 heading of size 19 gets height 36 / 19.
  if (style.text.fontSize && style.text.height) line = lineScale(style) * (level > 1 ? 36 : 40);
  if (font == WritingFont::mixed) {
    out.text.family = kHandwrittenFamily;
    out.text.fallbacks = noteFontFallbacks(WritingFont::handwritten);
  }
  // In a mixed note the variations have to follow the handwritten family set above, not the note's
  // own font, and they must be in place before the weight is applied.
  out.text.variations = fontVariationsOrEmpty(font == WritingFont::mixed ? WritingFont::handwritten : font);
  out.text.fontSize = size;
  if (size && line && *size > 0) out.text.height = *line / *size;
  out.text.evenLeading = false;
  out.text = withVariableWeight(out.text, 600);
  out.italic = false;
  return out;
}

RunStyle headingStyleFor(const RunStyle &style, int level, const std::optional<Colour> &upper, const Colour &lower,
                         WritingFont font) {
  // headingSize assumes a body of 15, so the division gives a factor that follows the actual body:
  // at 30, a level 2 heading becomes 38.
  RunStyle out = headingTextStyle(style, level, font, headingSize(level) / 15);
  // Level 4 is the last to take `upper`; an empty `upper` leaves the colour unset rather than
  // keeping the old one.
  if (level <= 4)
    out.text.colour = upper;
  else
    out.text.colour = lower;
  return out;
}

RunStyle codeTextStyle(const RunStyle &style, WritingFont noteFont) {
  RunStyle out = style;
  if (style.text.fontSize)
    out = resized(out, *style.text.fontSize * noteFontSize(WritingFont::monospace) / noteFontSize(noteFont));
  out.text.family = QStringLiteral("Geist Mono");
  out.text.fallbacks = noteFontFallbacks(WritingFont::monospace);
  // Set but empty, so a later merge removes the note font's axes; an unset value would let them
  // through.
  out.text.variations = FontVariations{};
  return out;
}

RunStyle blockStyle(const RunStyle &style, const RunStyle &base, const StyleTest &test, const StyleContext &ctx) {
  RunStyle out = style;
  static constexpr MarkdownStyle kHeadings[] = {MarkdownStyle::Heading1, MarkdownStyle::Heading2,
                                                MarkdownStyle::Heading3, MarkdownStyle::Heading4,
                                                MarkdownStyle::Heading5, MarkdownStyle::Heading6};
  for (int n = 1; n <= 6; ++n) {
    if (!test(kHeadings[n - 1])) continue;
    out = headingStyleFor(out, n, base.text.colour, ctx.theme.textSecondary, ctx.font);
    // Stopping at the first match matters because headingStyleFor multiplies the size it is given,
    // and a second pass would scale it again.
    break;
  }
  if (test(MarkdownStyle::Quote)) out.text.colour = ctx.theme.textSecondary;
  // Code comes last and scales the size it finds, so code in a heading stays in proportion and
  // keeps the heading's line height. Its colour also replaces the one from a quote.
  if (test(MarkdownStyle::CodeBlock) || test(MarkdownStyle::Code) || test(MarkdownStyle::Math)) {
    out = codeTextStyle(out, ctx.font);
    out.text.colour = ctx.theme.textStrong;
  }
  return out;
}

RunStyle superSubStyle(const RunStyle &style, const QString &text, bool superscript) {
  const QString family = style.text.family.value_or(QString());
  QString allowed, feature;
  if (family == kHandwrittenFamily) {
    allowed = QStringLiteral("0123456789");
    feature = superscript ? QStringLiteral("sups") : QStringLiteral("sinf");
  } else if (family == QLatin1String(".AppleSystemUIFont")) {
    allowed = QStringLiteral("0123456789abcdefghijklmnopqrstuvwxyz+=()");
    feature = superscript ? QStringLiteral("sups") : QStringLiteral("subs");
  }
  // The font feature is used if its set covers the whole text; one other character, such as n in
  // the handwritten font, sends the run to the scaled path. Blank text would pass all_of, so it is
  // excluded first.
  if (!feature.isEmpty() && !text.trimmed().isEmpty() &&
      std::all_of(text.begin(), text.end(), [&](QChar c) { return c.isSpace() || allowed.contains(c); })) {
    RunStyle out = style;
    out.text.features.append({feature, 1});
    return out;
  }
  if (!style.text.fontSize) return style;
  RunStyle out = style;
  out.text.fontSize = *style.text.fontSize * 0.75;
  // Dividing the height by the same factor holds the line: 15 at 1.6 becomes 11.25 at about 2.13,
  // still 24 pixels.
  if (style.text.height) out.text.height = *style.text.height / 0.75;
  return out;
}

RunStyle inlineStyle(const RunStyle &style, const StyleTest &test, const Colour &linkColour, const QString &text,
                     const StyleContext &ctx) {
  RunStyle out = style;
  if (test(MarkdownStyle::Strong) || test(MarkdownStyle::TableHeader))
    out = weighted(out, 600, fontVariationsOrEmpty(ctx.font));
  if (test(MarkdownStyle::Emphasis)) out.italic = true;
  quint8 lines = kNoDecoration;
  if (test(MarkdownStyle::Underline)) lines |= kUnderline;
  if (test(MarkdownStyle::Strikethrough)) lines |= kLineThrough;
  if (lines != kNoDecoration) {
    out.decoration = lines;
    // Taken before the link colour below, so a line under or through a link has the colour the
    // text had before.
    out.decorationColour = out.text.colour;
  }
  const bool sup = test(MarkdownStyle::Superscript);
  if (sup || test(MarkdownStyle::Subscript)) out = superSubStyle(out, text, sup);
  // From here on later colours win, so a link that is also a list marker ends up in the secondary
  // colour.
  if (test(MarkdownStyle::Link)) out.text.colour = linkColour;
  if (test(MarkdownStyle::ListMarker)) {
    out = weighted(out, 600, fontVariationsOrEmpty(ctx.font));
    out.text.colour = ctx.theme.textSecondary;
  }
  if (test(MarkdownStyle::TaskBox)) out.text.colour = ctx.theme.textSecondary;
  if (test(MarkdownStyle::Html)) out.text.colour = ctx.theme.hintText;
  return out;
}

RunStyle styleFor(const RunStyle &style, const QList<MarkdownStyle> &styles, const Colour &linkColour,
                  const StyleContext &ctx, const QString &text) {
  const StyleTest test = [&](MarkdownStyle s) { return styles.contains(s); };
  return inlineStyle(blockStyle(style, style, test, ctx), test, linkColour, text, ctx);
}

RunStyle paragraphFormatStyle(const RunStyle &style, NoteFormat paragraph, WritingFont font,
                              const std::optional<Colour> &subtitleColour, const std::optional<Colour> &colour) {
  RunStyle out = style;
  switch (paragraph) {
    case NoteFormat::heading:
      out = headingTextStyle(style, 1, font, 22.0 / 15);
      // Assigned even when empty, unlike the plain path at the end, which keeps the old colour
      // when none is given.
      out.text.colour = colour;
      return out;
    case NoteFormat::subtitle:
      if (style.text.fontSize) out.text.fontSize = *style.text.fontSize * 0.92;
      if (style.text.height) out.text.height = *style.text.height / 0.92;
      out.italic = true;
      out.text = withVariableWeight(out.text, 400);
      out.text.colour = subtitleColour ? subtitleColour : style.text.colour;
      return out;
    case NoteFormat::bold:
    case NoteFormat::italic:
      break;
  }
  // Bold and italic get here too: as a paragraph format they give upright text at weight 400.
  out.italic = false;
  out.text = withVariableWeight(out.text, 400);
  if (colour) out.text.colour = colour;
  return out;
}

RunStyle bareLinkStyle(const RunStyle &style, const UiTheme &theme) {
  RunStyle out = style;
  if (style.text.fontSize) out = resized(out, *style.text.fontSize * 12.5 / 16);
  out.text.family = kInterfaceFamily;
  out.text.fallbacks = systemFontFallbacks();
  out.text.variations = FontVariations{};
  out.text.weight = 400;
  // Written out as no decoration rather than left unset, so that it overrides an underline when
  // merged.
  out.decoration = kNoDecoration;
  out.text.colour = theme.textSubtle;
  return out;
}

std::optional<RunStyle> codeTokenStyle(CodeTokenKind kind, const UiTheme &theme) {
  switch (kind) {
    case CodeTokenKind::keyword:
      return coloured(theme.codeKeyword);
    case CodeTokenKind::builtIn:
    case CodeTokenKind::type:
    case CodeTokenKind::attribute:
      return coloured(theme.codeType);
    case CodeTokenKind::string:
      return coloured(theme.codeString);
    case CodeTokenKind::number:
      return coloured(theme.codeNumber);
    case CodeTokenKind::comment: {
      RunStyle s = coloured(theme.textMuted);
      s.italic = true;
      return s;
    }
    case CodeTokenKind::title: {
      RunStyle s = coloured(theme.text);
      s.text.weight = 500;
      s.text.variations = FontVariations{};
      return s;
    }
    case CodeTokenKind::variable:
      return coloured(theme.textStrong);
    case CodeTokenKind::punctuation:
      return coloured(theme.textMuted);
  }
  return std::nullopt;
}

RunStyle calculationTokenStyle(HighlightKind kind, const UiTheme &theme) {
  switch (kind) {
    case HighlightKind::plain:
      return {};
    case HighlightKind::number:
    case HighlightKind::constant:
      return coloured(theme.calcNumberText);
    case HighlightKind::keyword:
    case HighlightKind::aggregate:
      return coloured(theme.tooltipText);
    case HighlightKind::unit:
      return coloured(theme.calcUnitText);
    case HighlightKind::currency:
      return coloured(theme.calcCurrencyText);
    case HighlightKind::function:
      return coloured(theme.calcFunctionText);
    case HighlightKind::variable:
      return coloured(theme.calcVariableText);
    case HighlightKind::operatorKind:
    case HighlightKind::punctuation:
      return coloured(theme.calcOperatorText);
    case HighlightKind::comment: {
      RunStyle s = coloured(theme.hintText);
      s.italic = true;
      return s;
    }
  }
  return {};
}

QString toString(CodeTokenKind kind) {
  // Indexed by the enum's numeric value, so the order must match CodeTokenKind, and a new kind
  // needs its name at the same place.
  static const char *const kNames[] = {"keyword", "builtIn", "string",    "number",   "comment",
                                       "title",   "type",    "attribute", "variable", "punctuation"};
  return QStringLiteral("CodeTokenKind.") + QLatin1String(kNames[static_cast<int>(kind)]);
}

}  // namespace tuvo::markdown
