#include "sync/engine/attachment_transfer.h"

#include "attachments/attachment_store.h"
#include "model/note_store.h"
#include "store/json_file_store.h"

#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "testing/fake_clock.h"
#include "testing/sync/sync_client_fixture.h"
#include "testing/wait_for.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using tuvo::testing::awaitTask;

namespace tuvo::sync {
namespace {

// The key the attachment helpers and the fixture's upload use. Tests that need the same bytes to
// be a different blob, or not to open, pass another 32-byte key.
const QByteArray kKey(32, 'k');

// The hash is taken over the plain bytes, which is also how the tests look the blob up in a store.
// Without an id the attachment counts as not uploaded. The offset 0 is a filler that noteWith
// replaces.
Attachment fileAttachment(const QByteArray &bytes, std::optional<QString> id = std::nullopt,
                          const QString &name = u"report.pdf"_s) {
  return Attachment(0, sha256Hex(bytes), kKey, u"application/pdf"_s, bytes.size(), std::move(id),
                    FileAttachment{name});
}

// thumbId stays unset, so an image with a thumbHash still has its thumbnail to send, while one
// without a thumbHash has nothing beyond the picture.
Attachment imageAttachment(const QByteArray &bytes, std::optional<QString> thumbHash,
                           std::optional<QString> id = std::nullopt) {
  ImageAttachment image;
  image.thumbHash = std::move(thumbHash);
  return Attachment(0, sha256Hex(bytes), kKey, u"image/jpeg"_s, bytes.size(), std::move(id), image);
}

// Builds a body of one U+FFFC per attachment and places attachment i at offset i, whatever offset
// it came with: three attachments give a body of three such units and offsets 0, 1 and 2. Ids and
// times are fixed, so two calls describe the same note unless another id is passed.
Note noteWith(QList<Attachment> attachments, const QString &id = u"note-1"_s) {
  NoteData data;
  data.id = id;
  data.body = QString(attachments.size(), QChar(0xFFFC));
  for (qsizetype i = 0; i < attachments.size(); ++i) attachments[i] = attachments[i].withOffset(i);
  data.attachments = std::move(attachments);
  data.createdAt = Instant::fromMillis(1'700'000'000'000);
  data.updatedAt = Instant::fromMillis(1'700'000'100'000);
  return Note(std::move(data));
}

// One device: a blob store, a note store and the transfer over a client of the stand-in.
struct Device {
  // Declaration order matters here. The directory and clock must exist before the stores that use
  // them, and transfer is declared after blobs, file and notes because it holds pointers to them
  // and so has to be destroyed first.
  QTemporaryDir dir;
  tuvo::testing::FakeClock clock{Instant::fromDateTime(QDateTime::currentDateTimeUtc())};
  tuvo::testing::FakeScheduler scheduler{clock};
  AttachmentStore blobs{dir.path(), clock};
  std::unique_ptr<JsonFileStore> file;
  std::unique_ptr<NoteStore> notes;
  std::unique_ptr<AttachmentTransfer> transfer;
  // The delays in milliseconds that the transfer asked to wait, in order. Tests compare the whole
  // list, so an extra or missing retry shows.
  QList<qint64> waits;
  // May be set after construction. Tests use it as a foothold in the middle of an ordinary upload:
  // when it runs, the slot is already kept but the PUT of its bytes is still to come.
  AttachmentTransfer::StorageFull onStorageFull;

