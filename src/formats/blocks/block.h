#pragma once

#include "core/text/attachment_char.h"
#include "model/format_span.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <algorithm>
#include <optional>

// The neutral block model every body conversion passes through (rich form, markdown,
// pasted HTML). Blocks live for one conversion and are never stored.
//
// This header is deliberately self-contained and inline: the HTML importer of the
// formats library builds these values without linking the model library.
namespace tuvo {

enum class PasteStyle : quint8 { bold, italic, underline, strike, superscript, subscript };
enum class PasteAlign : quint8 { none, center, right };
enum class PasteKind : quint8 { nothing, text, markdown, html, rtf, code };
enum class PasteTarget : quint8 { text, code, table };

// A set of PasteStyle.
class PasteStyles {
public:
  constexpr PasteStyles() = default;
  constexpr PasteStyles(std::initializer_list<PasteStyle> styles) {
    for (PasteStyle s : styles) m_bits |= bit(s);
  }
  [[nodiscard]] constexpr bool has(PasteStyle s) const { return (m_bits & bit(s)) != 0; }
  [[nodiscard]] constexpr bool isEmpty() const { return m_bits == 0; }
  [[nodiscard]] constexpr PasteStyles with(PasteStyle s) const { return PasteStyles(quint8(m_bits | bit(s))); }
  [[nodiscard]] constexpr PasteStyles without(PasteStyle s) const { return PasteStyles(quint8(m_bits & ~bit(s))); }
  friend constexpr bool operator==(PasteStyles, PasteStyles) = default;

private:
  constexpr explicit PasteStyles(quint8 bits) : m_bits(bits) {}
  static constexpr quint8 bit(PasteStyle s) { return quint8(1u << unsigned(s)); }
  quint8 m_bits = 0;
};

struct ImageRef {
  std::optional<QString> url;       // an http(s) source
  std::optional<QByteArray> bytes;  // data at hand (data URI, clipboard)
  std::optional<QString> mime;
  QString alt;
  std::optional<double> width;
  std::optional<double> height;
  friend bool operator==(const ImageRef &, const ImageRef &) = default;
};

struct InlineRun {
  enum class Kind : quint8 { text, code, math, lineBreak, image };
  Kind kind = Kind::text;
  QString text;  // text and code runs: the text; math runs: the TeX
  PasteStyles styles;
  std::optional<QString> link;
  ImageRef image;  // image runs only

  [[nodiscard]] static InlineRun textRun(QString t, PasteStyles s = {}, std::optional<QString> l = {}) {
    return {Kind::text, std::move(t), s, std::move(l), {}};
  }
  [[nodiscard]] static InlineRun codeRun(QString t, PasteStyles s = {}, std::optional<QString> l = {}) {
    return {Kind::code, std::move(t), s, std::move(l), {}};
  }
  [[nodiscard]] static InlineRun mathRun(QString tex) { return {Kind::math, std::move(tex), {}, {}, {}}; }
  [[nodiscard]] static InlineRun lineBreak() { return {Kind::lineBreak, {}, {}, {}, {}}; }
  [[nodiscard]] static InlineRun imageRun(ImageRef image, std::optional<QString> l = {}) {
    return {Kind::image, {}, {}, std::move(l), std::move(image)};
  }
  [[nodiscard]] bool isText() const { return kind == Kind::text; }
  [[nodiscard]] bool isCode() const { return kind == Kind::code; }
  [[nodiscard]] bool isMath() const { return kind == Kind::math; }
  [[nodiscard]] bool isLineBreak() const { return kind == Kind::lineBreak; }
  [[nodiscard]] bool isImage() const { return kind == Kind::image; }
  friend bool operator==(const InlineRun &, const InlineRun &) = default;
};

using InlineRuns = QList<InlineRun>;
struct Block;

struct ListItem {
  QList<Block> blocks;
  std::optional<bool> checked;  // none: ordinary item; false: open task; true: done task
  // Defined once Block is complete: clang 14 rejects a defaulted one over the incomplete type.
  friend bool operator==(const ListItem &a, const ListItem &b);
};

using TableRow = QList<InlineRuns>;

// One block; which fields count depends on the kind.
struct Block {
  enum class Kind : quint8 { paragraph, heading, list, quote, code, table, rule, math };
  Kind kind = Kind::paragraph;
  InlineRuns runs;            // paragraph, heading
  int level = 1;              // heading 1..6
  bool ordered = false;       // list
  qint64 start = 1;           // list: number of the first item
  QList<ListItem> items;      // list
  bool separate = false;      // list: kept apart from a list just before it
  QList<Block> blocks;        // quote
  QString code;               // code block; math block: the TeX
  std::optional<QString> language;  // code block
  QList<TableRow> rows;       // table: the first row is the header
  QList<PasteAlign> aligns;   // table: one per column

