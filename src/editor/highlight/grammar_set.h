#pragma once

#include <QHash>
#include <QList>
#include <QMutex>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

// The compiled grammars exported from the highlighter package (export_grammars.js): modes
// with their rules as PCRE sources, keywords and scopes. Immutable after loading except
// for the regexes, which are compiled on first use under a lock.
namespace tuvo::highlight {

// The hand-written forms of the few callbacks the grammars carry.
enum class GrammarCallback : quint8 {
  none,
  beginMatchStore,        // remember group 1 of the begin match
  beginMatchStoreEither,  // group 1 when non-empty, else group 2
  beginMatchCompare,      // the end only counts when group 1 equals what was remembered
  atStartOnly,            // the begin only counts at offset 0 of the code
  skipIfHasPrecedingDot,  // a keyword begin right after "." is a member, not a keyword
  jsxOpeningTag,          // "<name" that reads as a type parameter rather than a tag
};

// beginScope / endScope: one class for the whole match, or one per top-level group.
struct ScopeSpec {
  bool present = false;
  QString wrap;                         // null unless one class wraps the match
  QList<std::pair<int, QString>> multi;  // group number, class (null: keywords only)
};

enum class RuleType : quint8 { begin, end, illegal };

struct GrammarRule {
  RuleType type = RuleType::begin;
  QString source;
  int groups = 0;
  int mode = -1;  // the mode a begin rule enters
};

struct KeywordEntry {
  QString scope;
  double relevance = 1;
};
using KeywordSet = QHash<QString, KeywordEntry>;

struct GrammarMode {
  QString scope;  // null when the mode has no class
  ScopeSpec beginScope;
  ScopeSpec endScope;
  QString end;  // null without an own end
  int keywords = -1;
  QString keywordPattern;
  QList<GrammarRule> rules;
  int beginCount = 0;
  double relevance = 1;
  bool caseInsensitive = false;
  bool unicode = false;
  bool returnBegin = false;
  bool returnEnd = false;
  bool excludeBegin = false;
  bool excludeEnd = false;
  bool skip = false;
  bool endsWithParent = false;
  bool endsParent = false;
  bool hasSubLanguage = false;
  bool subLanguageIsList = false;
  QStringList subLanguages;  // one name unless subLanguageIsList
  int starts = -1;
  GrammarCallback onBegin = GrammarCallback::none;
  GrammarCallback onEnd = GrammarCallback::none;
  GrammarCallback beforeBegin = GrammarCallback::none;
};

struct Grammar {
  QString name;
  QStringList aliases;
  int root = -1;
  bool disableAutodetect = false;
  bool caseInsensitive = false;
  QHash<QString, QString> classNameAliases;
};

// All begin, end and illegal rules of a mode from one rule on, joined into one alternation
// whose top-level groups tell which rule matched.
struct ModeMatcher {
  QRegularExpression regex;
  int firstRule = 0;
  QList<int> ruleGroups;  // group number of each rule's wrapper, from firstRule on
};

class GrammarSet {
public:
  // Reads the exported JSON text; throws std::runtime_error when it is not usable.
  explicit GrammarSet(const QByteArray &json);
  GrammarSet(const GrammarSet &) = delete;
  GrammarSet &operator=(const GrammarSet &) = delete;
  ~GrammarSet();

  // The grammars of the application, loaded from the resource on first use; throws when
  // the build carried no grammar data.
  [[nodiscard]] static const GrammarSet &shared();

  [[nodiscard]] QString version() const { return m_version; }
  [[nodiscard]] const QList<Grammar> &grammars() const { return m_grammars; }
  // By registered name only, as sub-language names are looked up.
  [[nodiscard]] const Grammar *byName(const QString &name) const;
  // Lower-cased name, then the alias table.
  [[nodiscard]] const Grammar *lookup(QStringView name) const;
  void addAlias(const QString &alias, const QString &name);

  [[nodiscard]] const GrammarMode &mode(int id) const { return m_modes[size_t(id)]; }
  [[nodiscard]] const KeywordSet &keywordSet(int id) const { return m_keywordSets[size_t(id)]; }
  [[nodiscard]] int modeCount() const { return int(m_modes.size()); }

  [[nodiscard]] const QRegularExpression &endRegex(int mode) const;
  [[nodiscard]] const QRegularExpression &keywordRegex(int mode) const;
  [[nodiscard]] const ModeMatcher *matcher(int mode, int firstRule) const;

  // Every rule source that PCRE refuses, as "mode: error"; empty when all compile.
  [[nodiscard]] QStringList invalidPatterns() const;

private:
  struct Compiled;
  [[nodiscard]] Compiled &compiled(int mode) const;

  QString m_version;
  std::vector<GrammarMode> m_modes;
  std::vector<KeywordSet> m_keywordSets;
  QList<Grammar> m_grammars;
  QHash<QString, int> m_byName;
  QHash<QString, QString> m_aliases;
  mutable QMutex m_lock;
  mutable std::vector<std::unique_ptr<Compiled>> m_compiled;
};

// The JavaScript RegExp flags of a mode as PCRE options.
[[nodiscard]] QRegularExpression::PatternOptions patternOptions(const GrammarMode &mode);

// Joins rule sources into one alternation, each wrapped in a group, renumbering the
// back-references of each so that they still point at their own groups.
[[nodiscard]] QString joinRules(const QStringList &sources, QStringView separator);

}  // namespace tuvo::highlight
