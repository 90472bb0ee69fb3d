// The share dialog's rebuild: everything one rebuild derives from the stores (title, footer,
// people with access, suggestions, the scope line, safety notices, the link row) for an
// account with 200 spaces of 10 members each and 5 000 notes (goal < 16 ms).
#include "core/json/json_value.h"
#include "core/time/scheduler.h"
#include "model/note_store.h"
#include "sharing/sharing_controller.h"
#include "sharing/space_store.h"
#include "store/json_file_store.h"
#include "sync/client/sync_api_client.h"
#include "sync/records/trust_store.h"
#include "ui/sharing/share_dialog_model.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace Qt::StringLiterals;

// Times the getters of a ShareDialogModel that sits on top of real stores and a real
// SharingController. The set-up writes 200 spaces as JSON into the store file, creates the notes,
// assigns most of them to spaces, and only then builds the space store, the controller and the
// model. The sync handed to the controller is this class, which stays idle and starts nothing, so
// no sync run mixes with the measured work. The timed loop makes one change to the model per round
// and reads what the dialog would show.
class QuietSync final : public tuvo::sharing::SharingSync {
public:
  [[nodiscard]] tuvo::sync::SyncStatus status() const override { return tuvo::sync::SyncStatus::idle; }
  tuvo::Observable *observable() override { return &m_events; }
  QCoro::Task<void> start() override { co_return; }
  void requestRun() override {}
  QCoro::Task<bool> bringSpaceHome(QString) override { co_return false; }
  void rememberLeftSpace(QString) override {}

private:
  tuvo::Observable m_events;
};

