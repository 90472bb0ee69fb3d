/*
 * Turns a MathML element tree into TeX math source by recursive descent. The entry point starts a
 * writer at depth 0, which picks a form for each element by tag name, converts the children at a
 * greater depth and wraps the results in commands or environments. Math characters go through one
 * shared table, and sequences are assembled by a helper that keeps control words apart from
 * following letters. Elements with no form of their own are treated as a row of their children,
 * and past a fixed depth the markup is dropped and its text kept.
 */
#include "formats/html_import/mathml_to_tex.h"

#include "formats/html_dom.h"

#include <QHash>
#include <QList>
#include <QRegularExpression>

#include <array>
#include <utility>

namespace tuvo {
namespace {

using formats::HtmlNode;
using namespace Qt::StringLiterals;

// Built once, on first use, and returned by reference, which is why callers may compare an
// iterator from one call with the end from another.
const QHash<char32_t, QString> &mathCharTable() {
  static const QHash<char32_t, QString> table = [] {
    QHash<char32_t, QString> t;
    // The invisible operators U+2061 to U+2064 need rows with an empty string: a character missing
    // from the table is copied through, so they would otherwise reach the TeX. Characters that are
    // TeX syntax, such as "#" and "&", are escaped here too.
    const std::pair<char32_t, const char *> rows[] = {
        {U'\u2061', ""}, {U'\u2062', ""}, {U'\u2063', ""}, {U'\u2064', ""}, {U'\u2212', "-"},
        {U'#', "\\#"}, {U'$', "\\$"}, {U'%', "\\%"}, {U'&', "\\&"}, {U'_', "\\_"}, {U'{', "\\{"}, {U'}', "\\}"},
        {U'~', "\\sim"}, {U'∼', "\\sim"}, {U'\\', "\\backslash"},
        {U'α', "\\alpha"}, {U'β', "\\beta"}, {U'γ', "\\gamma"}, {U'δ', "\\delta"}, {U'ϵ', "\\epsilon"},
        {U'ε', "\\varepsilon"}, {U'ζ', "\\zeta"}, {U'η', "\\eta"}, {U'θ', "\\theta"}, {U'ϑ', "\\vartheta"},
        {U'ι', "\\iota"}, {U'κ', "\\kappa"}, {U'λ', "\\lambda"}, {U'μ', "\\mu"}, {U'ν', "\\nu"}, {U'ξ', "\\xi"},
        {U'π', "\\pi"}, {U'ϖ', "\\varpi"}, {U'ρ', "\\rho"}, {U'ϱ', "\\varrho"}, {U'σ', "\\sigma"},
        {U'ς', "\\varsigma"}, {U'τ', "\\tau"}, {U'υ', "\\upsilon"}, {U'ϕ', "\\phi"}, {U'φ', "\\varphi"},
        {U'χ', "\\chi"}, {U'ψ', "\\psi"}, {U'ω', "\\omega"},
        {U'Γ', "\\Gamma"}, {U'Δ', "\\Delta"}, {U'Θ', "\\Theta"}, {U'Λ', "\\Lambda"}, {U'Ξ', "\\Xi"}, {U'Π', "\\Pi"},
        {U'Σ', "\\Sigma"}, {U'Υ', "\\Upsilon"}, {U'Φ', "\\Phi"}, {U'Ψ', "\\Psi"}, {U'Ω', "\\Omega"},
        {U'∀', "\\forall"}, {U'∃', "\\exists"}, {U'∄', "\\nexists"}, {U'∂', "\\partial"}, {U'∇', "\\nabla"},
        {U'∞', "\\infty"}, {U'∅', "\\emptyset"}, {U'∈', "\\in"}, {U'∉', "\\notin"}, {U'∋', "\\ni"},
        {U'⊂', "\\subset"}, {U'⊃', "\\supset"}, {U'⊆', "\\subseteq"}, {U'⊇', "\\supseteq"},
        {U'⊊', "\\subsetneq"}, {U'∪', "\\cup"}, {U'∩', "\\cap"}, {U'∖', "\\setminus"}, {U'∧', "\\land"},
        {U'∨', "\\lor"}, {U'¬', "\\neg"},
        {U'⊕', "\\oplus"}, {U'⊗', "\\otimes"}, {U'⊙', "\\odot"}, {U'×', "\\times"}, {U'÷', "\\div"},
        {U'·', "\\cdot"}, {U'⋅', "\\cdot"}, {U'∘', "\\circ"}, {U'∗', "\\ast"}, {U'±', "\\pm"}, {U'∓', "\\mp"},
        {U'≤', "\\le"}, {U'≥', "\\ge"}, {U'≦', "\\leqq"}, {U'≧', "\\geqq"}, {U'≪', "\\ll"}, {U'≫', "\\gg"},
        {U'≠', "\\ne"}, {U'≈', "\\approx"}, {U'≃', "\\simeq"}, {U'≅', "\\cong"}, {U'≡', "\\equiv"},
        {U'∝', "\\propto"}, {U'⊥', "\\perp"}, {U'∥', "\\parallel"}, {U'‖', "\\Vert"}, {U'∣', "\\mid"},
        {U'∤', "\\nmid"},
        {U'→', "\\to"}, {U'←', "\\leftarrow"}, {U'↔', "\\leftrightarrow"}, {U'⇒', "\\Rightarrow"},
        {U'⇐', "\\Leftarrow"}, {U'⇔', "\\Leftrightarrow"}, {U'↦', "\\mapsto"}, {U'⟶', "\\longrightarrow"},
        {U'⟹', "\\Longrightarrow"}, {U'⟺', "\\Longleftrightarrow"}, {U'↑', "\\uparrow"}, {U'↓', "\\downarrow"},
        {U'…', "\\ldots"}, {U'⋯', "\\cdots"}, {U'⋮', "\\vdots"},
        // Further symbols in their usual commands.
        {U'⋱', "\\ddots"}, {U'∑', "\\sum"}, {U'∏', "\\prod"}, {U'∐', "\\coprod"}, {U'∫', "\\int"},
        {U'∬', "\\iint"}, {U'∭', "\\iiint"}, {U'∮', "\\oint"}, {U'⋃', "\\bigcup"}, {U'⋂', "\\bigcap"},
        {U'⨁', "\\bigoplus"}, {U'⨂', "\\bigotimes"}, {U'⋁', "\\bigvee"}, {U'⋀', "\\bigwedge"},
        {U'⨆', "\\bigsqcup"}, {U'√', "\\surd"}, {U'ℓ', "\\ell"}, {U'ℏ', "\\hbar"}, {U'℘', "\\wp"},
        {U'ℜ', "\\Re"}, {U'ℑ', "\\Im"}, {U'ℵ', "\\aleph"}, {U'°', "^{\\circ}"}, {U'′', "'"}, {U'″', "''"},
        {U'≺', "\\prec"}, {U'≻', "\\succ"}, {U'⪯', "\\preceq"}, {U'⪰', "\\succeq"}, {U'⊢', "\\vdash"},
        {U'⊨', "\\models"}, {U'⊤', "\\top"}, {U'∠', "\\angle"}, {U'△', "\\triangle"}, {U'□', "\\square"},
        {U'⋆', "\\star"}, {U'†', "\\dagger"}, {U'‡', "\\ddagger"}, {U'∴', "\\therefore"}, {U'∵', "\\because"},
        {U'⟨', "\\langle"}, {U'⟩', "\\rangle"}, {U'⌊', "\\lfloor"}, {U'⌋', "\\rfloor"}, {U'⌈', "\\lceil"},
        {U'⌉', "\\rceil"}, {U'⟵', "\\longleftarrow"}, {U'⟸', "\\Longleftarrow"}, {U'⇝', "\\leadsto"},
        {U'↪', "\\hookrightarrow"}, {U'↩', "\\hookleftarrow"}, {U'⇀', "\\rightharpoonup"}, {U'≺', "\\prec"},
        {U'⊓', "\\sqcap"}, {U'⊔', "\\sqcup"}, {U'⊎', "\\uplus"}, {U'⊖', "\\ominus"}, {U'⊘', "\\oslash"},
        {U'≜', "\\triangleq"}, {U'≐', "\\doteq"}, {U'≍', "\\asymp"}, {U'≮', "\\nless"}, {U'≯', "\\ngtr"},
        {U'⊄', "\\not\\subset"}, {U'⊈', "\\nsubseteq"}, {U'⊉', "\\nsupseteq"}, {U'∌', "\\not\\ni"},
        {U'ℕ', "\\mathbb{N}"}, {U'ℤ', "\\mathbb{Z}"}, {U'ℚ', "\\mathbb{Q}"}, {U'ℝ', "\\mathbb{R}"},
        {U'ℂ', "\\mathbb{C}"}, {U'ℙ', "\\mathbb{P}"},
    };
    for (const auto &[c, tex] : rows) t.insert(c, QString::fromUtf8(tex));
    return t;
  }();
  return table;
}

// Each name must also be a TeX command, since callers just put a backslash in front. Matching is
// case-sensitive: "Pr" is found, "pr" is not.
const QStringList &mathFunctionNames() {
  static const QStringList names{u"sin"_s, u"cos"_s, u"tan"_s, u"cot"_s, u"sec"_s, u"csc"_s, u"sinh"_s,
                                 u"cosh"_s, u"tanh"_s, u"coth"_s, u"arcsin"_s, u"arccos"_s, u"arctan"_s,
                                 u"log"_s, u"ln"_s, u"lg"_s, u"exp"_s, u"lim"_s, u"limsup"_s, u"liminf"_s,
                                 u"max"_s, u"min"_s, u"sup"_s, u"inf"_s, u"det"_s, u"dim"_s, u"ker"_s,
                                 u"deg"_s, u"gcd"_s, u"hom"_s, u"arg"_s, u"Pr"_s};
  return names;
}

bool isBigOperatorTex(const QString &tex) {
  static const QStringList ops{u"\\sum"_s,     u"\\prod"_s,    u"\\coprod"_s,   u"\\int"_s,      u"\\iint"_s,
                               u"\\iiint"_s,   u"\\oint"_s,    u"\\bigcup"_s,   u"\\bigcap"_s,   u"\\bigoplus"_s,
                               u"\\bigotimes"_s, u"\\bigvee"_s, u"\\bigwedge"_s, u"\\bigsqcup"_s, u"\\lim"_s,
                               u"\\limsup"_s,  u"\\liminf"_s,  u"\\max"_s,      u"\\min"_s,      u"\\sup"_s,
                               u"\\inf"_s,     u"\\det"_s,     u"\\Pr"_s,       u"\\gcd"_s,      u"\\arg"_s};
  return ops.contains(tex) || tex.startsWith(u"\\operatorname");
}

// Accepts a control word, an escaped character, one plain character or a brace group without inner
// braces. Thus "\alpha", "x" and "{ab}" pass, while "ab" and "\frac{a}{b}" fail and get braces
// from base().
bool isSingleTexToken(const QString &tex) {
  static const QRegularExpression re(uR"(^(\\[A-Za-z]+|\\.|[^\\{}\s]|\{[^{}]*\})$)"_s);
  return re.match(tex).hasMatch();
}

bool isAsciiLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// Pieces in sequence, with a space where a control word would swallow the next letter.
void appendTexPiece(QString &out, const QString &piece) {
  if (piece.isEmpty()) return;
  if (!out.isEmpty() && isAsciiLetter(piece.front())) {
    // i moves back over the letters that end out; a backslash just before them means a control
    // word. "\alpha" then "x" gives "\alpha x", but "2a" then "x" gives "2ax". A piece starting
    // with a digit needs no space, as a digit already ends the word.
    qsizetype i = out.size();
    while (i > 0 && isAsciiLetter(out[i - 1])) --i;
    if (i < out.size() && i > 0 && out[i - 1] == u'\\') out += u' ';
  }
  out += piece;
}

QString convertMathChars(QStringView text) {
  QString out;
  const QStringView trimmed = text.trimmed();
  // Walks code points, not QChars, so a letter beyond U+FFFF stays whole when it has no table
  // entry.
  for (char32_t c : trimmed.toUcs4()) {
    const auto it = mathCharTable().constFind(c);
    appendTexPiece(out, it != mathCharTable().cend() ? *it : QString::fromUcs4(&c, 1));
  }
  return out;
}

// A delimiter written as a control word ("\\langle") needs a space before a letter that follows.
QString fencedTex(const QString &open, const QString &inner, const QString &close) {
  QString out = u"\\left"_s + open;
  appendTexPiece(out, inner);
  out += u"\\right"_s;
  out += close;
  return out;
}

QString mathDelimiter(const QString &d) {
  // TeX requires \left and \right in pairs; "." is its invisible delimiter, so a one-sided fence
  // still balances. Delimiters not named below, such as "(" and "|", pass through unchanged.
  if (d.isEmpty()) return u"."_s;
  if (d == u"{") return u"\\{"_s;
  if (d == u"}") return u"\\}"_s;
  if (d == u"⟨" || d == u"〈") return u"\\langle"_s;
  if (d == u"⟩" || d == u"〉") return u"\\rangle"_s;
  if (d == u"‖" || d == u"∥") return u"\\Vert"_s;
  if (d == u"⌊") return u"\\lfloor"_s;
  if (d == u"⌋") return u"\\rfloor"_s;
  if (d == u"⌈") return u"\\lceil"_s;
  if (d == u"⌉") return u"\\rceil"_s;
  return d;
}

// The "{}" after \textbackslash ends the command, so a blank that follows is not absorbed: "a\b"
// becomes "a\textbackslash{}b".
QString escapeMathText(const QString &text) {
  QString out;
  for (QChar c : text) {
    if (c == u'\u00A0') out += u' ';
    else if (c == u'\\') out += u"\\textbackslash{}";
    else if (QStringView(u"{}$%#&_").contains(c)) out += u'\\' + QString(c);
    else out += c;
  }
  return out;
}

// Keeps no state between calls. Depth travels down as an argument, and a helper that converts a
// child must pass a larger value, or the limit in convert() would not hold.
class MathmlWriter {
public:
  QString convert(const HtmlNode *e, int depth);

private:
  QString joined(const QList<HtmlNode *> &children, int depth) {
    QString out;
    for (const HtmlNode *c : children) appendTexPiece(out, convert(c, depth + 1));
    return out;
  }
  QString argument(const QList<HtmlNode *> &children, qsizetype i, int depth) {
    // A missing child gives "{}", so an msup with one child still yields balanced TeX such as
    // "x^{}".
    return u'{' + (i < children.size() ? convert(children[i], depth + 1) : QString()) + u'}';
  }
  QString base(const QList<HtmlNode *> &children, int depth) {
    if (children.isEmpty()) return u"{}"_s;
    const QString b = convert(children[0], depth + 1);
    // Without braces a script would bind to the last token alone: "ab" squared must be "{ab}^{2}",
    // whereas "x" can stay bare.
    return isSingleTexToken(b) ? b : u'{' + b + u'}';
  }
  QString row(const HtmlNode *e, const QList<HtmlNode *> &children, int depth);
  QString table(const HtmlNode *e, int depth, const QString &environment);
  QString tableBody(const HtmlNode *e, int depth);
  bool inScriptPosition(const HtmlNode *table) const;
};

QString tokenText(const HtmlNode *e) { return e->textContent().trimmed(); }

// Only an explicit fence="true" counts; a bracket without it is an ordinary operator and gets no
// \left or \right.
bool isFenceMo(const HtmlNode *e) { return e->tagName() == u"mo" && e->attribute(u"fence").trimmed() == u"true"; }

QString MathmlWriter::tableBody(const HtmlNode *e, int depth) {
  QStringList rows;
  for (const HtmlNode *tr : e->childElements()) {
    if (tr->tagName() != u"mtr" && tr->tagName() != u"mlabeledtr") continue;
    QStringList cells;
    for (const HtmlNode *td : tr->childElements()) {
      // Depth grows by two, for the row and the cell. mtd has no case of its own in convert(), so
      // its content comes back through row().
      if (td->tagName() == u"mtd") cells.append(convert(td, depth + 2).trimmed());
    }
    rows.append(cells.join(u" & "));
  }
  return rows.join(u" \\\\ ");
}

QString MathmlWriter::table(const HtmlNode *e, int depth, const QString &environment) {
  return u"\\begin{"_s + environment + u'}' + tableBody(e, depth) + u"\\end{"_s + environment + u'}';
}

bool MathmlWriter::inScriptPosition(const HtmlNode *table) const {
  const HtmlNode *child = table;
  const HtmlNode *p = table->parent();
  // mrow and mstyle are mere wrappers, so the climb passes them, and child ends as the direct
  // child of p. The first child of a script element is its base: for an munder holding "∑" and an
  // mrow around the table, child is the mrow, in second place, and the answer is true.
  while (p && p->isElement() && (p->tagName() == u"mrow" || p->tagName() == u"mstyle")) {
    child = p;
    p = p->parent();
  }
  if (!p || !p->isElement()) return false;
  static const QStringList scripts{u"msub"_s, u"msup"_s, u"msubsup"_s, u"munder"_s, u"mover"_s, u"munderover"_s};
  if (!scripts.contains(p->tagName())) return false;
  const QList<HtmlNode *> kids = p->childElements();
  return !kids.isEmpty() && kids.front() != child;
}

QString MathmlWriter::row(const HtmlNode *, const QList<HtmlNode *> &children, int depth) {
  if (children.size() >= 2 && isFenceMo(children.front()) && isFenceMo(children.back())) {
    const QString open = tokenText(children.front());
    const QString close = tokenText(children.back());
    const QList<HtmlNode *> inner = children.mid(1, children.size() - 2);
    // A table alone between fences becomes one environment that draws the brackets itself: "(" and
    // ")" give pmatrix, "{" with an empty closing fence gives cases. A pair without an
    // environment, say "[" and ")", falls through to \left and \right around the converted table.
    if (inner.size() == 1 && inner[0]->tagName() == u"mtable") {
      QString env;
      if (open == u"(" && close == u")") env = u"pmatrix"_s;
      else if (open == u"[" && close == u"]") env = u"bmatrix"_s;
      else if (open == u"{" && close == u"}") env = u"Bmatrix"_s;
      else if (open == u"|" && close == u"|") env = u"vmatrix"_s;
      else if ((open == u"‖" && close == u"‖") || (open == u"∥" && close == u"∥")) env = u"Vmatrix"_s;
      else if (open == u"{" && close.isEmpty()) env = u"cases"_s;
      if (!env.isEmpty()) return table(inner[0], depth + 1, env);
    }
    return fencedTex(mathDelimiter(open), joined(inner, depth), mathDelimiter(close));
  }
  return joined(children, depth);
}

// An empty result means no wrapper, as for "italic", which TeX uses for single letters anyway.
// "normal" is handled in convert().
QString mathVariantCommand(const QString &variant) {
  if (variant == u"bold") return u"mathbf"_s;
  if (variant == u"double-struck") return u"mathbb"_s;
  if (variant == u"script") return u"mathcal"_s;
  if (variant == u"fraktur") return u"mathfrak"_s;
  if (variant == u"bold-italic") return u"boldsymbol"_s;
  if (variant == u"sans-serif") return u"mathsf"_s;
  if (variant == u"monospace") return u"mathtt"_s;
  return {};
}

// Returns a command name without its backslash, or an empty string, on which mover falls back to a
// limit or \overset. With the accent "^", base "x" gives hat and "AB" gives widehat; accents that
// have one command ignore single.
QString overAccent(const QString &accent, bool single) {
  auto is = [&](std::initializer_list<char16_t> cs) {
    return accent.size() == 1 && std::find(cs.begin(), cs.end(), accent[0].unicode()) != cs.end();
  };
  if (is({u'^', u'\u02C6', u'\u0302'})) return single ? u"hat"_s : u"widehat"_s;
  if (is({u'~', u'\u02DC', u'\u0303'})) return single ? u"tilde"_s : u"widetilde"_s;
  if (is({u'\u00AF', u'\u203E', u'\u02C9', u'_', u'\u0304', u'\u0305'})) return single ? u"bar"_s : u"overline"_s;
  if (is({u'\u2192', u'\u20D7'})) return single ? u"vec"_s : u"overrightarrow"_s;
  if (is({u'\u2190'})) return u"overleftarrow"_s;
  if (is({u'\u02D9', u'\u0307'})) return u"dot"_s;
  if (is({u'\u00A8', u'\u0308'})) return u"ddot"_s;
  if (is({u'\u02C7', u'\u030C'})) return u"check"_s;
  if (is({u'\u02D8', u'\u0306'})) return u"breve"_s;
  if (is({u'\u23DE', u'\uFE37'})) return u"overbrace"_s;
  return {};
}

QString MathmlWriter::convert(const HtmlNode *e, int depth) {
  if (!e->isElement()) return {};
  // Bounds the recursion on deeply nested input: structure is lost from here down, but the
  // characters are kept.
  if (depth > kMaxMathmlDepth) return convertMathChars(e->textContent());
  const QString &tag = e->tagName();
  const QList<HtmlNode *> kids = e->childElements();
  // Annotations describe the same formula in another form, so converting them would write it
  // twice.
  if (tag == u"annotation" || tag == u"annotation-xml" || tag == u"none" || tag == u"mprescripts") return {};
  if (tag == u"semantics" || tag == u"maction") return kids.isEmpty() ? QString() : convert(kids[0], depth + 1);
  if (tag == u"mi") {
    const QString text = tokenText(e);
    if (text.isEmpty()) return {};
    // Counted in code points, since one letter beyond U+FFFF takes two QChars yet is a single
    // identifier. Longer names are tried in order: "sin" gives \sin, "argmax" gives
    // \operatorname{argmax}, and "T1", not all letters, gives \mathrm{T1}.
    if (text.toUcs4().size() >= 2) {
      if (mathFunctionNames().contains(text)) return u'\\' + text;
      if (std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isLetter(); }))
        return u"\\operatorname{"_s + text + u'}';
      return u"\\mathrm{"_s + convertMathChars(text) + u'}';
    }
    const QString ch = convertMathChars(text);
    const QString variant = e->attribute(u"mathvariant").trimmed();
    QString command = mathVariantCommand(variant);
    // TeX sets a lone letter in italics, so an upright "d" has to be written \mathrm{d}.
    if (variant == u"normal" && text.size() == 1 && isAsciiLetter(text[0])) command = u"mathrm"_s;
    return command.isEmpty() ? ch : u'\\' + command + u'{' + ch + u'}';
  }
  if (tag == u"mn") return convertMathChars(e->textContent());
  if (tag == u"mo") {
    const QString text = tokenText(e);
    if (text.isEmpty()) return {};
    // Function names may arrive as operators as well: "lim" becomes \lim, which isBigOperatorTex()
    // recognises when an munder puts "x→0" below it, giving "\lim_{x\to0}".
    if (mathFunctionNames().contains(text)) return u'\\' + text;
    if (text.size() >= 2 && std::all_of(text.cbegin(), text.cend(), isAsciiLetter))
      return u"\\operatorname{"_s + text + u'}';
    return convertMathChars(text);
  }
  if (tag == u"mtext" || tag == u"ms") {
    QString text = e->textContent();
    // Text is not trimmed, as blanks at its ends show inside \text. The quotes go on before the
    // empty test, so an empty ms still yields a pair of quotes, while an empty mtext yields
    // nothing.
    if (tag == u"ms") text = u'"' + text + u'"';
    if (text.isEmpty()) return {};
    if (text.trimmed().isEmpty()) {
      // The first character alone picks the command, however many blanks follow.
      switch (text[0].unicode()) {
        case 0x2003: return u"\\quad"_s;
        case 0x2004: return u"\\;"_s;
        case 0x2005: return u"\\:"_s;
        case 0x2009:
        case 0x202F: return u"\\,"_s;
        default: return u"\\ "_s;
      }
    }
    return u"\\text{"_s + escapeMathText(text) + u'}';
  }
  if (tag == u"mspace") {
    QString w = e->attribute(u"width").trimmed();
    if (w.endsWith(u"em")) w.chop(2);
    bool ok = false;
    const double em = w.trimmed().toDouble(&ok);
    if (!ok) return {};
    // Tested from wide to narrow, so the first bound reached decides: 0.2778em gives \; and 0.2em
    // gives \, while 0.1em adds nothing. A width in another unit, such as "5px", has already
    // failed the number conversion.
    if (em >= 2) return u"\\qquad"_s;
    if (em >= 1) return u"\\quad"_s;
    if (em >= 0.27) return u"\\;"_s;
    if (em >= 0.22) return u"\\:"_s;
    if (em >= 0.16) return u"\\,"_s;
    if (em < 0) return u"\\!"_s;
    return {};
  }
  if (tag == u"msup") return base(kids, depth) + u'^' + argument(kids, 1, depth);
  if (tag == u"msub") return base(kids, depth) + u'_' + argument(kids, 1, depth);
  if (tag == u"msubsup") return base(kids, depth) + u'_' + argument(kids, 1, depth) + u'^' + argument(kids, 2, depth);
  if (tag == u"mfrac") {
    const QString lt = e->attribute(u"linethickness").trimmed();
    const bool binom = lt == u"0" || lt == u"0px" || lt == u"0em";
    return (binom ? u"\\binom"_s : u"\\frac"_s) + argument(kids, 0, depth) + argument(kids, 1, depth);
  }
  if (tag == u"msqrt") return u"\\sqrt{"_s + joined(kids, depth) + u'}';
  if (tag == u"mroot") {
    // MathML puts the radicand first and the index second, TeX the reverse: children x and 3 give
    // "\sqrt[3]{x}".
    return u"\\sqrt["_s + (kids.size() > 1 ? convert(kids[1], depth + 1) : QString()) + u']' + argument(kids, 0, depth);
  }
  if (tag == u"mover") {
    if (kids.size() < 2) return joined(kids, depth);
    const QString b = convert(kids[0], depth + 1);
    const QString accent = kids[1]->tagName() == u"mo" ? tokenText(kids[1]) : QString();
    // Accents are tried first, then limits, then \overset: "AB" under the operator "→" gives
    // "\overrightarrow{AB}", "∑" under "n" gives "\sum^{n}", and "=" under the mtext "def" gives
    // "\overset{\text{def}}{=}".
    const QString command = accent.isEmpty() ? QString() : overAccent(accent, isSingleTexToken(b));
    if (!command.isEmpty()) return u'\\' + command + u'{' + b + u'}';
    const QString over = convert(kids[1], depth + 1);
    if (isBigOperatorTex(b)) return b + u"^{"_s + over + u'}';
    return u"\\overset{"_s + over + u"}{"_s + b + u'}';
  }
  // Also takes an munderover short of its third child, which lets the munderover branch read
  // kids[2] without a check.
  if (tag == u"munder" || (tag == u"munderover" && kids.size() < 3)) {
    if (kids.size() < 2) return joined(kids, depth);
    const QString b = convert(kids[0], depth + 1);
    const QString accent = kids[1]->tagName() == u"mo" ? tokenText(kids[1]) : QString();
    if (accent == u"_" || accent == u"\u203E" || accent == u"\u00AF" || accent == u"\u0332")
      return u"\\underline{"_s + b + u'}';
    if (accent == u"\u23DF" || accent == u"\uFE38") return u"\\underbrace{"_s + b + u'}';
    const QString under = convert(kids[1], depth + 1);
    if (isBigOperatorTex(b)) return b + u"_{"_s + under + u'}';
    return u"\\underset{"_s + under + u"}{"_s + b + u'}';
  }
  if (tag == u"munderover") {
    const QString b = convert(kids[0], depth + 1);
    const QString under = convert(kids[1], depth + 1);
    const QString over = convert(kids[2], depth + 1);
    if (isBigOperatorTex(b)) return b + u"_{"_s + under + u"}^{"_s + over + u'}';
    return u"\\overset{"_s + over + u"}{\\underset{"_s + under + u"}{"_s + b + u"}}"_s;
  }
  if (tag == u"mtable") {
    if (inScriptPosition(e)) {
      QStringList rows;
      bool narrow = true;
      for (const HtmlNode *tr : kids) {
        if (tr->childElements().size() >= 2) narrow = false;
        rows.append(convert(tr, depth + 1).trimmed());
      }
      if (narrow) return u"\\substack{"_s + rows.join(u" \\\\ ") + u'}';
    }
    const bool aligned = e->attribute(u"columnalign").trimmed().startsWith(u"right left");
    return table(e, depth, aligned ? u"aligned"_s : u"matrix"_s);
  }
  if (tag == u"mphantom") return u"\\phantom{"_s + joined(kids, depth) + u'}';
  if (tag == u"menclose") {
    const QString notation = e->attribute(u"notation");
    // Both tests match substrings, so "updiagonalstrike" is covered, and a box wins when both
    // occur. Other notations keep their content without the decoration.
    if (notation.contains(u"box")) return u"\\boxed{"_s + joined(kids, depth) + u'}';
    if (notation.contains(u"diagonalstrike")) return u"\\cancel{"_s + joined(kids, depth) + u'}';
    return joined(kids, depth);
  }
  if (tag == u"mfenced") {
    const QString open = e->attribute(u"open");
    const QString close = e->attribute(u"close");
    const QString separators = e->attribute(u"separators");
    QString sep = u","_s;
    // A null string is taken as a missing attribute and gets the default "(", ")" or ","; an empty
    // one gives an invisible delimiter or, for separators, a blank. Only the first separator
    // character is used, between all children.
    if (!separators.isNull()) {
      const QString t = separators.trimmed();
      sep = t.isEmpty() ? u" "_s : QString(t[0]);
    }
    QStringList parts;
    for (const HtmlNode *k : kids) parts.append(convert(k, depth + 1));
    return fencedTex(mathDelimiter(open.isNull() ? u"("_s : open), parts.join(sep),
                     mathDelimiter(close.isNull() ? u")"_s : close));
  }
  // mrow, mstyle, mtr, mtd and unknown tags end here, so their child elements are kept; text
  // directly inside such an element is not read.
  return row(e, kids, depth);
}

}  // namespace

// Unlike convertMathChars() this does not trim, so a blank comes back as a blank. The result can
// be empty, as for U+2062, and spacing after a control word is left to the caller.
QString mathCharToTex(char32_t c) {
  const auto it = mathCharTable().constFind(c);
  return it != mathCharTable().cend() ? *it : QString::fromUcs4(&c, 1);
}

QString mathmlToTex(const HtmlNode &element) { return MathmlWriter().convert(&element, 0); }

}  // namespace tuvo
