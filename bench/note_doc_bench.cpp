// Replays editing traces through NoteDoc and, under node, through Yjs and Loro
// (bench/yjs/replay.mjs), doing the same work on every side:
//   local   the trace's patches as local edits (one NoteDoc.localReplace per patch; one
//           transaction per trace transaction on the peers)
//   save    the stored form as bytes (NoteDoc: the snapshot's UTF-8 JSON)
//   load    those bytes into a new document whose text is read
//   first edit  one unit typed in the middle of that document: a load that leaves the tree
//           to be built on first use pays for it here
//   encode  every operation the edits made, as wire bytes (NoteDoc: the operations as one
//           UTF-8 JSON array, as the sync engine pushes them; peers: their update of the whole
//           history): the sending device's work, timed on its own
//   remote  those bytes parsed and applied to a fresh document whose text is read, what the
//           receiving device does (NoteDoc: applyOpsUtf8, as the sync engine reads a pulled
//           payload)
//   load+edit  load and first edit together
// Sequential traces run the steps in that order on every side, so that save and load start
// from the document as the edits left it: after the remote step they would meet what that
// step left behind (here the millions of blocks it freed, which the allocator sorts on the
// next large requests and which made the same load three times slower; on the peers the
// export just made, whose encoded state Loro may reuse: a second snapshot of an unchanged
// Loro document took under a millisecond).
// Concurrent traces run one replica per agent, each transaction's operations shipped as one
// update to the replicas that later depend on it and finally to all; there local is the
// edits plus the encoding of each transaction's update, remote the parsing and applying,
// both summed over the transactions (the table calls it merge). Every replica must end with
// the trace's endContent. NoteDoc and each peer library run each trace in a process of its
// own (NoteDoc: this program again, with --child).
// Positions are turned into UTF-16 offsets before anything is timed. The run goes in --rounds
// rounds; in each, every trace runs on every side in turn (the sides' order rotated from round
// to round), each in a fresh process doing --warmup untimed runs and --repeats timed ones. The
// table shows the medians over the rounds, each ratio with its range over single rounds, and
// the version of each peer library (the one scripts/npm-packages.txt pins).
//
//   note_doc_bench [--rounds=N] [--warmup=N] [--repeats=N] [trace.json.gz ...] [--benchmark_* flags]
// Without traces it takes every trace in bench/data/editing-traces/.
#include "core/json/json.h"
#include "model/fugue_blocks.h"
#include "model/note_doc.h"
#include "testing/traces/editing_trace.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QDir>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <optional>

using namespace tuvo;
using namespace Qt::StringLiterals;

