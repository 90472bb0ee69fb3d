#pragma once

#include "calc/notes/calc_line_scanner.h"
#include "core/observable.h"
#include "core/spare_storage.h"
#include "editor/markdown/markdown_parse_cache.h"
#include "editor/markdown/parsed_note_queries.h"
#include "editor/markdown/styling/kept_conceal_mask.h"
#include "editor/markdown/styling/line_gaps.h"
#include "editor/markdown/styling/line_marks.h"
#include "editor/markdown/styling/styled_text.h"
#include "editor/markdown/styling/table_row_heights.h"
#include "model/format_span.h"
#include "kit/theme/ui_theme.h"

#include <QMap>
#include <QThreadPool>
#include <QSet>

#include <atomic>
#include <functional>
#include <memory>

namespace tuvo {
struct ChangedRange;
}

namespace tuvo::markdown {

// The pool a long note's whole-text work runs in: not the global one, whose threads the
// application waits for as it quits.
[[nodiscard]] QThreadPool &longNoteWorkers();

// The note's links, kept in shared blocks: an edit replaces those on its lines.
using LinkPlaceList = SpanList<LinkPlace>;

class CodeHighlighter;
class FormulaRenderer;
class TextMeasurer;
struct StylingBasis;
struct StylingWindow;
struct CodeRun;
template <typename T, typename List>
class SpanIndex;

// The editor's text value: text, selection and the input method's composing range.
struct NoteTextValue {
  QString text;
  TextSelection selection;
  TextRange composing{-1, -1};
  friend bool operator==(const NoteTextValue &, const NoteTextValue &) = default;
};

// A view laid out inline in place of one attachment character.
struct InlineEmbed {
  quintptr view = 0;
  double height = 0;
  double width = 0;
  friend bool operator==(const InlineEmbed &, const InlineEmbed &) = default;
};
using EmbedMap = QMap<qsizetype, InlineEmbed>;

// Whether a list sorted by start holds a link of exactly [start, end).
[[nodiscard]] bool holdsLink(const LinkList &sortedLinks, qsizetype start, qsizetype end);

struct RevealFlags {
  bool editing = false;
  bool revealAtCaret = false;
  friend bool operator==(const RevealFlags &, const RevealFlags &) = default;
};

// The seams of the styling; defaults colour no code, render no formula and measure with the
// fixed-width fake.
struct StylingServices {
  std::shared_ptr<CodeHighlighter> highlighter;
  std::shared_ptr<FormulaRenderer> formulas;
  std::shared_ptr<const TextMeasurer> measurer;
};

// The note editor's text model: holds the value, hands every reader the parse of a text
// (holding a table row being typed out of its table), keeps links and calculation tokens
// per text, and builds the styled text of the note one line or the whole text at a time.
class NoteTextController : public Observable {
  Q_OBJECT

public:
  // The code colours of a parse, kept per block (styling_basis.h).
  struct CodeMemo;

  NoteTextController(const QString &text, QList<FormatSpan> formatSpans, std::shared_ptr<CalcLineScanner> scanner,
                     bool markdownDisplay, UiThemePtr theme, WritingFont font, StylingServices services = {});
  ~NoteTextController() override;

  [[nodiscard]] const NoteTextValue &value() const { return m_value; }
  [[nodiscard]] const QString &text() const { return m_value.text; }
  [[nodiscard]] TextSelection selection() const { return m_value.selection; }
  // `change`: what changed from the current text to value's, when the caller knows it.
  void setValue(const NoteTextValue &value, std::optional<ChangedRange> change = std::nullopt);

  [[nodiscard]] const QList<FormatSpan> &formatSpans() const { return m_formatSpans; }
  void setFormatSpans(const QList<FormatSpan> &spans);
  void setCalculationScanner(std::shared_ptr<CalcLineScanner> scanner);
  // The lines (by index) that show a calculation result: only they get the calculation
  // colours, so that prose the scanner takes for a calculation stays plain. Unset: every
  // line the scanner colours.
  void setCalculationResultLines(std::optional<QSet<int>> lines);
  void setMarkdownDisplay(bool on);
  void setWritingFont(WritingFont font);
  // The editor hands the current theme over on every appearance change.
  void setTheme(UiThemePtr theme);
  [[nodiscard]] const UiTheme &theme() const { return *m_theme; }
  [[nodiscard]] WritingFont writingFont() const { return m_font; }

