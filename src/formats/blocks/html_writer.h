#pragma once

// Blocks written as HTML for other applications (the HTML flavour of a copy).
#include "formats/blocks/block.h"

#include <QHash>
#include <QMap>
#include <QString>

namespace tuvo {

class HtmlWriter {
public:
  HtmlWriter() = default;
  // Private-use characters standing for placeholders, each with the HTML it becomes.
  explicit HtmlWriter(QHash<QChar, QString> replacements) : m_replacements(std::move(replacements)) {}

  [[nodiscard]] QString write(const Blocks &blocks);

  [[nodiscard]] QString escapeText(QStringView text, bool nbsp, bool withReplacements = true) const;
  [[nodiscard]] QString escapeAttribute(QStringView text) const;

private:
  void writeBlocks(const QList<Block> &blocks);
  void writeBlock(const Block &block);
  void writeTable(const Block &table);
  void writeList(const Block &list);
  void writeRuns(const InlineRuns &runs);
  void writeImage(const ImageRef &image);
  void writeStyled(PasteStyles styles, const QString &content);
  void mathHtml(const QString &tex, bool display);

  QHash<QChar, QString> m_replacements;
  QString m_out;
};

// "&", "<", ">" and the double quote as entities.
[[nodiscard]] QString escapeHtmlAttribute(const QString &text);

// Whether a link may become an "href" in HTML that other programs render: only the schemes
// the importer itself accepts (a shared note can carry anyone's links).
[[nodiscard]] bool isWritableLink(const QString &link);

// The note text written as HTML with each U+FFFC replaced by the HTML given for its offset
// (nothing where none is given). The text is read as markdown when `markdown` is set, else
// line by line with its format spans.
[[nodiscard]] QString writeNoteHtml(const QString &text, const QMap<qsizetype, QString> &replacements,
                                    const QList<FormatSpan> &spans, bool markdown);
[[nodiscard]] inline QString htmlWithPlaceholders(const QString &body, const QMap<qsizetype, QString> &replacements,
                                                  const QList<FormatSpan> &spans, bool markdown) {
  return writeNoteHtml(body, replacements, spans, markdown);
}

}  // namespace tuvo
