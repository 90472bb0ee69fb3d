// Replays editing traces through NoteDoc and, under node, through Yjs and Loro
// (bench/yjs/replay.mjs), doing the same work on every side:
//   local   the trace's patches as local edits (one NoteDoc.localReplace per patch; one
//           transaction per trace transaction on the peers)
//   remote  every operation the edits made, as wire bytes, parsed and applied to a fresh
//           document whose text is read (NoteDoc: the operations as one UTF-8 JSON array;
//           peers: their update of the whole history)
//   save    the stored form as bytes (NoteDoc: the snapshot's UTF-8 JSON)
//   load    those bytes into a new document whose text is read
// Concurrent traces run one replica per agent, each transaction's operations shipped as one
// update to the replicas that later depend on it and finally to all; there local is the
// edits plus the encoding of each transaction's update, remote the parsing and applying,
// both summed over the transactions. Every replica must end with the trace's endContent.
// Positions are turned into UTF-16 offsets before anything is timed. Every side does
// --warmup untimed runs and --repeats timed ones; the table shows medians.
//
//   note_doc_bench [--warmup=N] [--repeats=N] [trace.json.gz ...] [--benchmark_* flags]
// Without traces it takes every trace in bench/data/editing-traces/.
#include "core/json/json.h"
#include "core/text/text.h"
#include "model/note_doc.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <zlib.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <map>
#include <optional>
#include <stdexcept>

using namespace tuvo;

namespace {

struct Patch {
  qsizetype at;
  qsizetype removed;
  QString text;
};

struct Txn {
  std::vector<int> parents;  // concurrent traces only
  int agent = 0;
  std::vector<Patch> patches;  // UTF-16 positions once loaded
};

struct Trace {
  QString name;
  bool concurrent = false;
  QString endContent;
  std::vector<Txn> txns;
  int agents = 1;
  qsizetype patchCount = 0;
};

QByteArray gunzip(const QByteArray &in) {
  z_stream z{};
  if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) throw std::runtime_error("inflateInit2");
  QByteArray out;
  z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.data()));
  z.avail_in = uInt(in.size());
  char buffer[1 << 16];
  int rc = Z_OK;
  while (rc != Z_STREAM_END) {
    z.next_out = reinterpret_cast<Bytef *>(buffer);
    z.avail_out = sizeof(buffer);
    rc = inflate(&z, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) {
      inflateEnd(&z);
      throw std::runtime_error("inflate");
    }
    out.append(buffer, qsizetype(sizeof(buffer) - z.avail_out));
  }
  inflateEnd(&z);
  return out;
}

bool isAscii(QStringView s) {
  return std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() < 0x80; });
}

bool traceIsAscii(const Trace &t) {
  if (!isAscii(t.endContent)) return false;
  for (const Txn &txn : t.txns) {
    for (const Patch &p : txn.patches) {
      if (!isAscii(p.text)) return false;
    }
  }
  return true;
}

// A patch counted in code points, turned into UTF-16 units against the text it applies to.
Patch toUnits(QStringView text, const Patch &p) {
  const qsizetype at = text::unitOffsetOfCodePoint(text, p.at);
  const qsizetype end = at + text::unitOffsetOfCodePoint(text.sliced(at), p.removed);
  return {at, end - at, p.text};
}

// --- NoteDoc, the work of one run --------------------------------------------------------

struct Sample {
  double localMs = 0;
  double remoteMs = 0;
  double saveMs = 0;
  double loadMs = 0;
  qsizetype wireBytes = 0;
  qsizetype snapshotBytes = 0;
  bool ok = false;
};

double msSince(const QElapsedTimer &timer) { return double(timer.nsecsElapsed()) / 1e6; }

NoteDoc::Limits limits() {
  NoteDoc::Limits l;
  if (const int chunk = qEnvironmentVariableIntValue("TUVO_DOC_CHUNK"); chunk > 0) l.chunkSize = chunk;
  return l;
}

