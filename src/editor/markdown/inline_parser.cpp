/*
 * Turns the inline content of one block into tree nodes in a left-to-right scan, then settles what
 * the scan had to leave open. The scan looks at the unit at `pos`, and the handler it picks
 * appends nodes to the block and moves `pos` on. Runs of delimiters and opening brackets go in as
 * literal text and are also put on two stacks; when a partner turns up, the nodes between the two
 * are moved under a new parent. Leftover texts are joined next, and bare e-mail addresses are
 * linked last. Nodes and markers carry source ranges, mapped from content offsets through the
 * InlineSource.
 */
#include "editor/markdown/inline_parser.h"

#include <algorithm>
#include <array>

namespace tuvo::markdown {

using namespace detail;

namespace {

bool isAsciiSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == 0x0B || c == 0x0C || c == u'\r'; }

// ECMAScript "\s".
bool isJsWhitespace(char16_t c) {
  if (c < 0x80) return isAsciiSpace(c);
  return c == 0xA0 || c == 0xFEFF || c == 0x2028 || c == 0x2029 || QChar::category(char32_t(c)) == QChar::Separator_Space;
}

// Beyond ASCII, a unit is refused only as a space separator or punctuation, so letters of other
// scripts pass. The range test relies on QChar listing its punctuation categories next to each
// other.
bool isHostChar(char16_t c) {
  if (c < 0x80) return !isAsciiSpace(c) && !isAsciiPunctuation(c);
  const QChar::Category cat = QChar::category(char32_t(c));
  return cat != QChar::Separator_Space && !(cat >= QChar::Punctuation_Connector && cat <= QChar::Punctuation_Other);
}

// Length of the domain at the start of d, or 0 when it is not one.
qsizetype checkDomain(QStringView d, bool allowShort) {
  // The scan below starts past the first character, so that one is checked here.
  if (d.isEmpty() || !isHostChar(d[0].unicode())) return 0;
  qsizetype i = 1;
  int periods = 0;
  int underscore1 = 0;
  int underscore2 = 0;
  for (; i < d.size() - 1; ++i) {
    const char16_t c = d[i].unicode();
    if (c == u'_') {
      ++underscore2;
    } else if (c == u'.') {
      underscore1 = underscore2;
      underscore2 = 0;
      ++periods;
    } else if (!isHostChar(c) && c != u'-') {
      break;
    }
  }
  if (underscore1 > 0 || underscore2 > 0) return 0;
  if (allowShort) return i;
  return periods ? i : 0;
}

// Trailing punctuation, unbalanced ")" and a trailing entity are not part of a bare link.
qsizetype autolinkDelimiter(QStringView d, qsizetype end) {
  for (qsizetype i = 0; i < end; ++i)
    if (d[i] == u'<') {
      end = i;
      break;
    }
  while (end > 0) {
    const char16_t c = d[end - 1].unicode();
    if (QStringView(u"?!.,:*_~'\"").contains(QChar(c))) {
      --end;
    } else if (c == u';') {
      // Looks back over letters for the "&" of an entity. In "x&amp;" it is found at 1 and the
      // whole entity goes; in "x&;" there are no letters between, so only the ";" is dropped.
      qsizetype n = end - 2;
      while (n > 0 && isAsciiAlpha(d[n].unicode())) --n;
      if (n < end - 2 && n >= 0 && d[n] == u'&') end = n;
      else --end;
    } else if (c == u')') {
      qsizetype opening = 0;
      qsizetype closing = 0;
      // Counted afresh after each cut: "(a))" has one "(" and two ")", loses the last, and then
      // balances and stops.
      for (qsizetype i = 0; i < end; ++i) {
        if (d[i] == u'(') ++opening;
        else if (d[i] == u')') ++closing;
      }
      if (closing <= opening) break;
      --end;
    } else {
      break;
    }
  }
  return end;
}

// Whether a bare address may start at p: "www." after a blank, "*", "_", "~" or "(", or a
// scheme after anything but a letter.
bool bareAddressStarts(QStringView s, qsizetype p) {
  const char16_t c = s[p].unicode();
  // The start of the text counts as a blank, so an address may open it.
  const char16_t before = p > 0 ? s[p - 1].unicode() : u' ';
  if (c == u'w') {
    if (!(p == 0 || isAsciiSpace(before) || before == u'*' || before == u'_' || before == u'~' || before == u'('))
      return false;
    return s.mid(p, 4) == u"www.";
  }
  if (p > 0 && isAsciiAlpha(before)) return false;
  // "http://", "https://" and "ftp://" all have a "t" second: most words end the look here.
  if (p + 1 >= s.size() || (s[p + 1].unicode() | 0x20) != u't') return false;
  const QStringView rest = s.mid(p, 8);
  return rest.startsWith(u"http://", Qt::CaseInsensitive) || rest.startsWith(u"https://", Qt::CaseInsensitive) ||
         rest.startsWith(u"ftp://", Qt::CaseInsensitive);
}

// The length of the bare address at the start of d once its start is known to fit: the
// domain, the path up to a blank or "<", less what autolinkDelimiter leaves out.
qsizetype bareAddressEnd(QStringView d) {
  qsizetype end;
  if (d.startsWith(u'w')) {
    end = checkDomain(d, false);
    if (end == 0) return 0;
  } else {
    const qsizetype colon = d.indexOf(u':');
    const qsizetype domain = checkDomain(d.mid(colon + 3), true);
    if (domain == 0) return 0;
    end = colon + 3 + domain;
  }
  while (end < d.size() && !isAsciiSpace(d[end].unicode()) && d[end] != u'<') ++end;
  return autolinkDelimiter(d, end);
}

// The text of a run of delimiters; the short runs, nearly all of them, are constants rather
// than a string made for each run (most are taken whole by emphasis and dropped).
QString delimiterRun(char16_t cc, int n, QStringView run) {
  static const QString kStars[] = {QStringLiteral("*"), QStringLiteral("**"), QStringLiteral("***")};
  static const QString kLows[] = {QStringLiteral("_"), QStringLiteral("__"), QStringLiteral("___")};
  static const QString kTildes[] = {QStringLiteral("~"), QStringLiteral("~~"), QStringLiteral("~~~")};
  // Other lengths copy `run`. shortenRun passes an empty one, which works because it asks only for
  // one to three units.
  if (n < 1 || n > 3) return run.toString();
  return cc == u'*' ? kStars[n - 1] : cc == u'_' ? kLows[n - 1] : kTildes[n - 1];
}

}  // namespace

