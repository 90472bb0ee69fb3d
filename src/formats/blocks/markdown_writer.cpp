#include "formats/blocks/markdown_writer.h"
#include "editor/markdown/parser_support.h"

#include "core/regex/regex.h"
#include "core/text/attachment_char.h"
#include "core/text/text.h"
#include "formats/blocks/plain_text_writer.h"

namespace tuvo {
namespace {

constexpr PasteStyle kMarkOrder[] = {PasteStyle::bold,      PasteStyle::italic,      PasteStyle::strike,
                                     PasteStyle::underline, PasteStyle::superscript, PasteStyle::subscript};

QString openingMarker(PasteStyle s) {
  switch (s) {
    case PasteStyle::bold: return QStringLiteral("**");
    case PasteStyle::italic: return QStringLiteral("*");
    case PasteStyle::underline: return QStringLiteral("<u>");
    case PasteStyle::strike: return QStringLiteral("~~");
    case PasteStyle::superscript: return QStringLiteral("<sup>");
    case PasteStyle::subscript: return QStringLiteral("<sub>");
  }
  return {};
}

QString closingMarker(PasteStyle s) {
  switch (s) {
    case PasteStyle::bold: return QStringLiteral("**");
    case PasteStyle::italic: return QStringLiteral("*");
    case PasteStyle::underline: return QStringLiteral("</u>");
    case PasteStyle::strike: return QStringLiteral("~~");
    case PasteStyle::superscript: return QStringLiteral("</sup>");
    case PasteStyle::subscript: return QStringLiteral("</sub>");
  }
  return {};
}

bool hasNonPlaceholder(const QString &line) {
  return std::any_of(line.begin(), line.end(), [](QChar c) { return c != kAttachmentChar; });
}

qsizetype longestBacktickRun(const QString &s) {
  qsizetype longest = 0, run = 0;
  for (const QChar c : s) {
    run = c == u'`' ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  return longest;
}

bool isAlphanumeric(QChar c) { return c.isLetterOrNumber(); }
bool isWs(QChar c) { return text::isWhiteSpace(c.unicode()); }
}  // namespace

QString markdownLinkTarget(const QString &target) {
  QString t = target;
  t.replace(u' ', QStringLiteral("%20"));
  if (t.contains(u'(') || t.contains(u')') || t.contains(u'<') || t.contains(u'>')) {
    t.replace(u'<', QStringLiteral("%3C"));
    t.replace(u'>', QStringLiteral("%3E"));
    return u'<' + t + u'>';
  }
  return t;
}

QString escapeLineStart(const QString &line, bool afterText) {
  static const Regex kHeading(uR"(^#{1,6}(\s|$))");
  static const Regex kBullet(uR"(^[-+*](\s|$))");
  static const Regex kRule(uR"(^([-*_])(\s*\1){2,}\s*$)");
  static const Regex kSetext(uR"(^(=+|-+)\s*$)");
  static const Regex kNumber(uR"(^(\d{1,9})([.)])(\s|$))");
  if (kHeading.test(line) || line.startsWith(u'>') || kBullet.test(line) || kRule.test(line) ||
      (afterText && kSetext.test(line)))
    return u'\\' + line;
  if (const RegexMatch m = kNumber.match(line); m.hasMatch())
    return m.captured(1) + u'\\' + line.mid(m.capturedEnd(1));
  return line;
}

QString codeSpan(const QString &textValue, bool escapePipes) {
  QString t = textValue;
  t.replace(u'\n', u' ');
  t.remove(kAttachmentChar);
  if (t.isEmpty()) return {};
  if (escapePipes) t.replace(QStringLiteral("|"), QStringLiteral("\\|"));
  const QString fence(longestBacktickRun(t) + 1, u'`');
  const bool allSpaces = std::all_of(t.begin(), t.end(), [](QChar c) { return c == u' '; });
  const bool pad = t.startsWith(u'`') || t.endsWith(u'`') || (t.startsWith(u' ') && t.endsWith(u' ') && !allSpaces);
  const QString p = pad ? QStringLiteral(" ") : QString();
  return fence + p + t + p + fence;
}

QString escapeInline(QStringView t, bool inLink, bool escapePipes) {
  static const Regex kMathLike(uR"(\$(?![\s$])[^$]*?(?<![\s$\\])\$(?!\d))");
  static const Regex kEntity(uR"(^&(?:#[0-9]{1,7}|#[xX][0-9a-fA-F]{1,6}|[A-Za-z][A-Za-z0-9]{1,31});)");
  const bool mathLike = t.contains(u'$') && kMathLike.test(t);
  const qsizetype n = t.size();
  // For "[": where its "]" is and whether "(" or "[" follows that "]" after blanks; one
  // pass each, so a line of many brackets stays linear.
  QList<qsizetype> nextClose(n + 1, -1);
  for (qsizetype i = n - 1; i >= 0; --i) nextClose[i] = t[i] == u']' ? i : nextClose[i + 1];
  const auto closeFollowed = [&](qsizetype close) {
    qsizetype p = close + 1;
    while (p < n && isWs(t[p])) ++p;
    return p < n && (t[p] == u'(' || t[p] == u'[');
  };
  QList<qint8> followedCache(n, -1);
  QString out;
  out.reserve(n + n / 8);
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = t[i];
    const QChar prev = i > 0 ? t[i - 1] : QChar(u' ');
    const QChar next = i + 1 < n ? t[i + 1] : QChar(u' ');
    switch (c.unicode()) {
      case u'\\':
        out += markdown::detail::isAsciiPunctuation(next.unicode()) ? QStringLiteral("\\\\") : QStringLiteral("\\");
        break;
      case u'`':
        out += QStringLiteral("\\`");
        break;
      case u'*': {
        const bool bare = (isWs(prev) && isWs(next)) ||
                          ((isAlphanumeric(prev) || prev == u')' || prev == u']' || prev == u'%') &&
                           (isAlphanumeric(next) || next == u'(' || next == u'['));
        if (!bare) out += u'\\';
        out += c;
        break;
      }
      case u'_': {
        const bool bare = (isAlphanumeric(prev) && isAlphanumeric(next)) || (isWs(prev) && isWs(next));
        if (!bare) out += u'\\';
        out += c;
        break;
      }
      case u'~':
        if (prev == u'~' || next == u'~') out += u'\\';
        out += c;
        break;
      case u'[': {
        bool escape = false;
        const qsizetype close = nextClose[i + 1];
        if (close >= 0) {
          if (followedCache[close] < 0) followedCache[close] = closeFollowed(close) ? 1 : 0;
          escape = followedCache[close] == 1;
        }
        if (!escape && i + 2 < n && t[i + 2] == u']' && (next == u' ' || next == u'x' || next == u'X')) escape = true;
        if (escape) out += u'\\';
        out += c;
        break;
      }
      case u']':
        if (inLink) out += u'\\';
        out += c;
        break;
      case u'<': {
        const char16_t u = next.unicode();
        if ((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || u == u'/' || u == u'!' || u == u'?') out += u'\\';
        out += c;
        break;
      }
      case u'&':
        if (kEntity.test(t.sliced(i, std::min<qsizetype>(n - i, 40)))) out += u'\\';
        out += c;
        break;
      case u'$':
        if (mathLike) out += u'\\';
        out += c;
        break;
      case u'|':
        if (escapePipes) out += u'\\';
        out += c;
        break;
      case kAttachmentChar:
        break;
      default:
        out += c;
    }
  }
  return out;
}

QString MarkdownWriter::renderInline(const InlineRuns &runs, bool escapePipes) {
  QString out;
  QList<PasteStyle> open;
  std::optional<QString> openLink;
  QString pending;
  const auto closeMarksFrom = [&](qsizetype index) {
    while (open.size() > index) out += closingMarker(open.takeLast());
  };
  const auto closeEverything = [&] {
    closeMarksFrom(0);
    if (openLink) {
      out += QStringLiteral("](") + markdownLinkTarget(*openLink) + u')';
      openLink.reset();
    }
  };
  for (const InlineRun &run : runs) {
    if (run.isImage() || run.isLineBreak()) continue;
    PasteStyles styles;
    std::optional<QString> link;
    QString body, lead, trail;
    if (run.isMath()) {
      QString tex = text::trim(run.text);
      tex.replace(u'\n', u' ');
      body = tex.isEmpty() ? QString() : u'$' + tex + u'$';
      for (PasteStyle s : open) styles = styles.with(s);
      link = openLink;
    } else if (run.isCode()) {
      styles = run.styles;
      link = run.link;
      body = codeSpan(run.text, escapePipes);
    } else {
      const ScriptedText scripted = mapScripts(run.text, run.styles);
      styles = scripted.styles;
      link = run.link;
      const QString &t = scripted.text;
      qsizetype a = 0;
      while (a < t.size() && isWs(t[a])) ++a;
      qsizetype b = t.size();
      while (b > a && isWs(t[b - 1])) --b;
      lead = t.left(a);
      trail = a == t.size() ? QString() : t.mid(b);
      const QString core = t.mid(a, b - a);
      if (link && (link->startsWith(u"http://") || link->startsWith(u"https://")) && *link == core) {
        closeEverything();
        out += pending + lead + u'<' + *link + u'>';
        pending = trail;
        continue;
      }
      body = escapeInline(core, link.has_value(), escapePipes);
    }
    if (body.isEmpty()) {
      pending += lead + trail;
      continue;
    }
    if (link == openLink) {
      for (qsizetype k = 0; k < open.size(); ++k) {
        if (!styles.has(open[k])) {
          closeMarksFrom(k);
          break;
        }
      }
    } else {
      closeEverything();
    }
    out += pending + lead;
    pending.clear();
    if (link && !openLink) {
      out += u'[';
      openLink = link;
    }
    for (PasteStyle s : kMarkOrder) {
      if (styles.has(s) && !open.contains(s)) {
        open.append(s);
        out += openingMarker(s);
      }
    }
    out += body;
    pending = trail;
  }
  closeEverything();
  return out;
}

QStringList MarkdownWriter::renderBlocks(const Blocks &blocks, bool insideItem) {
  QStringList out;
  const Block *previous = nullptr;
  for (const Block &b : blocks) {
    const QStringList lines = renderBlock(b);
    if (lines.isEmpty()) continue;
    if (previous) {
      const bool tight = b.kind == Block::Kind::list &&
                         ((previous->kind == Block::Kind::list && !b.separate) ||
                          (insideItem && previous->kind == Block::Kind::paragraph));
      if (!tight) out.append(QString());
    }
    out.append(lines);
    previous = &b;
  }
  return out;
}

QStringList MarkdownWriter::renderBlock(const Block &block) {
  QStringList lines;
  switch (block.kind) {
    case Block::Kind::paragraph: {
      bool afterText = false;
      for (const RunGroup &group : groupRuns(block.runs)) {
        if (group.isImages()) {
          m_images.append(group.images);
          lines.append(QString(group.images.size(), kAttachmentChar));
          afterText = false;
          continue;
        }
        QString line = renderInline(group.runs);
        if (!afterText) line = text::trimStart(line);
        if (line.isEmpty()) continue;
        lines.append(escapeLineStart(line, afterText));
        afterText = true;
      }
      break;
    }
    case Block::Kind::heading: {
      QStringList texts;
      QStringList imageLines;
      for (const RunGroup &group : groupRuns(block.runs, true)) {
        if (group.isImages()) {
          m_images.append(group.images);
          imageLines.append(QString(group.images.size(), kAttachmentChar));
        } else if (const QString t = text::trim(renderInline(group.runs)); !t.isEmpty()) {
          texts.append(t);
        }
      }
      QString result = texts.join(u' ');
      static const Regex kClosingHashes(uR"((^|\s)(#+)$)");
      if (const RegexMatch m = kClosingHashes.match(result); m.hasMatch())
        result.insert(m.capturedStart(2), u'\\');
      if (!result.isEmpty()) lines.append(QString(std::clamp(block.level, 1, 6), u'#') + u' ' + result);
      lines.append(imageLines);
      break;
    }
    case Block::Kind::list:
      for (qsizetype j = 0; j < block.items.size(); ++j) {
        const ListItem &item = block.items[j];
        const QString marker = block.ordered ? QString::number(block.start + j) + QStringLiteral(". ") : QStringLiteral("- ");
        const QString box = !item.checked ? QString() : *item.checked ? QStringLiteral("[x] ") : QStringLiteral("[ ] ");
        const QString pad(marker.size(), u' ');
        const QStringList inner = renderBlocks(item.blocks, true);
        if (inner.isEmpty()) {
          if (!box.isEmpty()) lines.append(marker + box);
          continue;
        }
        const QString &first = inner.front();
        if (first.isEmpty() || hasNonPlaceholder(first)) {
          lines.append(marker + box + first);
        } else {
          lines.append(text::trimEnd(marker + box));
          lines.append(first);
        }
        for (qsizetype k = 1; k < inner.size(); ++k) {
          const QString &line = inner[k];
          lines.append(!line.isEmpty() && hasNonPlaceholder(line) ? pad + line : line);
        }
      }
      break;
    case Block::Kind::quote:
      for (const QString &line : renderBlocks(block.blocks)) {
        if (line.isEmpty()) lines.append(QStringLiteral(">"));
        else if (hasNonPlaceholder(line)) lines.append(QStringLiteral("> ") + line);
        else lines.append(line);
      }
      break;
    case Block::Kind::code: {
      QString code = block.code;
      code.remove(kAttachmentChar);
      const QString fence(std::max<qsizetype>(3, longestBacktickRun(code) + 1), u'`');
      QString info;
      if (block.language) {
        const QString language = text::trim(*block.language);
        qsizetype end = 0;
        while (end < language.size() && !isWs(language[end])) ++end;
        info = language.left(end);
        info.remove(u'`');
      }
      lines.append(fence + info);
      lines.append(code.split(u'\n'));
      lines.append(fence);
      break;
    }
    case Block::Kind::table: {
      QList<ImageRef> tableImages;
      const auto cell = [&](const InlineRuns &runs) {
        QStringList parts;
        for (const RunGroup &group : groupRuns(runs)) {
          if (group.isImages()) {
            tableImages.append(group.images);
          } else if (const QString t = text::trim(renderInline(group.runs, true)); !t.isEmpty()) {
            parts.append(t);
          }
        }
        return parts.join(QStringLiteral("<br>"));
      };
      const auto rowLine = [&](const TableRow &row) {
        QStringList cells;
        for (const InlineRuns &c : row) cells.append(cell(c));
        return QStringLiteral("| ") + cells.join(QStringLiteral(" | ")) + QStringLiteral(" |");
      };
      if (!block.rows.isEmpty()) lines.append(rowLine(block.rows.front()));
      QStringList aligns;
      for (PasteAlign a : block.aligns) aligns.append(tableAlignMarker(a));
      lines.append(QStringLiteral("| ") + aligns.join(QStringLiteral(" | ")) + QStringLiteral(" |"));
      for (qsizetype r = 1; r < block.rows.size(); ++r) lines.append(rowLine(block.rows[r]));
      if (!tableImages.isEmpty()) {
        m_images.append(tableImages);
        lines.append(QString());
        lines.append(QString(tableImages.size(), kAttachmentChar));
      }
      break;
    }
    case Block::Kind::rule:
      lines.append(QStringLiteral("---"));
      break;
    case Block::Kind::math: {
      const QString tex = text::trim(block.code);
      if (tex.isEmpty()) break;
      if (!tex.contains(u'\n')) {
        lines.append(QStringLiteral("$$") + tex + QStringLiteral("$$"));
      } else {
        lines.append(QStringLiteral("$$"));
        lines.append(tex.split(u'\n'));
        lines.append(QStringLiteral("$$"));
      }
      break;
    }
  }
  return lines;
}

ConvertedBody MarkdownWriter::write(const Blocks &blocks) {
  QStringList lines = renderBlocks(blocks);
  while (!lines.isEmpty() && text::isBlank(lines.front())) lines.removeFirst();
  while (!lines.isEmpty() && text::isBlank(lines.back())) lines.removeLast();
  const QString out = lines.join(u'\n');
  return {out, {}, placeImages(out, m_images)};
}

}  // namespace tuvo