namespace {

using tracetest::ConcurrentReplay;
using tracetest::EditingTrace;
using tracetest::ReplayCost;
using tracetest::TracePatch;
using tracetest::TraceTxn;
using Trace = EditingTrace;

// --- NoteDoc, the work of one run --------------------------------------------------------

struct Sample {
  double localMs = 0;
  double remoteMs = 0;
  double encodeMs = 0;
  double saveMs = 0;
  double loadMs = 0;
  double firstEditMs = 0;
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
  const QByteArray bytes = doc.toSnapshotUtf8();
  s.saveMs = msSince(timer);
  timer.restart();
  NoteDoc loaded = NoteDoc::createFromUtf8(bytes, QStringLiteral("reader"), limits());
  const QString text = loaded.text();
  s.loadMs = msSince(timer);
  qsizetype middle = text.size() / 2;
  if (middle > 0 && text[middle].isLowSurrogate()) --middle;
  timer.restart();
  DocOpList edit;
  loaded.localReplace(middle, 0, u"x", edit);
  s.firstEditMs = msSince(timer);
  s.snapshotBytes = bytes.size();
  s.ok = s.ok && text == endContent && loaded.text().size() == text.size() + 1;
}

Sample runSequential(const Trace &t) {
  Sample s;
  // The operations kept for the remote step, as a device keeps them until it sends them.
  DocOpList ops;
  QElapsedTimer timer;
  timer.start();
  NoteDoc local(QStringLiteral("local"), limits());
  for (const TraceTxn &txn : t.txns) {
    for (const TracePatch &p : txn.patches) local.localReplace(p.at, p.removed, p.text, ops);
  }
  s.localMs = msSince(timer);
  s.ok = true;
  snapshotSteps(local, t.endContent, s);
  timer.restart();
  const QByteArray wire = ops.toUtf8();
  s.encodeMs = msSince(timer);
  timer.restart();
  NoteDoc remote(QStringLiteral("remote"), limits());
  (void)remote.applyOpsUtf8(wire);
  const QString remoteText = remote.text();
  s.remoteMs = msSince(timer);
  s.wireBytes = wire.size();
  s.ok = s.ok && local.text() == t.endContent && remoteText == t.endContent;
  return s;
}

Sample runConcurrent(const Trace &t) {
  ConcurrentReplay replay(t, limits());
  ReplayCost cost;
  Sample s;
  s.ok = replay.run(cost);
  s.localMs = cost.localMs;
  s.remoteMs = cost.remoteMs;
  s.wireBytes = cost.wireBytes;
  snapshotSteps(replay.replicas().front(), t.endContent, s);
  return s;
}

Sample runTrace(const Trace &t) { return t.concurrent ? runConcurrent(t) : runSequential(t); }

// Bytes the heap holds for one document built by the trace's local edits (sequential) or for
// the first replica after the merge (concurrent), the operations made on the way dropped. Blocks
// a document takes from those kept for the next one count too.
double documentBytes(const Trace &t) {
  const auto inUse = [] { return double(mallinfo2().uordblks) - double(fugue_blocks::keptBytes()); };
  const double before = inUse();
  std::optional<NoteDoc> doc;
  if (t.concurrent) {
    ConcurrentReplay replay(t, limits());
    ReplayCost cost;
    (void)replay.run(cost);
    doc.emplace(std::move(replay.replicas().front()));
  } else {
    doc.emplace(QStringLiteral("local"), limits());
    DocOpList ops;
    for (const TraceTxn &txn : t.txns) {
      for (const TracePatch &p : txn.patches) doc->localReplace(p.at, p.removed, p.text, ops);
    }
  }
  (void)doc->text();
  return inUse() - before;
}

// --- Google Benchmark registration and the side-by-side table ------------------------------

struct Medians {
  double localMs = 0;
  double remoteMs = 0;
  double encodeMs = 0;
  double saveMs = 0;
  double loadMs = 0;
  double firstEditMs = 0;
  double loadEditMs = 0;  // load and the first edit
  double roundTripMs = 0;  // save and load
  double wireBytes = 0;
  double snapshotBytes = 0;
  bool ok = false;
  QString version;  // a peer library's, as it states it
};

constexpr const char *kMediansTag = "note_doc_bench medians ";
int g_rounds = 5;
int g_warmup = 1;
int g_repeats = 1;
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
      m.encodeMs = counter("encode_ms");
      m.saveMs = counter("save_ms");
      m.loadMs = counter("load_ms");
      m.firstEditMs = counter("first_edit_ms");
      m.loadEditMs = counter("load_edit_ms");
      m.roundTripMs = counter("save_load_ms");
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
      state.counters["encode_ms"] = s.encodeMs;
      state.counters["save_ms"] = s.saveMs;
      state.counters["load_ms"] = s.loadMs;
      state.counters["first_edit_ms"] = s.firstEditMs;
      state.counters["load_edit_ms"] = s.loadMs + s.firstEditMs;
      state.counters["save_load_ms"] = s.saveMs + s.loadMs;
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

// One trace's medians as the node script and a child of this program write them.
Medians mediansFrom(const json::Value &v) {
  Medians m;
  m.localMs = v[u"localMs"].toDouble();
  m.remoteMs = v[u"remoteMs"].toDouble();
  m.encodeMs = v[u"encodeMs"].toDouble();
  m.saveMs = v[u"saveMs"].toDouble();
  m.loadMs = v[u"loadMs"].toDouble();
  m.firstEditMs = v[u"firstEditMs"].toDouble();
  m.loadEditMs = v[u"loadEditMs"].toDouble();
  m.roundTripMs = v[u"saveLoadMs"].toDouble();
  m.wireBytes = v[u"wireBytes"].toDouble();
  m.snapshotBytes = v[u"snapshotBytes"].toDouble();
  m.ok = v[u"ok"].toBool();
  m.version = v[u"version"].toString();
  return m;
}

// One JSON line per library and trace from the node script; nothing when node or the
// libraries are missing. Each library runs each trace in a node process of its own: in one
// process a trace pays for what the ones before it left in the heap (Loro on one trace: 145 ms
// alone, 801 ms after another).
using Rounds = std::map<std::pair<QString, QString>, std::vector<Medians>>;  // by trace and side

void runPeer(const QString &file, const QString &lib, Rounds &out) {
  const QString command = QStringLiteral("node '%1' --warmup %2 --repeats %3 --lib %4 '%5'")
                              .arg(QStringLiteral(TUVO_BENCH_DIR "/yjs/replay.mjs"))
                              .arg(g_warmup)
                              .arg(g_repeats)
                              .arg(lib, file);
  FILE *pipe = popen(command.toLocal8Bit().constData(), "r");
  if (!pipe) return;
  char line[4096];
  while (fgets(line, sizeof(line), pipe)) {
    try {
      const json::Value v = json::parseUtf8(QByteArray(line).trimmed());
      out[{v[u"trace"].toString().section(u'.', 0, 0), v[u"lib"].toString()}].push_back(mediansFrom(v));
    } catch (const std::exception &) {
    }
  }
  pclose(pipe);
}


const QString kOurs = QStringLiteral("NoteDoc");

// The median over the rounds of one field, and the range of a peer's ratio over single rounds
// (rounds pair up by their order: round i of each side ran within minutes of the others).
double medianOf(const std::vector<Medians> &rounds, double Medians::*field) {
  std::vector<double> v;
  for (const Medians &m : rounds) v.push_back(m.*field);
  std::sort(v.begin(), v.end());
  if (v.empty()) return 0;
  const size_t mid = v.size() / 2;
  return v.size() % 2 ? v[mid] : (v[mid - 1] + v[mid]) / 2;
}

std::pair<double, double> ratioRange(const std::vector<Medians> &mine, const std::vector<Medians> &theirs,
                                     double Medians::*field) {
  double low = 0;
  double high = 0;
  const size_t n = std::min(mine.size(), theirs.size());
  for (size_t i = 0; i < n; ++i) {
    const double r = mine[i].*field > 0 ? theirs[i].*field / (mine[i].*field) : 0;
    low = i == 0 ? r : std::min(low, r);
    high = std::max(high, r);
  }
  return {low, high};
}

QString versionOf(const Rounds &rounds, const QString &lib) {
  for (const auto &[key, list] : rounds) {
    if (key.second == lib && !list.empty()) return list.front().version;
  }
  return QStringLiteral("absent");
}

void printTable(const Rounds &rounds) {
  const std::string yjsTitle = ("Yjs " + versionOf(rounds, QStringLiteral("Yjs"))).toStdString();
  const std::string loroTitle = ("Loro " + versionOf(rounds, QStringLiteral("Loro"))).toStdString();
  std::printf("\nMedians of %d alternating rounds (each: %d warm-up, %d timed, a fresh process per side and trace);\n"
              "x = peer time / NoteDoc time (bytes: peer / NoteDoc), above 1 NoteDoc is ahead; [range over rounds]\n",
              g_rounds, g_warmup, g_repeats);
  std::printf("%-24s %-12s %12s %12s %12s %20s %20s\n", "trace", "step", "NoteDoc", yjsTitle.c_str(), loroTitle.c_str(),
              "xYjs", "xLoro");
  static const std::vector<Medians> kNone;
  const auto find = [&](const QString &trace, const QString &lib) -> const std::vector<Medians> & {
    const auto it = rounds.find({trace, lib});
    return it == rounds.end() ? kNone : it->second;
  };
  for (const Trace &t : g_traces) {
    const std::vector<Medians> &mine = find(t.name, kOurs);
    if (mine.empty()) continue;
    const std::vector<Medians> *sides[] = {&find(t.name, QStringLiteral("Yjs")), &find(t.name, QStringLiteral("Loro"))};
    const double ops = double(std::max<qsizetype>(t.patchCount, 1));
    struct Row {
      const char *step;
      double Medians::*field;
      double scale;
      const char *format;
    };
    // On a concurrent trace the remote step is the merge of the agents' updates.
    const Row rows[] = {
        {"local ms", &Medians::localMs, 1, "%12.1f"},
        {t.concurrent ? "merge ms" : "remote ms", &Medians::remoteMs, 1, "%12.1f"},
        {"encode ms", &Medians::encodeMs, 1, "%12.1f"},
        {"save ms", &Medians::saveMs, 1, "%12.1f"},
        {"load ms", &Medians::loadMs, 1, "%12.2f"},
        {"1st edit ms", &Medians::firstEditMs, 1, "%12.2f"},
        {"load+edit ms", &Medians::loadEditMs, 1, "%12.2f"},
        {"save+load ms", &Medians::roundTripMs, 1, "%12.1f"},
        {"wire KB", &Medians::wireBytes, 1.0 / 1024, "%12.1f"},
        {"wire B/op", &Medians::wireBytes, 1.0 / ops, "%12.1f"},
        {"snapshot KB", &Medians::snapshotBytes, 1.0 / 1024, "%12.1f"},
    };
    const QString label = t.name + (t.concurrent ? QStringLiteral(" (conc.)") : QString());
    bool firstRow = true;
    for (const Row &row : rows) {
      if (t.concurrent && row.field == &Medians::encodeMs) continue;  // counted in local there
      const double value = medianOf(mine, row.field) * row.scale;
      char cells[3][32];
      char ratios[2][32];
      std::snprintf(cells[0], sizeof(cells[0]), row.format, value);
      for (int i = 0; i < 2; ++i) {
        if (sides[i]->empty()) {
          std::snprintf(cells[i + 1], sizeof(cells[i + 1]), "%12s", "-");
          std::snprintf(ratios[i], sizeof(ratios[i]), "%20s", "-");
          continue;
        }
        const double theirs = medianOf(*sides[i], row.field) * row.scale;
        std::snprintf(cells[i + 1], sizeof(cells[i + 1]), row.format, theirs);
        const auto [low, high] = ratioRange(mine, *sides[i], row.field);
        std::snprintf(ratios[i], sizeof(ratios[i]), "%7.2fx [%.2f-%.2f]", value > 0 ? theirs / value : 0, low, high);
      }
      std::printf("%-24s %-12s %s %s %s %20s %20s\n", firstRow ? qPrintable(label) : "", row.step, cells[0], cells[1],
                  cells[2], ratios[0], ratios[1]);
      firstRow = false;
    }
    const auto verdict = [](const std::vector<Medians> &m) {
      return m.empty() ? "-" : std::all_of(m.begin(), m.end(), [](const Medians &x) { return x.ok; }) ? "ok" : "DIFFERS";
    };
    std::printf("%-24s %-12s %12s %12s %12s\n", "", "text", verdict(mine), verdict(*sides[0]), verdict(*sides[1]));
    std::printf("%-24s %-12s %12.1f\n", "", "memory MB", documentBytes(t) / (1024.0 * 1024.0));
  }
}

// The medians of this process's traces, one line each, for the parent that started it.
void printMedians() {
  for (const auto &[name, m] : g_medians) {
    const json::Object o{{u"name"_s, QString::fromStdString(name)}, {u"localMs"_s, m.localMs},
                         {u"remoteMs"_s, m.remoteMs}, {u"encodeMs"_s, m.encodeMs}, {u"saveMs"_s, m.saveMs},
                         {u"loadMs"_s, m.loadMs}, {u"firstEditMs"_s, m.firstEditMs}, {u"loadEditMs"_s, m.loadEditMs},
                         {u"saveLoadMs"_s, m.roundTripMs}, {u"wireBytes"_s, m.wireBytes},
                         {u"snapshotBytes"_s, m.snapshotBytes}, {u"ok"_s, m.ok}};
    std::printf("%s%s\n", kMediansTag, json::encodeUtf8(json::Value(o)).constData());
  }
  std::fflush(stdout);
}

// Runs this program on one trace in a process of its own, as the peers run theirs, passing
// its output on and keeping its medians: in one process a trace paid for the heap that the
// ones before it left (sveltecomponent's local edits a third slower after automerge-paper).
void runChild(const char *self, const QString &file, const std::vector<char *> &flags, bool passOn, Rounds &out) {
  QString command = QStringLiteral("'%1' --child --warmup=%2 --repeats=%3")
                        .arg(QString::fromLocal8Bit(self))
                        .arg(g_warmup)
                        .arg(g_repeats);
  for (size_t i = 1; i < flags.size(); ++i) command += QStringLiteral(" '%1'").arg(QString::fromLocal8Bit(flags[i]));
  command += QStringLiteral(" '%1'").arg(file);
  FILE *pipe = popen(command.toLocal8Bit().constData(), "r");
  if (!pipe) return;
  char line[8192];
  const size_t tagLength = std::strlen(kMediansTag);
  while (fgets(line, sizeof(line), pipe)) {
    // The console's colour codes may come first.
    const char *tag = std::strstr(line, kMediansTag);
    if (!tag) {
      if (passOn) std::fputs(line, stdout);
      continue;
    }
    try {
      const json::Value v = json::parseUtf8(QByteArray(tag + tagLength).trimmed());
      out[{v[u"name"].toString().section(u'/', 1), kOurs}].push_back(mediansFrom(v));
    } catch (const std::exception &) {
    }
  }
  pclose(pipe);
}

}  // namespace

