// Attachment blobs: the store's index and sweep over 10 000 blobs in 256 shards, the longest
// interface-thread stall while a 25 MiB file is attached, and the peak memory of a 100 MiB
// upload and download through the stand-in service.
#include "attachments/attachment_store.h"
#include "attachments/file_attacher.h"
#include "model/note_store.h"
#include "store/json_file_store.h"
#include "sync/client/sync_api_client.h"
#include "sync/engine/attachment_transfer.h"
#include "testing/fake_clock.h"
#include "testing/stand_in/scripted_client.h"
#include "testing/stand_in/stand_in_server.h"
#include "testing/voice/await_task.h"
#include "resident_memory.h"
#include "ui_stall.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

using namespace Qt::StringLiterals;
using tuvo::testing::awaitTask;
using tuvo::bench::residentNowKiB;
using tuvo::bench::residentPeakKiB;
using tuvo::bench::resetResidentPeak;

namespace {

// 10 000 small blobs, about 39 to a shard, made once for the run.
QString blobFolder() {
  // The folder is static so that it lasts until the program ends, and it is declared before
  // `made`, whose initialiser writes into it. The first caller pays for the files, ahead of its
  // timed loop.
  static QTemporaryDir dir;
  static const bool made = [] {
    for (int i = 0; i < 10000; ++i) {
      // The leading number makes every content different, and so every hash: equal contents would
      // share a file name and leave fewer than 10,000 blobs.
      const QByteArray bytes = QByteArray::number(i) + QByteArray(64, 'b');
      const QString hash = tuvo::sha256Hex(bytes);
      // The first two hex digits of the hash name the shard, which allows 16 * 16 = 256 folders.
      const QString shard = dir.path() + u"/images/"_s + hash.left(2);
      QDir().mkpath(shard);
      QFile f(shard + u'/' + hash + u".jpg"_s);
      if (!f.open(QIODevice::WriteOnly)) std::abort();
      f.write(bytes);
    }
    return true;
  }();
  Q_UNUSED(made);
  return dir.path();
}

void BM_IndexOf10000Blobs(benchmark::State &state) {
  const QString support = blobFolder();
  for (auto _ : state) {
    // A new store in each round, so that no round can use what an earlier store object kept in
    // memory. The files themselves stay the same.
    tuvo::AttachmentStore store(support);
    const auto index = awaitTask(store.index());
    if (index.size() != 10000) state.SkipWithError("index incomplete");
  }
}
BENCHMARK(BM_IndexOf10000Blobs)->Unit(benchmark::kMillisecond);

void BM_SweepOf10000BlobsAllInUse(benchmark::State &state) {
  const QString support = blobFolder();
  // Filled from the file names up to the first dot, which is the hash. As it names every blob, the
  // sweep must remove none, and the folder stays whole for the next round and for the other
  // benchmark that shares it.
  QSet<QString> inUse;
  QDirIterator it(support + u"/images"_s, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) inUse.insert(QFileInfo(it.next()).fileName().section(u'.', 0, 0));
  tuvo::AttachmentStore store(support);
  for (auto _ : state) {
    if (awaitTask(store.sweep(inUse)) != 0) state.SkipWithError("swept a blob in use");
  }
}
BENCHMARK(BM_SweepOf10000BlobsAllInUse)->Unit(benchmark::kMillisecond);

// The longest gap between 1 ms ticks of the interface thread while the file is attached.
void BM_AttachA25MiBFileLongestStall(benchmark::State &state) {
  QTemporaryDir dir;
  const QString path = dir.filePath(u"film.bin"_s);
  {
    // The inner block closes the file, and so flushes it, before anything is attached.
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) std::abort();
    QByteArray chunk(1 << 20, 'x');
    for (int i = 0; i < 25; ++i) {
      // Gives each of the 25 chunks a different first byte, so the file is not one repeated block.
      chunk[0] = char(i);
      f.write(chunk);
    }
  }
  double worst = 0;
  for (auto _ : state) {
    // A new folder and store in each round, so that the blob saved by the last round is not
    // already there.
    QTemporaryDir support;
    tuvo::AttachmentStore store(support.path());
    // Started after the store is made and stopped as soon as the attaching ends, so the setup of
    // the round does not count as a stall.
    tuvo::bench::UiStallWatch watch;
    const tuvo::AddedFiles added =
        awaitTask(tuvo::FileAttacher::addFiles({{path, {}, {}, {}}}, 200 * 1024 * 1024, store));
    const double longest = watch.stopMs();
    if (added.attachments.size() != 1) state.SkipWithError("not attached");
    worst = std::max(worst, longest);
  }
  // The worst gap over all rounds is the figure to read here. The benchmark's own time covers the
  // whole round, including the making of the temporary folder.
  state.counters["longest_ui_stall_ms"] = worst;
}
BENCHMARK(BM_AttachA25MiBFileLongestStall)->Unit(benchmark::kMillisecond)->Iterations(5);


