// The connector's write tools in the whole application: a note an assistant makes heads the
// notes list, and undoing its rename from the activity list brings the old title back in the
// open editor.
#include "app/views/testdata/app_connector_fixture.h"
#include "editor/note/note_editor_core.h"
#include "ui/sidebar/views/sidebar.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// Its own suite name: the read and write files share one test program.
using AppConnectorWriteTest = AppConnectorTest;

TEST_F(AppConnectorWriteTest, AnAssistantsNoteHeadsTheListAndItsRenameIsUndoneInTheEditor) {
  startConnector(true);
  NoteEditor *editor = openNote(u"Weekend plans\nhike on Saturday\n"_s);
  ASSERT_NE(editor, nullptr);
  const QString plans = m_noteId;

  const json::Value made = callTool(u"create_note"_s, {{u"title"_s, u"Packing for the hike"_s}, {u"body"_s, u"- boots"_s}});
  ASSERT_FALSE(made[u"isError"].toBool()) << json::encode(made).toStdString();
  const QString madeId = made[u"structuredContent"][u"note"][u"id"].toString();
  app->home()->setNotesListOpen(true);
  Sidebar *sidebar = app->window()->findChild<Sidebar *>();
  ASSERT_NE(sidebar, nullptr);
  waitUntil([&] { return !sidebar->visibleNoteIds().isEmpty() && sidebar->visibleNoteIds().first() == madeId; });
  EXPECT_EQ(sidebar->visibleNoteIds().value(0), madeId);

  const json::Value renamed = callTool(u"update_note"_s, {{u"id"_s, plans}, {u"title"_s, u"Trip"_s}});
  ASSERT_FALSE(renamed[u"isError"].toBool()) << json::encode(renamed).toStdString();
  waitUntil([&] { return editor->core().value().text.startsWith(u"Trip\n"_s); });
  ASSERT_TRUE(editor->core().value().text.startsWith(u"Trip\n"_s)) << editor->core().value().text.toStdString();

  ConnectorSettings *connector = app->connector();
  const QList<ConnectorActivity> activity = connector->activity();
  const auto rename = std::find_if(activity.begin(), activity.end(),
                                   [](const ConnectorActivity &a) { return a.text.startsWith(u"Renamed"_s); });
  ASSERT_NE(rename, activity.end());
  EXPECT_EQ(rename->text, u"Renamed “Weekend plans” to “Trip”"_s);
  connector->undoActivity(*rename);
  waitUntil([&] { return editor->core().value().text.startsWith(u"Weekend plans\n"_s); });
  // The editor may hold its ready-to-type blank line below; the store holds the note as it was.
  EXPECT_TRUE(editor->core().value().text.startsWith(u"Weekend plans\nhike on Saturday\n"_s));
  EXPECT_EQ(stored(), u"Weekend plans\nhike on Saturday\n"_s);
}

}  // namespace
}  // namespace tuvo
