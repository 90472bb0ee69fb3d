/*
 * Flattens the open, close and text events of a highlight tree into coloured runs over the plain
 * code. A stack holds the kind in force at every nesting level, a text leaf takes the kind on top,
 * and a running offset turns leaf lengths into positions. Class names become kinds through a fixed
 * table, and a class the table does not know inherits the colour around it.
 */
#include "editor/highlight/code_runs.h"

#include "editor/highlight/highlight_tree.h"

#include <QHash>

#include <vector>

namespace tuvo::highlight {

using markdown::CodeRun;
using markdown::CodeTokenKind;

std::optional<CodeTokenKind> tokenKindFor(const QString &className) {
  if (className.isNull()) return std::nullopt;
  // Tested before the table, because the lookup below cuts the name at its first dot:
  // "title.class.inherited" would be looked up as "title" and get the wrong kind.
  if (className.startsWith(u"title.class")) return CodeTokenKind::type;
  static const QHash<QString, CodeTokenKind> kTable = [] {
    QHash<QString, CodeTokenKind> t;
    const auto add = [&t](std::initializer_list<const char16_t *> names, CodeTokenKind kind) {
      for (const char16_t *name : names) t.insert(QString::fromUtf16(name), kind);
    };
    add({u"built_in"}, CodeTokenKind::builtIn);
    add({u"keyword", u"literal", u"name", u"selector-tag", u"section", u"doctag", u"deletion"}, CodeTokenKind::keyword);
    add({u"string", u"regexp", u"symbol", u"char", u"addition", u"code", u"link"}, CodeTokenKind::string);
    add({u"number"}, CodeTokenKind::number);
    add({u"comment", u"quote"}, CodeTokenKind::comment);
    add({u"title", u"function"}, CodeTokenKind::title);
    add({u"type", u"class"}, CodeTokenKind::type);
    add({u"attr", u"attribute", u"property", u"selector-attr", u"selector-class", u"selector-id", u"selector-pseudo"},
        CodeTokenKind::attribute);
    add({u"variable", u"template-variable"}, CodeTokenKind::variable);
    add({u"operator", u"punctuation", u"meta", u"tag", u"bullet"}, CodeTokenKind::punctuation);
    return t;
  }();
  const qsizetype dot = className.indexOf(u'.');
  const auto it = kTable.constFind(dot < 0 ? className : className.left(dot));
  if (it == kTable.cend()) return std::nullopt;
  return *it;
}

QList<CodeRun> codeRunsFromTree(const HighlightTree &tree, qsizetype codeLength) {
  QList<CodeRun> runs;
  std::vector<std::optional<CodeTokenKind>> kinds;
  qsizetype offset = 0;
  for (const auto &event : tree.events()) {
    switch (event.kind) {
    case HighlightEvent::Kind::open: {
      // Kept as the innermost kind that is not none, so a leaf reads it off the top.
      const auto own = tokenKindFor(event.value);
      kinds.push_back(own ? own : (kinds.empty() ? std::nullopt : kinds.back()));
      break;
    }
    case HighlightEvent::Kind::close:
      if (!kinds.empty()) kinds.pop_back();
      break;
    case HighlightEvent::Kind::text: {
      const qsizetype n = event.value.size();
      const std::optional<CodeTokenKind> kind = kinds.empty() ? std::nullopt : kinds.back();
      if (kind && n > 0) {
        // Two leaves "ab" and "cd" of one kind at offset 0 give one run 0 to 4. An uncoloured leaf
        // between them moves the offset on, so the ends no longer meet and a second run starts.
        if (!runs.isEmpty() && runs.last().end == offset && runs.last().kind == *kind) {
          runs.last().end = markdown::SpanOffset(offset + n);
        } else {
          runs.append(CodeRun{markdown::SpanOffset(offset), markdown::SpanOffset(offset + n), *kind});
        }
      }
      // Uncoloured leaves count too; otherwise later runs would slide left and the length check at
      // the end would fail.
      offset += n;
      break;
    }
    }
  }
  if (offset != codeLength) return {};
  return runs;
}

}  // namespace tuvo::highlight
