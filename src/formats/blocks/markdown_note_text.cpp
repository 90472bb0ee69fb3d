/*
 * Turns markdown into note text along two separate paths. One keeps the markdown: it walks the
 * ranges found by scanMarkdownNodes, converts math delimiters between them, copies code and the
 * like unchanged, and swaps readable images for placeholder characters. The other removes the
 * markup line by line: heading prefixes come off first, readEmphasis pairs the delimiters, and the
 * spans are shifted from line positions to positions in the whole text.
 */
#include "formats/blocks/markdown_note_text.h"
#include "editor/markdown/parser_support.h"

#include "core/regex/regex.h"
#include "core/text/attachment_char.h"
#include "core/text/text.h"
#include "formats/blocks/markdown_reader.h"
#include "formats/html_import/import_text.h"

namespace tuvo {
namespace {

bool isWordChar(QChar c) { return c.isLetterOrNumber(); }

}  // namespace

// Display math may span lines and inline math may not. The inner text is trimmed, so "\[ x \]"
// becomes "$$x$$", and a formula with a line feed inside gets its dollars on lines of their own. A
// pair with nothing but white space inside stays as written.
QString convertMathDelimiters(QStringView text) {
  if (!text.contains(u"\\[") && !text.contains(u"\\(")) return text.toString();
  static const Regex kDisplay(uR"(\\\[([\s\S]{1,4000}?)\\\])", Regex::Global);
  static const Regex kInline(uR"(\\\(([^\n]{1,1000}?)\\\))", Regex::Global);
  const QString afterDisplay = kDisplay.replace(text, [](const RegexMatch &m) {
    const QString inner = text::trim(m.captured(1));
    if (inner.isEmpty()) return m.captured(0);
    return inner.contains(u'\n') ? QStringLiteral("$$\n") + inner + QStringLiteral("\n$$") : QStringLiteral("$$") + inner + QStringLiteral("$$");
  });
  return kInline.replace(afterDisplay, [](const RegexMatch &m) {
    const QString inner = text::trim(m.captured(1));
    if (inner.isEmpty()) return m.captured(0);
    return u'$' + inner + u'$';
  });
}

ConvertedBody markdownToConvertedBody(const QString &input) {
  const QString t = normaliseLineEnds(input);
  MarkdownScan scan;
  try {
    scan = scanMarkdownNodes(t);
  } catch (const std::exception &) {
    // When the scan throws, the text is kept with its line ends normalised and no images lifted
    // out.
    return {t, {}, {}};
  }
  QString out;
  QList<ImageRef> images;
  qsizetype cursor = 0;
  for (const auto &range : scan.ranges) {
    // The ranges come sorted by start, so one that starts before the cursor overlaps text already
    // written.
    if (range.start < cursor) continue;
    if (cursor < range.start) out += convertMathDelimiters(QStringView(t).sliced(cursor, range.start - cursor));
    const auto image = scan.images.constFind(range.start);
    // Code, raw HTML and images that imageFromDataUri could not read have no entry here and stay
    // as source text.
    if (image == scan.images.constEnd()) {
      out += QStringView(t).sliced(range.start, range.end - range.start);
      cursor = range.end;
      continue;
    }
    const qsizetype lastLine = out.lastIndexOf(u'\n') + 1;
    if (!text::isBlank(QStringView(out).sliced(lastLine))) {
      out = text::trimEnd(out);
      out += u'\n';
    }
    out += QChar(kAttachmentChar);
    images.append(*image);
    qsizetype lineEnd = t.indexOf(u'\n', range.end);
    if (lineEnd < 0) lineEnd = t.size();
    const QStringView rest = QStringView(t).sliced(range.end, lineEnd - range.end);
    if (!text::isBlank(rest)) {
      out += u'\n';
      qsizetype p = range.end;
      while (p < lineEnd && text::isWhiteSpace(t[p].unicode())) ++p;
      cursor = p;
    } else {
      // Nothing but white space follows on the line, so the line feed already in the text ends it
      // and none is added.
      cursor = range.end;
    }
  }
  if (cursor < t.size()) out += convertMathDelimiters(QStringView(t).sliced(cursor));
  return {out, {}, placeImages(out, images)};
}

// Works in three passes: split the line into literals and delimiter runs, pair the runs, then
// write the text and note the spans. "a *b* c" gives "a b c" with italic over [2, 3).
RichText readEmphasis(QStringView line) {
  // Segments: literal text or a delimiter run that may pair up.
  struct Segment {
    QString text;
    QChar delimiter;  // null for literal text
    int length = 0;
    bool canOpen = false;
    bool canClose = false;
    int pairedWith = -1;
  };
  QList<Segment> segments;
  const auto appendLiteral = [&](QStringView s) {
    if (!segments.isEmpty() && segments.back().delimiter.isNull()) segments.back().text += s;
    else segments.append({s.toString(), QChar(), 0, false, false, -1});
  };
  qsizetype i = 0;
  while (i < line.size()) {
    const QChar c = line[i];
    if (c == u'\\' && i + 1 < line.size() && markdown::detail::isAsciiPunctuation(line[i + 1].unicode())) {
      appendLiteral(line.sliced(i + 1, 1));
      i += 2;
      continue;
    }
    if (c == u'*' || c == u'_') {
      qsizetype j = i;
      while (j < line.size() && line[j] == c) ++j;
      // The ends of the line count as blanks, so a run at the start can only open and one at the
      // end can only close.
      const QChar before = i > 0 ? line[i - 1] : QChar(u' ');
      const QChar after = j < line.size() ? line[j] : QChar(u' ');
      const bool intraword = c == u'_' && isWordChar(before) && isWordChar(after);
      // Runs of four or more stay literal, and so do underscores inside a word such as x_y_z.
      if (j - i <= 3 && !intraword) {
        segments.append({line.sliced(i, j - i).toString(), c, int(j - i), !text::isWhiteSpace(after.unicode()),
                         !text::isWhiteSpace(before.unicode()), -1});
      } else {
        appendLiteral(line.sliced(i, j - i));
      }
      i = j;
      continue;
    }
    appendLiteral(line.sliced(i, 1));
    ++i;
  }
  QList<int> openers;
  for (int k = 0; k < segments.size(); ++k) {
    Segment &s = segments[k];
    if (s.delimiter.isNull()) continue;
    bool closed = false;
    if (s.canClose) {
      // The nearest opener with the same character and length wins.
      for (qsizetype o = openers.size() - 1; o >= 0; --o) {
        Segment &open = segments[openers[o]];
        if (open.delimiter == s.delimiter && open.length == s.length) {
          open.pairedWith = k;
          s.pairedWith = openers[o];
          // Drops the matched opener and those opened after it, so pairs cannot cross: "*a **b*
          // c**" is italic over "a **b", and both double stars stay as text.
          openers.resize(o);
          closed = true;
          break;
        }
      }
    }
    if (!closed && s.canOpen) openers.append(k);
  }
  RichText result;
  QList<qsizetype> openAt(segments.size(), -1);
  for (int k = 0; k < segments.size(); ++k) {
    const Segment &s = segments[k];
    if (s.delimiter.isNull() || s.pairedWith < 0) {
      result.text += s.text;
      continue;
    }
    // An opener writes nothing and remembers where its span begins in the output.
    if (s.pairedWith > k) {
      openAt[k] = result.text.size();
      continue;
    }
    const qsizetype from = openAt[s.pairedWith];
    const qsizetype to = result.text.size();
    if (from < to) {
      // One delimiter is italic, two are bold, and three get both spans.
      if (s.length >= 2) result.formats.append({from, to, NoteFormat::bold});
      if (s.length != 2) result.formats.append({from, to, NoteFormat::italic});
    }
  }
  return result;
}

RichText markdownToFormatSpans(const QString &input) {
  QString t = input;
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  RichText out;
  QList<FormatSpan> spans;
  const QStringList lines = t.split(u'\n');
  for (qsizetype n = 0; n < lines.size(); ++n) {
    if (n > 0) out.text += u'\n';
    QStringView line = lines[n];
    std::optional<NoteFormat> format;
    // Three or more hashes match neither prefix and stay in the text.
    if (line.startsWith(u"# ")) {
      format = NoteFormat::heading;
      line = line.sliced(2);
    } else if (line.startsWith(u"## ")) {
      format = NoteFormat::subtitle;
      line = line.sliced(3);
    }
    const qsizetype offset = out.text.size();
    const RichText read = readEmphasis(line);
    out.text += read.text;
    // Spans from readEmphasis count from the line's start. In "x\n# A *b*" the second line starts
    // at 2, so italic [2, 3) becomes [4, 5) and the heading covers [2, 5).
    for (FormatSpan s : read.formats) spans.append({s.start + offset, s.end + offset, s.format});
    if (format && !read.text.isEmpty()) spans.append({offset, offset + read.text.size(), *format});
  }
  out.formats = normalizeFormatSpans(spans, out.text.size());
  return out;
}

}  // namespace tuvo