// Applies the parser's own start and end rules to text at a given offset, but knows nothing of
// open brackets, which make the parser hold back. Returns 0 for an offset out of range or where no
// address starts.
qsizetype bareAddressLength(QStringView text, qsizetype at) {
  if (at < 0 || at >= text.size()) return 0;
  const char16_t c = text[at].unicode();
  if (c != u'w' && c != u'h' && c != u'H' && c != u'f' && c != u'F') return 0;
  return bareAddressStarts(text, at) ? bareAddressEnd(text.mid(at)) : 0;
}

// The state of one parse over one leaf. Vectors and the trigger table are borrowed from Storage;
// the stack tops, memos and position start anew each time.
struct InlineParser::Impl {
  // Always ends a stretch of plain text at once; Address does so only when autolinkCandidate
  // agrees, as most words with these letters are no address.
  enum class TriggerClass : quint8 { None, Always, Address };
  using TriggerTable = std::array<TriggerClass, 128>;
  // Which ASCII units may start an inline construct under `options` (no other unit does).
  static TriggerTable triggerTable(const ParseOptions &options) {
    // parseString runs straight past units missing from this table, so a construct added to run()
    // needs its first unit here as well, or it is found only when the scan happens to stop on it.
    TriggerTable t{};
    for (const char16_t c : {u'\n', u'\\', u'`', u'*', u'_', u'[', u']', u'!', u'<', u'&'}) t[c] = TriggerClass::Always;
    if (options.strikethrough) t[u'~'] = TriggerClass::Always;
    if (options.formulas) t[u'$'] = TriggerClass::Always;
    if (options.extendedAutolinks) {
      for (const char16_t c : {u'w', u'h', u'H', u'f', u'F'}) t[c] = TriggerClass::Address;
    }
    return t;
  }

  // An entry of a doubly linked list kept in a vector. `previous` and `next` are indices, with -1
  // for none; removed entries stay in the vector, so the indices of the others do not shift.
  struct Delimiter {
    char16_t cc;
    // Units still unused; it falls as emphasis takes them, while `origdelims` keeps the full
    // length for the multiple-of-three rule.
    int numdelims;
    int origdelims;
    NodeId node;
    int previous;
    int next;
    bool canOpen;
    bool canClose;
  };
  // An opening "[" or "![" waiting for its "]". Entries are not erased when closed; only
  // `bracketTop` moves back along `previous`.
  struct Bracket {
    NodeId node;
    int previous;
    // The top of the delimiter stack when the bracket opened. It becomes the floor for
    // processEmphasis, so emphasis inside a link is settled apart from what stands before it.
    int previousDelimiter;
    // The offset of the "[" itself, for images too, so the label text starts at index + 1.
    qsizetype index;
    bool image;
    bool active;
    // Set once another bracket opens after this one; the bracketed text may then no longer serve
    // as its own reference label.
    bool bracketAfter;
    quint64 seq;
  };

  TreeBuilder &tree;
  const ParseOptions &options;
  const ReferenceMap &references;
  const TriggerTable &triggers;
  const InlineSource &src;
  QStringView s;
  NodeId block;
  qsizetype pos = 0;
  // Lent by the parser for each leaf, so that their capacity is kept across leaves.
  std::vector<Delimiter> &delims;
  int delimTop = -1;
  std::vector<Bracket> &brackets;
  int bracketTop = -1;
  quint64 bracketSeq = 0;
  // Openers of links numbered below this are dead. One threshold replaces a walk down the stack to
  // mark each of them after a link is made.
  quint64 linkOpenersInactiveBelow = 0;
  // The last plain text that may still grow, or kNoNode. Appending a node resets it, and so does
  // emphasis that moves nodes about.
  NodeId mergeable = kNoNode;
  TextArena &texts;
  HtmlScanMemo htmlMemo;
  TitleMemo titleMemo;
  // Up to this offset parseWordRun is known to fail, so the same stretch is not scanned again from
  // each later start.
  qsizetype wordRunFailEnd = -1;
  bool backticksIndexed = false;
  // Every run of backticks as (length, start), sorted: the closer of a run is the first
  // one of the same length after it.
  std::vector<std::pair<qsizetype, qsizetype>> &backtickRuns;

  Impl(TreeBuilder &t, const ParseOptions &o, const ReferenceMap &r, const InlineSource &source, NodeId parent,
       Storage &storage, TextArena &arena);


  qsizetype srcStart(qsizetype off) const { return src.toSource(off); }
  // An empty range ends where it starts; otherwise the end goes through toSourceEnd, which may
  // differ from the start of the next unit where the source has more than the content.
  qsizetype srcEnd(qsizetype from, qsizetype to) const { return to <= from ? src.toSource(from) : src.toSourceEnd(to); }

  NodeId append(NodeId node) {
    tree.append(block, node);
    mergeable = kNoNode;
    return node;
  }

  // Plain text copied from the content; joins the previous plain text when adjacent.
  void addText(qsizetype from, qsizetype to) {
    if (to <= from) return;
    const qsizetype a = srcStart(from);
    const qsizetype b = srcEnd(from, to);
    if (mergeable != kNoNode) {
      Node &m = tree.at(mergeable);
      // The node must still be the block's last child: text may not grow across a node that came
      // after it, nor once it has been moved into a link or emphasis.
      if (m.end == a && tree.at(block).lastChild == mergeable) {
        if (!texts.extendLast(m.text, s.mid(from, to - from))) m.text.append(s.mid(from, to - from));
        m.end = b;
        return;
      }
    }
    const NodeId t = tree.addText(contentText(from, to), a, b);
    append(t);
    // Only text exactly as long as its source span may grow, because later steps turn offsets in
    // it into source offsets by plain addition. It is set after append, which clears it.
    if (b - a == to - from) mergeable = t;
  }

  // For text that must stay a node of its own, such as delimiter runs and brackets that the stacks
  // point to, or that differs from its source, such as decoded entities. It is never left
  // mergeable.
  NodeId addLiteral(QString literal, qsizetype from, qsizetype to) {
    const NodeId t = tree.addText(std::move(literal), srcStart(from), srcEnd(from, to));
    return append(t);
  }