void snapshotSteps(NoteDoc &doc, const QString &endContent, Sample &s) {
  QElapsedTimer timer;
  timer.start();
  const QByteArray bytes = json::encodeUtf8(doc.toSnapshot());
  s.saveMs = msSince(timer);
  timer.restart();
  NoteDoc loaded = NoteDoc::create(json::parseUtf8(bytes).toObject(), QStringLiteral("reader"), limits());
  const QString text = loaded.text();
  s.loadMs = msSince(timer);
  s.snapshotBytes = bytes.size();
  s.ok = s.ok && text == endContent;
}

Sample runSequential(const Trace &t) {
  Sample s;
  QElapsedTimer timer;
  timer.start();
  NoteDoc local(QStringLiteral("local"), limits());
  json::Array ops;
  for (const Txn &txn : t.txns) {
    for (const Patch &p : txn.patches) ops.append(local.localReplace(p.at, p.removed, p.text));
  }
  s.localMs = msSince(timer);
  timer.restart();
  const QByteArray wire = json::encodeUtf8(json::Value(std::move(ops)));
  NoteDoc remote(QStringLiteral("remote"), limits());
  remote.applyOps(json::parseUtf8(wire).toArray());
  const QString remoteText = remote.text();
  s.remoteMs = msSince(timer);
  s.wireBytes = wire.size();
  s.ok = local.text() == t.endContent && remoteText == t.endContent;
  snapshotSteps(local, t.endContent, s);
  return s;
}

// One replica per agent. Before a transaction its agent's replica takes the updates of the
// transaction's ancestors it lacks, in trace order; at the end every replica takes all.
class ConcurrentRun {
public:
  explicit ConcurrentRun(const Trace &t) : m_trace(t), m_made(t.txns.size()) {
    for (int a = 0; a < t.agents; ++a) {
      m_docs.emplace_back(QStringLiteral("agent-%1").arg(a), limits());
      m_applied.emplace_back(t.txns.size(), false);
    }
  }

  // `patchesOf(i, doc)` gives transaction i's patches in UTF-16 units.
  template <typename PatchesOf>
  Sample run(PatchesOf &&patchesOf) {
    Sample s;
    QElapsedTimer timer;
    for (size_t i = 0; i < m_trace.txns.size(); ++i) {
      const Txn &txn = m_trace.txns[i];
      NoteDoc &doc = m_docs[size_t(txn.agent)];
      bring(txn.agent, txn.parents, s);
      const std::vector<Patch> &patches = patchesOf(i, doc);
      timer.start();
      json::Array ops;
      for (const Patch &p : patches) ops.append(doc.localReplace(p.at, p.removed, p.text));
      if (!ops.isEmpty()) m_made[i] = json::encodeUtf8(json::Value(std::move(ops)));
      s.localMs += msSince(timer);
      s.wireBytes += m_made[i].size();
      m_applied[size_t(txn.agent)][i] = true;
    }
    std::vector<int> all(m_trace.txns.size());
    for (size_t i = 0; i < all.size(); ++i) all[i] = int(i);
    s.ok = true;
    for (int a = 0; a < m_trace.agents; ++a) {
      bring(a, all, s);
      s.ok = s.ok && m_docs[size_t(a)].text() == m_trace.endContent;
    }
    return s;
  }

  NoteDoc &first() { return m_docs.front(); }

private:
  void bring(int agent, const std::vector<int> &roots, Sample &s) {
    std::vector<int> missing;
    std::vector<int> stack(roots.begin(), roots.end());
    std::vector<bool> &seen = m_applied[size_t(agent)];
    while (!stack.empty()) {
      const int i = stack.back();
      stack.pop_back();
      if (seen[size_t(i)]) continue;
      seen[size_t(i)] = true;
      missing.push_back(i);
      for (int p : m_trace.txns[size_t(i)].parents) stack.push_back(p);
    }
    std::sort(missing.begin(), missing.end());
    QElapsedTimer timer;
    timer.start();
    NoteDoc &doc = m_docs[size_t(agent)];
    for (int i : missing) {
      if (!m_made[size_t(i)].isEmpty()) doc.applyOps(json::parseUtf8(m_made[size_t(i)]).toArray());
    }
    s.remoteMs += msSince(timer);
  }