// Processes events until the future is finished, so that work posted to this thread can go on
// during the wait.
template <typename T>
void settle(const QFuture<T> &future) {
  while (!future.isFinished()) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

// Builds one team space owned by the account. Member 0 is the account itself; of the others,
// numbers 3, 6 and 9 are viewers and the rest members. The space number is part of the user ids,
// as in user-4-2, so apart from the account no person appears in two spaces.
tuvo::json::Object spaceJson(int s, const QString &me) {
  tuvo::json::Array members;
  for (int m = 0; m < 10; ++m) {
    const QString id = m == 0 ? me : u"user-%1-%2"_s.arg(s).arg(m);
    members.append(tuvo::json::Object{{u"userId"_s, id},
                                      {u"email"_s, m == 0 ? u"me@x.org"_s : u"p%1.%2@x.org"_s.arg(s).arg(m)},
                                      {u"name"_s, m == 0 ? u"Me"_s : u"Person %1 %2"_s.arg(s).arg(m)},
                                      {u"role"_s, m == 0 ? u"owner"_s : (m % 3 ? u"member"_s : u"viewer"_s)},
                                      {u"hasKey"_s, true},
                                      {u"joinedAt"_s, u"2026-01-01T00:00:00.000Z"_s}});
  }
  return tuvo::json::Object{
      {u"id"_s, u"space-%1"_s.arg(s)}, {u"kind"_s, u"team"_s},  {u"ownerId"_s, me},  {u"role"_s, u"owner"_s},
      {u"keyGeneration"_s, 1},         {u"members"_s, members}, {u"liveNotes"_s, 25}};
}

void BM_ShareDialogRebuild(benchmark::State &state) {
  QTemporaryDir dir;
  const QString me = u"me-user"_s;
  tuvo::JsonFileStoreOptions stored;
  stored.folder = dir.path();
  tuvo::JsonFileStore file(u"tuvo-notes.json"_s, stored);
  settle(file.load());
  tuvo::json::Array spaces;
  for (int s = 0; s < 200; ++s) spaces.append(spaceJson(s, me));
  // Has to be in the file before SpaceStore is built on it below. The account written beside the
  // spaces is the same id that SpaceStore is given.
  file.put(u"spaces.v1"_s,
           tuvo::json::Object{{u"account"_s, me}, {u"value"_s, tuvo::json::Object{{u"spaces"_s, spaces}}}});
  tuvo::sync::TrustStore trust(file);
  trust.load();
  tuvo::NoteStore notes(file);
  settle(notes.load());
  QStringList ids;
  for (int n = 0; n < 5000; ++n) ids.append(notes.createNote(u"Note %1\nsome text"_s.arg(n))->id);
  // Spreads the first 4000 notes evenly, 20 to a space, and leaves the last 1000 without one: note
  // 207 goes to space-7, note 4207 stays as it was.
  notes.updateMany(QSet<QString>(ids.begin(), ids.end()), [&](const tuvo::Note &note) -> std::optional<tuvo::Note> {
    tuvo::NoteData data = note.data();
    // The ids are passed as a set, which has no order, so the position in the list is what gives
    // back the number the note was created with.
    const int n = int(ids.indexOf(note->id));
    if (n < 4000) data.spaceId = u"space-%1"_s.arg(n % 200);
    return tuvo::Note(std::move(data));
  });
  tuvo::sharing::SpaceStore store(file, trust, me);
  QNetworkAccessManager network;
  tuvo::sync::SyncApiClientConfig config;
  config.baseAddress = QUrl(u"http://127.0.0.1:9/"_s);
  // Yields no token, so the client has no signed-in session to work with; it is here because the
  // controller's options take one.
  config.tokenSource = []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
  config.deviceId = [] { return u"0123456789abcdef0123456789abcdef"_s; };
  config.keyGenerationSource = [] { return qint64(1); };
  config.httpClient = &network;
  tuvo::sync::SyncApiClient api(config);
  QuietSync quiet;
  tuvo::QtScheduler scheduler;
  // These are addresses of local objects. The controller and the model are declared after them and
  // are therefore destroyed first.
  tuvo::sharing::SharingControllerOptions options;
  options.api = &api;
  options.spaces = &store;
  options.notes = &notes;
  options.sync = &quiet;
  options.masterKey = tuvo::crypto::MasterKey::generate();
  options.settings = &file;
  options.scheduler = &scheduler;
  tuvo::sharing::SharingController sharing(std::move(options));

  tuvo::ShareDialogPorts ports;
  ports.sharing = &sharing;
  ports.notes = &notes;
  ports.trust = &trust;
  ports.syncStatus = [] { return tuvo::sync::SyncStatus::idle; };
  // Note 7 was put into space-7, so the dialog opens on a note that is already shared with ten
  // people.
  tuvo::ShareDialogModel model(*notes.findNote(ids[7]), std::move(ports));
  model.setFieldFocus(true);
  // The beginning of the members' names, such as "Person 7 1", apart from case, so that the
  // suggestions have something to look through.
  model.setEmailText(u"pers"_s);
  // Guards against measuring an empty dialog: if the stored spaces were not read or the note lost
  // its space, the error is reported and the loop below runs no round.
  if (!model.space() || model.accessRows().size() != 10) state.SkipWithError("the note's space is not there");
  for (auto _ : state) {
    // A change starts every rebuild afresh.
    model.setInviteRole(tuvo::sharing::SpaceRole::member);
    // Adding up the sizes makes use of each result, and DoNotOptimize on the sum keeps the
    // compiler from dropping the calls.
    qsizetype seen = model.title().size() + model.subtitle().size() + model.footer().size();
    seen += model.accessRows().size() + model.suggestions().size() + model.safetyNotices().size();
    seen += model.recipients().size() + model.newPeopleText().size() + model.linkDetail().size();
    // The two scope texts are read only when the model offers the choice.
    if (model.showsScopeChoice()) seen += model.scopeSentence().size() + model.scopeAllLabel().size();
    seen += model.linkScopeLine().value_or(QString()).size() + int(model.showsIntroCard()) + int(model.canAct());
    benchmark::DoNotOptimize(seen);
  }
}
BENCHMARK(BM_ShareDialogRebuild)->Unit(benchmark::kMillisecond);

}  // namespace
