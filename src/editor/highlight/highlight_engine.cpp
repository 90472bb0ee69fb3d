/*
 * Turns code into a tree of classed text by running a grammar as a stack of modes. Run::run asks
 * exec for the next match of the top mode's rules, and processLexeme hands it to the begin, end or
 * illegal handling, which answers how many units were consumed. Text waits in m_modeBuffer until
 * processBuffer writes it to the tree under the mode then on top, so text meant for the old mode
 * has to be flushed before the stack changes. Sub-languages are nested Run objects, and a fixed
 * one resumes with the modes its last stretch left open.
 */
#include "editor/highlight/highlight_engine.h"

#include "editor/highlight/grammar_callbacks.h"
#include "editor/highlight/grammar_set.h"

#include <QHash>
#include <QRegularExpressionMatch>

#include <optional>
#include <vector>

namespace tuvo::highlight {

using namespace Qt::StringLiterals;

namespace {

// A keyword found ten times in a run adds its relevance seven times; the later hits are still
// coloured.
constexpr int kMaxKeywordHits = 7;
// Subjects are made valid UTF-16 once, so that PCRE need not check them on every match
// (a check of the whole code per match made highlighting quadratic).
constexpr auto kUnchecked = QRegularExpression::DontCheckSubjectStringMatchOption;

// Copies only when the first lone half turns up: a null out means that nothing was replaced so
// far.
QString withoutLoneSurrogates(const QString &s) {
  const qsizetype n = s.size();
  QString out;
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = s[i];
    bool lone = false;
    if (c.isHighSurrogate()) {
      if (i + 1 < n && s[i + 1].isLowSurrogate()) {
        // Steps over the low half as well, or the next round would take it for a lone one.
        ++i;
        continue;
      }
      lone = true;
    } else if (c.isLowSurrogate()) {
      lone = true;
    }
    if (lone) {
      if (out.isNull()) out = s;
      out[i] = QChar::ReplacementCharacter;  // same length, so offsets hold
    }
  }
  return out.isNull() ? s : out;
}

// ASCII only, as \w is without Unicode properties: a letter such as é ends a word.
bool isWordChar(QChar c) {
  const char16_t u = c.unicode();
  return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_';
}

// A match may not start between the halves of a pair.
qsizetype pairSafe(const QString &s, qsizetype at) {
  // With a pair at offsets 3 and 4, a start at 4 becomes 5 while 3 stays as it is.
  return at > 0 && at < s.size() && s[at].isLowSurrogate() && s[at - 1].isHighSurrogate() ? at + 1 : at;
}
// Nested runs recurse on the call stack; from this depth on, sub-language text is added without
// classes.
constexpr int kMaxSubLanguageDepth = 12;
// Passing this count alone is no error: the count must also exceed three times the match offset.
// At iteration 100001 a match at 33333 throws, one at 33334 does not.
constexpr qint64 kMaxIterations = 100000;

// One match of a mode's combined matcher, seen from the rule that matched: group 0 is the
// rule's whole match and group k its own k-th group.
struct Lexeme {
  RuleType type = RuleType::begin;
  int mode = -1;  // the mode a begin rule enters
  // Counted from the matcher's first rule, not from the start of the mode's rule list.
  int position = 0;
  qsizetype index = 0;
  QRegularExpressionMatch match;
  // Number of the rule's wrapper group. In ((a)\2)|((b)(c)\5) the second rule has base 3, so its
  // own group 1 is group 4 of the match.
  int base = 0;

  [[nodiscard]] QString text() const { return match.captured(base); }
  [[nodiscard]] MatchGroup group(int k) const {
    // Keeps a group that took no part apart from one that matched empty text.
    if (!match.hasCaptured(base + k)) return std::nullopt;
    return match.captured(base + k);
  }
};

// Serves for one run: the tree is moved out at the end and no state is reset. It holds references
// to the grammar set and the grammar, so both must outlive it.
class Run {
public:
  Run(const GrammarSet &grammars, const Grammar &language, const QString &code, bool ignoreIllegals, int depth)
      : m_grammars(grammars), m_language(language), m_code(withoutLoneSurrogates(code)),
        m_ignoreIllegals(ignoreIllegals), m_depth(depth) {}

