// Two accounts in one shared note: the running application as Ann over the stand-in, and Bo
// as a second device on the sync socket. Ann's editor draws Bo's caret and says he types; Bo
// hears that Ann types. And the status line's day in the running app.
#include "account/crypto/sealed_box.h"
#include "account/session/controller/session_controller.h"
#include "app/app_account.h"
#include "app/views/app_entry.h"
#include "app/views/testdata/in_process_app.h"
#include "app/views/testdata/coeditors_fixture.h"
#include "app/views/testdata/stand_in_app_fixture.h"
#include "app/views/testdata/stand_in_sign_in.h"
#include "core/json/json.h"
#include "editor/field/views/coeditor_carets_layer.h"
#include "editor/field/views/editor_text_field.h"
#include "editor/note/views/editor_info_row.h"
#include "editor/note/views/note_editor.h"
#include "editor/note/views/note_presence.h"
#include "editor/note/views/presence_line.h"
#include "kit/colours.h"
#include "model/note_store.h"
#include "sharing/sharing_controller.h"
#include "sharing/space_store.h"
#include "sync/client/network_watch.h"
#include "sync/engine/sync_engine.h"
#include "testing/account/memory_secure_storage.h"
#include "testing/platform/fake_platform_channels.h"
#include "testing/stand_in/scripted_client.h"
#include "testing/stand_in/stand_in_server.h"
#include "testing/stand_in/switchable_link.h"
#include "testing/voice/await_task.h"
#include "testing/wait_for.h"
#include "ui/home/home_workspace.h"
#include "ui/home/views/home_workspace_view.h"
#include "ui/sharing/views/sharing_page.h"
#include "ui/sidebar/views/avatar_views.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tuvo {
namespace {

TEST_F(AppCoEditorsTest, BothTypingInOneSharedNote) {
  const QString text = u"Together\nBuy bread and milk\nCall the plumber\n"_s;
  const QString noteId = app->notes().createNote(text)->id;
  const BoInSpace bo = boJoins(noteId);
  const sharing::Space &space = bo.space;
  const QString &boId = bo.id;
  const QByteArray &key = bo.key;
  standin::testing::SocketClient &socket = *bo.socket;

  app->home()->openNote(noteId);
  waitUntil([&] { return editorOf(noteId) != nullptr; });
  NoteEditor *editor = editorOf(noteId);
  ASSERT_TRUE(editor->presence()) << "the app hands its editors the engine's presence";
  EditorTextField &field = editor->textField();
  const qsizetype boAt = text.indexOf(u"milk"_s);
  const auto boTypes = [&] { boIsIn(bo, noteId, boAt, text); };
  const auto drawn = [&] { return editor->presence()->layer()->currentPlan().carets.size(); };
  for (int i = 0; i < 30 && drawn() == 0; ++i) {
    boTypes();
    spinEvents(100);
  }
  ASSERT_EQ(drawn(), 1u);

  // Ann types too, away from Bo's caret.
  field.setFocus();
  field.setSelection(markdown::EditorSelection::caret(text.indexOf(u"plumber"_s) + 7), SelectionCause::tap);
  field.insertText(u" now"_s);
  settleEvents();

  const PresencePaintPlan plan = editor->presence()->layer()->currentPlan();
  ASSERT_EQ(plan.carets.size(), 1u);
  const std::optional<QRectF> caret = field.caretRectFor({boAt, TextAffinity::Downstream});
  ASSERT_TRUE(caret);
  EXPECT_NEAR(plan.carets[0].rect.center().x(), caret->left(), 0.5) << "at Bo's offset";
  EXPECT_EQ(plan.carets[0].colour.rgb(), personColour(boId, false).rgb());
  const QString boName = sharing::shortName(*sharing().spaceById(space.id), boId);
  auto *row = editor->findChild<EditorInfoRow *>();
  ASSERT_TRUE(row);
  auto *line = editor->findChild<PresenceLine *>();
  ASSERT_TRUE(line);
  // The row follows the presence at once, the line with the editor's next layout.
  waitUntil([&] { return row->text().contains(boName + u" is typing…"_s) && line->isVisible(); });
  ASSERT_EQ(row->inputs().coEditors.size(), 1);
  EXPECT_EQ(row->inputs().coEditors[0].id, boId) << "one dot, in Bo's colour";
  EXPECT_EQ(line->text(), boName);

  // Bo's device hears Ann typing in the note.
  bool heardAnnTyping = false;
  for (int i = 0; i < 30 && !heardAnnTyping; ++i) {
    spinEvents(100);
    for (const json::Object &frame : socket.drain(50)) {
      if (frame.value(u"t").stringView() != u"presence") continue;
      const json::Value *sealed = frame.find(u"payload");
      const std::optional<crypto::SealedBox> box = sealed ? crypto::SealedBox::fromJson(*sealed) : std::nullopt;
      const std::optional<QByteArray> opened = box ? crypto::openSealedBox(*box, key) : std::nullopt;
      if (!opened) continue;
      json::Value payload;
      try {
        payload = json::parse(QString::fromUtf8(*opened).trimmed());
      } catch (const std::exception &) {
        continue;
      }
      if (payload.isObject() && payload.toObject().value(u"noteId").stringView() == noteId) heardAnnTyping = true;
    }
  }
  EXPECT_TRUE(heardAnnTyping);

  // Bo closes the note.
  boLeaves(bo);
  waitUntil([&] { return drawn() == 0 && !row->text().contains(u"typing"_s) && !line->isVisible(); });
}

// Settings › Sharing marks a person here now while their device is in a shared note, and takes
// the mark away when they leave, without the page being opened again.
TEST_F(AppCoEditorsTest, TheSharedPageMarksAPersonHereNowWhileTheyAreIn) {
  const QString text = u"Together\nBuy bread\n"_s;
  const QString noteId = app->notes().createNote(text)->id;
  const BoInSpace bo = boJoins(noteId);
  app->openSettings(u"sharing"_s);
  const auto bosAvatar = [&]() -> PersonAvatar * {
    for (SharingPage *page : app->window()->findChildren<SharingPage *>()) {
      if (!page->isVisible()) continue;
      QWidget *row = page->findChild<QWidget *>(u"person-bo@example.org-row"_s);
      if (!row || !row->isVisible()) continue;
      if (auto *avatar = row->findChild<PersonAvatar *>()) return avatar;
    }
    return nullptr;
  };
  const auto marked = [&](bool here) {
    PersonAvatar *avatar = bosAvatar();
    return avatar && avatar->showsHereNow() == here;
  };
  waitUntil([&] { return marked(false); });
  for (int i = 0; i < 30 && !marked(true); ++i) {
    boIsIn(bo, noteId, 0, text);
    spinEvents(100);
  }
  EXPECT_TRUE(marked(true)) << "Bo is in the note";
  boLeaves(bo);
  waitUntil([&] { return marked(false); });
}

// The status line of a note the app places on a day shows that day, with the time of the
// last edit.
TEST_F(AppCoEditorsTest, TheStatusLineShowsTheDayANoteIsPlacedOn) {
  const QDate day = QDate::currentDate().addDays(-3);
  const QString noteId = app->home()->newNoteOnDay(day, {});
  ASSERT_FALSE(noteId.isEmpty());
  waitUntil([&] { return editorOf(noteId) != nullptr; });
  NoteEditor *editor = editorOf(noteId);
  ASSERT_TRUE(editor);
  auto *row = editor->findChild<EditorInfoRow *>();
  ASSERT_TRUE(row);
  // A new note is placed once it holds something.
  editor->textField().setFocus();
  editor->textField().insertText(u"Picnic"_s);
  waitUntil([&] { return row->inputs().shownDay == day; });
  EXPECT_EQ(row->inputs().shownDay, day);
  EXPECT_TRUE(row->text().startsWith(QLocale::c().toString(day, u"ddd d MMM"_s)))
      << row->text().toStdString();
}

}  // namespace
}  // namespace tuvo
