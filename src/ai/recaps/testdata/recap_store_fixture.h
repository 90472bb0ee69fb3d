/*
 * Wires a RecapStore to real stores so that tests can make recaps and count what lands in the
 * chat. A test places notes with noteOn, queues replies on `cloud` and calls make, which drives
 * the coroutine by moving the fake scheduler forward. The store and the controller hold pointers
 * and callbacks into the fixture, so they are torn down before the base.
 */
#pragma once

// The recap store over real note and chat stores and the real assistant controller with a
// scripted cloud provider, on a fake clock: Wednesday 7 January 2026, weeks from Sunday.
#include "ai/assistant/assistant_controller.h"
#include "ai/chats/chat_store.h"
#include "ai/recaps/recap_store.h"
#include "ai/recaps/testdata/scripted_recap_provider.h"
#include "core/json/json.h"
#include "model/note_store.h"
#include "testing/model/note_store_fixture.h"

#include <QCoreApplication>
#include <QTimeZone>

namespace tuvo::recap_test {

using namespace Qt::StringLiterals;

class SignedIn final : public Observable {
public:
  bool in = true;
};

inline const QDate kWednesday(2026, 1, 7);
// 28 December to 3 January, the last Sunday week that is complete on kWednesday.
inline const RecapPeriod kPastWeek{RecapKind::week, QDate(2025, 12, 28)};

class RecapStoreFixture : public testing::NoteStoreFixture {
protected:
  void SetUp() override {
    NoteStoreFixture::SetUp();
    // The clock is set before the stores are built, so whatever time they read falls on kWednesday
    // at noon.
    setNowMs(Instant::fromDateTime(QDateTime(kWednesday, QTime(12, 0), QTimeZone::utc())).toMillis());
    chats = std::make_unique<ChatStore>(*file, [] { return true; }, clock);
    chats->settings().giveCloudConsent();
    AssistantControllerOptions options;
    options.account.changes = &account;
    options.account.signedIn = [this] { return account.in; };
    options.account.sessionToken = [this] { return account.in ? std::optional<QString>(u"tok"_s) : std::nullopt; };
    options.providers[int(TuvoModelKind::cloud)] = cloud;
    options.clock = &clock;
    controller = std::make_unique<AssistantController>(*chats, *notes, std::move(options));
    store = makeStore();
  }
  void TearDown() override {
    // The store goes first because it points at the controller, which in turn was given the chats
    // and notes.
    store.reset();
    controller.reset();
    NoteStoreFixture::TearDown();
  }

  std::unique_ptr<RecapStore> makeStore() {
    RecapStoreOptions o;
    o.assistant = controller.get();
    o.chats = chats.get();
    o.file = file.get();
    o.notes = notes.get();
    // Runs anew for each gathering and reads `days` by reference, so notes placed after the store
    // was made are seen. adjustInputs comes last and can override anything set before it.
    o.inputs = [this] {
      RecapInputs in = noteStoreRecapInputs(*notes, QTimeZone::utc(), recap_test::placedOn(days));
      if (adjustInputs) adjustInputs(in);
      return in;
    };
    o.weekStart = [] { return int(Qt::Sunday); };
    o.zoneName = [] { return u"UTC"_s; };
    o.zone = QTimeZone::utc();
    o.clock = &clock;
    o.scheduler = &scheduler;
    return std::make_unique<RecapStore>(std::move(o));
  }
  // Changes what each gathering reads.
  std::function<void(RecapInputs &)> adjustInputs;
  QString noteOn(QDate day, const QString &title) {
    const QString id = notes->createNote(title + u"\nAbout "_s + title)->id;
    days.insert(id, day);
    return id;
  }
  bool make(const RecapPeriod &period) {
    std::optional<bool> made;
    // Everything comes in as a parameter because a coroutine keeps its parameters but not a
    // lambda's captures. `out` refers to `made`, which is declared before the task and so outlives
    // it.
    auto run = [](RecapStore &s, RecapJob job, std::optional<bool> &out) -> QCoro::Task<void> {
      out = co_await s.make(std::move(job));
    };
    auto task = run(*store, store->newJob(period), made);
    // Up to 20 rounds of 60 seconds give a make 20 minutes of fake time. A 90-second wait, as
    // busy() names, is over in the second round. A make that never ends fails the expectation and
    // counts as false.
    for (int i = 0; i < 20 && !made; ++i) {
      scheduler.advance(std::chrono::seconds(60));
      QCoreApplication::processEvents();
    }
    EXPECT_TRUE(made.has_value());
    return made.value_or(false);
  }
  // Counts assistant messages in the period's chat, so an appended rewrite raises the number just
  // as a new making does; no chat gives 0.
  qsizetype answersIn(const RecapPeriod &period) {
    const std::optional<Chat> chat = store->recapChatFor(period);
    if (!chat) return 0;
    return std::count_if(chat->messages.begin(), chat->messages.end(),
                         [](const ChatMessage &m) { return m.role == TuvoRole::assistant; });
  }
  QStringList storedHandled() const {
    QStringList out;
    // Reads the file rather than the store, so it shows what was really persisted.
    for (const json::Value &v : file->get(kRecapHandledGoneKey).toArray()) out.append(v.toString());
    return out;
  }

  SignedIn account;
  std::shared_ptr<ScriptedProvider> cloud = std::make_shared<ScriptedProvider>();
  QHash<QString, QDate> days;
  std::unique_ptr<ChatStore> chats;
  std::unique_ptr<AssistantController> controller;
  std::unique_ptr<RecapStore> store;
};

}  // namespace tuvo::recap_test