  explicit Device(SyncApiClient &api) {
    file = std::make_unique<JsonFileStore>(u"tuvo-notes.json"_s, JsonFileStoreOptions{dir.path(), &scheduler, nullptr, {}});
    notes = std::make_unique<NoteStore>(*file, clock);
    // Blocks until the load is over, so the transfer and the tests never see a store that is still
    // loading.
    notes->load().waitForFinished();
    AttachmentTransfer::Options options;
    options.api = &api;
    options.store = &blobs;
    options.notes = notes.get();
    options.clock = &clock;
    // Records the delay and finishes at once, so retries cost no real time. The lambda holds this,
    // so a Device must stay where it was built.
    options.wait = [this](std::chrono::milliseconds delay) -> QCoro::Task<void> {
      waits.append(delay.count());
      co_return;
    };
    // Looks the hook up at each call instead of handing it over now, since tests assign it only
    // after the transfer exists.
    options.onStorageFull = [this](const Note &note, const std::optional<Attachment> &a) {
      if (onStorageFull) onStorageFull(note, a);
    };
    transfer = std::make_unique<AttachmentTransfer>(options);
  }
};

class AttachmentTransferTest : public testing::SyncClientTest {
protected:
  void SetUp() override {
    SyncClientTest::SetUp();
    // 64 MiB leaves ample room for the largest blob sent here, which is 5 MiB plus its sealing
    // overhead.
    service().limits().maxAttachmentBytes = 64 * 1024 * 1024;
    device = std::make_unique<Device>(*api);
  }
  // Runs one upload to its end before returning, which is why the callback may keep a plain
  // pointer to the caller's list. A null progress drops the values. What the transfer throws comes
  // through to the test.
  std::optional<QString> upload(Device &d, const Note &note, const QByteArray &bytes,
                                QList<double> *progress = nullptr) {
    return awaitTask(d.transfer->upload(note, sha256Hex(bytes), kKey, [progress](double p) {
      if (progress) progress->append(p);
    }));
  }
  // Compares the whole path, so counting "attachments" leaves out "attachments/urls" and the
  // "/complete" requests. The count covers everything since the log was last cleared.
  int requests(const QByteArray &method, const QString &path) {
    int n = 0;
    for (const standin::LoggedRequest &r : service().requestLog())
      if (r.method == method && r.path == path) ++n;
    return n;
  }

