// Reading the sync server's largest regular replies: one 500-item pull page and one
// 200-record record page, from the reply bytes (JSON decoding included) to the records.
// Goal: under 5 ms each.
#include "core/json/json.h"
#include "sync/client/note_wire.h"
#include "sync/client/record_wire.h"

#include <QByteArray>
#include <QString>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

// Builds synthetic server replies as JSON text and times turning their bytes back into typed
// pages. The replies are made once, before the loops, so only JSON parsing and the conversion to
// records are measured. Payloads have the shape of sealed data but hold filler, and nothing here
// decrypts them. A page that fails to read, or has the wrong number of entries, marks the
// benchmark as failed.
QString sealedPayload(int i, int bytes) {
  QByteArray plain(bytes, 'p');
  // Makes the payloads differ from one another. For item 7 of a pull page the plain data is 301
  // bytes, which becomes 404 base64 characters.
  plain.prepend(QByteArray::number(i));
  return u"{\"ct\":\""_s + QString::fromLatin1(plain.toBase64()) + u"\",\"n\":\""_s +
         QString::fromLatin1(QByteArray(24, 'n').toBase64()) + u"\",\"v\":1}"_s;
}

QByteArray pullPageBytes(int items) {
  QString ops;
  for (int i = 0; i < items; ++i) {
    if (i) ops += u',';
    // The seq values start at 1, so the last one equals the page's cursor. Items are spread over
    // 40 notes: item 45 belongs to note-5.
    ops += uR"({"seq":)"_s + QString::number(i + 1) + uR"(,"spaceId":"space-1","noteId":"note-)"_s +
           QString::number(i % 40) + uR"(","deviceId":"0123456789abcdef0123456789abcdef","authorId":"user-1","deviceSeq":)"_s +
           QString::number(i) + uR"(,"epoch":1,"engine":"fugue1","payload":)"_s + sealedPayload(i, 300) +
           uR"(,"deleted":false,"at":"2026-03-01T10:20:30.123Z"})"_s;
  }
  return (uR"({"spaceId":"space-1","cursor":)"_s + QString::number(items) + uR"(,"ops":[)"_s + ops +
          uR"(],"snapshots":[],"hasMore":true})"_s)
      .toUtf8();
}

QByteArray recordsPageBytes(int records) {
  QString list;
  for (int i = 0; i < records; ++i) {
    if (i) list += u',';
    // Adding the index to a twelve-digit number keeps the last group of the id at twelve digits
    // without padding.
    list += uR"({"id":"8a3c7f2e-1b4d-8e9f-a0b1-)"_s + QString::number(100000000000 + i) +
            uR"(","updatedAt":"2026-03-01T10:20:30.123Z","deletedAt":null,"payload":)"_s + sealedPayload(i, 200) +
            u"}"_s;
  }
  return (uR"({"records":[)"_s + list + uR"(],"cursor":4242,"hasMore":false})"_s).toUtf8();
}

void BM_ReadPullPage500(benchmark::State &state) {
  const QByteArray bytes = pullPageBytes(500);
  for (auto _ : state) {
    const auto page = tuvo::sync::PullPage::fromJson(tuvo::json::parseUtf8(bytes));
    if (!page || page->ops.size() != 500) state.SkipWithError("page did not read");
    benchmark::DoNotOptimize(page);
  }
  // Lets the library report bytes per second beside the time for one page.
  state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_ReadPullPage500)->Unit(benchmark::kMillisecond);

void BM_ReadRecordsPage200(benchmark::State &state) {
  const QByteArray bytes = recordsPageBytes(200);
  for (auto _ : state) {
    const auto page = tuvo::sync::RecordsPage::fromJson(tuvo::json::parseUtf8(bytes));
    if (!page || page->records.size() != 200) state.SkipWithError("page did not read");
    benchmark::DoNotOptimize(page);
  }
  state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_ReadRecordsPage200)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