  // Stored on every build of the editor, without telling the listeners.
  void setLayoutWidth(double width) { m_layoutWidth = width; }
  void setTableRowHeights(TableRowHeights heights) { m_tableRowHeights = std::move(heights); }
  [[nodiscard]] const TableRowHeights &tableRowHeights() const { return m_tableRowHeights; }
  void setEmbeds(EmbedMap embeds) { m_embeds = std::move(embeds); }
  void setRevealFlags(RevealFlags flags) { m_reveal = flags; }

  // While a long note's first parse is made on a worker, a reader is given the reading of
  // its two windows, unless what it reads, `needed`, lies outside them: then it waits for
  // the whole parse.
  [[nodiscard]] ParsedNotePtr parsedNote(const QString &text, TextRange needed = kWindowsSuffice);
  // The parse of a text as it is: no held line, markdown display or not. `needed` as above;
  // a reader that names no range reads the whole text.
  [[nodiscard]] ParsedNotePtr wholeParse(const QString &text, TextRange needed = kWholeText);
  // Ask for no range: the windows are read as they are.
  static constexpr TextRange kWindowsSuffice{-1, -1};
  // What the parses between `from` and `to` made anew (see MarkdownParseCache::Reparse);
  // none when the controller cannot tell.
  [[nodiscard]] std::optional<ChangedRange> parseStretch(const ParsedNotePtr &from, const ParsedNotePtr &to) const;
  // The links of a text by place, sorted by start.
  [[nodiscard]] const LinkPlaceList &refreshDerived(const QString &text);
  // The plain reading of `note`, the parse of `text` this controller gives, as the links of
  // the text keep it up to date key by key; none when it keeps none for that parse.
  [[nodiscard]] std::optional<QString> plainReading(const QString &text, const ParsedNotePtr &note);
  // The links that meet [from, to], a link ending at `from` or starting at `to` included,
  // with their strings.
  [[nodiscard]] LinkList linksAt(const QString &text, qsizetype from, qsizetype to);
  [[nodiscard]] const QList<HighlightSpan> &calculationTokens(const QString &text);
  // The scanner's tokens on lines with a result, and every comment.
  [[nodiscard]] QList<HighlightSpan> shownCalculationTokens(const QString &text);
  // How `shown`, an answer of the above, differs from the shown tokens in `from`'s storage,
  // when it was spliced from them.
  [[nodiscard]] std::optional<ChangedRange> shownTokensChange(const void *from, const QList<HighlightSpan> &shown) const;
  [[nodiscard]] const ConcealMask &concealMask();
  [[nodiscard]] RangeList hiddenRanges(const QString &text);
  [[nodiscard]] QList<TextRange> detectedLinkRanges(const QString &text);
  [[nodiscard]] const QList<InlineGlyphSpan> &plainCheckboxes(const QString &text);
  [[nodiscard]] bool canRenderFormula(const MarkdownMath &math);
  [[nodiscard]] QList<CodeRun> codeRuns(const ParsedNotePtr &parsed);
  // The highlighter finished colouring a block in the background: style again with its runs.
  void refreshCodeColours();
  // Between keys: readies a long note's token lists for a key foreseen at `at` that moves
  // what follows by `shift`, so that the key moves none of the tokens after it.
  void readyForKey(qsizetype at, qsizetype shift);
  [[nodiscard]] std::optional<qsizetype> heldLineStart() const { return m_heldLineStart; }
  // False while work over the whole text runs off the UI thread; the controller tells its
  // listeners when it is done.
  [[nodiscard]] bool settled() const;
  void dispose();

