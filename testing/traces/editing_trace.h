#pragma once

// Public editing traces (bench/data/editing-traces) for the note document's benchmark and
// convergence test: reading them, and replaying a concurrent one with one NoteDoc replica
// per agent, each transaction's operations shipped as one update.

#include "model/note_doc.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

namespace tuvo::tracetest {

struct TracePatch {
  qsizetype at = 0;
  qsizetype removed = 0;
  QString text;
};

struct TraceTxn {
  std::vector<int> parents;  // concurrent traces: earlier transactions this one saw
  int agent = 0;
  std::vector<TracePatch> patches;  // UTF-16 positions once read
};

struct EditingTrace {
  QString name;  // file name up to its first dot
  bool concurrent = false;
  QString endContent;
  std::vector<TraceTxn> txns;
  int agents = 1;
  qsizetype patchCount = 0;
};

// Reads a trace (gzipped when the name ends in .gz). The file counts positions in code
// points; they come back as UTF-16 offsets against the text each patch meets. Throws
// std::runtime_error when the file cannot be read.
[[nodiscard]] EditingTrace readEditingTrace(const QString &path);

// Wall time and bytes of one concurrent replay, summed over the transactions.
struct ReplayCost {
  double localMs = 0;   // the edits and the encoding of each transaction's update
  double remoteMs = 0;  // parsing and applying updates
  qsizetype wireBytes = 0;
};

// One replica per agent. Before a transaction its agent's replica takes the updates of the
// transaction's ancestors it lacks, in trace order; at the end every replica takes all.
class ConcurrentReplay {
public:
  using PatchesOf = std::function<const std::vector<TracePatch> &(size_t txn, NoteDoc &replica)>;

  explicit ConcurrentReplay(const EditingTrace &trace, NoteDoc::Limits limits = {});

  // Replays the trace; `patchesOf` gives a transaction's patches (the trace's own when
  // empty). Returns whether every replica ended with the trace's endContent.
  bool run(ReplayCost &cost, const PatchesOf &patchesOf = {});

  // Each transaction's operations as one UTF-8 JSON array; empty for a transaction without
  // patches. Valid until the next run.
  [[nodiscard]] std::vector<QByteArrayView> updates() const;
  [[nodiscard]] std::vector<NoteDoc> &replicas() { return m_docs; }

private:
  void bring(int agent, const std::vector<int> &roots, ReplayCost &cost);

  const EditingTrace &m_trace;
  std::vector<NoteDoc> m_docs;
  std::vector<std::vector<bool>> m_applied;
  [[nodiscard]] QByteArrayView update(size_t txn) const {
    return QByteArrayView(m_wire).sliced(m_made[txn].first, m_made[txn].second);
  }

  // Every update in one buffer, as a device gathers what it sends: where each starts and its size.
  QByteArray m_wire;
  std::vector<std::pair<qsizetype, qsizetype>> m_made;
};

}  // namespace tuvo::tracetest