  // The continuation is the mode stack an earlier run of the same grammar ended with; null or
  // empty starts at the root.
  HighlightResult run(const std::vector<int> *continuation) {
    if (continuation && !continuation->empty()) {
      m_stack = *continuation;
    } else {
      m_stack = {m_language.root};
    }
    // Reopen the classes of a continued sub-language, outermost first.
    for (size_t i = 1; i < m_stack.size(); ++i) {
      const QString &scope = mode(m_stack[i]).scope;
      if (!scope.isEmpty()) m_tree.openNode(scope);
    }
    qsizetype index = 0;
    for (;;) {
      ++m_iterations;
      // doIgnore sets this flag when a match was refused but later rules remain; m_regexIndex then
      // keeps its value, so exec goes on with the rules after the refused one.
      if (m_resumeScanAtSamePosition) {
        m_resumeScanAtSamePosition = false;
      } else {
        m_regexIndex = 0;
      }
      std::optional<Lexeme> match = exec(index);
      if (!match) break;
      const QString before = m_code.mid(index, match->index - index);
      // May be 0, after a returned begin or end or a refused match; the next round then searches
      // from the same offset with another stack or a later first rule.
      const qsizetype processed = processLexeme(before, &*match);
      index = match->index + processed;
    }
    // Flushes the tail after the last match. Closing the nodes leaves m_stack alone, so stack()
    // still tells which modes were open.
    processLexeme(m_code.mid(index), nullptr);
    m_tree.closeAllNodes();
    HighlightResult result;
    result.language = m_language.name;
    result.tree = std::move(m_tree);
    result.relevance = m_relevance;
    return result;
  }

  [[nodiscard]] const std::vector<int> &stack() const { return m_stack; }

private:
  [[nodiscard]] const GrammarMode &mode(int id) const { return m_grammars.mode(id); }
  [[nodiscard]] int top() const { return m_stack.back(); }
  [[nodiscard]] const GrammarMode &topMode() const { return mode(top()); }

  [[nodiscard]] QString aliasOf(const QString &scope) const {
    const auto it = m_language.classNameAliases.constFind(scope);
    return it == m_language.classNameAliases.cend() ? scope : *it;
  }

  // The resumable multi-matcher: from rule m_regexIndex on, and when resuming, the full
  // matcher one unit later if the remaining rules do not match at the same place.
  std::optional<Lexeme> execMatcher(int firstRule, qsizetype from) {
    // Looked up once a run: the shared set takes a lock for every look-up.
    const quint64 key = (quint64(quint32(top())) << 32) | quint32(firstRule);
    // The key is the mode in the upper 32 bits and the first rule in the lower. A null matcher is
    // stored too, so it is not asked for again.
    auto cached = m_matchers.find(key);
    if (cached == m_matchers.end()) cached = m_matchers.insert(key, m_grammars.matcher(top(), firstRule));
    const ModeMatcher *matcher = *cached;
    // An offset equal to the size is still searched, because zero-width rules can match at the end
    // of the code.
    if (!matcher || from > m_code.size()) return std::nullopt;
    QRegularExpressionMatch m =
        matcher->regex.match(m_code, pairSafe(m_code, from), QRegularExpression::NormalMatch, kUnchecked);
    if (!m.hasMatch()) return std::nullopt;
    for (int i = 0; i < matcher->ruleGroups.size(); ++i) {
      const int group = matcher->ruleGroups[i];
      if (!m.hasCaptured(group)) continue;
      // ruleGroups counts from firstRule: with firstRule 2, entry 1 belongs to rule 3.
      const GrammarRule &rule = topMode().rules[matcher->firstRule + i];
      Lexeme lexeme;
      lexeme.type = rule.type;
      lexeme.mode = rule.mode;
      lexeme.position = i;
      lexeme.index = m.capturedStart(0);
      lexeme.base = group;
      lexeme.match = std::move(m);
      return lexeme;
    }
    return std::nullopt;
  }