  // Widths and gaps (line_gaps.cpp).
  [[nodiscard]] double measureTextWidth(const QString &text, const RunStyle &style, double textScale);
  [[nodiscard]] double listIndentWidth(const RunStyle &style, double textScale);
  // Each with `within`: only the gaps that start in it and the metrics that reach into it.
  [[nodiscard]] QList<Gap> listGaps(const ParsedNotePtr &parsed, const RunStyle &style, double textScale,
                                    TextRange within = kWholeText);
  [[nodiscard]] QList<Gap> checkboxAndLinkGaps(const QString &text, const QList<InlineGlyphSpan> &checkboxes,
                                               const LinkPlaceList &links, const RunStyle &style, double textScale,
                                               TextRange within = kWholeText);
  [[nodiscard]] QList<Gap> codeSpanGaps(const QString &text, const ParsedNote &parsed, double textScale,
                                        TextRange within = kWholeText) const;
  [[nodiscard]] QList<LineMetrics> lineMetrics(const ParsedNote &parsed, const ConcealMask &mask,
                                               TextRange within = kWholeText) const;

  // Styled text (styled_text.cpp).
  [[nodiscard]] NoteTextSpan buildTextSpan(const RunStyle &style, double textScale, bool withComposing);
  using LineBuilder = std::function<LineLayout(qsizetype, qsizetype)>;
  [[nodiscard]] LineBuilder lineLayoutFor(const RunStyle &style, double textScale,
                                          std::optional<TextRange> composing = std::nullopt);
  // One line [m, o) of a basis, as lineLayoutFor's builder gives it.
  [[nodiscard]] LineLayout lineLayoutIn(const StylingBasis &basis, qsizetype m, qsizetype o);
  [[nodiscard]] std::shared_ptr<const StylingBasis> stylingBasis(const RunStyle &style, double textScale,
                                                                 std::optional<TextRange> composing);
  [[nodiscard]] StyledText buildStyledText(const StylingBasis &basis, qsizetype a, qsizetype d);
  [[nodiscard]] double lineOffsetBefore(const StylingBasis &basis, qsizetype offset);
  // The joined gaps, line metrics and code runs of a basis that overlap [a, d).
  [[nodiscard]] QList<Gap> gapsIn(const StylingBasis &basis, qsizetype a, qsizetype d);
  [[nodiscard]] QList<LineMetrics> lineMetricsIn(const StylingBasis &basis, qsizetype a, qsizetype d);
  [[nodiscard]] QList<CodeRun> codeRunsIn(const StylingBasis &basis, qsizetype a, qsizetype d);
  // The ranges of `now` whose lines may be styled otherwise than `was` styled them, where
  // `edit` took the text of `was` to that of `now`; only lines within `scopes` are looked
  // at. None: every line may be.
  [[nodiscard]] std::optional<QList<TextRange>> stylingDamage(const StylingBasis &was, const StylingBasis &now,
                                                              const ChangedRange &edit, const QList<TextRange> &scopes);

private:
  // Every parse of m_parseCache goes through here, so that the stretches its reparses made
  // anew are kept.
  [[nodiscard]] ParsedNotePtr parseOf(const QString &text);
  // What differs between two parses of the cache (see MarkdownParseCache::Reparse), or none
  // when `to` was not made from `from` by the last few reparses.
  [[nodiscard]] std::optional<ChangedRange> stretchBetween(const ParsedNotePtr &from, const ParsedNotePtr &to) const;
  [[nodiscard]] std::optional<qsizetype> heldLineFor(const NoteTextValue &old, const NoteTextValue &next);
  void resetDerived();
  [[nodiscard]] LinkDetector destinationDetector();
  void scanInBackground();
  // Keeps `plain`, the reading of `text`, as m_plain: the text itself when they are the same.
  void keepPlain(QString plain, const QString &text);
  // m_calculationTokens were just made by m_scanner from m_plain.
  void scanned();
  void stopScan();
  struct WholeParse;
  void parseInBackground(const QString &text);
  // What a worker makes of a text; none once `stop` is set.
  [[nodiscard]] static std::shared_ptr<WholeParse> wholeParseUnless(const std::shared_ptr<std::atomic_bool> &stop,
                                                                    const QString &text, bool markdown);
  void adoptWholeParse(const std::shared_ptr<WholeParse> &whole, quint64 generation);
  // Waits for the worker's whole parse when `needed` is not inside the windows of `text`.
  void awaitWholeParseFor(const QString &text, TextRange needed);
  // While the whole parse is made: the reading of a text's two windows, and its links.
  [[nodiscard]] ParsedNotePtr windowedParseOf(const QString &text);
  void deriveInWindows(const ParsedNotePtr &parsed);
  [[nodiscard]] LinkList linksOf(const ParsedNote &parsed, const LinkList &detected, qsizetype from, qsizetype to);
  // Links again only on the lines whose plain reading an edit from the last parse changed.
  void refreshLinksAfterEdit(const ParsedNotePtr &oldParse, const ParsedNotePtr &parsed);
  [[nodiscard]] StyleContext styleContext() const { return {*m_theme, m_font}; }
  [[nodiscard]] std::shared_ptr<const CodeMemo> codeMemoFor(const ParsedNotePtr &parsed);
  // Where the hidden ranges of a new basis differ from those of `was`, or none when unknown.
  [[nodiscard]] std::optional<ChangedRange> hiddenChange(const StylingBasis &was,
                                                         const std::optional<ChangedRange> &stretch,
                                                         const KeptConcealMask::ListChange &mask,
                                                         TextSelection oldSelection) const;
  [[nodiscard]] const StylingWindow &windowOf(const StylingBasis &basis, qsizetype a, qsizetype d);
  [[nodiscard]] QList<Gap> linkGapsOf(const QString &text, const QList<InlineGlyphSpan> &checkboxes,
                                      const LinkPlaceList &links, const RunStyle &style, double textScale,
                                      TextRange within);
  // `blocks`: those of the parse's blocks that may reach into `within`.
  [[nodiscard]] static QList<LineMetrics> lineMetricsOf(const ParsedNote &parsed, const ConcealMask &mask,
                                                        const TableRowHeights &rowHeights, TextRange within,
                                                        const QList<BlockDecorationSpan> &blocks);
  // `ornaments`: those of the parse's ornaments that may reach into `within`.
  [[nodiscard]] static QList<Gap> codeSpanGapsOf(const QString &text, const QList<InlineGlyphSpan> &ornaments,
                                                 double textScale, TextRange within);
  [[nodiscard]] StyledPiece formulaPiece(const StylingBasis &basis, const MarkdownMath &math, const RunStyle &style,
                                         double x, int occurrence);

