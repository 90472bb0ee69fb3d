#pragma once

#include "editor/markdown/styling/code_highlighter.h"

#include <QHash>
#include <QObject>
#include <QSet>

#include <utility>

namespace tuvo::highlight {

class GrammarSet;
struct Grammar;

// Colours fenced code blocks with the exported grammars. Keeps one memo of the blocks of
// the latest colouring; a block of at least `backgroundChars` characters that is not in the
// memo is coloured on a worker thread and stays uncoloured until `coloured` tells the
// owner to style again.
class GrammarCodeHighlighter final : public QObject, public markdown::CodeHighlighter {
  Q_OBJECT

public:
  static constexpr qsizetype kBackgroundChars = 20000;

  // `grammars` must outlive the highlighter; the shared set by default.
  explicit GrammarCodeHighlighter(QObject *parent = nullptr);
  GrammarCodeHighlighter(const GrammarSet &grammars, qsizetype backgroundChars, QObject *parent = nullptr);
  ~GrammarCodeHighlighter() override;

  [[nodiscard]] const Grammar *languageFor(const QString &name) const;
  // Runs in code offsets; empty for an unknown language or a failed run (reported).
  [[nodiscard]] QList<markdown::CodeRun> highlight(const QString &language, const QString &code) const;
  [[nodiscard]] QList<markdown::CodeRun> colourBlocks(const QString &text,
                                                      const QList<markdown::CodeBlockSpan> &blocks) override;

  // Blocks being coloured in the background; for tests and for waiting at shut-down.
  [[nodiscard]] int pendingCount() const { return int(m_pending.size()); }

Q_SIGNALS:
  // A background colouring finished: colouring the same blocks again now gives its runs.
  void coloured();

private:
  using Key = std::pair<QString, QString>;  // language, code
  void startBackground(const Key &key);

  [[nodiscard]] const GrammarSet *grammars() const;

  mutable const GrammarSet *m_grammars = nullptr;
  mutable bool m_grammarsTried = true;
  qsizetype m_backgroundChars = kBackgroundChars;
  QHash<Key, QList<markdown::CodeRun>> m_memo;
  QHash<Key, QList<markdown::CodeRun>> m_finished;  // background results not yet used
  QSet<Key> m_pending;
};

// Highlights one code text; any failure is reported with the text
// "while colouring <language> code" and gives no runs.
[[nodiscard]] QList<markdown::CodeRun> highlightCode(const GrammarSet &grammars, const Grammar &grammar,
                                                     const QString &language, const QString &code);

}  // namespace tuvo::highlight