  NodeId addElement(Kind kind, qsizetype from, qsizetype to) {
    return tree.add(kind, srcStart(from), srcEnd(from, to));
  }

  Range marker(qsizetype from, qsizetype to) const { return {srcStart(from), srcEnd(from, to)}; }

  // The content [from, to) as a node's text.
  QString contentText(qsizetype from, qsizetype to) { return texts.copy(s.mid(from, to - from), s.size() - from); }

  void run() {
    const qsizetype n = s.size();
    while (pos < n) {
      const char16_t c = s[pos].unicode();
      // A failed parseMath or parseWordRun leaves `pos` where it was, so the unit falls through to
      // the switch; a "$" that opens no formula ends up in parseString as text.
      if (c == u'$' && options.formulas && parseMath()) continue;
      if (options.wordRuns && parseWordRun()) continue;
      switch (c) {
        case u'\n': parseNewline(); break;
        case u'\\': parseBackslash(); break;
        case u'`': parseBackticks(); break;
        case u'*':
        case u'_': handleDelim(c); break;
        case u'~':
          if (options.strikethrough) handleDelim(c);
          else parseString();
          break;
        case u'[': parseOpenBracket(); break;
        case u'!': parseBang(); break;
        case u']': parseCloseBracket(); break;
        case u'<':
          // Both scanners refuse without moving, so an "<" that starts neither an autolink nor a
          // tag is added as one plain unit.
          if (!parseAutolink() && !parseHtmlTag()) {
            addText(pos, pos + 1);
            ++pos;
          }
          break;
        case u'&': parseEntity(); break;
        default:
          if (options.extendedAutolinks && parseExtendedAutolink()) break;
          parseString();
          break;
      }
    }
    processEmphasis(-1);
    mergeTexts();
    if (options.extendedAutolinks) linkEmails();
  }

  // Joins `first` and the plain texts that follow it end to end in the source into one text,
  // written once.
  void mergeRunAt(NodeId first) {
    // The total length is summed first so that the joined text can be written in one go, rather
    // than growing with each neighbour.
    qsizetype total = tree.at(first).text.size();
    NodeId last = first;
    for (NodeId x = tree.at(first).next; x != kNoNode; x = tree.at(x).next) {
      const Node &xn = tree.at(x);
      // Stops at a gap in the source or at a text whose length differs from its span, such as a
      // decoded entity; joining those would break the match between text and source offsets.
      if (xn.kind != Kind::Text || xn.start != tree.at(last).end || xn.text.size() != xn.end - xn.start) break;
      total += xn.text.size();
      last = x;
    }
    QString joined = texts.build(total, s.size(), [&](char16_t *to) {
      for (NodeId x = first;; x = tree.at(x).next) {
        const auto *t = reinterpret_cast<const char16_t *>(tree.at(x).text.constData());
        to = std::copy(t, t + tree.at(x).text.size(), to);
        if (x == last) break;
      }
    });
    // Noted before the nodes are unlinked, as it marks where the removal below has to stop.
    const NodeId after = tree.at(last).next;
    Node &m = tree.at(first);
    m.text = std::move(joined);
    m.end = tree.at(last).end;
    while (tree.at(first).next != after) tree.unlink(tree.at(first).next);
  }

  // Joins neighbouring plain text nodes that delimiter runs left apart.
  void mergeTexts() {
    // Walks the subtree depth first without recursion: down to a first child, else on to the next
    // sibling, climbing through parents until one has a sibling or the block is reached.
    NodeId cur = tree.at(block).firstChild;
    while (cur != kNoNode) {
      const Node &n = tree.at(cur);
      if (n.kind == Kind::Text && n.next != kNoNode) {
        const Node &next = tree.at(n.next);
        if (next.kind == Kind::Text && next.start == n.end && n.text.size() == n.end - n.start &&
            next.text.size() == next.end - next.start) {
          mergeRunAt(cur);
          // Looks at the same node again. mergeRunAt took all that could be joined, so the test
          // now fails and the walk moves on.
          continue;
        }
      }
      if (n.kind != Kind::Text && n.firstChild != kNoNode) {
        cur = n.firstChild;
        continue;
      }
      while (cur != kNoNode && cur != block && tree.at(cur).next == kNoNode) cur = tree.at(cur).parent;
      if (cur == block || cur == kNoNode) break;
      cur = tree.at(cur).next;
    }
  }

  [[nodiscard]] bool autolinkCandidate(qsizetype p) const {
    // Inside an open "[" or "![" a bare address would swallow the "](…)" that may close it.
    if (bracketTop >= 0) return false;
    return bareAddressStarts(s, p);
  }

  // Steps over plain text up to the next unit that may start a construct, by table, the
  // bare addresses' first letters looked at closer.
  void parseString() {
    const auto *units = reinterpret_cast<const char16_t *>(s.utf16());
    const qsizetype n = s.size();
    // The unit at `pos` is taken as text unseen. This guarantees progress when a trigger's
    // construct has just been refused there.
    qsizetype p = pos + 1;
    for (; p < n; ++p) {
      const char16_t c = units[p];
      if (c >= 128) continue;
      const TriggerClass t = triggers[c];
      if (t == TriggerClass::Always || (t == TriggerClass::Address && autolinkCandidate(p))) break;
    }
    addText(pos, p);
    pos = p;
  }

  // A run of plain words that ends before white space, taken as text in one step.
  bool parseWordRun() {
    if (pos < wordRunFailEnd) return false;
    auto inClass = [](char16_t c) { return c == u' ' || c == u'\t' || isAsciiAlnum(c); };
    qsizetype r = pos;
    while (r < s.size() && inClass(s[r].unicode())) ++r;
    // Backs up to the last letter or digit with white space after it. In "one two*" only "one" is
    // taken, as "two" runs into the star; in "one two" before a line ending both words are.
    for (qsizetype i = r - 1; i >= pos; --i) {
      if (isAsciiAlnum(s[i].unicode()) && i + 1 < s.size() && isJsWhitespace(s[i + 1].unicode())) {
        addText(pos, i + 1);
        pos = i + 1;
        return true;
      }
    }
    // No place in this stretch qualified, so a start further along in it would fail as well.
    wordRunFailEnd = r;
    return false;
  }

