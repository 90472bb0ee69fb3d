// The workspace over the real note store keeps its views as built while a change leaves what
// they show alone (typing below a note's title: only the panes' editors hear of it), and tells
// them of every other change: after
// random store changes, what the views were last built from equals what they would be built
// from now.
#include "model/note_store.h"
#include "settings/app_settings.h"
#include "store/json_file_store.h"
#include "testing/home/fake_home_ports.h"
#include "testing/platform/fake_platform_channels.h"
#include "ui/home/home_workspace.h"
#include "ui/home/page_actions.h"
#include "ui/home/store_home_ports.h"
#include "ui/home/workspace/workspace_storage.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "testing/fake_clock.h"
#include "testing/test_environment.h"
#include "testing/wait_for.h"

#include <random>

namespace tuvo {
namespace {

class StoreChangesTest : public ::testing::Test {
protected:
  QTemporaryDir dir;
  testing::FakeClock clock;
  testing::FakeScheduler scheduler{clock};
  FakePlatformChannels channels;
  testing::FakeEditors editors;
  testing::FakeToasts toasts;
  testing::FakeCalendar calendar;
  std::unique_ptr<JsonFileStore> file;
  std::unique_ptr<NoteStore> notes;
  std::unique_ptr<AppSettings> settings;
  std::unique_ptr<NoteStoreHomeLibrary> library;
  std::unique_ptr<AppSettingsHomeSettings> homeSettings;
  std::unique_ptr<JsonFileWorkspaceStorage> storage;
  std::unique_ptr<HomeWorkspace> home;
  int tellings = 0;
  int textTellings = 0;  // those for the panes' editors alone
  QStringList built;     // what the views read at the last telling

  void start() {
    file = std::make_unique<JsonFileStore>(QStringLiteral("tuvo-notes.json"),
                                           JsonFileStore::Options{dir.path(), &scheduler, nullptr, {}});
    waitFor(file->load());
    notes = std::make_unique<NoteStore>(*file, clock);
    waitFor(notes->load());
    settings = std::make_unique<AppSettings>(*file, &channels, &clock);
    settings->load();
    library = std::make_unique<NoteStoreHomeLibrary>(*notes);
    homeSettings = std::make_unique<AppSettingsHomeSettings>(*settings);
    storage = std::make_unique<JsonFileWorkspaceStorage>(*file);
    HomePorts ports{library.get(), homeSettings.get(), nullptr,   &editors, &toasts, nullptr,
                    nullptr,       &calendar,          &scheduler};
    home = std::make_unique<HomeWorkspace>(ports, *storage, QString(), LaunchIntent{});
    // As the views do: each telling rebuilds them from what the workspace answers then.
    QObject::connect(home.get(), &HomeWorkspace::changed, [this] {
      ++tellings;
      built = shown();
    });
    QObject::connect(home.get(), &HomeWorkspace::noteTextChanged, [this] { ++textTellings; });
    QObject::connect(notes.get(), &Observable::changed, home.get(), [this] { home->onNotesChanged(); });
    home->start();
    scheduler.runDue();
  }
  void TearDown() override {
    home.reset();
    if (file) waitFor(file->flush());
  }

  // What the header, the tabs, the panes, the page menu and the day strip read.
  QStringList shown() const {
    QStringList out;
    const EditorWorkspace &ws = home->workspace();
    for (const WorkspaceTab &tab : ws.tabs())
      out << QStringLiteral("tab %1 %2%3")
                 .arg(tab.noteIds().join(u'+'), home->tabTitle(tab),
                      home->isThrowawayTab(tab) ? QStringLiteral(" (throwaway)") : QString());
    for (const WorkspacePane &pane : ws.activePanes())
      out << QStringLiteral("pane %1 %2").arg(pane.noteId, home->noteTitle(pane.noteId).value_or(QString()));
    out << QStringLiteral("active %1").arg(home->activeNoteId())
        << QStringLiteral("page %1").arg(home->pageTitleText());
    for (const MenuAction &action : pageActions(home->pageActionsInput()))
      out << QStringLiteral("menu %1 %2").arg(action.label).arg(action.enabled);
    if (const std::optional<HomeWorkspace::DayStripInputs> strip = home->dayStripBar())
      out << QStringLiteral("strip %1").arg(strip->noteIds.join(u','));
    return out;
  }

