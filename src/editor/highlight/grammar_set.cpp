/*
 * Loads the grammars from JSON into tables that refer to each other by index, and compiles their
 * patterns only when a mode first needs them. Keyword sets are read before modes and modes before
 * languages, since the later tables check their indices against the earlier ones. Compiled
 * patterns are built under m_lock and then kept, so the references and pointers handed out stay
 * usable after the lock is released, for as long as the set lives.
 */
#include "editor/highlight/grammar_set.h"

#include "core/json/json.h"
#include "core/log.h"

#include <QFile>
#include <QMutexLocker>

#include <stdexcept>

namespace tuvo::highlight {

using namespace Qt::StringLiterals;

// The patterns of one mode, built on first use. A matcher slot stays null until a search starting
// at that rule is asked for.
struct GrammarSet::Compiled {
  QRegularExpression end;
  QRegularExpression keyword;
  std::vector<std::unique_ptr<ModeMatcher>> matchers;  // by first rule
};

namespace {

// Patterns are read with ANYCRLF so that "$", "^" and "." treat "\r" as a line end, as
// JavaScript does.
QString withLineEnds(const QString &source) { return u"(*ANYCRLF)"_s + source; }

// optimize() makes the compilation happen here rather than at the first match. An invalid pattern
// is logged and still returned, so one bad pattern does not stop the rest of the set from working.
QRegularExpression compileRegex(const QString &source, QRegularExpression::PatternOptions options) {
  QRegularExpression re(withLineEnds(source), options);
  re.optimize();
  if (!re.isValid())
    logFailure(u"could not compile a grammar pattern: "_s, re.errorString() + u" in "_s + source.left(200));
  return re;
}

// An unknown name throws, which fails the whole load instead of quietly running a mode without its
// callback.
GrammarCallback callbackFrom(QStringView name) {
  if (name.isEmpty()) return GrammarCallback::none;
  if (name == u"beginMatchStore") return GrammarCallback::beginMatchStore;
  if (name == u"beginMatchStoreEither") return GrammarCallback::beginMatchStoreEither;
  if (name == u"beginMatchCompare") return GrammarCallback::beginMatchCompare;
  if (name == u"atStartOnly") return GrammarCallback::atStartOnly;
  if (name == u"skipIfHasPrecedingDot") return GrammarCallback::skipIfHasPrecedingDot;
  if (name == u"jsxOpeningTag") return GrammarCallback::jsxOpeningTag;
  throw std::runtime_error("unknown grammar callback " + name.toString().toStdString());
}

// Anything but an object leaves `present` false. In `multi`, a group whose second item is not a
// string is kept with a null scope.
ScopeSpec scopeFrom(const json::Value &v) {
  ScopeSpec spec;
  if (!v.isObject()) return spec;
  spec.present = true;
  if (const auto *wrap = v.toObject().find(u"wrap")) spec.wrap = wrap->toString();
  if (const auto *multi = v.toObject().find(u"multi")) {
    for (const auto &pair : multi->toArray()) {
      const auto &a = pair.toArray();
      if (a.size() != 2) throw std::runtime_error("bad scope group");
      spec.multi.append({int(a[0].toInt()), a[1].isString() ? a[1].toString() : QString()});
    }
  }
  return spec;
}

// Accepts 0 to count - 1. The keyword, mode and root indices in the data pass through here, so
// they can be used as subscripts later without another check.
int checkedIndex(const json::Value &v, size_t count) {
  const qint64 i = v.toInt(-1);
  if (i < 0 || size_t(i) >= count) throw std::runtime_error("grammar index out of range");
  return int(i);
}

}  // namespace

// Shared by the end, keyword and joined patterns and by invalidPatterns(), so that check compiles
// a source with the same options as real use.
QRegularExpression::PatternOptions patternOptions(const GrammarMode &mode) {
  QRegularExpression::PatternOptions options = QRegularExpression::MultilineOption;
  if (mode.caseInsensitive) options |= QRegularExpression::CaseInsensitiveOption;
  return options;
}

// Wraps each source in a capturing group of its own, so the group that took part tells which
// source matched. Joining "(a)\1" and "(b)\1" with "|" gives "((a)\2)|((b)\4)".
QString joinRules(const QStringList &sources, QStringView separator) {
  // Mirrors the highlighter's own join: scan each source for classes, groups and escapes;
  // count capturing groups and shift numeric back-references by the groups before them.
  QString out;
  int captures = 0;
  for (qsizetype r = 0; r < sources.size(); ++r) {
    if (r > 0) out += separator;
    // The wrapping group is counted before the offset is taken, because it stands in front of the
    // source's own groups: the first source is shifted by 1, not 0.
    ++captures;
    const int offset = captures;
    const QString &re = sources[r];
    out += u'(';
    const qsizetype n = re.size();
    qsizetype i = 0;
    while (i < n) {
      const QChar c = re[i];
      // A closed class is copied whole, so that a "(" inside it, as in "[(]", is not counted as a
      // group.
      if (c == u'[') {
        qsizetype j = i + 1;
        bool closed = false;
        while (j < n) {
          // An escaped character is stepped over as a pair, so "\]" does not end the class.
          if (re[j] == u'\\' && j + 1 < n && re[j + 1] != u'\n' && re[j + 1] != u'\r') {
            j += 2;
          } else if (re[j] == u']') {
            closed = true;
            break;
          } else if (re[j] == u'\\') {
            break;
          } else {
            ++j;
          }
        }
        if (closed) {
          out += QStringView(re).mid(i, j + 1 - i);
          i = j + 1;
          continue;
        }
        // With no closing bracket only the "[" is copied, and what follows is scanned as ordinary
        // pattern text.
        out += c;
        ++i;
        continue;
      }
      if (c == u'(') {
        // "(?<name>" captures and must be counted, while the lookbehinds "(?<=" and "(?<!" do not
        // and fall through to the plain "(?" case.
        if (i + 2 < n && re[i + 1] == u'?' && re[i + 2] == u'<' && i + 3 < n && re[i + 3] != u'=' &&
            re[i + 3] != u'!') {
          const qsizetype close = re.indexOf(u'>', i + 3);
          if (close > i + 3) {
            out += QStringView(re).mid(i, close + 1 - i);
            i = close + 1;
            ++captures;
            continue;
          }
        }
        if (i + 2 < n && re[i + 1] == u'?' && re[i + 2] == u'\'') {
          const qsizetype close = re.indexOf(u'\'', i + 3);
          if (close > i + 3) {
            out += QStringView(re).mid(i, close + 1 - i);
            i = close + 1;
            ++captures;
            continue;
          }
        }
        // Forms such as "(?:" and "(?=" capture nothing, so the count stays as it is.
        if (i + 1 < n && re[i + 1] == u'?') {
          out += u"(?";
          i += 2;
        } else {
          out += u'(';
          ++i;
          ++captures;
        }
        continue;
      }
      if (c == u'\\' && i + 1 < n) {
        if (re[i + 1] >= u'1' && re[i + 1] <= u'9') {
          // Takes all the ASCII digits that follow, so "\12" is shifted as 12 and not as 1 with a
          // 2 behind it.
          qsizetype j = i + 2;
          while (j < n && re[j].isDigit() && re[j].unicode() < 128) ++j;
          const int number = QStringView(re).mid(i + 1, j - i - 1).toInt();
          out += u'\\' + QString::number(number + offset);
          i = j;
          continue;
        }
        if (re[i + 1] != u'\n' && re[i + 1] != u'\r') {
          // Any other escape is copied as a pair, so the bracket of "\(" is not taken for a group.
          out += QStringView(re).mid(i, 2);
          i += 2;
          continue;
        }
      }
      out += c;
      ++i;
    }
    out += u')';
  }
  return out;
}

// Throws when an entry has the wrong shape, an index is out of range or there is no language at
// all, so a set that was built has at least one grammar.
GrammarSet::GrammarSet(const QByteArray &jsonText) {
  const json::Value root = json::parseUtf8(jsonText);
  m_version = root[u"version"].toString();
  // Keep each member alive while iterating: operator[] returns a value.
  const json::Value keywordSets = root[u"keywordSets"];
  const json::Value modesValue = root[u"modes"];
  const json::Value languages = root[u"languages"];
  for (const auto &setValue : keywordSets.toArray()) {
    KeywordSet set;
    for (const auto &[word, entry] : setValue.toObject()) {
      const auto &pair = entry.toArray();
      if (pair.size() != 2) throw std::runtime_error("bad keyword entry");
      set.insert(word, KeywordEntry{pair[0].toString(), pair[1].toDouble(1)});
    }
    m_keywordSets.push_back(std::move(set));
  }
  const auto &modes = modesValue.toArray();
  // Sized before the loop, and indices are checked against the full count, so a rule or `starts`
  // may name a mode that is read later, or its own.
  m_modes.resize(size_t(modes.size()));
  for (qsizetype id = 0; id < modes.size(); ++id) {
    const auto &o = modes[id];
    GrammarMode &m = m_modes[size_t(id)];
    if (o[u"scope"].isString()) m.scope = o[u"scope"].toString();
    m.beginScope = scopeFrom(o[u"beginScope"]);
    m.endScope = scopeFrom(o[u"endScope"]);
    // Stays unset when the data has no string here; compiled() builds an end pattern only for an
    // end that is not null.
    if (o[u"end"].isString()) m.end = o[u"end"].toString();
    if (!o[u"keywords"].isNull()) m.keywords = checkedIndex(o[u"keywords"], m_keywordSets.size());
    m.keywordPattern = o[u"keywordPattern"].toString(u"\\w+"_s);
    const QString flags = o[u"flags"].toString();
    m.caseInsensitive = flags.contains(u'i');
    m.unicode = flags.contains(u'u');
    const json::Value rules = o[u"rules"];
    for (const auto &ruleValue : rules.toArray()) {
      const auto &a = ruleValue.toArray();
      if (a.size() < 3) throw std::runtime_error("bad grammar rule");
      GrammarRule rule;
      const QStringView type = a[0].stringView();
      // Any type other than "begin" and "end" is taken as illegal.
      rule.type = type == u"begin" ? RuleType::begin : type == u"end" ? RuleType::end : RuleType::illegal;
      rule.source = a[1].toString();
      rule.groups = int(a[2].toInt());
      if (rule.type == RuleType::begin) {
        if (a.size() < 4) throw std::runtime_error("begin rule without mode");
        rule.mode = checkedIndex(a[3], size_t(modes.size()));
        ++m.beginCount;
      }
      m.rules.append(rule);
    }
    m.relevance = o[u"relevance"].toDouble(1);
    m.returnBegin = o[u"returnBegin"].toBool();
    m.returnEnd = o[u"returnEnd"].toBool();
    m.excludeBegin = o[u"excludeBegin"].toBool();
    m.excludeEnd = o[u"excludeEnd"].toBool();
    m.skip = o[u"skip"].toBool();
    m.endsWithParent = o[u"endsWithParent"].toBool();
    m.endsParent = o[u"endsParent"].toBool();
    const json::Value sub = o[u"subLanguage"];
    if (sub.isString()) {
      m.hasSubLanguage = true;
      m.subLanguages = {sub.toString()};
    } else if (sub.isArray()) {
      m.hasSubLanguage = true;
      // Keeps a list of one name distinct from a single name, which `subLanguages` alone could not
      // show.
      m.subLanguageIsList = true;
      for (const auto &name : sub.toArray()) m.subLanguages.append(name.toString());
    }
    if (!o[u"starts"].isNull()) m.starts = checkedIndex(o[u"starts"], size_t(modes.size()));
    m.onBegin = callbackFrom(o[u"onBegin"].stringView());
    m.onEnd = callbackFrom(o[u"onEnd"].stringView());
    m.beforeBegin = callbackFrom(o[u"beforeBegin"].stringView());
  }
  for (const auto &g : languages.toArray()) {
    Grammar grammar;
    grammar.name = g[u"name"].toString();
    const json::Value aliases = g[u"aliases"];
    for (const auto &alias : aliases.toArray()) grammar.aliases.append(alias.toString());
    grammar.root = checkedIndex(g[u"root"], m_modes.size());
    grammar.disableAutodetect = g[u"disableAutodetect"].toBool();
    grammar.caseInsensitive = g[u"caseInsensitive"].toBool();
    const json::Value classAliases = g[u"classNameAliases"];
    for (const auto &[from, to] : classAliases.toObject()) grammar.classNameAliases.insert(from, to.toString());
    // An index rather than a pointer, because m_grammars is still growing and may move its items.
    m_byName.insert(grammar.name, int(m_grammars.size()));
    // Stored in lower case to suit lookup(). When two languages claim one alias, the later one
    // gets it.
    for (const auto &alias : grammar.aliases) m_aliases.insert(alias.toLower(), grammar.name);
    m_grammars.append(grammar);
  }
  if (m_grammars.isEmpty()) throw std::runtime_error("no grammars");
  // One empty slot per mode. The vector is not resized after this, and compiled() fills the slots
  // in place.
  m_compiled.resize(m_modes.size());
}

GrammarSet::~GrammarSet() = default;

const GrammarSet &GrammarSet::shared() {
  // The language runs this once even when several threads arrive together, and the others wait. If
  // it throws, the next call tries again. The set is never deleted, so references to it hold until
  // the process ends.
  static const GrammarSet *const kShared = [] {
    QFile file(u":/highlight/grammars.json"_s);
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("the grammar data is missing from this build");
    auto *set = new GrammarSet(file.readAll());
    // Fences often say "shell" or "zsh" for shell sessions.
    set->addAlias(u"zsh"_s, u"bash"_s);
    set->addAlias(u"shell"_s, u"bash"_s);
    return set;
  }();
  return *kShared;
}

const Grammar *GrammarSet::byName(const QString &name) const {
  const auto it = m_byName.constFind(name);
  return it == m_byName.cend() ? nullptr : &m_grammars[*it];
}

// Names are tried before aliases, so an alias cannot hide a language. An alias whose target is not
// in the set gives null.
const Grammar *GrammarSet::lookup(QStringView name) const {
  const QString lower = name.toString().toLower();
  if (const Grammar *g = byName(lower)) return g;
  const auto it = m_aliases.constFind(lower);
  return it == m_aliases.cend() ? nullptr : byName(*it);
}

// Replaces an existing alias. It takes no lock and lookup() reads the same table without one, so
// add aliases before other threads use the set.
void GrammarSet::addAlias(const QString &alias, const QString &name) { m_aliases.insert(alias.toLower(), name); }

GrammarSet::Compiled &GrammarSet::compiled(int mode) const {
  // Callers hold m_lock.
  auto &slot = m_compiled[size_t(mode)];
  if (!slot) {
    slot = std::make_unique<Compiled>();
    const GrammarMode &m = m_modes[size_t(mode)];
    if (!m.end.isNull()) slot->end = compileRegex(m.end, patternOptions(m));
    slot->keyword = compileRegex(m.keywordPattern, patternOptions(m));
  }
  return *slot;
}

// For a mode without an end this is the default, empty pattern, which matches anywhere, so look at
// the mode's `end` first.
const QRegularExpression &GrammarSet::endRegex(int mode) const {
  QMutexLocker lock(&m_lock);
  return compiled(mode).end;
}

const QRegularExpression &GrammarSet::keywordRegex(int mode) const {
  QMutexLocker lock(&m_lock);
  return compiled(mode).keyword;
}

// Gives one pattern for the rules from `firstRule` to the last, which lets a search go on with the
// later rules only. Null when no rule has that index, as in a mode without rules.
const ModeMatcher *GrammarSet::matcher(int mode, int firstRule) const {
  const GrammarMode &m = m_modes[size_t(mode)];
  if (firstRule < 0 || firstRule >= m.rules.size()) return nullptr;
  QMutexLocker lock(&m_lock);
  auto &matchers = compiled(mode).matchers;
  // Growing the vector moves the owning pointers but not the matchers they own, so matchers handed
  // out earlier stay valid.
  if (matchers.size() <= size_t(firstRule)) matchers.resize(size_t(firstRule) + 1);
  auto &slot = matchers[size_t(firstRule)];
  if (!slot) {
    slot = std::make_unique<ModeMatcher>();
    slot->firstRule = firstRule;
    QStringList sources;
    int group = 1;
    for (qsizetype r = firstRule; r < m.rules.size(); ++r) {
      sources.append(m.rules[r].source);
      slot->ruleGroups.append(group);
      // The extra 1 is the group joinRules() wraps around each source. Rules with 0, 2 and 1
      // groups of their own start at groups 1, 2 and 5. `groups` must equal the real number of
      // capturing groups in the source, or every later rule is read from the wrong group.
      group += m.rules[r].groups + 1;
    }
    slot->regex = compileRegex(joinRules(sources, u"|"), patternOptions(m));
  }
  return slot.get();
}

// Compiles each source on its own, so a bad one is reported with its mode and not lost in a joined
// pattern. It leaves the compiled slots alone and needs no lock.
QStringList GrammarSet::invalidPatterns() const {
  QStringList bad;
  for (int id = 0; id < modeCount(); ++id) {
    const GrammarMode &m = m_modes[size_t(id)];
    QStringList sources;
    for (const auto &rule : m.rules) sources.append(rule.source);
    if (!m.end.isNull()) sources.append(m.end);
    sources.append(m.keywordPattern);
    for (const auto &source : sources) {
      const QRegularExpression re(withLineEnds(source), patternOptions(m));
      if (!re.isValid()) bad.append(QString::number(id) + u": "_s + re.errorString() + u" in "_s + source.left(120));
    }
  }
  return bad;
}

}  // namespace tuvo::highlight