  NoteTextValue m_value;
  QList<FormatSpan> m_formatSpans;
  // The scanner as given, and the one in use: a note scanned in the background has its own.
  std::shared_ptr<CalcLineScanner> m_scannerGiven;
  std::shared_ptr<CalcLineScanner> m_scanner;
  QObject *m_scanWorker = nullptr;
  QObject *m_parseWorker = nullptr;
  // Set when a worker's result is no longer wanted (a newer one, the note closed): the
  // worker gives up at its next chunk of lines.
  std::shared_ptr<std::atomic_bool> m_scanStop;
  std::shared_ptr<std::atomic_bool> m_parseStop;
  quint64 m_parseGeneration = 0;
  ParsedNotePtr m_windowed;
  std::pair<qsizetype, qsizetype> m_windows;  // the end of the first, the start of the last
  // Counts the resets of the derived lists: a worker's links of an older reading are dropped.
  quint64 m_derivedGeneration = 0;
  bool m_markdownDisplay = true;
  UiThemePtr m_theme;
  WritingFont m_font;
  StylingServices m_services;
  MarkdownParseCache m_parseCache;
  MarkdownParseCache m_heldLineParseCache;
  struct ParseStep {
    MarkdownParseCache::Reparse reparse;
    qsizetype afterSize = 0;
  };
  QList<ParseStep> m_parseSteps;  // the latest last
  EmbedMap m_embeds;
  double m_layoutWidth = 0;
  TableRowHeights m_tableRowHeights;
  RevealFlags m_reveal;