  void parseNewline() {
    const NodeId last = tree.at(block).lastChild;
    int spaces = 0;
    // Spaces before a line ending have already been added as text, so they are counted and cut
    // from the last node here. One is dropped silently; two or more make a hard break whose range
    // and marker cover them.
    if (last != kNoNode && tree.at(last).kind == Kind::Text) {
      Node &t = tree.at(last);
      // Read without detaching: the text shares its arena.
      const QString &text = t.text;
      while (spaces < text.size() && text[text.size() - 1 - spaces] == u' ') ++spaces;
      if (spaces > 0) {
        t.text.chop(spaces);
        t.end -= spaces;
        // A text of nothing but spaces would be left empty, so it is removed from the tree.
        if (t.text.isEmpty()) tree.unlink(last);
      }
    }
    if (spaces >= 2) {
      const NodeId br = tree.add(Kind::HardLineBreak, srcStart(pos) - spaces, srcEnd(pos, pos + 1));
      tree.at(br).markers.append({srcStart(pos) - spaces, srcStart(pos)});
      append(br);
    } else {
      addLiteral(QStringLiteral("\n"), pos, pos + 1);
    }
    // The next line's leading spaces are skipped and belong to no node.
    ++pos;
    while (pos < s.size() && s[pos] == u' ') ++pos;
  }

  void parseBackslash() {
    // Tested before the punctuation case: a backslash at a line's end is a hard break, and only
    // the backslash becomes its marker.
    if (pos + 1 < s.size() && s[pos + 1] == u'\n') {
      const NodeId br = addElement(Kind::HardLineBreak, pos, pos + 2);
      tree.at(br).markers.append(marker(pos, pos + 1));
      append(br);
      pos += 2;
      while (pos < s.size() && s[pos] == u' ') ++pos;
      return;
    }
    if (pos + 1 < s.size() && isAsciiPunctuation(s[pos + 1].unicode())) {
      // The escaped character sits in a child text and the backslash only in the marker. Having
      // its own node keeps it from being read as a delimiter or joined with the text around it.
      const NodeId e = addElement(Kind::BackslashEscape, pos, pos + 2);
      tree.at(e).markers.append(marker(pos, pos + 1));
      const NodeId t = tree.addText(contentText(pos + 1, pos + 2), srcStart(pos + 1), srcEnd(pos + 1, pos + 2));
      tree.append(e, t);
      append(e);
      pos += 2;
      return;
    }
    addText(pos, pos + 1);
    ++pos;
  }

  // Done once per leaf, at the first backtick met. Without the index, many unmatched runs would
  // each cause a scan to the end of the text.
  void indexBackticks() {
    backticksIndexed = true;
    for (qsizetype i = 0; i < s.size();) {
      if (s[i] != u'`') {
        ++i;
        continue;
      }
      qsizetype j = i;
      while (j < s.size() && s[j] == u'`') ++j;
      backtickRuns.emplace_back(j - i, i);
      i = j;
    }
    std::sort(backtickRuns.begin(), backtickRuns.end());
  }

  void parseBackticks() {
    qsizetype p = pos;
    while (p < s.size() && s[p] == u'`') ++p;
    const qsizetype n = p - pos;
    if (!backticksIndexed) indexBackticks();
    qsizetype close = -1;
    // Finds the first run of length n starting at or after p. In "`` a ` b ``" the sorted runs are
    // (1,5), (2,0), (2,9); the search for (2,2) lands on (2,9) and passes over the single
    // backtick.
    const auto found = std::lower_bound(backtickRuns.begin(), backtickRuns.end(), std::pair{n, p});
    if (found != backtickRuns.end() && found->first == n) close = found->second;
    if (close < 0) {
      // With no closer the whole run becomes text at once, so a shorter part of it is not tried as
      // an opener.
      addText(pos, p);
      pos = p;
      return;
    }
    // Line endings read as spaces; one space is stripped from each end when both have one
    // and the content is not all spaces.
    const auto isSpace = [](QChar c) { return c == u' ' || c == u'\n'; };
    QStringView content = s.mid(p, close - p);
    const bool onlySpaces = std::all_of(content.begin(), content.end(), isSpace);
    qsizetype litFrom = p;
    qsizetype litTo = close;
    if (!onlySpaces && content.size() >= 2 && isSpace(content.front()) && isSpace(content.back())) {
      content = content.mid(1, content.size() - 2);
      // The text node's source range shrinks with the content, leaving the stripped spaces inside
      // the code span but outside both text and markers.
      ++litFrom;
      --litTo;
    }
    QString literal = texts.build(content.size(), s.size() - close, [&](char16_t *to) {
      for (const QChar c : content) *to++ = c == u'\n' ? u' ' : c.unicode();
    });
    const NodeId code = addElement(Kind::CodeSpan, pos, close + n);
    tree.at(code).markers = {marker(pos, p), marker(close, close + n)};
    const NodeId t = tree.addText(std::move(literal), srcStart(litFrom), srcEnd(litFrom, litTo));
    tree.append(code, t);
    append(code);
    pos = close + n;
  }

  void handleDelim(char16_t cc) {
    qsizetype p = pos;
    while (p < s.size() && s[p] == cc) ++p;
    const int n = static_cast<int>(p - pos);
    // Only exactly two tildes count; "~" and "~~~" are plain text and never reach the stack.
    if (cc == u'~' && n != 2) {
      addText(pos, p);
      pos = p;
      return;
    }
    // The characters around the whole run decide, not those around each delimiter, so a run opens
    // or closes as a unit.
    const char32_t before = codePointBefore(s, pos);
    const char32_t after = codePointAt(s, p);
    const bool afterWs = isUnicodeWhitespace(after);
    const bool afterPunct = isUnicodePunctuation(after);
    const bool beforeWs = isUnicodeWhitespace(before);
    const bool beforePunct = isUnicodePunctuation(before);
    // In "a *b" a blank stands before and a letter after: the run is left-flanking only and can
    // open but not close. Between two letters it is both.
    const bool left = !afterWs && (!afterPunct || beforeWs || beforePunct);
    const bool right = !beforeWs && (!beforePunct || afterWs || afterPunct);
    bool canOpen;
    bool canClose;
    // Underscores are stricter inside words: in "snake_case" the run is flanking on both sides
    // with no punctuation near, so it neither opens nor closes, where a star could do both.
    if (cc == u'_') {
      canOpen = left && (!right || beforePunct);
      canClose = right && (!left || afterPunct);
    } else {
      canOpen = left;
      canClose = right;
    }
    // The run enters the tree as text before it is known to match; if nothing pairs with it, it
    // simply stays.
    const NodeId t = addLiteral(delimiterRun(cc, n, s.mid(pos, n)), pos, p);
    if (canOpen || canClose) {
      delims.push_back({cc, n, n, t, delimTop, -1, canOpen, canClose});
      const int id = static_cast<int>(delims.size()) - 1;
      if (delimTop >= 0) delims[static_cast<size_t>(delimTop)].next = id;
      delimTop = id;
    }
    pos = p;
  }