  const Trace &m_trace;
  std::vector<NoteDoc> m_docs;
  std::vector<std::vector<bool>> m_applied;
  std::vector<QByteArray> m_made;
};

Sample runConcurrent(const Trace &t) {
  ConcurrentRun run(t);
  Sample s = run.run([&](size_t i, NoteDoc &) -> const std::vector<Patch> & { return t.txns[i].patches; });
  snapshotSteps(run.first(), t.endContent, s);
  return s;
}

Sample runTrace(const Trace &t) { return t.concurrent ? runConcurrent(t) : runSequential(t); }

// Bytes the heap holds for one document built by the trace's local edits (sequential) or for
// the first replica after the merge (concurrent), the operations made on the way dropped.
double documentBytes(const Trace &t) {
  const auto inUse = [] { return double(mallinfo2().uordblks); };
  const double before = inUse();
  std::optional<NoteDoc> doc;
  if (t.concurrent) {
    ConcurrentRun run(t);
    run.run([&](size_t i, NoteDoc &) -> const std::vector<Patch> & { return t.txns[i].patches; });
    doc.emplace(std::move(run.first()));
  } else {
    doc.emplace(QStringLiteral("local"), limits());
    for (const Txn &txn : t.txns) {
      for (const Patch &p : txn.patches) (void)doc->localReplace(p.at, p.removed, p.text);
    }
  }
  (void)doc->text();
  return inUse() - before;
}

// --- Loading -------------------------------------------------------------------------------

std::vector<Patch> readPatches(const json::Value &list) {
  std::vector<Patch> out;
  for (const json::Value &p : list.toArray()) {
    const json::Array &a = p.toArray();
    out.push_back({qsizetype(a[0].toInt()), qsizetype(a[1].toInt()), a[2].toString()});
  }
  return out;
}

Trace load(const QString &path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot open " + path.toStdString());
  QByteArray bytes = file.readAll();
  if (path.endsWith(u".gz")) bytes = gunzip(bytes);
  const json::Value root = json::parseUtf8(bytes);
  Trace t;
  t.name = QFileInfo(path).fileName().section(u'.', 0, 0);
  t.endContent = root[u"endContent"].toString();
  t.concurrent = root[u"kind"].toString() == u"concurrent";
  if (t.concurrent) t.agents = int(root[u"numAgents"].toInt());
  for (const json::Value &txn : root[u"txns"].toArray()) {
    Txn x;
    for (const json::Value &p : txn[u"parents"].toArray()) x.parents.push_back(int(p.toInt()));
    x.agent = int(txn[u"agent"].toInt());
    x.patches = readPatches(txn[u"patches"]);
    t.patchCount += qsizetype(x.patches.size());
    t.txns.push_back(std::move(x));
  }
  if (traceIsAscii(t)) return t;
  // Positions count code points: turn them into UTF-16 units against the text each patch
  // meets, once, here.
  if (!t.concurrent) {
    QString shadow;
    for (Txn &txn : t.txns) {
      for (Patch &p : txn.patches) {
        p = toUnits(shadow, p);
        shadow.replace(p.at, p.removed, p.text);
      }
    }
    return t;
  }
  std::vector<std::vector<Patch>> converted(t.txns.size());
  ConcurrentRun run(t);
  run.run([&](size_t i, NoteDoc &doc) -> const std::vector<Patch> & {
    QString shadow = doc.text();
    for (const Patch &p : t.txns[i].patches) {
      converted[i].push_back(toUnits(shadow, p));
      shadow.replace(converted[i].back().at, converted[i].back().removed, p.text);
    }
    return converted[i];
  });
  for (size_t i = 0; i < t.txns.size(); ++i) t.txns[i].patches = std::move(converted[i]);
  return t;
}

// --- Google Benchmark registration and the side-by-side table ------------------------------

struct Medians {
  double localMs = 0;
  double remoteMs = 0;
  double saveMs = 0;
  double loadMs = 0;
  double wireBytes = 0;
  double snapshotBytes = 0;
  bool ok = false;
};

int g_warmup = 1;
int g_repeats = 5;
std::vector<Trace> g_traces;
std::map<std::string, Medians> g_medians;  // by benchmark name

