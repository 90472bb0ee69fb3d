// A recap shared between two devices of one account over real note, chat and recap stores:
// a note hidden after the recap was made, and a second device that holds only part of the
// period's notes when the recap and the hidden note reach it.
#include "ai/recaps/testdata/recap_store_fixture.h"

#include "store/json_file_store.h"
#include "testing/wait_for.h"

#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

using recap_test::kPastWeek;

const QString kAnswer =
    u"TITLE: Plans and beds\nHIGHLIGHT: Plan | sorted out\nHIGHLIGHT: Garden | dug the beds\n"
    u"HIGHLIGHT: Shed | mended the door\nNEXT: Plan the rest"_s;

// The other device: its own settings file, notes, chats and recap store, on the same clock.
struct SecondDevice {
  QTemporaryDir dir;
  std::unique_ptr<JsonFileStore> file;
  std::unique_ptr<NoteStore> notes;
  std::unique_ptr<ChatStore> chats;
  std::unique_ptr<RecapStore> recaps;
};

class RecapSecondDeviceTest : public recap_test::RecapStoreFixture {
protected:
  QString plan, garden, shed;
  QStringList others;

  // A note whose id is its title's: which notes a recap read is kept in sets that take an id
  // for another now and then (about one look in a thousand), so random ids would make what
  // the rewrite keeps a matter of chance.
  QString namedNoteOn(QDate day, const QString &title) {
    NoteData data;
    data.id = u"note-"_s + title.toLower().replace(u' ', u'-');
    data.body = title + u"\nAbout "_s + title;
    data.createdAt = data.updatedAt = clock.now();
    notes->mergeNotes({Note(data)});
    days.insert(data.id, day);
    return data.id;
  }
  // The week's recap made here, then Plan hidden: the answer loses the Plan lines only.
  void makeAndHide() {
    plan = namedNoteOn(kPastWeek.first, u"Plan"_s);
    garden = namedNoteOn(kPastWeek.first.addDays(5), u"Garden"_s);
    shed = namedNoteOn(kPastWeek.first.addDays(5), u"Shed"_s);
    for (int i = 0; i < 4; ++i) others.append(namedNoteOn(kPastWeek.first.addDays(6), u"Other %1"_s.arg(i)));
    ASSERT_TRUE(notes->findLiveNote(plan));
    cloud->replies = {{u"Plan was sorted out."_s}, {kAnswer}};
    ASSERT_TRUE(make(kPastWeek));
    clock.advance(std::chrono::hours(1));
    notes->hideNotes({plan});
    ASSERT_EQ(answersIn(kPastWeek), 2);
  }
  QString latest(const RecapStore &recaps) const {
    const std::optional<Chat> chat = recaps.recapChatFor(kPastWeek);
    return chat ? chat->latestAnswerText().value_or(QString()) : QString();
  }
  std::unique_ptr<SecondDevice> secondDevice() {
    auto d = std::make_unique<SecondDevice>();
    d->file = std::make_unique<JsonFileStore>(u"tuvo-notes.json"_s, JsonFileStoreOptions{d->dir.path(), &scheduler, nullptr, {}});
    waitFor(d->file->load());
    d->notes = std::make_unique<NoteStore>(*d->file, clock);
    waitFor(d->notes->load());
    d->chats = std::make_unique<ChatStore>(*d->file, [] { return true; }, clock);
    startRecaps(*d);
    return d;
  }
  void startRecaps(SecondDevice &d) {
    d.recaps.reset();
    RecapStoreOptions o;
    o.chats = d.chats.get();
    o.file = d.file.get();
    o.notes = d.notes.get();
    NoteStore *held = d.notes.get();
    o.inputs = [this, held] { return noteStoreRecapInputs(*held, QTimeZone::utc(), recap_test::placedOn(days)); };
    o.weekStart = [] { return int(Qt::Sunday); };
    o.zoneName = [] { return u"UTC"_s; };
    o.zone = QTimeZone::utc();
    o.clock = &clock;
    o.scheduler = &scheduler;
    d.recaps = std::make_unique<RecapStore>(std::move(o));
  }
  // Notes of this device reach the other one as they are, hidden ones hidden.
  void arrive(SecondDevice &d, const QStringList &ids) {
    QList<Note> copies;
    for (const QString &id : ids) copies.append(*notes->findNote(id));
    d.notes->applyImport(copies);
  }
};

TEST_F(RecapSecondDeviceTest, ASecondDeviceMissingNotesLeavesTheRecapWhole) {
  makeAndHide();
  const QString rewritten = latest(*store);
  ASSERT_TRUE(rewritten.contains(u"Garden"_s) && rewritten.contains(u"Shed"_s)) << rewritten.toStdString();
  ASSERT_FALSE(rewritten.contains(u"Plan"_s)) << rewritten.toStdString();

  // The recap reaches the other device first, then the hidden note and a few others; Garden
  // and Shed are still on their way.
  std::unique_ptr<SecondDevice> two = secondDevice();
  two->chats->putChat(*store->recapChatFor(kPastWeek));
  arrive(*two, QStringList{plan} + others);
  EXPECT_EQ(latest(*two->recaps), rewritten);
  arrive(*two, {garden, shed});
  EXPECT_EQ(latest(*two->recaps), rewritten);
  // A restart there, with every note in: nothing about the rest is cut.
  startRecaps(*two);
  EXPECT_EQ(latest(*two->recaps), rewritten);
  EXPECT_EQ(latest(*store), rewritten);
}

TEST_F(RecapSecondDeviceTest, AnAnswerCutTooFarElsewhereIsRepairedFromTheEarlierOnes) {
  makeAndHide();
  const QString rewritten = latest(*store);
  // What a device that judged unknown notes as gone once wrote: the period's title alone.
  const Chat chat = *store->recapChatFor(kPastWeek);
  chats->putChat(Chat::withRecapAnswer(chat, kPastWeek.title(), chat.model, clock.now(), *chat.recap, kPastWeek));
  ASSERT_EQ(latest(*store), kPastWeek.title());

  store = makeStore();
  EXPECT_EQ(latest(*store), rewritten);
  EXPECT_FALSE(latest(*store).contains(u"Plan"_s));
  // Repaired once: a restart adds nothing.
  const qsizetype answers = answersIn(kPastWeek);
  store = makeStore();
  EXPECT_EQ(answersIn(kPastWeek), answers);
}

}  // namespace
}  // namespace tuvo