  // A delimiter run's text once emphasis took some of it: `left` of `cc` remain.
  static void shortenRun(QString &text, char16_t cc, int left) {
    if (left == 0) text = QString();
    else if (left <= 3) text = delimiterRun(cc, left, {});
    else text.chop(text.size() - left);
  }

  // Takes the entry out of the links only. Its own fields stay readable, and having no `next`
  // means it was the top, so `delimTop` moves down.
  void removeDelimiter(int d) {
    Delimiter &x = delims[static_cast<size_t>(d)];
    if (x.previous >= 0) delims[static_cast<size_t>(x.previous)].next = x.next;
    if (x.next >= 0) delims[static_cast<size_t>(x.next)].previous = x.previous;
    else delimTop = x.previous;
  }

  // Pairs closers with openers above `stackBottom`, an index that is itself left alone (-1 for the
  // whole stack), and then drops the remaining entries above it. Their text nodes stay as literal
  // characters.
  void processEmphasis(int stackBottom) {
    // For each kind of closer, the entry at which a search may give up because an earlier search
    // found nothing from there down. This spares long rows of unmatched runs repeated walks.
    std::array<int, 16> openersBottom;
    openersBottom.fill(stackBottom);
    int closer = delimTop;
    // Goes down to the lowest entry above the bottom: closers are handled from left to right,
    // while each looks for its opener from right to left.
    while (closer >= 0 && delims[static_cast<size_t>(closer)].previous != stackBottom)
      closer = delims[static_cast<size_t>(closer)].previous;
    while (closer >= 0) {
      Delimiter &cl = delims[static_cast<size_t>(closer)];
      if (!cl.canClose) {
        closer = cl.next;
        continue;
      }
      int bottomIndex;
      if (cl.cc == u'~') bottomIndex = 14;
      else bottomIndex = (cl.cc == u'_' ? 2 : 8) + (cl.canOpen ? 3 : 0) + (cl.origdelims % 3);
      int opener = cl.previous;
      bool found = false;
      while (opener >= 0 && opener != stackBottom && opener != openersBottom[static_cast<size_t>(bottomIndex)]) {
        const Delimiter &op = delims[static_cast<size_t>(opener)];
        if (cl.cc == u'~') {
          if (op.cc == u'~' && op.canOpen && op.numdelims == cl.numdelims) {
            found = true;
            break;
          }
        } else {
          // In "*foo**bar*" the middle run can both open and close, and 1 + 2 is a multiple of
          // three, so it pairs with neither star; the outer two match and "**" stays text.
          const bool oddMatch = (cl.canOpen || op.canClose) && cl.origdelims % 3 != 0 &&
                                (op.origdelims + cl.origdelims) % 3 == 0;
          if (op.cc == cl.cc && op.canOpen && !oddMatch) {
            found = true;
            break;
          }
        }
        opener = op.previous;
      }
      const int oldCloser = closer;
      if (!found) {
        closer = cl.next;
        // Nothing below this closer suits its kind, so later ones of the kind stop here. The run
        // itself is kept on the stack only if it may yet open.
        openersBottom[static_cast<size_t>(bottomIndex)] = delims[static_cast<size_t>(oldCloser)].previous;
        if (!delims[static_cast<size_t>(oldCloser)].canOpen) removeDelimiter(oldCloser);
        continue;
      }
      Delimiter &op = delims[static_cast<size_t>(opener)];
      // Takes two units when both sides have them, else one. "***a***" first yields strong
      // emphasis with 3 - 2 = 1 left on each side, then emphasis around it.
      const int use = cl.cc == u'~' ? 2 : (cl.numdelims >= 2 && op.numdelims >= 2 ? 2 : 1);
      op.numdelims -= use;
      cl.numdelims -= use;
      const NodeId openerNode = op.node;
      const NodeId closerNode = cl.node;
      Range openMarker;
      Range closeMarker;
      {
        Node &on = tree.at(openerNode);
        shortenRun(on.text, cl.cc, op.numdelims);
        // The opener gives up units from its end and the closer from its start, the sides facing
        // the content, so what remains of each run lies outside the new node.
        openMarker = {on.end - use, on.end};
        on.end -= use;
        Node &cn = tree.at(closerNode);
        shortenRun(cn.text, cl.cc, cl.numdelims);
        closeMarker = {cn.start, cn.start + use};
        cn.start += use;
      }
      const Kind kind = cl.cc == u'~' ? Kind::Strikethrough : use == 1 ? Kind::Emphasis : Kind::StrongEmphasis;
      const NodeId emph = tree.add(kind, openMarker.start, closeMarker.end);
      tree.at(emph).markers = {openMarker, closeMarker};
      NodeId tmp = tree.at(openerNode).next;
      while (tmp != kNoNode && tmp != closerNode) {
        // Saved first, because appending the node elsewhere changes its links.
        const NodeId next = tree.at(tmp).next;
        tree.unlink(tmp);
        tree.append(emph, tmp);
        tmp = next;
      }
      tree.insertAfter(openerNode, emph);
      // Delimiters between opener and closer are gone.
      if (op.next != closer) {
        op.next = closer;
        cl.previous = opener;
      }
      if (op.numdelims == 0) {
        tree.unlink(openerNode);
        removeDelimiter(opener);
      }
      // A closer with units left stays current and looks for another opener; only a used-up one is
      // removed.
      if (delims[static_cast<size_t>(closer)].numdelims == 0) {
        tree.unlink(closerNode);
        const int next = delims[static_cast<size_t>(closer)].next;
        removeDelimiter(closer);
        closer = next;
      }
      mergeable = kNoNode;
    }
    while (delimTop >= 0 && delimTop != stackBottom) removeDelimiter(delimTop);
  }

