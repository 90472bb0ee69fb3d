/*
 * Checks makePrivateCopy against a NoteStore kept in a temporary directory and a transfer that
 * records which hashes it is asked for. The fixture seeds one note with a space and one image,
 * whose blob is "aaaa" and thumbnail "tttt". Each test then sets which hashes are local or
 * fetchable and compares the store's size before and after.
 */
#include "sharing/private_copy.h"

#include "core/json/json.h"
#include "model/note.h"
#include "model/note_store.h"
#include "store/json_file_store.h"
#include "testing/fake_clock.h"
#include "testing/sync/sync_client_fixture.h"
#include "testing/wait_for.h"

#include <QSet>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace tuvo::sharing {
namespace {

class FakeTransfer final : public AttachmentTransfer {
public:
  QSet<QString> local;
  QSet<QString> fetchable;
  QStringList asked;
  [[nodiscard]] bool hasLocalBlob(const QString &hash) const override { return local.contains(hash); }
  QCoro::Task<std::optional<QByteArray>> cachedBytes(QString hash) override {
    // Recorded before the check, so a hash that cannot be fetched still shows up in asked, in
    // request order.
    asked.append(hash);
    if (!fetchable.contains(hash)) co_return std::nullopt;
    co_return QByteArray("bytes");
  }
};

class PrivateCopyTest : public ::testing::Test {
protected:
  void SetUp() override {
    waitFor(file.load());
    waitFor(notes.load());
    const Note made = notes.createNote(u"\uFFFC shared"_s);
    id = made.data().id;
    const json::Value image = json::parse(
        uR"({"offset":0,"hash":"aaaa","key":"MDEyMzQ1Njc4OWFiY2RlZjAxMjM0NTY3ODlhYmNkZWY=","mime":"image/png",)"
        uR"("bytes":10,"width":4,"height":3,"attachmentId":"srv-1","thumbHash":"tttt","thumbId":"srv-2"})");
    // Setting the space directly makes the note a shared one without a server taking part.
    notes.updateMany({id}, [&](const Note &note) -> std::optional<Note> {
      NoteData data = note.data();
      data.spaceId = u"space-1"_s;
      data.attachments = {*Attachment::fromJson(image)};
      return Note(std::move(data));
    });
    // A failed ASSERT in SetUp keeps the test body from running on a half-built note.
    ASSERT_TRUE(notes.findNote(id)->data().spaceId);
    ASSERT_EQ(notes.findNote(id)->data().attachments.size(), 1);
  }

  // Declaration order matters: the file store takes the directory's path and the scheduler, and
  // the scheduler takes the clock.
  QTemporaryDir dir;
  tuvo::testing::FakeClock clock;
  tuvo::testing::FakeScheduler scheduler{clock};
  JsonFileStore file{u"tuvo-notes.json"_s, JsonFileStoreOptions{dir.path(), &scheduler, nullptr, nullptr}};
  NoteStore notes{file, clock};
  FakeTransfer transfer;
  QString id;
};

TEST_F(PrivateCopyTest, LocalBlobsNeedNoFetchAndTheCopyForgetsServerIds) {
  transfer.local = {u"aaaa"_s, u"tttt"_s};
  const qsizetype before = notes.notes().size();
  const Note copy = tuvo::testing::awaitTask(makePrivateCopy(notes, transfer, id));
  EXPECT_TRUE(transfer.asked.isEmpty());
  EXPECT_NE(copy.data().id, id);
  EXPECT_FALSE(copy.data().spaceId.has_value());
  ASSERT_EQ(copy.data().attachments.size(), 1);
  const json::Object written = copy.data().attachments.first().toJson();
  // The ids given by the server must go, but the thumbnail's hash stays.
  EXPECT_FALSE(written.contains(u"attachmentId"));
  EXPECT_FALSE(written.contains(u"thumbId"));
  EXPECT_EQ(written.value(u"thumbHash").toString(), u"tttt"_s);
  EXPECT_EQ(notes.notes().size(), before + 1);
}

TEST_F(PrivateCopyTest, AFailedFetchLeavesTheStoreAlone) {
  // "aaaa" yields bytes and "tttt" yields nothing, so the copy fails on the second request and the
  // error names "tttt".
  transfer.fetchable = {u"aaaa"_s};
  const qsizetype before = notes.notes().size();
  const auto out = sync::testing::outcomeOf(makePrivateCopy(notes, transfer, id));
  EXPECT_EQ(out.kind, u"unreachable"_s);
  EXPECT_EQ(out.message, u"could not fetch attachment tttt"_s);
  EXPECT_EQ(transfer.asked, (QStringList{u"aaaa"_s, u"tttt"_s}));
  EXPECT_EQ(notes.notes().size(), before);
  EXPECT_EQ(sync::testing::outcomeOf(makePrivateCopy(notes, transfer, u"missing"_s)).message,
            u"no such shared note"_s);
}

}  // namespace
}  // namespace tuvo::sharing
