#pragma once

// The whole application in this process with the helpers of the key, navigation and focus
// tests: notes put into the list, clicks on its rows, the focused editor.
#include "app/views/testdata/in_process_app.h"

#include "editor/field/views/editor_text_field.h"
#include "model/note_store.h"
#include "ui/home/home_workspace.h"
#include "ui/home/views/home_workspace_view.h"
#include "ui/home/views/panes_area.h"
#include "ui/settings/views/settings_page.h"
#include "ui/sidebar/views/navigation_rail.h"
#include "ui/sidebar/views/notes_list_view.h"
#include "ui/sidebar/views/rail_destination_button.h"
#include "ui/sidebar/views/sidebar.h"
#include "ui/sidebar/views/sidebar_note_row.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace tuvo {

// Runs the event loop until the condition holds (5 s at most): a loaded machine is slow.
inline bool spinUntil(const std::function<bool()> &done) {
  runEventsUntil(done, 5000);
  return done();
}

class AppKeysTest : public InProcessAppTest {
protected:
  void SetUp() override {
    InProcessAppTest::SetUp();
    app->window()->resize(1100, 720);
    spinEvents(100);
  }
  [[nodiscard]] QString bodyOf(const QString &id) const {
    const std::optional<Note> note = app->notes().findNote(id);
    return note ? (*note)->body : QString();
  }
  // The key as the keyboard sends it: to the widget that has the focus.
  void pressInFocus(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QWidget *focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    QTest::keyClick(focused, key, modifiers);
    spinEvents(80);
  }
  EditorTextField *focusedEditorOf(const QString &id) {
    QWidget *editor = app->homeView()->panesArea()->editorOf(id);
    if (!editor) return nullptr;
    EditorTextField *field = editor->findChild<EditorTextField *>();
    if (!field) return nullptr;
    field->setFocus(Qt::OtherFocusReason);
    spinEvents(30);
    return field;
  }
  // Notes of the list, newest first.
  QStringList seedNotes(int count) {
    const Instant now = Instant::fromDateTime(QDateTime::currentDateTimeUtc());
    QList<Note> notes;
    QStringList ids;
    for (int i = 0; i < count; ++i) {
      NoteData d;
      d.id = QStringLiteral("seeded-%1").arg(i);
      d.body = QStringLiteral("Seeded %1\nA line").arg(i);
      d.updatedAt = Instant::fromMillis(now.toMillis() - qint64(i + 1) * 60'000);
      d.createdAt = d.updatedAt;
      ids.append(d.id);
      notes.append(Note(std::move(d)));
    }
    app->notes().applyImport(notes);
    app->home()->setNotesListOpen(true);
    spinEvents(150);
    return ids;
  }
  // A click on the note's row in the notes list.
  void clickRow(const QString &id) {
    Sidebar *sidebar = nullptr;
    for (Sidebar *s : app->window()->findChildren<Sidebar *>()) {
      if (s->isVisible()) sidebar = s;
    }
    ASSERT_NE(sidebar, nullptr);
    NotesListView *list = sidebar->list();
    const int row = sidebar->rows()->rowOf(id);
    ASSERT_GE(row, 0) << id.toStdString();
    const QRect box = list->visualRect(list->model()->index(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, box.center());
    spinEvents(150);
  }
  SettingsPage *shownSettings() {
    for (SettingsPage *page : app->window()->findChildren<SettingsPage *>()) {
      if (page->isVisible()) return page;
    }
    return nullptr;
  }
  RailDestinationButton *rail(LibrarySpace space) {
    for (NavigationRail *r : app->window()->findChildren<NavigationRail *>()) {
      if (r->isVisible()) return r->destination(space);
    }
    return nullptr;
  }
};

}  // namespace tuvo
