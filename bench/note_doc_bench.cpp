// Replays editing traces through NoteDoc: every patch as local edits making operations, then
// those operations applied one by one to a second document; both must end with the trace's
// endContent. Concurrent traces are merged across their agents. Afterwards the same
// sequential traces run through Yjs (bench/yjs/replay.mjs under node) and the ratio is printed.
//
//   note_doc_bench [trace.json.gz ...] [--benchmark_* flags]
// Without traces it takes every trace in bench/data/editing-traces/.
#include "core/json/json.h"
#include "core/text/text.h"
#include "model/note_doc.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <iostream>
#include <map>
#include <set>
#include <stdexcept>

using namespace tuvo;

namespace {

struct Patch {
  qsizetype at;
  qsizetype removed;
  QString text;
};

struct Trace {
  QString name;
  bool concurrent = false;
  QString endContent;
  std::vector<Patch> patches;  // sequential: UTF-16 positions
  // concurrent:
  struct Txn {
    std::vector<int> parents;
    int agent = 0;
    std::vector<Patch> patches;  // code point positions
  };
  std::vector<Txn> txns;
  int agents = 0;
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
  if (t.concurrent) {
    t.agents = int(root[u"numAgents"].toInt());
    for (const json::Value &txn : root[u"txns"].toArray()) {
      Trace::Txn x;
      for (const json::Value &p : txn[u"parents"].toArray()) x.parents.push_back(int(p.toInt()));
      x.agent = int(txn[u"agent"].toInt());
      x.patches = readPatches(txn[u"patches"]);
      t.txns.push_back(std::move(x));
    }
    return t;
  }
  // Positions count code points: turn them into UTF-16 units against a shadow text.
  bool ascii = true;
  for (const QChar c : t.endContent) ascii = ascii && c.unicode() < 0x80;
  QString shadow;
  for (const json::Value &txn : root[u"txns"].toArray()) {
    for (Patch p : readPatches(txn[u"patches"])) {
      for (const QChar c : p.text) ascii = ascii && c.unicode() < 0x80;
      if (!ascii) {
        const qsizetype at = text::unitOffsetOfCodePoint(shadow, p.at);
        const qsizetype end = at + text::unitOffsetOfCodePoint(QStringView(shadow).sliced(at), p.removed);
        p.at = at;
        p.removed = end - at;
        shadow.replace(at, p.removed, p.text);
      } else {
        shadow.replace(p.at, p.removed, p.text);
      }
      t.patches.push_back(std::move(p));
    }
  }
  return t;
}

// Local edits on one document, then its operations one by one on a second.
struct SequentialResult {
  double localMs = 0;
  double remoteMs = 0;
  bool ok = false;
};

NoteDoc::Limits limits() {
  NoteDoc::Limits l;
  if (const int chunk = qEnvironmentVariableIntValue("TUVO_DOC_CHUNK"); chunk > 0) l.chunkSize = chunk;
  return l;
}

SequentialResult replay(const Trace &t, std::vector<json::Value> &ops) {
  SequentialResult r;
  ops.clear();
  QElapsedTimer timer;
  timer.start();
  NoteDoc local(QStringLiteral("local"), limits());
  for (const Patch &p : t.patches) {
    for (json::Value &op : local.localReplace(p.at, p.removed, p.text)) ops.push_back(std::move(op));
  }
  r.localMs = double(timer.nsecsElapsed()) / 1e6;
  timer.restart();
  NoteDoc remote(QStringLiteral("remote"), limits());
  for (const json::Value &op : ops) remote.applyOp(op);
  remote.flushPending();
  r.remoteMs = double(timer.nsecsElapsed()) / 1e6;
  r.ok = local.text() == t.endContent && remote.text() == t.endContent;
  return r;
}

// Each agent's replica receives exactly the ancestors of a transaction before making its
// edits; at the end every replica takes every operation.
bool mergeConcurrent(const Trace &t) {
  std::vector<NoteDoc> docs;
  std::vector<std::vector<bool>> applied(size_t(t.agents), std::vector<bool>(t.txns.size(), false));
  for (int a = 0; a < t.agents; ++a) docs.emplace_back(QStringLiteral("agent-%1").arg(a));
  std::vector<json::Array> made(t.txns.size());
  const auto bring = [&](int agent, const std::vector<int> &roots) {
    std::vector<int> missing;
    std::vector<int> stack(roots.begin(), roots.end());
    auto &seen = applied[size_t(agent)];
    while (!stack.empty()) {
      const int i = stack.back();
      stack.pop_back();
      if (seen[size_t(i)]) continue;
      seen[size_t(i)] = true;
      missing.push_back(i);
      for (int p : t.txns[size_t(i)].parents) stack.push_back(p);
    }
    std::sort(missing.begin(), missing.end());
    for (int i : missing) docs[size_t(agent)].applyOps(made[size_t(i)]);
  };
  bool ascii = true;
  for (const QChar c : t.endContent) ascii = ascii && c.unicode() < 0x80;
  for (const Trace::Txn &txn : t.txns) {
    for (const Patch &p : txn.patches) {
      for (const QChar c : p.text) ascii = ascii && c.unicode() < 0x80;
    }
  }
  for (size_t i = 0; i < t.txns.size(); ++i) {
    const Trace::Txn &txn = t.txns[i];
    bring(txn.agent, txn.parents);
    NoteDoc &doc = docs[size_t(txn.agent)];
    for (const Patch &p : txn.patches) {
      if (ascii) {
        made[i].append(doc.localReplace(p.at, p.removed, p.text));
        continue;
      }
      const QString &text = doc.text();
      const qsizetype at = text::unitOffsetOfCodePoint(text, p.at);
      const qsizetype end = at + text::unitOffsetOfCodePoint(QStringView(text).sliced(at), p.removed);
      made[i].append(doc.localReplace(at, end - at, p.text));
    }
    applied[size_t(txn.agent)][i] = true;
  }
  std::vector<int> all(t.txns.size());
  for (size_t i = 0; i < all.size(); ++i) all[i] = int(i);
  bool ok = true;
  for (int a = 0; a < t.agents; ++a) {
    bring(a, all);
    ok = ok && docs[size_t(a)].text() == t.endContent;
  }
  return ok;
}

std::vector<Trace> g_traces;

void registerAll() {
  for (const Trace &t : g_traces) {
    if (t.concurrent) {
      benchmark::RegisterBenchmark(("merge/" + t.name).toStdString().c_str(), [&t](benchmark::State &state) {
        for (auto _ : state) {
          if (!mergeConcurrent(t)) state.SkipWithError("replicas did not converge to endContent");
        }
      })->Unit(benchmark::kMillisecond);
      continue;
    }
    benchmark::RegisterBenchmark(("local+remote/" + t.name).toStdString().c_str(), [&t](benchmark::State &state) {
      std::vector<json::Value> ops;
      SequentialResult r;
      for (auto _ : state) r = replay(t, ops);
      if (!r.ok) state.SkipWithError("text differs from endContent");
      state.counters["local_ms"] = r.localMs;
      state.counters["remote_ms"] = r.remoteMs;
      state.counters["ops"] = double(ops.size());
    })->Unit(benchmark::kMillisecond);
  }
}

// One JSON line per sequential trace from the node script, or nothing when node or Yjs is
// missing.
std::map<QString, double> runYjs(const QStringList &files) {
  std::map<QString, double> out;
  QString command = QStringLiteral("node '%1'").arg(QStringLiteral(TUVO_BENCH_DIR "/yjs/replay.mjs"));
  for (const QString &f : files) command += QStringLiteral(" '%1'").arg(f);
  FILE *pipe = popen(command.toLocal8Bit().constData(), "r");
  if (!pipe) return out;
  char line[4096];
  while (fgets(line, sizeof(line), pipe)) {
    try {
      const json::Value v = json::parseUtf8(QByteArray(line).trimmed());
      const QString name = v[u"trace"].toString().section(u'.', 0, 0);
      out[name] = v[u"localMs"].toDouble() + v[u"remoteMs"].toDouble();
    } catch (const std::exception &) {
    }
  }
  pclose(pipe);
  return out;
}

}  // namespace