  [[nodiscard]] static Block paragraph(InlineRuns runs) {
    Block b;
    b.runs = std::move(runs);
    return b;
  }
  [[nodiscard]] static Block heading(int level, InlineRuns runs) {
    Block b;
    b.kind = Kind::heading;
    b.level = level;
    b.runs = std::move(runs);
    return b;
  }
  [[nodiscard]] static Block list(bool ordered, qint64 start, QList<ListItem> items, bool separate = false) {
    Block b;
    b.kind = Kind::list;
    b.ordered = ordered;
    b.start = start;
    b.items = std::move(items);
    b.separate = separate;
    return b;
  }
  [[nodiscard]] static Block quote(QList<Block> blocks) {
    Block b;
    b.kind = Kind::quote;
    b.blocks = std::move(blocks);
    return b;
  }
  [[nodiscard]] static Block codeBlock(QString code, std::optional<QString> language = {}) {
    Block b;
    b.kind = Kind::code;
    b.code = std::move(code);
    b.language = std::move(language);
    return b;
  }
  [[nodiscard]] static Block table(QList<TableRow> rows, QList<PasteAlign> aligns) {
    Block b;
    b.kind = Kind::table;
    b.rows = std::move(rows);
    b.aligns = std::move(aligns);
    return b;
  }
  [[nodiscard]] static Block rule() {
    Block b;
    b.kind = Kind::rule;
    return b;
  }
  [[nodiscard]] static Block math(QString tex) {
    Block b;
    b.kind = Kind::math;
    b.code = std::move(tex);
    return b;
  }
  [[nodiscard]] const QString &tex() const { return code; }
  friend bool operator==(const Block &, const Block &) = default;
};

// Element by element: QList's own comparison was checked while Block was incomplete.
inline bool operator==(const ListItem &a, const ListItem &b) {
  return a.checked == b.checked &&
         std::equal(a.blocks.cbegin(), a.blocks.cend(), b.blocks.cbegin(), b.blocks.cend());
}

using Blocks = QList<Block>;

}  // namespace tuvo

// Every member is a Qt container, a QString or an optional of one: moving the bytes is safe,
// and lets block lists grow without copying each block.
Q_DECLARE_TYPEINFO(tuvo::ImageRef, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(tuvo::InlineRun, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(tuvo::ListItem, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(tuvo::Block, Q_RELOCATABLE_TYPE);

namespace tuvo {

struct PlacedImage {
  qsizetype offset = 0;
  ImageRef image;
  friend bool operator==(const PlacedImage &, const PlacedImage &) = default;
};

struct ConvertedBody {
  QString text;
  QList<FormatSpan> formats;
  QList<PlacedImage> images;
  friend bool operator==(const ConvertedBody &, const ConvertedBody &) = default;
};

struct PasteContent {
  PasteKind kind = PasteKind::nothing;
  ConvertedBody body;
};

// Replace [start, end) of the note text by `text`; image offsets count from start.
struct PasteEdit {
  qsizetype start = 0;
  qsizetype end = 0;
  QString text;
  QList<PlacedImage> images;
  friend bool operator==(const PasteEdit &, const PasteEdit &) = default;
};

// The n-th U+FFFC of the text gets the n-th image.
[[nodiscard]] inline QList<PlacedImage> placeImages(QStringView text, const QList<ImageRef> &images) {
  QList<PlacedImage> placed;
  qsizetype next = 0;
  for (qsizetype i = 0; i < text.size() && next < images.size(); ++i) {
    if (text[i] == QChar(kAttachmentChar)) placed.append({i, images[next++]});
  }
  return placed;
}

// True when the text without placeholders is not blank.
[[nodiscard]] bool hasVisibleText(const ConvertedBody &body);

[[nodiscard]] QString pasteStyleText(PasteStyle style);    // "PasteStyle.bold"
[[nodiscard]] QString pasteAlignText(PasteAlign align);    // "PasteAlign.none"
[[nodiscard]] QString pasteKindText(PasteKind kind);       // "PasteKind.html"
[[nodiscard]] QString pasteTargetText(PasteTarget target); // "PasteTarget.code"

}  // namespace tuvo