  // When resuming, a match further on does not count, since an earlier rule may match before it.
  // With m_regexIndex 2 and lastIndex 10, a match at 10 is kept, while one at 14 is dropped for a
  // search with all rules from 11.
  std::optional<Lexeme> exec(qsizetype lastIndex) {
    std::optional<Lexeme> result = execMatcher(m_regexIndex, lastIndex);
    if (m_regexIndex != 0 && !(result && result->index == lastIndex)) result = execMatcher(0, lastIndex + 1);
    if (result) {
      m_regexIndex += result->position + 1;
      // doIgnore reads 0 as "no begin rule left to try here", so the index wraps once the last
      // begin rule has matched.
      if (m_regexIndex == topMode().beginCount) m_regexIndex = 0;
    }
    return result;
  }

  void emitKeyword(const QString &text, const QString &scope) {
    if (text.isEmpty()) return;
    m_tree.openNode(scope);
    m_tree.addText(text);
    m_tree.closeNode();
  }

  // Uses the keywords of the mode on top, so it must run before the stack changes. It leaves
  // m_modeBuffer as it is; callers clear it.
  void processKeywords() {
    const GrammarMode &m = topMode();
    if (m.keywords < 0) {
      m_tree.addText(m_modeBuffer);
      return;
    }
    const KeywordSet &keywords = m_grammars.keywordSet(m.keywords);
    // Single units are appended in places, so the buffer can hold half a pair although m_code does
    // not, and the match below does not check its subject.
    const QString buffer = withoutLoneSurrogates(m_modeBuffer);
    // Most grammars read keywords as \w+: scanned by hand, it saves a regex match a word.
    const bool plainWords = m.keywordPattern == u"\\w+" && !(m.unicode && m.caseInsensitive);
    const QRegularExpression *re = plainWords ? nullptr : &m_grammars.keywordRegex(top());
    qsizetype lastIndex = 0;
    QString buf;
    while (lastIndex <= buffer.size()) {
      qsizetype start = -1;
      qsizetype end = -1;
      if (plainWords) {
        start = lastIndex;
        while (start < buffer.size() && !isWordChar(buffer[start])) ++start;
        if (start == buffer.size()) break;
        end = start + 1;
        while (end < buffer.size() && isWordChar(buffer[end])) ++end;
      } else {
        const QRegularExpressionMatch match =
            re->match(buffer, pairSafe(buffer, lastIndex), QRegularExpression::NormalMatch, kUnchecked);
        if (!match.hasMatch()) break;
        start = match.capturedStart(0);
        end = match.capturedEnd(0);
      }
      const QString word0 = buffer.mid(start, end - start);
      buf += QStringView(buffer).mid(lastIndex, start - lastIndex);
      // Only the lookup is lower-cased; the tree gets word0 as written.
      const QString word = m_language.caseInsensitive ? word0.toLower() : word0;
      const auto it = keywords.constFind(word);
      if (it != keywords.cend()) {
        m_tree.addText(buf);
        buf.clear();
        const int hits = ++m_keywordHits[word];
        if (hits <= kMaxKeywordHits) m_relevance += it->relevance;
        // A scope with a leading underscore counts for relevance but gives no class, so the word
        // stays in the plain text around it.
        if (it->scope.startsWith(u'_')) {
          buf += word0;
        } else {
          emitKeyword(word0, aliasOf(it->scope));
        }
      } else {
        buf += word0;
      }
      lastIndex = end;
      if (end == start) {  // an empty keyword match would never move on
        // The unit stepped over goes into buf, or it would be missing from the tree: an empty
        // match at 4 copies unit 4 and goes on at 5.
        if (end < buffer.size()) buf += buffer[end];
        lastIndex = end + 1;
      }
    }
    if (lastIndex < buffer.size()) buf += QStringView(buffer).mid(lastIndex);
    m_tree.addText(buf);
  }

