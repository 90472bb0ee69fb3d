/*
 * Turns trace files into patches in UTF-16 units and replays concurrent ones over one NoteDoc per
 * agent. A sequential trace is converted against a single shadow string; a concurrent one needs a
 * replay of its own while being read, because each position counts against one replica's text. In
 * a replay, run() edits the agent's document and appends the operations to one buffer, and bring()
 * applies those bytes to the replicas that lack them.
 */
#include "testing/traces/editing_trace.h"

#include "core/json/json.h"
#include "core/text/text.h"

#include <zlib.h>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <stdexcept>

namespace tuvo::tracetest {

namespace {

QByteArray gunzip(const QByteArray &in) {
  z_stream z{};
  // Adding 16 to the window bits makes zlib expect a gzip header and trailer instead of its own
  // format.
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
    // Spare room in the buffer shows that zlib had nothing more to give, so the stream was cut
    // short. A full buffer may leave output pending, so the loop goes round again.
    if (rc != Z_STREAM_END && z.avail_in == 0 && z.avail_out != 0) {
      inflateEnd(&z);
      throw std::runtime_error("truncated gzip stream");
    }
  }
  inflateEnd(&z);
  return out;
}

bool isAscii(QStringView s) {
  return std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() < 0x80; });
}

// A patch counted in code points, in UTF-16 units against the text it applies to.
TracePatch toUnits(QStringView text, const TracePatch &p) {
  // The removed count is measured from the converted start. In a text of one emoji (two units)
  // followed by "ab", a patch at 1 removing 1 becomes a patch at 2 removing 1.
  const qsizetype at = text::unitOffsetOfCodePoint(text, p.at);
  const qsizetype end = at + text::unitOffsetOfCodePoint(text.sliced(at), p.removed);
  return {at, end - at, p.text};
}

double msSince(const QElapsedTimer &timer) { return double(timer.nsecsElapsed()) / 1e6; }

// Sums laps of a microsecond or so (one transaction's edits) by the processor's time-stamp
// counter: a read of the clock costs ~40 ns here, and two a lap were a tenth of what was timed.
// The sum becomes time by the clock's own reading of the whole replay.
class LapTimer {
public:
  LapTimer() {
    m_wall.start();
    m_ticksAtStart = ticks();
  }
  [[nodiscard]] static std::uint64_t ticks() {
#if defined(__x86_64__) || defined(__i386__)
    return __rdtsc();
#else
    return std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
#endif
  }
  void addLapFrom(std::uint64_t start) { m_lapTicks += ticks() - start; }
  // Scales wall time by the laps' share of all ticks: 200 of 1000 ticks in a 10 ms replay give 2
  // ms. No ticks at all gives 0 instead of a division by zero.
  [[nodiscard]] double lapsMs() const {
    const std::uint64_t all = ticks() - m_ticksAtStart;
    return all == 0 ? 0 : double(m_wall.nsecsElapsed()) / 1e6 * double(m_lapTicks) / double(all);
  }

private:
  QElapsedTimer m_wall;
  std::uint64_t m_ticksAtStart = 0;
  std::uint64_t m_lapTicks = 0;
};

}  // namespace

EditingTrace readEditingTrace(const QString &path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot open " + path.toStdString());
  QByteArray bytes = file.readAll();
  if (path.endsWith(u".gz")) bytes = gunzip(bytes);
  const json::Value root = json::parseUtf8(bytes);
  EditingTrace t;
  t.name = QFileInfo(path).fileName().section(u'.', 0, 0);
  t.endContent = root[u"endContent"].toString();
  t.concurrent = root[u"kind"].toString() == u"concurrent";
  if (t.concurrent) t.agents = std::max(1, int(root[u"numAgents"].toInt()));
  // The end text alone cannot decide this, since a non-ASCII character may be typed and later
  // removed, so each patch is checked too. In pure ASCII, code points and UTF-16 units agree and
  // no conversion is needed.
  bool ascii = isAscii(t.endContent);
  for (const json::Value &txn : root[u"txns"].toArray()) {
    TraceTxn x;
    for (const json::Value &p : txn[u"parents"].toArray()) x.parents.push_back(int(p.toInt()));
    x.agent = int(txn[u"agent"].toInt());
    for (const json::Value &p : txn[u"patches"].toArray()) {
      const json::Array &a = p.toArray();
      x.patches.push_back({qsizetype(a.value(0).toInt()), qsizetype(a.value(1).toInt()), a.value(2).toString()});
      ascii = ascii && isAscii(x.patches.back().text);
    }
    t.patchCount += qsizetype(x.patches.size());
    t.txns.push_back(std::move(x));
  }
  if (ascii) return t;
  if (!t.concurrent) {
    QString shadow;
    for (TraceTxn &txn : t.txns) {
      for (TracePatch &p : txn.patches) {
        // Converted before it is applied, because its position counts against the text left by the
        // patches before it.
        p = toUnits(shadow, p);
        shadow.replace(p.at, p.removed, p.text);
      }
    }
    return t;
  }
  // Concurrent positions count against the text of the agent's replica at that point, which
  // only a replay knows.
  std::vector<std::vector<TracePatch>> converted(t.txns.size());
  // The replay keeps a reference to t, so the converted patches are gathered aside and moved in
  // only after the run.
  ConcurrentReplay replay(t);
  ReplayCost cost;
  replay.run(cost, [&](size_t i, NoteDoc &doc) -> const std::vector<TracePatch> & {
    QString shadow = doc.text();
    for (const TracePatch &p : t.txns[i].patches) {
      converted[i].push_back(toUnits(shadow, p));
      shadow.replace(converted[i].back().at, converted[i].back().removed, p.text);
    }
    return converted[i];
  });
  for (size_t i = 0; i < t.txns.size(); ++i) t.txns[i].patches = std::move(converted[i]);
  return t;
}