  void addBracket(NodeId node, qsizetype index, bool image) {
    // Only the nearest open bracket needs the mark, as those further out got theirs when this one
    // was opened.
    if (bracketTop >= 0) brackets[static_cast<size_t>(bracketTop)].bracketAfter = true;
    brackets.push_back({node, bracketTop, delimTop, index, image, true, false, bracketSeq++});
    bracketTop = static_cast<int>(brackets.size()) - 1;
  }

  void parseOpenBracket() {
    const NodeId t = addLiteral(QStringLiteral("["), pos, pos + 1);
    addBracket(t, pos, false);
    ++pos;
  }

  void parseBang() {
    if (pos + 1 < s.size() && s[pos + 1] == u'[') {
      const NodeId t = addLiteral(QStringLiteral("!["), pos, pos + 2);
      addBracket(t, pos + 1, true);
      pos += 2;
      return;
    }
    addText(pos, pos + 1);
    ++pos;
  }

  // Skips blanks with at most one line ending among them, so the parts of a link may be split over
  // two lines.
  qsizetype spnl(qsizetype p) const {
    while (p < s.size() && isSpaceOrTab(s[p].unicode())) ++p;
    if (p < s.size() && s[p] == u'\n') {
      ++p;
      while (p < s.size() && isSpaceOrTab(s[p].unicode())) ++p;
    }
    return p;
  }

  // Tries the forms in order: an inline "(destination title)", a reference label after the
  // bracket, then the bracketed text itself as label. On failure the "]" becomes text and its
  // opener is dropped from the stack, leaving the "[" as the text it already is.
  void parseCloseBracket() {
    const qsizetype closeBracket = pos;
    const qsizetype startpos = pos + 1;
    if (bracketTop < 0) {
      addText(pos, pos + 1);
      ++pos;
      return;
    }
    Bracket opener = brackets[static_cast<size_t>(bracketTop)];
    // Images may contain links, so the threshold does not apply to them.
    const bool active = opener.active && (opener.image || opener.seq >= linkOpenersInactiveBelow);
    if (!active) {
      bracketTop = opener.previous;
      addText(pos, pos + 1);
      ++pos;
      return;
    }
    bool matched = false;
    QString destination;
    QString title;
    bool hasTitle = false;
    QList<Range> extra;
    qsizetype end = startpos;
    qsizetype destFrom = -1;
    qsizetype destTo = -1;
    if (startpos < s.size() && s[startpos] == u'(') {
      qsizetype p = spnl(startpos + 1);
      Scanned dest;
      // "()" is a link with an empty destination; the end is set by hand as there is nothing to
      // scan.
      if (p < s.size() && s[p] == u')') {
        dest.end = p;
      } else {
        dest = scanLinkDestination(s, p);
      }
      if (dest.end >= 0) {
        destFrom = p;
        destTo = dest.end;
        qsizetype q = spnl(dest.end);
        Scanned t;
        // A title counts only when white space parts it from the destination.
        if (q != dest.end) t = scanLinkTitle(s, q, &titleMemo);
        if (t.end >= 0) {
          hasTitle = true;
          title = t.value;
          q = spnl(t.end);
        }
        if (q < s.size() && s[q] == u')') {
          matched = true;
          destination = dest.value;
          extra.append(marker(startpos, startpos + 1));
          extra.append(marker(q, q + 1));
          end = q + 1;
        } else {
          // Without the closing ")" the title is forgotten, so that it cannot leak into a
          // reference link tried next.
          hasTitle = false;
          title.clear();
        }
      }
    }
    if (!matched) {
      QStringView label;
      const qsizetype labelEnd = scanLinkLabel(s, startpos);
      bool haveLabel = false;
      // More than two units means a label with something in it. For "[]" or no label the link's
      // own text is used, unless another bracket opened within it.
      if (labelEnd > startpos + 2) {
        label = s.mid(startpos + 1, labelEnd - startpos - 2);
        haveLabel = true;
      } else if (!opener.bracketAfter) {
        label = s.mid(opener.index + 1, closeBracket - opener.index - 1);
        haveLabel = true;
      }
      if (haveLabel && label.size() <= 999) {
        const QString key = normalizeLabel(label);
        const auto it = key.isEmpty() ? references.end() : references.find(key);
        if (it != references.end()) {
          matched = true;
          destination = it->destination;
          title = it->title;
          hasTitle = it->hasTitle;
          // For a bare "[text]" nothing follows, so `end` stays just past the "]"; a following
          // label, the empty "[]" included, is consumed and its brackets become markers.
          if (labelEnd > startpos) {
            extra.append(marker(startpos, startpos + 1));
            extra.append(marker(labelEnd - 1, labelEnd));
            end = labelEnd;
          }
        }
      }
    }
    if (!matched) {
      bracketTop = opener.previous;
      addText(pos, pos + 1);
      ++pos;
      return;
    }
    const Kind kind = opener.image ? Kind::Image : Kind::Link;
    const qsizetype openStart = tree.at(opener.node).start;
    const NodeId link = tree.add(kind, openStart, srcEnd(closeBracket, end));
    {
      Node &ln = tree.at(link);
      ln.markers.reserve(2 + extra.size());
      ln.attributes.reserve(1 + (hasTitle ? 1 : 0) + (opener.image ? 1 : 0));
      ln.markers.append({openStart, tree.at(opener.node).end});
      ln.markers.append(marker(closeBracket, closeBracket + 1));
      ln.markers.append(extra);
      std::sort(ln.markers.begin(), ln.markers.end(), [](const Range &a, const Range &b) { return a.start < b.start; });
      ln.attributes.append({QStringLiteral("destination"), destination});
      if (hasTitle) ln.attributes.append({QStringLiteral("title"), title});
    }
    // The opener's content runs to the end of the block's children, so all siblings after it move
    // into the link.
    NodeId tmp = tree.at(opener.node).next;
    while (tmp != kNoNode) {
      const NodeId next = tree.at(tmp).next;
      tree.unlink(tmp);
      tree.append(link, tmp);
      tmp = next;
    }
    append(link);
    // Runs after the move, so new emphasis nodes are built inside the link, and it clears the
    // delimiters opened there before outer text can pair with them.
    processEmphasis(opener.previousDelimiter);
    bracketTop = opener.previous;
    tree.unlink(opener.node);
    // In "[a [b](c) d](e)" the openers have numbers 0 and 1. Making the inner link sets the
    // threshold to 2, so the outer one is dead and its "]" becomes text: links do not nest.
    if (!opener.image) linkOpenersInactiveBelow = bracketSeq;
    if (opener.image) {
      // Read only once emphasis is settled, so delimiters it consumed do not show up in the
      // description.
      const QString description = tree.size() > 0 ? plainText(link) : QString();
      tree.at(link).attributes.append({QStringLiteral("description"), description});
    }
    Q_UNUSED(destFrom);
    Q_UNUSED(destTo);
    pos = end;
  }

