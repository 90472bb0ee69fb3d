/*
 * Turns a block tree into one plain string, with bullet glyphs for lists and pipe rows for tables,
 * and records bold, italic and heading text as offset spans beside it. write() walks the blocks,
 * writeBlock() hands each one to writeRuns() or writeTable() or writes its lines itself, and
 * writeInline() appends the characters of a line. They share m_out, and the spans are offsets into
 * it, so text already written must not shift. m_gap carries the spacing wanted before the next
 * line from one block to the next. Images leave placeholder characters in m_out and their
 * references in m_images.
 */
#include "formats/blocks/plain_text_writer.h"

#include "core/text/attachment_char.h"
#include "core/text/text.h"

namespace tuvo {
namespace {

// Returns a null QChar for a character without a superscript here; mapScripts() then leaves the
// whole run unmapped.
QChar superscriptOf(QChar c) {
  static const char16_t kDigits[] = u"⁰¹²³⁴⁵⁶⁷⁸⁹";
  const char16_t u = c.unicode();
  if (u >= u'0' && u <= u'9') return QChar(kDigits[u - u'0']);
  switch (u) {
    case u'+': return QChar(u'⁺');
    case u'-': return QChar(u'⁻');
    case u'=': return QChar(u'⁼');
    case u'(': return QChar(u'⁽');
    case u')': return QChar(u'⁾');
    case u'n': return QChar(u'ⁿ');
    case u'i': return QChar(u'ⁱ');
    default: return QChar();
  }
}

// Same contract as superscriptOf() with another set of letters: n maps in both, i only there, x
// only here.
QChar subscriptOf(QChar c) {
  static const char16_t kDigits[] = u"₀₁₂₃₄₅₆₇₈₉";
  const char16_t u = c.unicode();
  if (u >= u'0' && u <= u'9') return QChar(kDigits[u - u'0']);
  switch (u) {
    case u'+': return QChar(u'₊');
    case u'-': return QChar(u'₋');
    case u'=': return QChar(u'₌');
    case u'(': return QChar(u'₍');
    case u')': return QChar(u'₎');
    case u'a': return QChar(u'ₐ');
    case u'e': return QChar(u'ₑ');
    case u'o': return QChar(u'ₒ');
    case u'x': return QChar(u'ₓ');
    case u'h': return QChar(u'ₕ');
    case u'k': return QChar(u'ₖ');
    case u'l': return QChar(u'ₗ');
    case u'm': return QChar(u'ₘ');
    case u'n': return QChar(u'ₙ');
    case u'p': return QChar(u'ₚ');
    case u's': return QChar(u'ₛ');
    case u't': return QChar(u'ₜ');
    default: return QChar();
  }
}

// kAttachmentChar marks an image's position in the output, so one that arrives inside code text
// must not stay in it.
QString withoutPlaceholders(QString s) {
  s.remove(kAttachmentChar);
  return s;
}

}  // namespace

QString tableAlignMarker(PasteAlign a) {
  switch (a) {
    case PasteAlign::center: return QStringLiteral(":-:");
    case PasteAlign::right: return QStringLiteral("--:");
    case PasteAlign::none: break;
  }
  return QStringLiteral("---");
}

// Blank text or math does not count, but a code run does as soon as it holds one character, even a
// space.
bool hasContent(const InlineRuns &runs) {
  for (const InlineRun &r : runs) {
    if ((r.isText() || r.isMath()) && !text::isBlank(r.text)) return true;
    if (r.isCode() && !r.text.isEmpty()) return true;
  }
  return false;
}

// Text and images are never both pending: an image flushes the text before it, and text flushes
// the images before it. The runs "a", image, image, break, "b" give three groups: a, the two
// images, b.
QList<RunGroup> groupRuns(const InlineRuns &runs, bool joinLines) {
  QList<RunGroup> out;
  InlineRuns current;
  QList<ImageRef> images;
  const auto emitRuns = [&] {
    // Groups without content are dropped, so two breaks in a row do not make an empty line.
    if (hasContent(current)) out.append({{}, current});
    current.clear();
  };
  const auto emitImages = [&] {
    out.append({images, {}});
    images.clear();
  };
  for (const InlineRun &run : runs) {
    if (run.isImage()) {
      emitRuns();
      images.append(run.image);
    } else if (run.isLineBreak()) {
      // A break after images just ends their group. Between text it ends the line, or becomes a
      // space with joinLines, which keeps a heading on one line.
      if (!images.isEmpty()) emitImages();
      else if (joinLines) current.append(InlineRun::textRun(QStringLiteral(" ")));
      else emitRuns();
    } else {
      // Skipping blank text after an image lets images with only spaces between them share one
      // group.
      if (run.isText() && text::isBlank(run.text) && !images.isEmpty()) continue;
      if (!images.isEmpty()) emitImages();
      current.append(run);
    }
  }
  emitRuns();
  if (!images.isEmpty()) emitImages();
  return out;
}

// All or nothing: "x2" as subscript becomes "ₓ₂", but as superscript it stays "x2" with its style,
// because x has no superscript form above.
ScriptedText mapScripts(const QString &textValue, PasteStyles styles) {
  for (const PasteStyle style : {PasteStyle::superscript, PasteStyle::subscript}) {
    if (!styles.has(style)) continue;
    const auto map = style == PasteStyle::superscript ? superscriptOf : subscriptOf;
    // Outer blanks need no script form and are kept, so " 2 " becomes " ² ". A blank inside, as in
    // "1 2", stops the mapping.
    const QString trimmed = text::trim(textValue);
    if (trimmed.isEmpty()) continue;
    if (!std::all_of(trimmed.begin(), trimmed.end(), [&](QChar c) { return !map(c).isNull(); })) continue;
    QString out = textValue;
    for (QChar &c : out) {
      if (const QChar m = map(c); !m.isNull()) c = m;
    }
    // The glyphs now carry the style, so it is taken out of the set.
    return {out, styles.without(style)};
  }
  return {textValue, styles};
}

// The members are not cleared here, so use a new writer for each body; a second call would append
// to the first one's text.
ConvertedBody PlainTextWriter::write(const Blocks &blocks) {
  for (const Block &b : blocks) writeBlock(b, 0, {});
  return {m_out, normalizeFormatSpans(m_formats, m_out.size()), placeImages(m_out, m_images)};
}

// Writes the separator before a line, not after it, and nothing while the output is empty. With
// m_gap set, the two line ends leave one empty line; the flag is used up either way.
void PlainTextWriter::newLine() {
  if (!m_out.isEmpty()) m_out += m_gap ? QStringLiteral("\n\n") : QStringLiteral("\n");
  m_gap = false;
}

// depth counts list levels and picks indent and bullet; prefix goes before the lines of other
// blocks inside an item. A quote passes both on unchanged, so its blocks come out like unquoted
// ones.
void PlainTextWriter::writeBlock(const Block &block, int depth, const QString &prefix) {
  switch (block.kind) {
    case Block::Kind::paragraph:
      writeRuns(block.runs, prefix);
      break;
    case Block::Kind::heading:
      writeRuns(block.runs, prefix, {}, true, block.level == 1 ? NoteFormat::heading : NoteFormat::subtitle);
      break;
    case Block::Kind::list: {
      static const QString kBullets[] = {QStringLiteral("• "), QStringLiteral("◦ "), QStringLiteral("▪ ")};
      const QString indent = QStringLiteral("  ").repeated(depth);
      for (qsizetype j = 0; j < block.items.size(); ++j) {
        const ListItem &item = block.items[j];
        QString marker;
        // A checkbox replaces the number, but the item still counts: with start 3, the item at j =
        // 2 gets "5. " whatever came before it.
        if (item.checked) marker = *item.checked ? QStringLiteral("☑ ") : QStringLiteral("☐ ");
        else if (block.ordered) marker = QString::number(block.start + j) + QStringLiteral(". ");
        else marker = kBullets[depth % 3];
        // For items whose first block cannot share the marker's line, the marker stands alone
        // without its trailing blank.
        const QString bare = indent + text::trimEnd(marker);
        bool first = true;
        for (const Block &b : item.blocks) {
          if (b.kind == Block::Kind::list) {
            if (first) {
              newLine();
              m_out += bare;
            }
            writeBlock(b, depth + 1, {});
          } else if (first && (b.kind == Block::Kind::paragraph || b.kind == Block::Kind::heading)) {
            // Only the first line gets the marker; further lines of the same paragraph get the
            // indent alone.
            writeRuns(b.runs, indent, marker);
          } else if (first) {
            newLine();
            m_out += bare;
            writeBlock(b, depth + 1, indent + QStringLiteral("  "));
          } else {
            writeBlock(b, depth + 1, indent + QStringLiteral("  "));
          }
          first = false;
        }
        if (item.blocks.isEmpty()) {
          newLine();
          m_out += bare;
        }
      }
      break;
    }
    case Block::Kind::quote:
      for (const Block &b : block.blocks) writeBlock(b, depth, prefix);
      break;
    case Block::Kind::code:
      // split() returns one empty entry for empty code, so an empty code block still takes a line.
      for (const QString &line : withoutPlaceholders(block.code).split(u'\n')) {
        newLine();
        m_out += prefix + line;
      }
      break;
    case Block::Kind::math:
      for (const QString &line : text::trim(block.code).split(u'\n')) {
        newLine();
        m_out += prefix + line;
      }
      break;
    case Block::Kind::table:
      writeTable(block, prefix);
      break;
    case Block::Kind::rule:
      // A rule writes no characters and only asks for an empty line before what follows. The early
      // return keeps the assignment below from clearing that inside a list.
      m_gap = true;
      return;
  }
  // Top-level blocks are set apart by an empty line, while blocks inside list items follow each
  // other directly.
  m_gap = depth == 0;
}

void PlainTextWriter::writeRuns(const InlineRuns &runs, const QString &prefix, const QString &lead, bool joinLines,
                                std::optional<NoteFormat> format) {
  bool first = true;
  for (const RunGroup &group : groupRuns(runs, joinLines)) {
    newLine();
    if (group.isImages()) {
      // Image lines hold placeholders only, so a list marker goes on a line of its own above them.
      if (first && !lead.isEmpty()) {
        m_out += prefix + text::trimEnd(lead);
        newLine();
      }
      // References and placeholders are added together and in equal number, which keeps the nth
      // placeholder matched to the nth image.
      m_images.append(group.images);
      m_out += QString(group.images.size(), kAttachmentChar);
    } else {
      m_out += prefix;
      if (first) m_out += lead;
      // Measured after prefix and lead, so the format covers the text but not the marker.
      const qsizetype s = m_out.size();
      writeInline(group.runs);
      if (format && m_out.size() > s) m_formats.append({s, m_out.size(), *format});
    }
    first = false;
  }
}

void PlainTextWriter::writeInline(const InlineRuns &runs) {
  // The trimming at the end stops here, so the indent and marker written before this call survive.
  const qsizetype lineStart = m_out.size();
  bool atLineStart = true;
  std::optional<QString> currentLink;
  QString linkText;
  const auto put = [&](QString t, PasteStyles styles) {
    t.remove(kAttachmentChar);
    // The flag stays set until something is written, so blank runs at the start of a line vanish
    // entirely.
    if (atLineStart) t = text::trimStart(t);
    if (t.isEmpty()) return;
    atLineStart = false;
    const qsizetype s = m_out.size();
    m_out += t;
    if (styles.has(PasteStyle::bold)) m_formats.append({s, m_out.size(), NoteFormat::bold});
    if (styles.has(PasteStyle::italic)) m_formats.append({s, m_out.size(), NoteFormat::italic});
  };
  const auto closeLink = [&] {
    // The target is written out only when the label does not already show it; a mail address
    // counts as shown without its seven-character scheme.
    if (currentLink) {
      const QString label = text::trim(linkText);
      const QString target = *currentLink;
      const QString shortTarget = target.startsWith(u"mailto:") ? target.mid(7) : target;
      // A bare "www." address reads as a link to it with "http://" put before.
      const bool bareWeb = target.startsWith(u"http://www.") && label == QStringView(target).sliced(7);
      if (label != target && label != shortTarget && !bareWeb) put(QStringLiteral(" (") + shortTarget + u')', {});
    }
    currentLink.reset();
    linkText.clear();
  };
  for (const InlineRun &run : runs) {
    // Math has no link here, so a formula between two linked runs closes the first link, and its
    // target is written before the formula.
    const std::optional<QString> link = (run.isText() || run.isCode()) ? run.link : std::nullopt;
    if (link != currentLink) {
      closeLink();
      currentLink = link;
    }
    if (run.isText()) {
      const ScriptedText scripted = mapScripts(run.text, run.styles);
      if (run.link) linkText += scripted.text;
      put(scripted.text, scripted.styles);
    } else if (run.isCode()) {
      if (run.link) linkText += run.text;
      put(run.text, run.styles);
    } else if (run.isMath()) {
      put(text::trim(run.text), {});
    }
  }
  closeLink();
  // Measured in place: a copy of the whole output per line made long notes quadratic.
  qsizetype trimmed = m_out.size();
  while (trimmed > lineStart && text::isWhiteSpace(m_out[trimmed - 1].unicode())) --trimmed;
  if (trimmed < m_out.size()) {
    m_out.truncate(trimmed);
    // Spans recorded over the trimmed blanks must not reach into the next line.
    for (FormatSpan &span : m_formats) span.end = std::min(span.end, trimmed);
  }
}

void PlainTextWriter::writeTable(const Block &table, const QString &prefix) {
  QList<ImageRef> tableImages;
  // Also collects the cell's images as a side effect, so rows must be built in reading order for
  // the images to keep theirs.
  const auto cellText = [&](const InlineRuns &cell) {
    QStringList parts;
    for (const RunGroup &group : groupRuns(cell)) {
      if (group.isImages()) {
        tableImages.append(group.images);
        continue;
      }
      QString t;
      for (const InlineRun &r : group.runs) {
        if (r.isText()) t += mapScripts(r.text, r.styles).text;
        else if (r.isCode()) t += r.text;
        else if (r.isMath()) t += text::trim(r.text);
      }
      t = text::trim(t);
      // A bare pipe would end the cell early.
      t.replace(QStringLiteral("|"), QStringLiteral("\\|"));
      if (!t.isEmpty()) parts.append(t);
    }
    // A pipe table row must stay on one line, so lines within a cell are joined by a break tag.
    return parts.join(QStringLiteral("<br>"));
  };
  const auto rowLine = [&](const TableRow &row) {
    QStringList cells;
    for (const InlineRuns &c : row) cells.append(cellText(c));
    return QStringLiteral("| ") + cells.join(QStringLiteral(" | ")) + QStringLiteral(" |");
  };
  QStringList lines;
  // The first row serves as the header above the delimiter row; a table without rows yields the
  // delimiter row alone.
  if (!table.rows.isEmpty()) lines.append(rowLine(table.rows.front()));
  QStringList aligns;
  for (PasteAlign a : table.aligns) aligns.append(tableAlignMarker(a));
  lines.append(QStringLiteral("| ") + aligns.join(QStringLiteral(" | ")) + QStringLiteral(" |"));
  for (qsizetype r = 1; r < table.rows.size(); ++r) lines.append(rowLine(table.rows[r]));
  for (const QString &line : lines) {
    newLine();
    m_out += prefix + line;
  }
  if (!tableImages.isEmpty()) {
    m_gap = true;
    newLine();
    m_images.append(tableImages);
    m_out += QString(tableImages.size(), kAttachmentChar);
  }
}

}  // namespace tuvo