  std::optional<QString> m_derivedText;
  // The parse the links were last found in.
  ParsedNotePtr m_derivedParse;
  // Its plain reading, kept per edit for the calculation scanner only.
  std::optional<QString> m_plain;
  // m_plain is the text itself (nothing in it is blanked), sharing its storage.
  bool m_plainIsText = false;
  QList<HighlightSpan> m_calculationTokens;
  // What the scan that made m_calculationTokens kept of the tokens before.
  std::optional<CalcLineScanner::Reuse> m_tokensReuse;
  // The number of that scan, and the edit of m_plain since, while it is the only one.
  quint64 m_scanSerial = 0;
  struct PlainEdit {
    ChangedRange change;
    QString replaced;
  };
  std::optional<PlainEdit> m_plainEdit;
  int m_plainEditsSinceScan = 0;
  std::optional<QSet<int>> m_calculationResultLines;
  quint64 m_resultLinesGeneration = 0;
  // The shown tokens last worked out, with the line of each token they came from.
  struct ShownTokens {
    QString text;
    QList<HighlightSpan> tokens;
    quint64 resultLines = 0;
    QList<HighlightSpan> out;
    QList<int> lines;
    // Spliced from the shown tokens in that storage: theirs but for `change`.
    const void *splicedFrom = nullptr;
    ChangedRange change;
    // How `out` and `lines` were made from the lists before them.
    std::optional<KeptAround> outMade;
    std::optional<KeptAround> linesMade;
  };
  ShownTokens m_shownTokens;
  // The lists of the shown tokens before, whose storage a long note's next key writes into.
  struct {
    QList<HighlightSpan> out;
    QList<int> lines;
  } m_shownSpare;
  static constexpr qsizetype kSpareTokensFrom = 1 << 16;
  // Places, not strings: the last basis shares these lists, so an edit's splice copies them.
  LinkPlaceList m_links;
  // What the last refresh changed in m_links: the list it started from and the stretch.
  std::optional<std::pair<const void *, ChangedRange>> m_linksChange;
  // Every address in the plain reading, those ruled out as links too, sorted by start: kept
  // with m_plain, for the calculation scanner.
  LinkPlaces m_detectedLinks;
  // The links of m_links shown as addresses, and the schemes of those that have one.
  QList<TextRange> m_detectedLinkRanges;
  QList<TextRange> m_linkSchemes;
  struct HiddenMemo {
    RangeList masked;
    QList<TextRange> schemes;
    qsizetype firstLineEnd = 0;
    qsizetype keptFrom = 0;  // the schemes of [keptFrom, keptTo) stay shown: the selection meets their links
    qsizetype keptTo = 0;
    RangeList hidden;
  };
  std::optional<HiddenMemo> m_hiddenMemo;
  // Markdown link destinations rarely change between keystrokes; detection is costly.
  QHash<QString, LinkList> m_destinationLinks;
  std::optional<qsizetype> m_heldLineStart;

  struct HeldParse {
    ParsedNotePtr base;
    qsizetype start = -1;
    ParsedNotePtr held;
  } m_heldParse;
  struct ConcealMemo {
    ParsedNotePtr parsed;
    TextSelection selection;
    RevealFlags flags;
    TableRowHeights tableRowHeights;
    KeptConcealMask kept;
  };
  std::optional<ConcealMemo> m_concealMemo;
  LineMarks m_lineMarks;
  std::shared_ptr<CodeMemo> m_codeMemo;
  QHash<QString, bool> m_formulaValidity;
  struct WidthTable {
    RunStyle style;
    double textScale = 1;
    QHash<QString, double> widths;
    // Markers and indents: up to three units packed into a key, no string made per look-up.
    QHash<quint64, double> shortWidths;
  };
  [[nodiscard]] WidthTable &widthTableFor(const RunStyle &style, double textScale);
  [[nodiscard]] double widthIn(WidthTable &table, const QString &text);
  [[nodiscard]] double widthIn(WidthTable &table, QStringView text);
  std::shared_ptr<WidthTable> m_widths;
  struct ListGapMemo;
  std::shared_ptr<ListGapMemo> m_listGapMemo;
  struct BasisMemo;
  std::shared_ptr<BasisMemo> m_basisMemo;
};

}  // namespace tuvo::markdown
