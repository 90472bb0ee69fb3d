#include "ai/answers/answer_markup.h"

#include "core/regex/regex.h"

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

const Regex &fencePattern() {
  static const Regex re(u"^\\s*```");
  return re;
}
const Regex &headingPattern() {
  static const Regex re(u"^\\s*#{1,6}\\s+(.*)$");
  return re;
}
const Regex &listItemPattern() {
  static const Regex re(u"^\\s*([-*+\u2022]|\\d{1,3}[.)])\\s+(.*)$");
  return re;
}
const Regex &inlinePattern() {
  static const Regex re(
      u"`([^`]+)`|\\*\\*(.+?)\\*\\*|__(.+?)__|\\*(?![\\s*])(.+?)\\*|(?<![A-Za-z0-9])_(?![\\s_])(.+?)_(?![A-Za-z0-9])|"
      u"\\[([^\\]]+)\\]\\(([^)\\s]+)\\)");
  return re;
}

// Emphasis nests only a few levels in any real text (each delimiter closes at its first
// partner); deeper than this the rest stays plain rather than growing the stack.
constexpr int kMaxNesting = 12;

class InlineReader {
public:
  explicit InlineReader(QStringView linkSource) : m_linkSource(linkSource) {}

  void read(QStringView text, bool strong, bool italic, int depth) {
    if (depth > kMaxNesting) {
      plain(text, strong, italic);
      return;
    }
    qsizetype at = 0;
    auto matches = inlinePattern().globalMatch(text);
    while (matches.hasNext()) {
      const RegexMatch m = matches.next();
      plain(text.sliced(at, m.capturedStart() - at), strong, italic);
      at = m.capturedEnd();
      if (m.hasCaptured(1)) {
        AnswerSpan span{m.captured(1), strong, italic};
        span.code = true;
        m_out.append(std::move(span));
      } else if (m.hasCaptured(2) || m.hasCaptured(3)) {
        read(m.captured(m.hasCaptured(2) ? 2 : 3), true, italic, depth + 1);
      } else if (m.hasCaptured(4) || m.hasCaptured(5)) {
        read(m.captured(m.hasCaptured(4) ? 4 : 5), strong, true, depth + 1);
      } else {
        link(m.captured(6), m.captured(7), strong, italic, depth);
      }
    }
    plain(text.sliced(at), strong, italic);
  }

  QList<AnswerSpan> take() { return std::move(m_out); }

private:
  void plain(QStringView text, bool strong, bool italic) {
    if (text.isEmpty()) return;
    m_out.append(AnswerSpan{text.toString(), strong, italic});
  }

  void link(const QString &label, const QString &target, bool strong, bool italic, int depth) {
    const std::optional<AnswerLink> parsed = parseAnswerLink(target);
    if (!parsed) {
      read(label, strong, italic, depth + 1);
      return;
    }
    const QString trimmedTarget = target.trimmed();
    if (!m_linkSource.contains(trimmedTarget)) {
      read(label, strong, italic, depth + 1);
      if (label.trimmed() != trimmedTarget) plain(QString(u" ("_s + target + u')'), strong, italic);
      return;
    }
    AnswerSpan tappable{label, strong, italic};
    tappable.link = parsed;
    m_out.append(std::move(tappable));
    if (const std::optional<QString> host = displayHostFor(*parsed, label)) {
      AnswerSpan note{u" ("_s + *host + u')', false, false};
      note.hostNote = true;
      m_out.append(std::move(note));
    }
  }

  QStringView m_linkSource;
  QList<AnswerSpan> m_out;
};

}  // namespace

QList<AnswerSpan> parseAnswerInline(QStringView text, QStringView linkSourceText, bool strong, bool italic) {
  InlineReader reader(linkSourceText);
  reader.read(text, strong, italic, 0);
  return reader.take();
}

QString plainTextOf(const QList<AnswerSpan> &spans) {
  QString out;
  for (const AnswerSpan &span : spans) out += span.text;
  return out;
}

QList<AnswerBlock> parseAnswerText(QStringView text, QStringView linkSourceText) {
  QList<AnswerBlock> blocks;
  QStringList paragraph;
  const auto flush = [&] {
    if (paragraph.isEmpty()) return;
    AnswerBlock block;
    block.spans = parseAnswerInline(paragraph.join(u'\n'), linkSourceText);
    blocks.append(std::move(block));
    paragraph.clear();
  };

  const QList<QStringView> lines = text.split(u'\n');
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QStringView line = lines[i];
    if (fencePattern().test(line)) {
      flush();
      QStringList code;
      qsizetype j = i + 1;
      while (j < lines.size() && !fencePattern().test(lines[j])) code.append(lines[j++].toString());
      AnswerBlock block;
      block.kind = AnswerBlockKind::code;
      block.code = code.join(u'\n');
      blocks.append(std::move(block));
      i = j;  // the closing fence, or past the end when there is none
      continue;
    }
    if (line.trimmed().isEmpty()) {
      flush();
      continue;
    }
    if (const RegexMatch heading = headingPattern().match(line); heading.hasMatch()) {
      flush();
      AnswerBlock block;
      block.kind = AnswerBlockKind::heading;
      block.spans = parseAnswerInline(heading.captured(1), linkSourceText, true);
      blocks.append(std::move(block));
      continue;
    }
    if (const RegexMatch item = listItemPattern().match(line); item.hasMatch()) {
      flush();
      AnswerBlock block;
      block.kind = AnswerBlockKind::listItem;
      const QString marker = item.captured(1);
      block.numbered = marker.front().isDigit();
      block.marker = block.numbered ? marker : u"\u2022"_s;
      block.spans = parseAnswerInline(item.captured(2), linkSourceText);
      blocks.append(std::move(block));
      continue;
    }
    paragraph.append(line.trimmed().toString());
  }
  flush();
  return blocks;
}

}  // namespace tuvo