  QString body(const QString &id) const { return notes->findNote(id).value()->body; }
};

TEST_F(StoreChangesTest, ViewsAreToldOfEveryChangeTheyShowAndOfNoOther) {
  start();
  QStringList ids;
  for (int i = 0; i < 12; ++i) {
    clock.advance(std::chrono::seconds(1));
    ids << notes->createNote(QStringLiteral("Note %1\nfirst line\nsecond line\n").arg(i))->id;
  }
  home->openNote(ids[0]);
  home->openBeside(ids[1]);
  home->openInNewTabs({ids[2], ids[3]});
  scheduler.runDue();
  ASSERT_EQ(built, shown());

  // Typing below the title of the note being written tells the panes' editors alone, once
  // its first key has brought it to the front of the notes.
  notes->updateContentFromEditor(home->activeNoteId(), body(home->activeNoteId()) + u'x', {});
  const int before = tellings;
  const int textBefore = textTellings;
  for (int key = 0; key < 20; ++key) {
    clock.advance(std::chrono::milliseconds(120));
    notes->updateContentFromEditor(home->activeNoteId(), body(home->activeNoteId()) + u'x', {});
  }
  EXPECT_EQ(tellings, before);
  EXPECT_EQ(textTellings, textBefore + 20);
  EXPECT_EQ(built, shown());

  using Change = std::function<void(const QString &id)>;
  const std::vector<std::pair<const char *, Change>> changes = {
      {"typing below the title", [&](const QString &id) { notes->updateContentFromEditor(id, body(id) + u'y', {}); }},
      {"a new title",
       [&](const QString &id) { notes->updateContentFromEditor(id, QStringLiteral("Renamed ") + body(id), {}); }},
      {"emptied", [&](const QString &id) { notes->updateContentFromEditor(id, QString(), {}); }},
      {"written again", [&](const QString &id) { notes->updateContentFromEditor(id, QStringLiteral("Back\nx"), {}); }},
      {"pinned", [&](const QString &id) { notes->setPinned({id}, !notes->isPinned(id)); }},
      {"archived", [&](const QString &id) { notes->archiveNotes({id}); }},
      {"unarchived", [&](const QString &id) { notes->unarchiveNotes({id}); }},
      {"trashed", [&](const QString &id) { (void)notes->trashNotes({id}); }},
      {"restored", [&](const QString &id) { notes->restoreFromTrash({id}); }},
      {"deleted for good", [&](const QString &id) { notes->deleteNotes({id}); }},
      {"a new note", [&](const QString &) { ids << notes->createNote(QStringLiteral("Fresh\n"))->id; }},
      {"opened",
       [&](const QString &id) {
         home->openNote(id);
         scheduler.runDue();
       }},
  };
  std::mt19937 random(142);
  for (int step = 0; step < 300; ++step) {
    const auto &[what, change] = changes[random() % changes.size()];
    // Mostly the notes on screen, now and then another.
    const QStringList onScreen = home->workspace().noteIdsInTabs().values();
    const QString id = !onScreen.isEmpty() && random() % 4 != 0 ? onScreen[qsizetype(random() % onScreen.size())]
                                                                : ids[qsizetype(random() % ids.size())];
    if (!notes->findNote(id)) continue;
    SCOPED_TRACE(::testing::Message() << "step " << step << ": " << what << " " << id.toStdString());
    clock.advance(std::chrono::milliseconds(700));
    change(id);
    ASSERT_EQ(built, shown());
  }
}

}  // namespace
}  // namespace tuvo
