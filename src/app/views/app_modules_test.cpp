// The TeX engine and the camera, modules of their own that the running application opens the
// first time they are used, reached from the application itself.
#include "app/views/app_entry.h"
#include "app/views/testdata/in_process_app.h"
#include "attachments/camera/camera_session.h"
#include "attachments/views/camera/camera_screen.h"
#include "editor/field/views/editor_text_field.h"
#include "editor/note/views/formula_layer.h"
#include "editor/note/views/note_editor.h"
#include "ui/home/home_workspace.h"
#include "ui/home/views/home_workspace_view.h"
#include "ui/home/views/panes_area.h"

#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include "testing/wait_for.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// Whether this process has the module's file mapped.
bool moduleMapped(const char *fileName) {
  QFile maps(u"/proc/self/maps"_s);
  return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(QByteArray("/") + fileName);
}

class AppModulesTest : public InProcessAppTest {
protected:
  NoteEditor *activeEditor() {
    const QString noteId = app->home()->activeNoteId();
    NoteEditor *editor = nullptr;
    waitUntil([&] {
      editor = qobject_cast<NoteEditor *>(app->homeView()->panesArea()->editorOf(noteId));
      return editor && editor->isVisible();
    });
    return editor;
  }
};

TEST_F(AppModulesTest, AFormulaTypedInANoteIsTypesetByTheEngineModule) {
  app->window()->resize(1200, 800);
  NoteEditor *editor = activeEditor();
  ASSERT_NE(editor, nullptr);
  editor->textField().setFocus();
  QTest::keyClicks(&editor->textField(), u"Area $x^2$ "_s);
  auto *layer = editor->findChild<FormulaLayer *>();
  ASSERT_NE(layer, nullptr);
  // The first formula loads the engine: about half a second, longer on a loaded machine.
  ASSERT_TRUE(runEventsUntil([layer] { return layer->drawnTypeset() >= 1; }, 60000));
  EXPECT_EQ(layer->drawnTypeset(), 1);
  EXPECT_TRUE(moduleMapped("libtuvo_tex_engine.so"));
}

TEST_F(AppModulesTest, TheCameraOpensThroughItsModule) {
  NoteEditor *editor = activeEditor();
  ASSERT_NE(editor, nullptr);
  app->home()->openCameraForNote(app->home()->activeNoteId());
  CameraScreen *camera = nullptr;
  waitUntil([&] { return (camera = app->window()->findChild<CameraScreen *>()) != nullptr; });
  ASSERT_NE(camera, nullptr);
  waitUntil([camera] { return !camera->session().state().opening; });
  // No camera on this machine: the module's backend finds none.
  EXPECT_EQ(camera->session().state().problem, CameraProblem::noCamera);
  EXPECT_TRUE(moduleMapped("libtuvo_camera.so"));
  delete camera;
}

}  // namespace
}  // namespace tuvo