  QString plainText(NodeId id) {
    QString out;
    NodeId cur = tree.at(id).firstChild;
    while (cur != kNoNode) {
      const Node &n = tree.at(cur);
      if (n.kind == Kind::Text) out += n.text;
      else if (n.kind == Kind::HardLineBreak) out += u'\n';
      // Raw HTML is not entered, so tags add nothing, while the text of code spans and nested
      // links is kept.
      if (n.firstChild != kNoNode && n.kind != Kind::RawHtml) {
        cur = n.firstChild;
        continue;
      }
      while (cur != kNoNode && cur != id && tree.at(cur).next == kNoNode) cur = tree.at(cur).parent;
      if (cur == id || cur == kNoNode) break;
      cur = tree.at(cur).next;
    }
    return out;
  }

  bool parseAutolink() {
    // An e-mail address is tried first, and success decides the "mailto:" prefix of the
    // destination; the shown text stays the address as written.
    qsizetype end = scanEmailAutolink(s, pos);
    bool email = end > 0;
    if (!email) end = scanUriAutolink(s, pos);
    if (end < 0) return false;
    const QString address = s.mid(pos + 1, end - pos - 2).toString();
    const NodeId a = addElement(Kind::Autolink, pos, end);
    tree.at(a).markers = {marker(pos, pos + 1), marker(end - 1, end)};
    tree.at(a).attributes.append({QStringLiteral("destination"), email ? QStringLiteral("mailto:") + address : address});
    const NodeId t = tree.addText(address, srcStart(pos + 1), srcEnd(pos + 1, end - 1));
    tree.append(a, t);
    append(a);
    pos = end;
    return true;
  }

  bool parseHtmlTag() {
    const qsizetype end = scanHtmlTag(s, pos, htmlMemo);
    if (end < 0) return false;
    const NodeId h = addElement(Kind::RawHtml, pos, end);
    const NodeId t = tree.addText(contentText(pos, end), srcStart(pos), srcEnd(pos, end));
    tree.append(h, t);
    append(h);
    pos = end;
    return true;
  }

  void parseEntity() {
    QString decoded;
    const qsizetype end = scanEntity(s, pos, &decoded);
    if (end < 0) {
      addText(pos, pos + 1);
      ++pos;
      return;
    }
    // "&amp;" gives one unit over a span of five, so the unequal lengths keep it out of mergeTexts
    // and linkEmails.
    addLiteral(decoded, pos, end);
    pos = end;
  }

  bool parseExtendedAutolink() {
    const char16_t c = s[pos].unicode();
    if (c != u'w' && c != u'h' && c != u'H' && c != u'f' && c != u'F') return false;
    if (!autolinkCandidate(pos)) return false;
    const QStringView d = s.mid(pos);
    const qsizetype end = bareAddressEnd(d);
    // A start that fits but has no valid domain is refused, and the caller takes it as plain text.
    if (end == 0) return false;
    const QString text = d.left(end).toString();
    // Only the destination gets the scheme; the node's text keeps what was typed.
    const QString destination = c == u'w' ? QStringLiteral("http://") + text : text;
    const NodeId a = addElement(Kind::AutolinkExtension, pos, pos + end);
    tree.at(a).attributes.append({QStringLiteral("destination"), destination});
    const NodeId t = tree.addText(text, srcStart(pos), srcEnd(pos, pos + end));
    tree.append(a, t);
    append(a);
    pos += end;
    return true;
  }

  // Bare e-mail addresses in the text that is not already inside a link.
  void linkEmails() {
    // Collected first and changed afterwards, since linkEmailsIn splits and unlinks the nodes the
    // walk stands on.
    std::vector<NodeId> texts;
    NodeId cur = tree.at(block).firstChild;
    while (cur != kNoNode) {
      const Node &n = tree.at(cur);
      const bool opaque = n.kind == Kind::Link || n.kind == Kind::Image || n.kind == Kind::Autolink ||
                          n.kind == Kind::AutolinkExtension || n.kind == Kind::CodeSpan || n.kind == Kind::RawHtml ||
                          n.kind == Kind::Math || n.kind == Kind::BackslashEscape;
      // Texts that differ in length from their source are passed over: positions inside them are
      // added to the node's start to get source ranges.
      if (n.kind == Kind::Text && n.text.contains(u'@') && n.text.size() == n.end - n.start) texts.push_back(cur);
      if (!opaque && n.firstChild != kNoNode) {
        cur = n.firstChild;
        continue;
      }
      while (cur != kNoNode && cur != block && tree.at(cur).next == kNoNode) cur = tree.at(cur).parent;
      if (cur == block || cur == kNoNode) break;
      cur = tree.at(cur).next;
    }
    for (NodeId t : texts) linkEmailsIn(t);
  }