// Keeps the medians (or the only sample) of every trace for the table.
class CapturingReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run> &runs) override {
    for (const Run &run : runs) {
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      const bool only = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
      if (!median && !only) continue;
      const auto counter = [&](const char *name) {
        const auto it = run.counters.find(name);
        return it == run.counters.end() ? 0.0 : double(it->second);
      };
      Medians m;
      m.localMs = counter("local_ms");
      m.remoteMs = counter("remote_ms");
      m.saveMs = counter("save_ms");
      m.loadMs = counter("load_ms");
      m.wireBytes = counter("wire_bytes");
      m.snapshotBytes = counter("snapshot_bytes");
      m.ok = !run.error_occurred;
      g_medians[run.run_name.function_name] = m;
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

void registerAll() {
  for (const Trace &t : g_traces) {
    const std::string name = "replay/" + t.name.toStdString();
    auto warmed = std::make_shared<bool>(false);
    benchmark::RegisterBenchmark(name.c_str(), [&t, warmed](benchmark::State &state) {
      if (!*warmed) {
        for (int i = 0; i < g_warmup; ++i) (void)runTrace(t);
        *warmed = true;
      }
      Sample s;
      for (auto _ : state) {
        s = runTrace(t);
        state.SetIterationTime((s.localMs + s.remoteMs + s.loadMs) / 1e3);
      }
      if (!s.ok) state.SkipWithError("a document differs from endContent");
      state.counters["local_ms"] = s.localMs;
      state.counters["remote_ms"] = s.remoteMs;
      state.counters["save_ms"] = s.saveMs;
      state.counters["load_ms"] = s.loadMs;
      state.counters["wire_bytes"] = double(s.wireBytes);
      state.counters["wire_per_op"] = double(s.wireBytes) / double(std::max<qsizetype>(t.patchCount, 1));
      state.counters["snapshot_bytes"] = double(s.snapshotBytes);
    })
        ->Iterations(1)
        ->Repetitions(g_repeats)
        ->ReportAggregatesOnly(g_repeats > 1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  }
}

// One JSON line per library and trace from the node script; nothing when node or the
// libraries are missing.
std::map<std::pair<QString, QString>, Medians> runPeers(const QStringList &files) {
  std::map<std::pair<QString, QString>, Medians> out;
  QString command = QStringLiteral("node '%1' --warmup %2 --repeats %3")
                        .arg(QStringLiteral(TUVO_BENCH_DIR "/yjs/replay.mjs"))
                        .arg(g_warmup)
                        .arg(g_repeats);
  for (const QString &f : files) command += QStringLiteral(" '%1'").arg(f);
  FILE *pipe = popen(command.toLocal8Bit().constData(), "r");
  if (!pipe) return out;
  char line[4096];
  while (fgets(line, sizeof(line), pipe)) {
    try {
      const json::Value v = json::parseUtf8(QByteArray(line).trimmed());
      Medians m;
      m.localMs = v[u"localMs"].toDouble();
      m.remoteMs = v[u"remoteMs"].toDouble();
      m.saveMs = v[u"saveMs"].toDouble();
      m.loadMs = v[u"loadMs"].toDouble();
      m.wireBytes = v[u"wireBytes"].toDouble();
      m.snapshotBytes = v[u"snapshotBytes"].toDouble();
      m.ok = v[u"ok"].toBool();
      out[{v[u"trace"].toString().section(u'.', 0, 0), v[u"lib"].toString()}] = m;
    } catch (const std::exception &) {
    }
  }
  pclose(pipe);
  return out;
}

void printTable(const std::map<std::pair<QString, QString>, Medians> &peers) {
  std::printf("\nMedians of %d runs after %d warm-up; x = peer time / NoteDoc time (bytes: peer / NoteDoc)\n",
              g_repeats, g_warmup);
  std::printf("%-24s %-12s %12s %12s %12s %8s %8s\n", "trace", "step", "NoteDoc", "Yjs", "Loro", "xYjs", "xLoro");
  for (const Trace &t : g_traces) {
    const auto mine = g_medians.find("replay/" + t.name.toStdString());
    if (mine == g_medians.end()) continue;
    const Medians *yjs = nullptr;
    const Medians *loro = nullptr;
    if (const auto it = peers.find({t.name, QStringLiteral("Yjs")}); it != peers.end()) yjs = &it->second;
    if (const auto it = peers.find({t.name, QStringLiteral("Loro")}); it != peers.end()) loro = &it->second;
    const double ops = double(std::max<qsizetype>(t.patchCount, 1));
    struct Row {
      const char *step;
      double Medians::*field;
      double scale;
      const char *format;
    };
    const Row rows[] = {
        {"local ms", &Medians::localMs, 1, "%12.1f"},
        {"remote ms", &Medians::remoteMs, 1, "%12.1f"},
        {"save ms", &Medians::saveMs, 1, "%12.1f"},
        {"load ms", &Medians::loadMs, 1, "%12.1f"},
        {"wire KB", &Medians::wireBytes, 1.0 / 1024, "%12.1f"},
        {"wire B/op", &Medians::wireBytes, 1.0 / ops, "%12.1f"},
        {"snapshot KB", &Medians::snapshotBytes, 1.0 / 1024, "%12.1f"},
    };
    const QString label = t.name + (t.concurrent ? QStringLiteral(" (conc.)") : QString());
    bool firstRow = true;
    for (const Row &row : rows) {
      const double value = mine->second.*row.field * row.scale;
      char cells[3][32];
      std::snprintf(cells[0], sizeof(cells[0]), row.format, value);
      const Medians *sides[] = {yjs, loro};
      double ratios[2] = {0, 0};
      for (int i = 0; i < 2; ++i) {
        if (!sides[i]) {
          std::snprintf(cells[i + 1], sizeof(cells[i + 1]), "%12s", "-");
          continue;
        }
        const double theirs = sides[i]->*row.field * row.scale;
        std::snprintf(cells[i + 1], sizeof(cells[i + 1]), row.format, theirs);
        ratios[i] = value > 0 ? theirs / value : 0;
      }
      std::printf("%-24s %-12s %s %s %s %7.2fx %7.2fx\n", firstRow ? qPrintable(label) : "", row.step, cells[0],
                  cells[1], cells[2], ratios[0], ratios[1]);
      firstRow = false;
    }
    const auto verdict = [](const Medians *m) { return !m ? "-" : m->ok ? "ok" : "DIFFERS"; };
    std::printf("%-24s %-12s %12s %12s %12s\n", "", "text", mine->second.ok ? "ok" : "DIFFERS", verdict(yjs),
                verdict(loro));
    std::printf("%-24s %-12s %12.1f\n", "", "memory MB", documentBytes(t) / (1024.0 * 1024.0));
  }
}

}  // namespace

int main(int argc, char **argv) {
  QStringList files;
  std::vector<char *> rest{argv[0]};
  for (int i = 1; i < argc; ++i) {
    const QByteArray arg(argv[i]);
    if (arg.startsWith("--warmup=")) {
      g_warmup = std::max(0, arg.mid(9).toInt());
    } else if (arg.startsWith("--repeats=")) {
      g_repeats = std::max(1, arg.mid(10).toInt());
    } else if (arg.startsWith("--")) {
      rest.push_back(argv[i]);
    } else {
      files << QString::fromLocal8Bit(argv[i]);
    }
  }
  if (files.isEmpty()) {
    const QDir dir(QStringLiteral(TUVO_TRACES_DIR));
    for (const QString &f : dir.entryList({QStringLiteral("*.json.gz")}, QDir::Files, QDir::Name)) {
      files << dir.filePath(f);
    }
    // A run without traces would time nothing and still look like a result.
    if (files.isEmpty()) {
      std::cerr << "note_doc_bench: no editing traces (*.json.gz) in " << TUVO_TRACES_DIR
                << "; name trace files on the command line\n";
      return 2;
    }
  }
  for (const QString &f : files) g_traces.push_back(load(f));
  int restCount = int(rest.size());
  benchmark::Initialize(&restCount, rest.data());
  registerAll();
  CapturingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  printTable(runPeers(files));
  return 0;
}