  void processSubLanguage() {
    if (m_modeBuffer.isEmpty()) return;
    const GrammarMode &m = topMode();
    HighlightResult result;
    bool named = false;
    if (!m.subLanguageIsList) {
      const QString &name = m.subLanguages.value(0);
      const Grammar *sub = m_grammars.byName(name);
      // An unknown name or too deep a nesting keeps the text, without a node or relevance.
      if (!sub || m_depth >= kMaxSubLanguageDepth) {
        m_tree.addText(m_modeBuffer);
        return;
      }
      const auto it = m_continuations.constFind(name);
      // Illegals are ignored here, so an illegal lexeme in the inner code becomes text instead of
      // ending the outer run. The insert comes after the run because it may invalidate the
      // iterator.
      Run run(m_grammars, *sub, m_modeBuffer, true, m_depth + 1);
      result = run.run(it == m_continuations.cend() ? nullptr : &*it);
      m_continuations.insert(name, run.stack());
      named = true;
    } else {
      result = highlightAuto(m.subLanguages);
      named = !result.language.isEmpty();
    }
    if (m.relevance > 0) m_relevance += result.relevance;
    m_tree.addSubtree(named ? u"language:"_s + result.language : QString(), result.tree);
  }

  // Plain text with relevance 0 is the starting best. An empty subset means all grammars.
  HighlightResult highlightAuto(const QStringList &subset) {
    HighlightResult best;
    best.tree.addText(m_modeBuffer);
    if (m_depth >= kMaxSubLanguageDepth) return best;
    QStringList names = subset;
    if (names.isEmpty()) {
      for (const auto &g : m_grammars.grammars()) names.append(g.name);
    }
    for (const auto &name : names) {
      const Grammar *g = m_grammars.lookup(name);
      if (!g || g->disableAutodetect) continue;
      HighlightResult r;
      try {
        Run run(m_grammars, *g, m_modeBuffer, false, m_depth + 1);
        r = run.run(nullptr);
        // Replaces the grammar's own name with the one listed, which may be an alias and ends up
        // in the "language:" class.
        r.language = name;
      } catch (const HighlightError &) {
        continue;  // scores nothing, so never beats plain text
      }
      // Strictly greater, so a tie keeps the earlier name: of relevances 3, 5 and 5 the second
      // wins.
      if (r.relevance > best.relevance) best = std::move(r);
    }
    return best;
  }

  void processBuffer() {
    if (topMode().hasSubLanguage) {
      processSubLanguage();
    } else {
      processKeywords();
    }
    m_modeBuffer.clear();
  }

  // Overwrites m_modeBuffer to pass unclassed groups to processKeywords, so anything still needed
  // there must be flushed before the call.
  void emitMultiClass(const ScopeSpec &scope, const Lexeme &match) {
    for (const auto &[group, klass] : scope.multi) {
      const MatchGroup text = match.group(group);
      if (!klass.isEmpty()) {
        if (!text) {
          // A group that took no part still gets an empty node, which emitKeyword would leave out.
          m_tree.openNode(aliasOf(klass));
          m_tree.closeNode();
        } else {
          emitKeyword(*text, aliasOf(klass));
        }
      } else if (text) {
        m_modeBuffer = *text;
        processKeywords();
        m_modeBuffer.clear();
      }
    }
  }

  // The node opens before the begin text is written, so that text lies inside it. The push comes
  // last, so unclassed groups are read with the keywords of the mode still on top.
  void startNewMode(int id, const Lexeme &match) {
    const GrammarMode &m = mode(id);
    if (!m.scope.isEmpty()) m_tree.openNode(aliasOf(m.scope));
    if (m.beginScope.present) {
      if (!m.beginScope.wrap.isNull()) {
        emitKeyword(m_modeBuffer, aliasOf(m.beginScope.wrap));
        m_modeBuffer.clear();
      } else {
        emitMultiClass(m.beginScope, match);
        m_modeBuffer.clear();
      }
    }
    m_stack.push_back(id);
  }