  // Each round handles the first "@" from `offset`. A match splits the node into text before, link
  // and text after, and the search goes on in the last; a mismatch only moves `offset` past the
  // "@".
  void linkEmailsIn(NodeId textNode) {
    qsizetype offset = 0;
    NodeId node = textNode;
    for (int guard = 0; guard < 100000; ++guard) {
      // Holds the text on its own, as the node's text is replaced below while `data` still views
      // this one.
      const QString lit = tree.at(node).text;
      const qsizetype at = lit.indexOf(u'@', offset);
      if (at < 0) return;
      qsizetype rewind = 0;
      bool slash = false;
      while (rewind < at) {
        const char16_t c = lit[at - rewind - 1].unicode();
        if (isAsciiAlnum(c) || c == u'.' || c == u'+' || c == u'-' || c == u'_') {
          ++rewind;
          continue;
        }
        if (c == u'/') slash = true;
        break;
      }
      if (rewind == 0 || slash) {
        offset = at + 1;
        continue;
      }
      qsizetype linkEnd = 0;
      int ats = 0;
      int periods = 0;
      const QStringView data = QStringView(lit).mid(at);
      for (; linkEnd < data.size(); ++linkEnd) {
        const char16_t c = data[linkEnd].unicode();
        if (isAsciiAlnum(c)) continue;
        if (c == u'@') ++ats;
        else if (c == u'.' && linkEnd < data.size() - 1 && isAsciiAlnum(data[linkEnd + 1].unicode())) ++periods;
        else if (c != u'-' && c != u'_') break;
      }
      if (linkEnd < 2 || ats != 1 || periods == 0 ||
          (!isAsciiAlpha(data[linkEnd - 1].unicode()) && data[linkEnd - 1] != u'.')) {
        offset = at + 1;
        continue;
      }
      linkEnd = autolinkDelimiter(data, linkEnd);
      if (linkEnd == 0) {
        offset = at + 1;
        continue;
      }
      const qsizetype from = at - rewind;
      const qsizetype to = at + linkEnd;
      const qsizetype base = tree.at(node).start;
      const QString address = lit.mid(from, to - from);
      const NodeId link = tree.add(Kind::AutolinkExtension, base + from, base + to);
      tree.at(link).attributes.append({QStringLiteral("destination"), QStringLiteral("mailto:") + address});
      tree.append(link, tree.addText(address, base + from, base + to));
      const NodeId after = tree.addText(lit.mid(to), base + to, base + lit.size());
      {
        Node &n = tree.at(node);
        n.text = lit.left(from);
        n.end = base + from;
      }
      tree.insertAfter(node, link);
      tree.insertAfter(link, after);
      // Unlinked only now, because the node served as the anchor for inserting the link.
      if (from == 0) tree.unlink(node);
      if (to == lit.size()) {
        tree.unlink(after);
        return;
      }
      node = after;
      offset = 0;
    }
  }

  // "$…$" and "$$…$$" formulas.
  bool parseMath() {
    const qsizetype n = s.size();
    if (pos + 1 < n && s[pos + 1] == u'$') {
      bool content = false;
      for (qsizetype i = pos + 2; i < n; ++i) {
        const char16_t c = s[i].unicode();
        if (c == u'\\') {
          content = true;
          ++i;
          continue;
        }
        if (c == u'$' && i + 1 < n && s[i + 1] == u'$') {
          // "$$ $$" holds only white space and is no formula. An escaped unit counts as content,
          // and being skipped, "\$" cannot close.
          if (!content) return false;
          addMath(pos, 2, i);
          return true;
        }
        if (!isJsWhitespace(c)) content = true;
      }
      return false;
    }
    if (pos + 1 >= n) return false;
    auto ws = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
    if (ws(s[pos + 1].unicode())) return false;
    for (qsizetype i = pos + 1; i < n; ++i) {
      const char16_t c = s[i].unicode();
      if (ws(c)) {
        qsizetype j = i;
        while (j < n && ws(s[j].unicode())) ++j;
        // A closing "$" may not follow a blank, which keeps prices apart: in "$5 or $6" the second
        // "$" comes after a space and the whole try is given up.
        if (j < n && s[j] == u'$') return false;
        i = j - 1;
        continue;
      }
      if (c == u'$') {
        // Nor may a digit follow the closing "$": "$5-$10" stays text.
        if (i + 1 < n && isAsciiDigit(s[i + 1].unicode())) return false;
        addMath(pos, 1, i);
        return true;
      }
      if (c == u'\\') {
        // Inside "\text{…}" blanks and "$" have no say; braces are counted to find the end, with
        // escaped ones skipped. If it never closes, there is no formula.
        if (s.mid(i, 6) == u"\\text{") {
          int depth = 1;
          qsizetype j = i + 6;
          while (j < n && depth > 0) {
            if (s[j] == u'\\') j += 2;
            else {
              if (s[j] == u'{') ++depth;
              else if (s[j] == u'}') --depth;
              ++j;
            }
          }
          if (depth > 0) return false;
          // Left on the closing brace, as the loop's own step moves past it.
          i = j - 1;
        } else {
          ++i;
        }
      }
    }
    return false;
  }

  void addMath(qsizetype open, qsizetype width, qsizetype close) {
    const NodeId m = addElement(Kind::Math, open, close + width);
    tree.at(m).markers = {marker(open, open + width), marker(close, close + width)};
    const qsizetype from = open + width;
    if (close > from) {
      const NodeId t = tree.addText(contentText(from, close), srcStart(from), srcEnd(from, close));
      tree.append(m, t);
    }
    append(m);
    // With "$$x$$" at 0, open is 0, width 2 and close 3, so scanning resumes at 5.
    pos = close + width;
  }
};

// Working memory kept between leaves. It is defined after Impl because its members use Impl's
// nested types.
struct InlineParser::Storage {
  Impl::TriggerTable triggers{};
  std::vector<Impl::Delimiter> delims;
  std::vector<Impl::Bracket> brackets;
  std::vector<std::pair<qsizetype, qsizetype>> backtickRuns;
};

InlineParser::Impl::Impl(TreeBuilder &t, const ParseOptions &o, const ReferenceMap &r, const InlineSource &source,
                         NodeId parent, Storage &storage, TextArena &arena)
    : tree(t), options(o), references(r), triggers(storage.triggers), src(source), s(source.text), block(parent), delims(storage.delims),
      brackets(storage.brackets), texts(arena), backtickRuns(storage.backtickRuns) {
  // Clearing drops the last leaf's entries but keeps the capacity. The trigger table is left
  // alone, as it depends on the options and not on the leaf.
  delims.clear();
  brackets.clear();
  backtickRuns.clear();
}

InlineParser::InlineParser(TreeBuilder &tree, const ParseOptions &options, const ReferenceMap &references,
                           TextArena &texts)
    : m_tree(tree), m_options(options), m_references(references), m_texts(texts), m_storage(std::make_unique<Storage>()) {
  m_storage->triggers = Impl::triggerTable(options);
}

// Defaulted here, where Storage is complete, as the unique_ptr needs in order to delete it.
InlineParser::~InlineParser() = default;

// Appends to `parent`; empty content adds nothing. The borrowed vectors are cleared at each start,
// so one call must finish before the next begins on the same parser.
void InlineParser::parse(NodeId parent, const InlineSource &source) {
  if (source.text.isEmpty()) return;
  Impl impl(m_tree, m_options, m_references, source, parent, *m_storage, m_texts);
  impl.run();
}

}  // namespace tuvo::markdown