// Peak resident growth over the start of each step, as a multiple of the file size. The
// stand-in service runs in this process and keeps its own copy of the sealed blob, so the
// figures bound the client's share from above.
void BM_HundredMiBUploadAndDownloadPeakMemory(benchmark::State &state) {
  constexpr qint64 kSize = 100LL * 1024 * 1024;
  tuvo::standin::StandInServer server;
  if (!server.listen()) std::abort();
  // Both limits leave room above the file size: a sealed blob is larger than its file (the control
  // sends kSize + 41 bytes), and a round creates two such blobs, the control and the real upload.
  server.service().limits().maxAttachmentBytes = 2 * kSize;
  server.service().limits().attachmentQuotaBytes = 8 * kSize;
  tuvo::standin::testing::ScriptedClient scripted(server.baseUrl(), u"dev-1"_s);
  scripted.signIn(server.service(), u"bench@example.org"_s);
  QNetworkAccessManager nam;
  tuvo::sync::SyncApiClientConfig config;
  config.baseAddress = server.baseUrl();
  const QString token = scripted.token;
  config.tokenSource = [token]() -> QCoro::Task<std::optional<QString>> { co_return std::optional<QString>(token); };
  config.deviceId = [] { return u"0123456789abcdef0123456789abcdef"_s; };
  config.keyGenerationSource = [] { return qint64(1); };
  config.httpClient = &nam;
  tuvo::sync::SyncApiClient api(config);

  double uploadPeak = 0, downloadPeak = 0, controlPeak = 0;
  for (auto _ : state) {
    QTemporaryDir dir;
    tuvo::testing::FakeClock clock;
    tuvo::testing::FakeScheduler scheduler(clock);
    tuvo::JsonFileStore file(u"tuvo-notes.json"_s, tuvo::JsonFileStoreOptions{dir.path(), &scheduler, nullptr, {}});
    tuvo::NoteStore notes(file, clock);
    notes.load().waitForFinished();
    tuvo::AttachmentStore blobs(dir.path() + u"/a"_s);
    tuvo::sync::AttachmentTransfer::Options options;
    options.api = &api;
    options.store = &blobs;
    options.notes = &notes;
    tuvo::sync::AttachmentTransfer transfer(options);
    QString hash;
    {
      QByteArray bytes(kSize, '\0');
      // Writes the block number into every 4,096th byte, cut to eight bits: offset 4,096 gets 1,
      // and offset 1,048,576 gets 256, which becomes 0 again.
      for (qint64 i = 0; i < kSize; i += 4096) bytes[i] = char(i >> 12);
      hash = awaitTask(blobs.saveBytes(bytes, u".bin"_s));
    }
    const QByteArray key(32, 'k');
    tuvo::NoteData data;
    data.id = u"note-1"_s;
    // The body is the single placeholder character at index 0, which is the offset given to the
    // attachment.
    data.body = QString(QChar(0xFFFC));
    data.attachments = {tuvo::Attachment(0, hash, key, u"application/octet-stream"_s, kSize, std::nullopt,
                                         tuvo::FileAttachment{u"big.bin"_s})};
    const tuvo::Note note(data);

    // Control: the same number of sealed bytes put into a slot straight from memory, which
    // the transfer's figure includes (the stand-in's and the network layer's copies).
    {
      const tuvo::sync::AttachmentSlot slot = awaitTask(api.createAttachment(kSize + 41, u"note-0"_s, std::nullopt));
      // Allocated before the baseline is read, so this buffer is part of `before` and the growth
      // shows just the copies made on the way.
      QByteArray sealed(kSize + 41, 's');
      // The order matters here and in the two measurements below: reset the peak, read the
      // baseline, then do the work. A peak left from earlier steps would otherwise be counted as
      // this step's growth.
      resetResidentPeak();
      const qint64 before = residentNowKiB();
      awaitTask(api.uploadAttachment(slot.uploadUrl, std::move(sealed), std::function<void(double)>()));
      // Turns KiB into bytes and divides by the file size: a growth of 204,800 KiB gives 2.0, two
      // copies of the file.
      controlPeak = std::max(controlPeak, double(residentPeakKiB() - before) * 1024 / double(kSize));
      // Gives the control's slot back before the transfer makes its own upload.
      awaitTask(api.releaseAttachment(slot.id));
    }

    resetResidentPeak();
    qint64 base = residentNowKiB();
    const std::optional<QString> id =
        awaitTask(transfer.upload(note, hash, key, std::function<void(double)>()));
    uploadPeak = std::max(uploadPeak, double(residentPeakKiB() - base) * 1024 / double(kSize));
    if (!id) state.SkipWithError("upload failed");

    // A second, empty folder, so that the bytes have to come from the service and not from the
    // copy that the upload read.
    tuvo::AttachmentStore other(dir.path() + u"/b"_s);
    tuvo::sync::AttachmentTransfer::Options downOptions = options;
    downOptions.store = &other;
    tuvo::sync::AttachmentTransfer down(downOptions);
    // The download below is asked for by hash alone, so the rest has to come from the note store
    // it shares. The note is put there now, carrying the id that the upload returned, and this
    // must come before cachedBytes().
    notes.mergeNotes({tuvo::Note(data).copyWith(tuvo::NoteChanges{
        std::nullopt, std::nullopt, QList<tuvo::Attachment>{data.attachments[0].withAttachmentId(id)}})});
    resetResidentPeak();
    base = residentNowKiB();
    const std::optional<QByteArray> bytes = awaitTask(down.cachedBytes(hash));
    // `bytes` is still held when the peak is read, so the result itself accounts for about 1.0 of
    // this figure.
    downloadPeak = std::max(downloadPeak, double(residentPeakKiB() - base) * 1024 / double(kSize));
    // Compares the length, not the content.
    if (!bytes || bytes->size() != kSize) state.SkipWithError("download failed");
  }
  state.counters["upload_peak_x_size"] = uploadPeak;
  state.counters["download_peak_x_size"] = downloadPeak;
  state.counters["plain_put_peak_x_size"] = controlPeak;
}
BENCHMARK(BM_HundredMiBUploadAndDownloadPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
