// A drawing note end to end: read from the settings file, opened in the real window, drawn on,
// and found again after quit and restart; a changed element reaches the note document as one
// element register.
#include "app/views/app_entry.h"
#include "app/views/testdata/in_process_app.h"

#include "drawings/views/drawing_canvas_view.h"
#include "drawings/views/drawing_editor_view.h"
#include "model/note_doc.h"
#include "model/note_store.h"
#include "testing/app_data_home.h"
#include "testing/platform/fake_platform_channels.h"
#include "ui/home/home_workspace.h"
#include "ui/home/views/drawing_pane.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "testing/test_environment.h"
#include "testing/wait_for.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// Carries one note through two runs of the app that share a data folder: it is seeded as JSON,
// drawn on with mouse events, saved, loaded again and recoloured. Snapshots taken along the way
// (before, drawn, back, recoloured) are compared with each other and, at the end, fed to a
// separate NoteDoc to count which registers each change writes. The id ties the seeded JSON, the
// store lookups and the pane's object name together.
const QString kDrawingNoteId = u"5f0c4a4e-2b7d-4f63-9a51-3c2f0d9e8a11"_s;

// Body and drawing elements are the only parts taken from the note. The creation time is fixed, so
// two snapshots of the note can differ only in what the test changed.
NoteDocFields drawingDocFieldsOf(const Note &note) {
  NoteDocFields f;
  f.text = note->body;
  f.createdMs = 1000;
  if (note->drawing) {
    QList<DocDrawingElement> elements;
    for (const DrawingElement &e : note->drawing->elements()) elements.append({e.id(), e.toJson()});
    f.drawing = elements;
  }
  return f;
}

// Picks the second entry of each operation that starts with "r" and names an element:
// ["r","e:a",…] gives "e:a", while other registers and shorter entries are passed over.
QStringList elementRegisters(const json::Array &ops) {
  QStringList names;
  for (const json::Value &op : ops) {
    const json::Array entry = op.toArray();
    if (entry.size() > 1 && entry[0] == json::Value(u"r"_s) && entry[1].toString().startsWith(u"e:"_s))
      names.append(entry[1].toString());
  }
  return names;
}

class AppDrawingTest : public ::testing::Test {
protected:
  ScopedAppDataHome home;
  FakePlatformChannels channels;

  std::unique_ptr<AppEntry> launch() { return launchInProcessApp(channels); }
  // Takes the caller's pointer by reference and empties it, so the first app is fully gone before
  // the next launch reads the same folder. Panes found in that app dangle afterwards.
  void quit(std::unique_ptr<AppEntry> &entry) {
    const QFuture<bool> saved = entry->saveBeforeQuit();
    waitFor(saved);
    EXPECT_TRUE(saved.result());
    entry.reset();
  }
  DrawingPane *openDrawing(AppEntry &app) {
    app.home()->openNote(kDrawingNoteId);
    spinEvents(200);
    // A pane counts only if it is visible and named after this note; otherwise the result is null,
    // which the callers assert against.
    for (DrawingPane *pane : app.window()->findChildren<DrawingPane *>()) {
      if (pane->isVisible() && pane->objectName() == u"drawing-"_s + kDrawingNoteId) return pane;
    }
    return nullptr;
  }
};

TEST_F(AppDrawingTest, ADrawingIsDrawnInTheWindowAndSurvivesQuitAndRestart) {
  const QString path = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + u"/tuvo-notes.json"_s;
  // QFile does not create missing folders, and no app has run yet to make this one.
  QDir().mkpath(QFileInfo(path).absolutePath());
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(uR"({"notes.v2":{"notes":[{"id":"%1","body":"Sketch","createdAt":1000,"updatedAt":2000,
      "drawing":{"elements":[{"id":"a","k":"rect","p":[0,0,100,60],"z":0,"w":4}]}}]}})"_s.arg(kDrawingNoteId)
                   .toUtf8());
  }
  auto app = launch();
  DrawingPane *pane = openDrawing(*app);
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(pane->editorView()->editor().working().elements().size(), 1);
  // Holds the drawing with element a alone, for the last register check.
  const Note before = *app->notes().findNote(kDrawingNoteId);

  // A pen stroke drawn with the mouse on the canvas.
  QWidget *canvas = pane->canvas();
  const QPoint from(canvas->width() / 3, canvas->height() / 3);
  QTest::mousePress(canvas, Qt::LeftButton, {}, from);
  // The steps end at i = 10 with an offset of (80, 30), the same point where the button is
  // released.
  for (int i = 1; i <= 10; ++i) QTest::mouseMove(canvas, from + QPoint(i * 8, i * 3));
  QTest::mouseRelease(canvas, Qt::LeftButton, {}, from + QPoint(80, 30));
  spinEvents(100);
  const Note drawn = *app->notes().findNote(kDrawingNoteId);
  ASSERT_TRUE(drawn->drawing);
  ASSERT_EQ(drawn->drawing->elements().size(), 2);
  // No tool was chosen beforehand, so this also expects the pen to be the one in use when a
  // drawing opens.
  EXPECT_EQ(drawn->drawing->elements().last().kind(), DrawKind::pen);
  quit(app);

  app = launch();
  const Note back = *app->notes().findNote(kDrawingNoteId);
  ASSERT_TRUE(back->drawing);
  EXPECT_EQ(*back->drawing, *drawn->drawing) << "the same drawing after a restart";
  pane = openDrawing(*app);
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(pane->editorView()->editor().working(), *drawn->drawing);

  // One changed element: a single element register in the note's document.
  DrawingEditor &editor = pane->editorView()->editor();
  editor.setTool(DrawTool::select);
  editor.setSelection({u"a"_s});
  // Only a is selected, so the stroke keeps its colour and must not show up among the changed
  // registers.
  editor.setColour(0xFF3F8796u);
  spinEvents(100);
  const Note recoloured = *app->notes().findNote(kDrawingNoteId);
  NoteDoc doc(u"me"_s);
  // The first update fills the empty document with the state after the restart; its operations are
  // ignored, because the next call is measured against it.
  doc.update(drawingDocFieldsOf(back), std::nullopt, 1);
  EXPECT_EQ(elementRegisters(doc.update(drawingDocFieldsOf(recoloured), std::nullopt, 2)), QStringList{u"e:a"_s});
  // Going back to the seeded drawing restores the colour of a and drops the stroke, hence two
  // registers.
  EXPECT_EQ(elementRegisters(doc.update(drawingDocFieldsOf(before), std::nullopt, 3)).size(), 2) << "a and the stroke";
  quit(app);
}

}  // namespace
}  // namespace tuvo