ConcurrentReplay::ConcurrentReplay(const EditingTrace &trace, NoteDoc::Limits limits)
    : m_trace(trace), m_made(trace.txns.size()) {
  for (int a = 0; a < trace.agents; ++a) {
    m_docs.emplace_back(QStringLiteral("agent-%1").arg(a), limits);
    m_applied.emplace_back(trace.txns.size(), false);
  }
}

bool ConcurrentReplay::run(ReplayCost &cost, const PatchesOf &patchesOf) {
  LapTimer local;
  // One list for every transaction, as a device keeps one and sends it.
  DocOpList ops;
  for (size_t i = 0; i < m_trace.txns.size(); ++i) {
    const TraceTxn &txn = m_trace.txns[i];
    const int agent = std::clamp(txn.agent, 0, m_trace.agents - 1);
    NoteDoc &doc = m_docs[size_t(agent)];
    // Must come before the patches are asked for, as a patchesOf callback may read the replica's
    // text.
    bring(agent, txn.parents, cost);
    const std::vector<TracePatch> &patches = patchesOf ? patchesOf(i, doc) : txn.patches;
    const std::uint64_t start = LapTimer::ticks();
    ops.clear();
    for (const TracePatch &p : patches) doc.localReplace(p.at, p.removed, p.text, ops);
    if (!ops.isEmpty()) {
      const qsizetype at = m_wire.size();
      ops.appendUtf8(m_wire);
      // Kept as offset and size because the buffer may move as it grows. A transaction without
      // operations stays at size 0, which bring() skips.
      m_made[i] = {at, m_wire.size() - at};
    }
    local.addLapFrom(start);
    cost.wireBytes += m_made[i].second;
    // Marks the agent's own edit, which its replica already holds, so bring() does not apply it
    // again.
    m_applied[size_t(agent)][i] = true;
  }
  cost.localMs += local.lapsMs();
  std::vector<int> all(m_trace.txns.size());
  for (size_t i = 0; i < all.size(); ++i) all[i] = int(i);
  bool ok = true;
  for (int a = 0; a < m_trace.agents; ++a) {
    // Runs for each replica even after a mismatch; only the text comparison is skipped then.
    bring(a, all, cost);
    ok = ok && m_docs[size_t(a)].text() == m_trace.endContent;
  }
  return ok;
}

std::vector<QByteArrayView> ConcurrentReplay::updates() const {
  std::vector<QByteArrayView> all;
  all.reserve(m_made.size());
  for (size_t i = 0; i < m_made.size(); ++i) all.push_back(update(i));
  return all;
}

// Walks back from the roots and stops at transactions the replica has. That is enough because a
// transaction is marked only along with its ancestors. If the replica has 0 and the chain is 0, 1,
// 2, root 2 collects 2 and 1, applied as 1 then 2.
void ConcurrentReplay::bring(int agent, const std::vector<int> &roots, ReplayCost &cost) {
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
  // Trace order puts parents before children, which the walk does not.
  std::sort(missing.begin(), missing.end());
  QElapsedTimer timer;
  // Started after the search, so remoteMs covers the applying alone.
  timer.start();
  NoteDoc &doc = m_docs[size_t(agent)];
  for (int i : missing) {
    if (m_made[size_t(i)].second > 0) (void)doc.applyOpsUtf8(update(size_t(i)));
  }
  cost.remoteMs += msSince(timer);
}

}  // namespace tuvo::tracetest