int main(int argc, char **argv) {
  QStringList files;
  std::vector<char *> rest{argv[0]};
  bool child = false;
  for (int i = 1; i < argc; ++i) {
    const QByteArray arg(argv[i]);
    if (arg == "--child") {
      child = true;
    } else if (arg.startsWith("--rounds=")) {
      g_rounds = std::max(1, arg.mid(9).toInt());
    } else if (arg.startsWith("--warmup=")) {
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
  for (const QString &f : files) g_traces.push_back(tracetest::readEditingTrace(f));
  if (!child) {
    // Each trace on every side before the next trace, so that the sides compared are timed
    // minutes apart at most, not the whole run (a busy machine's load drifts); the sides take
    // turns at going first. The first round's own output is passed on.
    Rounds rounds;
    for (int round = 0; round < g_rounds; ++round) {
      for (const QString &f : files) {
        for (int k = 0; k < 3; ++k) {
          const int side = (k + round) % 3;
          if (side == 0) runChild(argv[0], f, rest, round == 0, rounds);
          else runPeer(f, side == 1 ? QStringLiteral("yjs") : QStringLiteral("loro"), rounds);
        }
      }
    }
    printTable(rounds);
    return 0;
  }
  int restCount = int(rest.size());
  benchmark::Initialize(&restCount, rest.data());
  registerAll();
  CapturingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  printMedians();
  return 0;
}