  // True means that the match does not count. The begin and end callbacks of a mode share one slot
  // by mode id, which is how an end can be compared with what its begin stored.
  bool runCallback(GrammarCallback callback, int modeId, const Lexeme &match) {
    CallbackMatch view{match.index, match.text(), m_code, [&match](int k) { return match.group(k); }};
    return grammarCallbackIgnores(callback, view, m_callbackData[modeId]);
  }

  // The stack index of the mode that this end match closes, or -1.
  int endOfMode(int i, const Lexeme &match) {
    while (i >= 0) {
      const int id = m_stack[size_t(i)];
      const GrammarMode &m = mode(id);
      bool matched = false;
      if (!m.end.isNull()) {
        const QRegularExpression &re = m_grammars.endRegex(id);
        // The pattern runs on the slice starting at the match, so ^ holds there and a lookbehind
        // sees nothing earlier.
        matched = re.match(QStringView(m_code).mid(match.index), 0, QRegularExpression::NormalMatch,
                           QRegularExpression::AnchorAtOffsetMatchOption | kUnchecked)
                      .hasMatch();
      }
      if (matched && m.onEnd != GrammarCallback::none && runCallback(m.onEnd, id, match)) matched = false;
      // With modes root, A, B on the stack and only B marked endsParent, an end of B yields index
      // 1, so A closes with it.
      if (matched) {
        while (i > 0 && mode(m_stack[size_t(i)]).endsParent) --i;
        return i;
      }
      if (!m.endsWithParent) return -1;
      --i;
    }
    return -1;
  }

  // With no begin rule left, one unit becomes text and the scan moves on; otherwise nothing is
  // consumed and the remaining rules get their turn at this place.
  qsizetype doIgnore(const QString &lexeme, qsizetype index) {
    if (m_regexIndex == 0) {
      m_modeBuffer += lexeme.isEmpty() ? m_code.mid(index, 1) : lexeme.left(1);
      return 1;
    }
    m_resumeScanAtSamePosition = true;
    return 0;
  }

  qsizetype doBeginMatch(const Lexeme &match) {
    const QString lexeme = match.text();
    const GrammarMode &m = mode(match.mode);
    // Asked before the buffer, tree or stack is touched, so a refused begin leaves no trace in
    // them.
    for (const GrammarCallback cb : {m.beforeBegin, m.onBegin}) {
      if (cb == GrammarCallback::none) continue;
      if (runCallback(cb, match.mode, match)) return doIgnore(lexeme, match.index);
    }
    if (m.skip) {
      m_modeBuffer += lexeme;
    } else {
      // For "x(" with "(" as the begin, the old mode normally gets "x" and the new one "(";
      // excludeBegin gives the old mode "x(", and returnBegin leaves "(" to be scanned again.
      if (m.excludeBegin) m_modeBuffer += lexeme;
      processBuffer();
      if (!m.returnBegin && !m.excludeBegin) m_modeBuffer = lexeme;
    }
    startNewMode(match.mode, match);
    return m.returnBegin ? 0 : lexeme.size();
  }

