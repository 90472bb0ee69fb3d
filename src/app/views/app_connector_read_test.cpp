// The connector's read tools in the whole application: what the person types in the editor is
// what an outside assistant lists, and a note put in Hidden Notes is gone for it.
#include "app/views/testdata/app_connector_fixture.h"
#include "editor/note/note_editor_core.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// Its own suite name: the read and write files share one test program.
using AppConnectorReadTest = AppConnectorTest;

TEST_F(AppConnectorReadTest, ANoteTypedInTheEditorIsListedAndGoneOnceHidden) {
  startConnector(false);

  NoteEditor *editor = openNote(u"Groceries\n"_s);
  ASSERT_NE(editor, nullptr);
  editor->textField().setFocus(Qt::OtherFocusReason);
  editor->core().setSelection(markdown::EditorSelection::caret(10));
  spinEvents(100);
  typeSlowly(u"oat milk"_s, 20);
  waitUntil([&] { return stored().contains(u"oat milk"_s); });
  ASSERT_TRUE(stored().contains(u"oat milk"_s)) << stored().toStdString();

  const json::Value listed = callTool(u"list_notes"_s, {{u"query"_s, u"oat milk"_s}});
  const json::Array notes = listed[u"structuredContent"][u"notes"].toArray();
  ASSERT_EQ(notes.size(), 1) << json::encode(listed).toStdString();
  EXPECT_EQ(notes[0][u"id"].toString(), m_noteId);
  EXPECT_EQ(notes[0][u"snippet"].toString(), u"oat milk"_s);
  const json::Value read = callTool(u"read_note"_s, {{u"id"_s, m_noteId}});
  EXPECT_EQ(read[u"structuredContent"][u"body"].toString(), stored());

  app->notes().hideNotes({m_noteId});
  const json::Value hidden = callTool(u"read_note"_s, {{u"id"_s, m_noteId}});
  EXPECT_TRUE(hidden[u"isError"].toBool());
  EXPECT_EQ(hidden[u"content"].toArray()[0][u"text"].toString(), u"No note with that id."_s);
  EXPECT_TRUE(callTool(u"list_notes"_s, {{u"query"_s, u"oat milk"_s}})[u"structuredContent"][u"notes"]
                  .toArray()
                  .isEmpty());
}

}  // namespace
}  // namespace tuvo
