#include "editor/highlight/grammar_code_highlighter.h"

#include "core/log.h"
#include "editor/highlight/code_runs.h"
#include "editor/highlight/grammar_set.h"
#include "editor/highlight/highlight_engine.h"

#include <QFutureWatcher>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

namespace tuvo::highlight {

using markdown::CodeBlockSpan;
using markdown::CodeRun;
using namespace Qt::StringLiterals;

QList<CodeRun> highlightCode(const GrammarSet &grammars, const Grammar &grammar, const QString &language,
                             const QString &code) {
  const QString context = u"while colouring "_s + language + u" code: "_s;
  try {
    const HighlightResult result = HighlightEngine(grammars).highlight(grammar, code);
    return codeRunsFromTree(result.tree, code.size());
  } catch (const std::exception &error) {
    logFailure(context, error);
  } catch (...) {
    logFailure(context, u"unknown error"_s);
  }
  return {};
}

// Reading the shared set takes tens of milliseconds and most notes have no code block: the
// first highlighter starts it on a worker, and only a code block waits for it. The worker
// starts from a zero timer, after the events already posted (the window's next paint among
// them): on a single core it would otherwise hold up that frame.
GrammarCodeHighlighter::GrammarCodeHighlighter(QObject *parent) : QObject(parent), m_grammarsTried(false) {
  static const bool started = [] {
    auto *timer = new QTimer;
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, [timer] {
      timer->deleteLater();
      (void)QtConcurrent::run([] {
        try {
          (void)GrammarSet::shared();
        } catch (const std::exception &) {
          // Told by the first highlighter that asks for the set.
        }
      });
    });
    timer->start(0);
    return true;
  }();
  (void)started;
}

GrammarCodeHighlighter::GrammarCodeHighlighter(const GrammarSet &grammars, qsizetype backgroundChars, QObject *parent)
    : QObject(parent), m_grammars(&grammars), m_backgroundChars(backgroundChars) {}

const GrammarSet *GrammarCodeHighlighter::grammars() const {
  if (m_grammarsTried) return m_grammars;
  m_grammarsTried = true;
  try {
    m_grammars = &GrammarSet::shared();
  } catch (const std::exception &error) {
    // Without grammar data every block stays uncoloured, as an unknown language does.
    logFailure(u"could not load the code grammars: "_s, error);
  }
  return m_grammars;
}

GrammarCodeHighlighter::~GrammarCodeHighlighter() {
  // Workers hold references to the grammars only; their watchers are our children and
  // wait for them as they go.
  for (auto *watcher : findChildren<QFutureWatcherBase *>()) watcher->waitForFinished();
}

const Grammar *GrammarCodeHighlighter::languageFor(const QString &name) const {
  const GrammarSet *set = grammars();
  return set ? set->lookup(name) : nullptr;
}

QList<CodeRun> GrammarCodeHighlighter::highlight(const QString &language, const QString &code) const {
  const Grammar *grammar = languageFor(language);
  if (!grammar) return {};
  return highlightCode(*m_grammars, *grammar, language, code);
}

QList<CodeRun> GrammarCodeHighlighter::colourBlocks(const QString &text, const QList<CodeBlockSpan> &blocks) {
  QHash<Key, QList<CodeRun>> memo;
  QList<CodeRun> out;
  for (const auto &block : blocks) {
    const QString language = block.language.toLower();
    if (!languageFor(language)) continue;
    QString code;
    for (const auto &line : block.lines) {
      if (line.start < 0 || line.end < line.start || line.end > text.size()) continue;
      code += QStringView(text).mid(line.start, line.end - line.start);
    }
    const Key key{language, code};
    QList<CodeRun> runs;
    if (const auto it = memo.constFind(key); it != memo.cend()) {
      runs = *it;
    } else if (const auto old = m_memo.constFind(key); old != m_memo.cend()) {
      runs = *old;
    } else if (const auto done = m_finished.constFind(key); done != m_finished.cend()) {
      runs = *done;
    } else if (code.size() >= m_backgroundChars) {
      startBackground(key);
      continue;  // uncoloured until the worker is done
    } else {
      runs = highlight(language, code);
    }
    memo.insert(key, runs);

    // Onto the note: runs in code offsets are cut at line ends.
    qsizetype lineIndex = 0;
    qsizetype lineCodeStart = 0;
    for (const auto &run : runs) {
      qsizetype pos = run.start;
      while (pos < run.end && lineIndex < block.lines.size()) {
        const auto &line = block.lines[lineIndex];
        const qsizetype lineCodeEnd = lineCodeStart + (line.end - line.start);
        if (pos >= lineCodeEnd) {
          ++lineIndex;
          lineCodeStart = lineCodeEnd;
          continue;
        }
        const qsizetype end = std::min(qsizetype(run.end), lineCodeEnd);
        out.append(CodeRun{markdown::SpanOffset(line.start + pos - lineCodeStart),
                           markdown::SpanOffset(line.start + end - lineCodeStart), run.kind});
        pos = end;
      }
    }
  }
  m_memo = std::move(memo);
  m_finished.clear();
  return out;
}

void GrammarCodeHighlighter::startBackground(const Key &key) {
  if (m_pending.contains(key)) return;
  const Grammar *grammar = languageFor(key.first);
  if (!grammar) return;
  m_pending.insert(key);
  auto *watcher = new QFutureWatcher<QList<CodeRun>>(this);
  connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, key] {
    m_pending.remove(key);
    m_finished.insert(key, watcher->result());
    watcher->deleteLater();
    Q_EMIT coloured();
  });
  const GrammarSet *grammars = m_grammars;
  watcher->setFuture(QtConcurrent::run([grammars, grammar, key] {
    return highlightCode(*grammars, *grammar, key.first, key.second);
  }));
}

}  // namespace tuvo::highlight