int main(int argc, char **argv) {
  QStringList files;
  std::vector<char *> rest{argv[0]};
  for (int i = 1; i < argc; ++i) {
    if (QByteArray(argv[i]).startsWith("--")) {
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
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  // Side by side: best of three of this system against one Yjs run, both local + remote.
  QStringList sequential;
  for (const QString &f : files) sequential << f;
  const std::map<QString, double> yjs = runYjs(sequential);
  std::cout << "\ntrace                      NoteDoc ms     Yjs ms    ratio  text\n";
  for (const Trace &t : g_traces) {
    if (t.concurrent) continue;
    std::vector<json::Value> ops;
    double best = 1e300;
    bool ok = true;
    for (int i = 0; i < 3; ++i) {
      const SequentialResult r = replay(t, ops);
      best = std::min(best, r.localMs + r.remoteMs);
      ok = ok && r.ok;
    }
    const auto it = yjs.find(t.name);
    char row[256];
    if (it != yjs.end()) {
      std::snprintf(row, sizeof(row), "%-24s %12.1f %10.1f %8.1fx  %s\n", qPrintable(t.name), best, it->second,
                    it->second / best, ok ? "ok" : "DIFFERS");
    } else {
      std::snprintf(row, sizeof(row), "%-24s %12.1f %10s %9s  %s\n", qPrintable(t.name), best, "-", "-",
                    ok ? "ok" : "DIFFERS");
    }
    std::cout << row;
  }
  return 0;
}