  // -1 when the end did not hold.
  qsizetype doEndMatch(const Lexeme &match) {
    const QString lexeme = match.text();
    const int endIndex = endOfMode(int(m_stack.size()) - 1, match);
    if (endIndex < 0) return -1;
    // The flags of the innermost mode decide where the end text goes, even when the end belongs to
    // a mode further down.
    const GrammarMode &origin = topMode();
    if (origin.endScope.present && !origin.endScope.wrap.isNull()) {
      processBuffer();
      emitKeyword(lexeme, origin.endScope.wrap);
    } else if (origin.endScope.present) {
      processBuffer();
      emitMultiClass(origin.endScope, match);
    } else if (origin.skip) {
      m_modeBuffer += lexeme;
    } else {
      if (!(origin.returnEnd || origin.excludeEnd)) m_modeBuffer += lexeme;
      processBuffer();
      if (origin.excludeEnd) m_modeBuffer = lexeme;
    }
    const bool returnEnd = origin.returnEnd;
    const int endMode = m_stack[size_t(endIndex)];
    do {
      const GrammarMode &t = topMode();
      if (!t.scope.isEmpty()) m_tree.closeNode();
      // Relevance is added on closing, so a mode still open at the end of the code adds none. With
      // four modes and endIndex 2, two are popped.
      if (!t.skip && !t.hasSubLanguage) m_relevance += t.relevance;
      m_stack.pop_back();
    } while (m_stack.size() > size_t(endIndex) && !m_stack.empty());
    if (m_stack.empty()) m_stack.push_back(m_language.root);  // the root never ends
    // The follow-up mode takes the stack place of the one that ended.
    if (mode(endMode).starts >= 0) startNewMode(mode(endMode).starts, match);
    return returnEnd ? 0 : lexeme.size();
  }

  qsizetype processLexeme(const QString &textBeforeMatch, const Lexeme *match) {
    m_modeBuffer += textBeforeMatch;
    if (!match) {
      processBuffer();
      return 0;
    }
    const QString lexeme = match->text();
    // A zero-width end right where a begin matched: step over one unit.
    if (m_lastMatchValid && m_lastMatchType == RuleType::begin && match->type == RuleType::end &&
        m_lastMatchIndex == match->index && lexeme.isEmpty()) {
      // At the end of the code this adds nothing, and the returned 1 moves the offset past the
      // size, which stops the loop.
      m_modeBuffer += m_code.mid(match->index, 1);
      return 1;
    }
    m_lastMatchValid = true;
    m_lastMatchType = match->type;
    m_lastMatchIndex = match->index;
    // Checked before begins too: a mode that re-enters itself without consuming anything
    // would otherwise never stop.
    if (m_iterations > kMaxIterations && m_iterations > match->index * 3)
      throw HighlightError("potential infinite loop, way more iterations than matches");

    if (match->type == RuleType::begin) return doBeginMatch(*match);
    if (match->type == RuleType::illegal && !m_ignoreIllegals)
      throw HighlightError("illegal lexeme \"" + lexeme.left(40).toStdString() + "\"");
    if (match->type == RuleType::end) {
      const qsizetype processed = doEndMatch(*match);
      if (processed >= 0) return processed;
    }
    if (match->type == RuleType::illegal && lexeme.isEmpty()) {
      if (match->index != m_code.size()) m_modeBuffer += u'\n';
      return 1;
    }
    // Reached by an end that did not hold and by an ignored illegal: both are kept as ordinary
    // text.
    m_modeBuffer += lexeme;
    return lexeme.size();
  }

  const GrammarSet &m_grammars;
  const Grammar &m_language;
  const QString m_code;
  const bool m_ignoreIllegals;
  const int m_depth;

  std::vector<int> m_stack;
  HighlightTree m_tree;
  QString m_modeBuffer;
  double m_relevance = 0;
  QHash<QString, int> m_keywordHits;
  QHash<int, MatchGroup> m_callbackData;
  QHash<QString, std::vector<int>> m_continuations;
  // Borrowed pointers: the matchers belong to the grammar set.
  QHash<quint64, const ModeMatcher *> m_matchers;
  qint64 m_iterations = 0;
  int m_regexIndex = 0;
  bool m_resumeScanAtSamePosition = false;
  bool m_lastMatchValid = false;
  RuleType m_lastMatchType = RuleType::begin;
  qsizetype m_lastMatchIndex = 0;
};

}  // namespace

// Each call has its own Run, so no state passes from one highlight to the next.
HighlightResult HighlightEngine::highlight(const Grammar &grammar, const QString &code, bool ignoreIllegals) const {
  Run run(m_grammars, grammar, code, ignoreIllegals, 0);
  return run.run(nullptr);
}

}  // namespace tuvo::highlight
