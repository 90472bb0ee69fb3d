/*
 * Turns pasted content and a selection in a note into one edit: the range to replace, the new text
 * and where images land in that text. Code and table targets, and an address pasted over a
 * selection, return early without images. Otherwise the content is merged line by line with the
 * prefix of the line where the selection starts, continuing its list or quote. Each source line
 * leaves a record of where it went, from which the last loop moves the image offsets.
 */
#include "formats/blocks/paste_planner.h"

#include "core/regex/regex.h"
#include "core/text/attachment_char.h"
#include "core/text/text.h"
#include "editor/markdown/lines/line_prefix.h"
#include "formats/blocks/markdown_patterns.h"
#include "formats/blocks/markdown_writer.h"
#include "formats/html_import/import_text.h"

namespace tuvo {
namespace {

bool onlyPlaceholders(QStringView line) {
  return !line.isEmpty() && std::all_of(line.begin(), line.end(), [](QChar c) { return c == kAttachmentChar; });
}

QString pastedPlainText(const std::optional<QString> &plainText, const ConvertedBody &content) {
  if (plainText) return normaliseLineEnds(*plainText);
  QString t = content.text;
  t.remove(kAttachmentChar);
  return normaliseLineEnds(t);
}

// "3." with n = 2 gives "5. ", keeping whatever follows the digits. A checkbox is continued
// unticked, whatever the state of the one above.
QString continuationMarker(const LinePrefix &line, qsizetype n) {
  const QString t = line.markerText();
  const QString box = line.hasCheckbox() && !line.glyphMarker ? QStringLiteral("[ ] ") : QString();
  if (line.isNumbered()) {
    qsizetype d = 0;
    while (d < t.size() && t[d].isDigit()) ++d;
    return QString::number(t.left(d).toLongLong() + n) + t.mid(d) + u' ' + box;
  }
  if (t == u"☑") return QStringLiteral("☐ ");
  return t + u' ' + box;
}

// Ties a source line's start (`src`) to the place in the result where its text begins (`output`),
// after `cut` characters are taken off its front. A dropped line keeps its record, so that its
// images are skipped rather than counted to the line before.
struct LineMapping {
  qsizetype src = 0;
  qsizetype cut = 0;
  qsizetype output = 0;
  bool dropped = false;
};

}  // namespace

bool isBlockLine(QStringView line) {
  if (onlyPlaceholders(line)) return true;
  const QString trimmed = text::trimStart(line);
  if (trimmed.startsWith(u'|') || trimmed.startsWith(u"$$")) return true;
  if (MarkdownPatterns::pastedFence().test(line)) return true;
  static const Regex kRule(uR"(^([-*_])(\s*\1){2,}\s*$)");
  return kRule.test(trimmed);
}

PasteEdit planPaste(const std::optional<QString> &plainText, const QString &noteText, const ConvertedBody &content,
                    qsizetype start, qsizetype end, PasteTarget target) {
  start = std::clamp<qsizetype>(start, 0, noteText.size());
  end = std::clamp<qsizetype>(end, start, noteText.size());

  if (target == PasteTarget::code) return {start, end, pastedPlainText(plainText, content), {}};
  if (target == PasteTarget::table) {
    QStringList lines;
    for (const QString &line : pastedPlainText(plainText, content).split(u'\n')) {
      const QString t = text::trim(line);
      if (!t.isEmpty()) lines.append(t);
    }
    // Group 1 catches a backslash already before the pipe, so "a\|b" stays as it is while "a|b"
    // becomes "a\|b".
    static const Regex kPipe(uR"((\\)?\|)", Regex::Global);
    const QString cell = kPipe.replace(lines.join(QStringLiteral("<br>")), [](const RegexMatch &m) {
      return m.hasCaptured(1) ? m.captured(0) : QStringLiteral("\\|");
    });
    return {start, end, cell, {}};
  }

  if (start < end) {
    const QString candidate = text::trim(plainText ? *plainText : content.text);
    const QString selected = noteText.mid(start, end - start);
    if (MarkdownPatterns::bareAddress().test(candidate) && !selected.contains(u'\n'))
      return {start, end, u'[' + selected + QStringLiteral("](") + markdownLinkTarget(candidate) + u')', {}};
  }

  const LinePrefix line = LinePrefix::analyse(noteText, start);
  if (start < line.textStart) {
    // A caret inside the prefix moves to where the text starts, so the paste does not split the
    // marker.
    if (start == end) return planPaste(plainText, noteText, content, line.textStart, line.textStart, target);
    return {start, end, content.text, content.images};
  }

  qsizetype lineEnd = noteText.indexOf(u'\n', end);
  if (lineEnd < 0) lineEnd = noteText.size();
  const bool textBefore = !text::isBlank(QStringView(noteText).sliced(line.textStart, start - line.textStart));
  const bool textAfter = !text::isBlank(QStringView(noteText).sliced(end, lineEnd - end));
  const bool hasMarker = line.hasMarker();
  const qsizetype markerOrQuoteEnd = hasMarker ? line.markerStart : line.quoteEnd;
  const QString basePrefix = noteText.mid(line.lineStart, markerOrQuoteEnd - line.lineStart);
  qsizetype editStart = start;
  bool inFence = false;
  qsizetype n = 0;

  const QStringList lines = content.text.split(u'\n');
  QString out;
  QList<LineMapping> mappings;
  qsizetype src = 0;
  const auto ownPrefixLength = [](const QString &l) {
    return MarkdownPatterns::pastedLinePrefix().match(l).capturedLength(0);
  };
  for (qsizetype j = 0; j < lines.size(); ++j) {
    const QString &l = lines[j];
    const bool isFence = MarkdownPatterns::pastedFence().test(l);
    QString prefix;
    qsizetype cut = 0;
    bool dropped = false;
    if (j > 0) {
      // `inFence` still holds the state before this line, so a closing fence gets the base prefix
      // too, and blank lines inside the code are kept.
      if (inFence) prefix = basePrefix;
      else if (text::isBlank(l) && hasMarker) dropped = true;
      else if (text::isBlank(l)) prefix = text::trimEnd(basePrefix);
      else if (onlyPlaceholders(l)) prefix.clear();
      else if (!hasMarker) prefix = basePrefix;
      else if (ownPrefixLength(l) > 0 || isFence) prefix = basePrefix;
      else prefix = basePrefix + continuationMarker(line, ++n);
    } else if (isBlockLine(l)) {
      if (!textBefore) {
        // In an otherwise empty item the block replaces the marker as well.
        if (hasMarker && !textAfter) editStart = line.markerStart;
      } else {
        prefix = u'\n' + basePrefix;
      }
    } else if (textBefore || hasMarker || line.indentEnd < line.quoteEnd || line.headingLevel > 0) {
      cut = ownPrefixLength(l);
    }
    if (isFence) inFence = !inFence;
    if (dropped) {
      mappings.append({src, 0, 0, true});
    } else {
      if (j > 0) out += u'\n';
      out += prefix;
      mappings.append({src, cut, out.size(), false});
      out += QStringView(l).sliced(cut);
    }
    // Dropped lines count too, plus one for the newline, since image offsets refer to the whole
    // source text.
    src += l.size() + 1;
  }
  if (textAfter && !lines.isEmpty() && isBlockLine(lines.back())) out += u'\n';

  QList<PlacedImage> images;
  for (const PlacedImage &image : content.images) {
    const LineMapping *found = nullptr;
    for (const LineMapping &m : mappings) {
      if (m.src <= image.offset) found = &m;
      else break;
    }
    if (!found || found->dropped) continue;
    qsizetype offset = found->output;
    // With src 10, cut 2 and output 14, an image at 13 moves to 15; one within the cut characters
    // lands at 14.
    if (image.offset - found->src - found->cut >= 0) offset += image.offset - found->src - found->cut;
    images.append({offset, image.image});
  }
  return {editStart, end, out, images};
}

}  // namespace tuvo