  std::unique_ptr<Device> device;
};

// The full round trip: seal and upload on one device, then fetch, open and store on another that
// knows the blob only through a merged note.
TEST_F(AttachmentTransferTest, AFiveMiBBlobGoesUpSealedAndComesDownOnAnotherDeviceUnderItsHash) {
  QByteArray bytes(5 * 1024 * 1024, '\0');
  // Gives varied bytes instead of a run of zeros: byte 1 is 7919 >> 3 = 989, cut to 0xDD. The
  // pattern repeats every 2048 bytes.
  for (qsizetype i = 0; i < bytes.size(); ++i) bytes[i] = char((i * 7919) >> 3);
  // The marker is exactly 16 characters long, so the size stays the same. Finding it in the stored
  // blob would mean plain text had left the device.
  bytes.replace(1000, 16, "PLAINTEXT-MARKER");
  awaitTask(device->blobs.saveBytes(bytes, u".pdf"_s));
  const Note note = noteWith({fileAttachment(bytes)});
  QList<double> progress;
  const std::optional<QString> id = upload(*device, note, bytes, &progress);
  ASSERT_TRUE(id);
  const standin::Attachment *stored = service().attachment(*id);
  ASSERT_NE(stored, nullptr);
  EXPECT_TRUE(stored->completed);
  // Sealing adds 41 bytes whatever the size: 5,242,880 becomes 5,242,921 here, and the 70,000-byte
  // blobs of the slot test become 70,041.
  EXPECT_EQ(stored->bytes.size(), bytes.size() + 41);
  EXPECT_FALSE(stored->bytes.contains("PLAINTEXT-MARKER"));
  EXPECT_EQ(progress.first(), 0.0);
  EXPECT_EQ(progress.last(), 1.0);
  // Sorted order allows a value to repeat but never to fall back.
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_EQ(device->transfer->keptSlots(), 0);

  Device other(*api);
  // cachedBytes is given nothing but a hash, so the id and key it needs have to be found through
  // the notes merged here.
  other.notes->mergeNotes({noteWith({fileAttachment(bytes, id, u"Q3 report.PDF"_s)})});
  const std::optional<QByteArray> down = awaitTask(other.transfer->cachedBytes(sha256Hex(bytes)));
  ASSERT_TRUE(down);
  EXPECT_EQ(*down, bytes);
  const std::optional<QString> file = awaitTask(other.blobs.fileFor(sha256Hex(bytes)));
  ASSERT_TRUE(file);
  // The record's name ends in ".PDF", yet the file on disk ends in lower-case ".pdf" after the
  // hash.
  EXPECT_TRUE(file->endsWith(sha256Hex(bytes) + u".pdf"_s));
}

TEST_F(AttachmentTransferTest, BlobsThatDoNotOpenOrDoNotMatchTheirNameAreNeitherGivenNorStored) {
  const QByteArray bytes("the real content");
  awaitTask(device->blobs.saveBytes(bytes));
  const std::optional<QString> id = upload(*device, noteWith({fileAttachment(bytes)}), bytes);
  ASSERT_TRUE(id);
  QByteArray tampered = service().attachment(*id)->bytes;
  // Flips a single bit near the end and keeps the length, so a size check alone could not notice
  // the change.
  tampered[tampered.size() - 3] = char(tampered[tampered.size() - 3] ^ 1);

  // Each case breaks one link: the bytes, the key, or the name. In the last one the blob opens
  // with the right key, but its content does not hash to the address the record gives.
  struct Case {
    const char *name;
    Attachment record;
    QByteArray served;  // empty: what the storage holds
  } cases[] = {
      {"tampered", fileAttachment(bytes, id), tampered},
      {"another key", Attachment(0, sha256Hex(bytes), QByteArray(32, 'x'), u"a/b"_s, 16, id, FileAttachment{u"a"_s}),
       {}},
      {"another address", Attachment(0, sha256Hex("other"), kKey, u"a/b"_s, 16, id, FileAttachment{u"a"_s}), {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Device other(*api);
    other.notes->mergeNotes({noteWith({c.record})});
    if (!c.served.isEmpty()) {
      // Here the failure mechanism carries status 200, so the download itself succeeds and simply
      // delivers other bytes.
      standin::Failure serve = testing::failureAt(u"storage/"_s + *id, "GET", 200);
      serve.rawBody = c.served;
      service().injectFailure(serve);
    }
    EXPECT_EQ(awaitTask(other.transfer->fetchImage(c.record.hash())), std::nullopt);
    // An empty index shows that rejected bytes were not left on disk, where a later read would
    // find them under a hash they do not have.
    EXPECT_EQ(awaitTask(other.blobs.index()).size(), 0);
    // Without this the tampered answer could still be waiting when the next case expects the real
    // blob.
    service().clearFailures();
  }
}

TEST_F(AttachmentTransferTest, DownloadsRetryAfterThreeWaitsAndShareOneRun) {
  const QByteArray bytes("retried bytes");
  awaitTask(device->blobs.saveBytes(bytes));
  const std::optional<QString> id = upload(*device, noteWith({fileAttachment(bytes)}), bytes);
  ASSERT_TRUE(id);
  Device other(*api);
  other.notes->mergeNotes({noteWith({fileAttachment(bytes, id)})});
  standin::Failure down = testing::failureAt(u"attachments/urls"_s, "POST", 503);
  // Three 503 answers use up the first try and two retries; the third retry, after the 3000 ms
  // wait, gets through.
  down.count = 3;
  service().injectFailure(down);
  std::optional<QByteArray> first, second;
  // Both tasks are started before either is awaited, so the second call finds the first still
  // running. The lambda captures nothing and takes its inputs as parameters, because a coroutine's
  // frame keeps its parameters but not the closure's captures.
  QCoro::waitFor([](AttachmentTransfer &t, QString hash, std::optional<QByteArray> &a,
                    std::optional<QByteArray> &b) -> QCoro::Task<void> {
    auto one = t.cachedBytes(hash);
    auto two = t.cachedBytes(hash);
    a = co_await std::move(one);
    b = co_await std::move(two);
  }(*other.transfer, sha256Hex(bytes), first, second));
  EXPECT_EQ(first, std::optional<QByteArray>(bytes));
  EXPECT_EQ(second, first);
  // One list of three waits for two callers shows a single shared run; separate runs would each
  // have added waits of their own.
  EXPECT_EQ(other.waits, (QList<qint64>{300, 1200, 3000}));

  // Four failures: nothing, after the same three waits.
  Device third(*api);
  third.notes->mergeNotes({noteWith({fileAttachment(bytes, id)})});
  // The earlier three failures are spent, so this queues four new ones: one for the first try and
  // one for each of the three retries.
  down.count = 4;
  service().injectFailure(down);
  EXPECT_EQ(awaitTask(third.transfer->cachedBytes(sha256Hex(bytes))), std::nullopt);
  EXPECT_EQ(third.waits, (QList<qint64>{300, 1200, 3000}));
  EXPECT_EQ(awaitTask(third.blobs.index()).size(), 0);
}

// A slot whose upload broke off is kept by hash and key, and the next upload of that blob either
// fills it or gives it up, depending on how much time it has left.
TEST_F(AttachmentTransferTest, AKeptSlotIsRefilledAfterA409AndReplacedNearItsEnd) {
  struct Case {
    const char *name;
    std::chrono::milliseconds later;
    bool sameSlot;
  } cases[] = {{"fresh slot, complete answers 409", 0ms, true},
               {"slot 90 s from its end", 58min + 30s, false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Device d(*api);
    // Each case has its own bytes, and so its own hash, because both talk to the same service.
    const QByteArray bytes(70000, c.sameSlot ? 'a' : 'b');
    awaitTask(d.blobs.saveBytes(bytes));
    const Note note = noteWith({fileAttachment(bytes)});
    // The bytes of the first try never reach the storage; the slot stays kept.
    QString firstSlot;
    d.onStorageFull = [&](const Note &, const std::optional<Attachment> &) {
      // The hook can run again during the second upload, which has to be left alone to succeed.
      if (!firstSlot.isEmpty()) return;
      firstSlot = d.transfer->keptSlot(sha256Hex(bytes), kKey)->id;
      service().injectFailure(testing::failureAt(u"storage/"_s + firstSlot, "PUT", 503));
    };
    service().clearRequestLog();
    EXPECT_THROW(upload(d, note, bytes), UnreachableError);
    ASSERT_FALSE(firstSlot.isEmpty());
    EXPECT_EQ(d.transfer->keptSlots(), 1);

    d.clock.advance(c.later);
    const std::optional<QString> id = upload(d, note, bytes);
    ASSERT_TRUE(id);
    EXPECT_EQ(*id == firstSlot, c.sameSlot);
    EXPECT_EQ(service().attachment(*id)->bytes.size(), bytes.size() + 41);
    EXPECT_EQ(requests("POST", u"attachments"_s), c.sameSlot ? 1 : 2);
    // A reused slot is asked to complete twice: once without its bytes, answered 409, and once
    // after they arrive. A replaced slot sees just the first of these, as the successful
    // completion goes to the new slot's path.
    EXPECT_EQ(requests("POST", u"attachments/"_s + firstSlot + u"/complete"_s), c.sameSlot ? 2 : 1);
    if (!c.sameSlot) {
      // The old slot's DELETE may still be on its way when upload returns, so the test polls for
      // it.
      tuvo::waitUntil([&] { return requests("DELETE", u"attachments/"_s + firstSlot) == 1; });
      EXPECT_EQ(service().attachment(firstSlot), nullptr);
    }
    EXPECT_EQ(d.transfer->keptSlots(), 0);
  }
}

TEST_F(AttachmentTransferTest, AnImageAndItsThumbnailReportOneProgressAndKeepIdsAlreadyGiven) {
  const QByteArray picture(100000, 'p');
  const QByteArray thumb(40000, 't');
  awaitTask(device->blobs.saveBytes(picture));
  awaitTask(device->blobs.saveBytes(thumb));
  const Attachment image = imageAttachment(picture, sha256Hex(thumb));
  QList<std::optional<double>> trace;
  // Taken before the upload starts, so that the first change, to 0.0, is caught as well.
  TransferProgress &progress = device->transfer->progressOf(image.hash());
  QObject::connect(&progress, &TransferProgress::changed, &progress, [&] { trace.append(progress.value()); });

  const std::optional<Attachment> done = awaitTask(uploadImage(*device->transfer, noteWith({image}), image));
  ASSERT_TRUE(done);
  ASSERT_TRUE(done->attachmentId());
  ASSERT_TRUE(done->image()->thumbId);
  EXPECT_TRUE(done->isUploaded());
  EXPECT_EQ(trace.first(), 0.0);
  // The picture fills the range from 0 to 0.9 and the thumbnail the rest up to 1.
  EXPECT_TRUE(trace.contains(0.9));
  EXPECT_EQ(trace.last(), 1.0);
  QList<double> values;
  // A cleared progress becomes -1, so a reset in mid-run would break the sorted order checked
  // next.
  for (const auto &v : trace) values.append(v.value_or(-1));
  EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
  const qsizetype atThumb = values.indexOf(0.9);
  // Requires 0.9 to be reported exactly once: with 0, 0.5, 0.9, 0.95, 1 the index is 2, and
  // everything after it must be above 0.9.
  for (qsizetype i = 0; i < values.size(); ++i) EXPECT_EQ(values[i] <= 0.9, i <= atThumb) << i;

  // With its id and without a thumbId only the thumbnail goes, starting at 0.9.
  trace.clear();
  const Attachment half = image.withAttachmentId(done->attachmentId());
  const std::optional<Attachment> thumbOnly = awaitTask(uploadImage(*device->transfer, noteWith({half}), half));
  ASSERT_TRUE(thumbOnly);
  EXPECT_EQ(thumbOnly->attachmentId(), done->attachmentId());
  EXPECT_TRUE(thumbOnly->image()->thumbId);
  EXPECT_EQ(trace.first(), 0.9);

  // A failure during the thumbnail keeps the image's new id and clears the progress.
  trace.clear();
  // Queued from inside the picture's upload, after its own POST was answered, so the 403 meets the
  // thumbnail's POST. Queued earlier, it would refuse the picture itself.
  device->onStorageFull = [&](const Note &, const std::optional<Attachment> &) {
    service().injectFailure(testing::failureAt(u"attachments"_s, "POST", 403));
  };
  const std::optional<Attachment> failed = awaitTask(uploadImage(*device->transfer, noteWith({image}), image));
  ASSERT_TRUE(failed);
  EXPECT_TRUE(failed->attachmentId());
  EXPECT_FALSE(failed->image()->thumbId);
  EXPECT_EQ(progress.value(), std::nullopt);
}

TEST_F(AttachmentTransferTest, WhatIsNotUploadedShowsNoProgressOrStaysAtZero) {
  const QByteArray bytes("a file");
  awaitTask(device->blobs.saveBytes(bytes));
  ImageAttachment preparing;
  preparing.preparing = true;
  // result says whether uploadImage gives an attachment back. An absent progress means there is
  // nothing to show yet, while 0.0 means the upload is due but its bytes are not on this device.
  struct Case {
    const char *name;
    Attachment attachment;
    bool result;
    std::optional<double> progress;
  } cases[] = {
      {"preparing image", Attachment(0, sha256Hex("x"), kKey, u"image/png"_s, 1, std::nullopt, preparing), false,
       std::nullopt},
      {"shrinking video", Attachment(0, u"shrinking-1"_s, kKey, u"video/mp4"_s, 1, std::nullopt, VideoAttachment{}),
       false, std::nullopt},
      {"uploaded file", fileAttachment(bytes, u"att-1"_s), true, 1.0},
      {"bytes not here", fileAttachment("not on this device"), false, 0.0},
      {"plain image", imageAttachment(bytes, std::nullopt), true, 1.0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    service().clearRequestLog();
    const std::optional<Attachment> out =
        awaitTask(uploadImage(*device->transfer, noteWith({c.attachment}), c.attachment));
    EXPECT_EQ(out.has_value(), c.result);
    EXPECT_EQ(device->transfer->progressOf(c.attachment.hash()).value(), c.progress);
    if (!c.result) {
      // An attachment that cannot go up must be turned away before a slot is requested.
      EXPECT_EQ(requests("POST", u"attachments"_s), 0);
    }
  }
}

TEST_F(AttachmentTransferTest, UploadPendingGivesTheVeryNoteUnlessAnUploadGaveIdsBack) {
  const QByteArray bytes(1000, 'i');
  awaitTask(device->blobs.saveBytes(bytes));
  const Note done = noteWith({fileAttachment(bytes, u"att-1"_s)});
  // Checks identity, not equality: a caller can tell from the object alone that nothing changed.
  // Missing bytes, tested next, count as no change too.
  EXPECT_TRUE(awaitTask(device->transfer->uploadPending(done)).isSameObject(done));
  const Note missing = noteWith({imageAttachment("elsewhere", std::nullopt)});
  EXPECT_TRUE(awaitTask(device->transfer->uploadPending(missing)).isSameObject(missing));

  const Note pending = noteWith({fileAttachment(bytes, u"att-2"_s), imageAttachment(bytes, std::nullopt)});
  const Note out = awaitTask(device->transfer->uploadPending(pending));
  ASSERT_FALSE(out.isSameObject(pending));
  // Receiving ids is not an edit, so the times must stay as they were.
  EXPECT_EQ(out->updatedAt, pending->updatedAt);
  EXPECT_EQ(out->syncedAt, pending->syncedAt);
  ASSERT_EQ(out->attachments.size(), 2);
  EXPECT_EQ(out->attachments[0].attachmentId(), u"att-2"_s);
  EXPECT_TRUE(out->attachments[1].isUploaded());
  EXPECT_EQ(out->attachments[1].offset(), 1);
}

// The engine and the app's picture uploads may both reach for one picture at once.
TEST_F(AttachmentTransferTest, ASecondUploadOfTheSameBlobJoinsTheOneRunning) {
  const QByteArray picture(120000, 'j');
  const QByteArray thumb(30000, 'u');
  awaitTask(device->blobs.saveBytes(picture));
  awaitTask(device->blobs.saveBytes(thumb));
  const Attachment image = imageAttachment(picture, sha256Hex(thumb));
  const Note note = noteWith({image});
  // Starts both uploads before awaiting the first, so they really overlap; awaiting in between
  // would turn them into two runs in a row.
  const auto uploadsTwice = [&](std::optional<Attachment> &a, std::optional<Attachment> &b) {
    QCoro::waitFor([](AttachmentTransfer &t, Note n, Attachment img, std::optional<Attachment> &one,
                      std::optional<Attachment> &two) -> QCoro::Task<void> {
      auto first = uploadImage(t, n, img);
      auto second = uploadImage(t, n, img);
      one = co_await std::move(first);
      two = co_await std::move(second);
    }(*device->transfer, note, image, a, b));
  };
  // Matches by prefix because each slot has its own storage path, which the exact match in
  // requests cannot cover.
  const auto storagePuts = [&] {
    int n = 0;
    for (const standin::LoggedRequest &r : service().requestLog())
      if (r.method == "PUT" && r.path.startsWith(u"storage/"_s)) ++n;
    return n;
  };

  service().clearRequestLog();
  QList<double> trace;
  TransferProgress &progress = device->transfer->progressOf(image.hash());
  QObject::connect(&progress, &TransferProgress::changed, &progress, [&] { trace.append(progress.value().value_or(-1)); });
  std::optional<Attachment> first, second;
  uploadsTwice(first, second);
  ASSERT_TRUE(first && second);
  ASSERT_TRUE(first->isUploaded());
  EXPECT_EQ(second->attachmentId(), first->attachmentId());
  EXPECT_EQ(second->image()->thumbId, first->image()->thumbId);
  // The picture and its thumbnail, each once.
  EXPECT_EQ(requests("POST", u"attachments"_s), 2);
  EXPECT_EQ(storagePuts(), 2);
  EXPECT_EQ(trace.last(), 1.0);
  EXPECT_TRUE(std::is_sorted(trace.begin(), trace.end()));
  EXPECT_EQ(device->transfer->runningUploads(), 0);

  // A refusal reaches both callers; the next call starts afresh.
  service().clearRequestLog();
  service().injectFailure(testing::failureAt(u"attachments"_s, "POST", 403));
  // first and second still hold the successful results, so finding them empty afterwards proves
  // this run overwrote them.
  uploadsTwice(first, second);
  EXPECT_FALSE(first);
  EXPECT_FALSE(second);
  EXPECT_EQ(requests("POST", u"attachments"_s), 1);
  EXPECT_EQ(progress.value(), std::nullopt);
  EXPECT_EQ(device->transfer->runningUploads(), 0);
  service().clearRequestLog();
  EXPECT_TRUE(awaitTask(uploadImage(*device->transfer, note, image)));
  // Again one POST for the picture and one for the thumbnail: the failed run left nothing behind
  // that would stop or shorten the next.
  EXPECT_EQ(requests("POST", u"attachments"_s), 2);

  // The same bytes under another key are another blob: never joined.
  service().clearRequestLog();
  const QByteArray otherKey(32, 'o');
  std::optional<QString> mine, theirs;
  QCoro::waitFor([](AttachmentTransfer &t, Note n, QString hash, QByteArray key2, std::optional<QString> &one,
                    std::optional<QString> &two) -> QCoro::Task<void> {
    // Calls upload directly to vary the key alone. The picture went up before, yet each call asks
    // for a slot again, since a call joins a running upload and not a finished one.
    auto a = t.upload(n, hash, kKey, {});
    auto b = t.upload(n, hash, key2, {});
    one = co_await std::move(a);
    two = co_await std::move(b);
  }(*device->transfer, note, sha256Hex(picture), otherKey, mine, theirs));
  ASSERT_TRUE(mine && theirs);
  EXPECT_NE(*mine, *theirs);
  EXPECT_EQ(requests("POST", u"attachments"_s), 2);
}

// After an optional leading dot, the run of ASCII letters and digits is kept, lower-cased and cut
// to ten; the first other character ends it. So ".tar.gz" stops at its second dot and "../../x"
// gives nothing, which keeps path separators out of a file name.
TEST(AttachmentTransfer, DownloadedEndingsAreCutToTenLettersOrDigits) {
  struct Case {
    QString in, out;
  } cases[] = {{u".pdf"_s, u".pdf"_s},         {u"PDF"_s, u".pdf"_s},   {u".tar.gz"_s, u".tar"_s},
               {u"../../x"_s, QString()},      {u""_s, QString()},      {u".abcdefghijklmnop"_s, u".abcdefghij"_s},
               {u".m4a/../../e"_s, u".m4a"_s}, {u".é"_s, QString()}};
  for (const Case &c : cases) EXPECT_EQ(safeBlobEnding(c.in), c.out) << c.in.toStdString();
}

}  // namespace
}  // namespace tuvo::sync

namespace tuvo::sync {
namespace {

// After a rejoin: ids are asked about 100 at a time; a gone blob this device holds loses its
// id (to go up again), one it does not hold stays as it is, a living thumbnail keeps its id.
TEST_F(AttachmentTransferTest, ARejoinAsksAboutIdsInHundredsAndClearsOnlyGoneBlobsHeldHere) {
  const QByteArray held("bytes this device still has");
  const QByteArray elsewhere("bytes only another device had");
  awaitTask(device->blobs.saveBytes(held, u".jpg"_s));
  const QByteArray thumb("a thumbnail");
  awaitTask(device->blobs.saveBytes(thumb, u".jpg"_s));
  const Note note = noteWith({fileAttachment(held, u"gone-held"_s)});
  // This upload is real, which makes thumbId the one id in the test that the service knows. The
  // other ids are invented and therefore count as gone.
  const std::optional<QString> thumbId = upload(*device, note, thumb);
  ASSERT_TRUE(thumbId);
  const QByteArray picture("a picture this device has");
  awaitTask(device->blobs.saveBytes(picture, u".jpg"_s));
  Attachment image = imageAttachment(picture, sha256Hex(thumb), u"gone-image"_s).withThumbId(thumbId);
  QList<Attachment> many{fileAttachment(held, u"gone-held"_s), fileAttachment(elsewhere, u"gone-elsewhere"_s), image};
  // Enough others that the ids take three requests: 250 in all.
  for (int i = 0; i < 246; ++i) many.append(fileAttachment(QByteArray::number(i), u"other-%1"_s.arg(i)));
  device->notes->mergeNotes({noteWith(many)});
  service().clearRequestLog();

  ASSERT_TRUE(awaitTask(device->transfer->checkAttachments(device->notes->notes())));
  QList<qsizetype> sizes;
  for (const standin::LoggedRequest &r : service().requestLog())
    if (r.method == "POST" && r.path == u"attachments/urls"_s)
      sizes.append(json::parseUtf8(r.body).toObject().value(u"ids").toArray().size());
  EXPECT_EQ(sizes, (QList<qsizetype>{100, 100, 50}));

  // Read back from the store, since checkAttachments reports only success and puts the cleared ids
  // into the notes themselves.
  const QList<Attachment> after = device->notes->findNote(u"note-1"_s)->data().attachments;
  EXPECT_FALSE(after[0].attachmentId()) << "gone, and its bytes are here: it goes up again";
  EXPECT_EQ(after[1].attachmentId(), u"gone-elsewhere"_s) << "gone, and not on this device";
  EXPECT_FALSE(after[2].attachmentId());
  ASSERT_NE(after[2].image(), nullptr);
  EXPECT_EQ(after[2].image()->thumbId, thumbId) << "the thumbnail is still there";
}

}  // namespace
}  // namespace tuvo::sync
