/*
 * Builds an editor wired to a note store, so that a test can type, click and read back what was
 * written. SetUp creates the file, then the store and settings over it; open makes a note and an
 * editor for it, and the pane's callbacks carry edits back to the store. Input can post further
 * events, so tests call settle between an action and its check.
 */
#pragma once

// Real note editors on a note store in a temporary folder, for the overlay tests.

#include "editor/note/views/note_editor.h"

#include "editor/field/views/editor_text_field.h"
#include "editor/note/note_editor_core.h"
#include "model/note_store.h"
#include "settings/app_settings.h"
#include "store/json_file_store.h"
#include "testing/wait_for.h"
#include "ui/theme/theme_palettes.h"
#include "ui/theme/toolkit_theme.h"
#include "ui/theme/views/toolkit_style.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

namespace tuvo {

class EditorMenusTest : public ::testing::Test {
public:
  QTemporaryDir dir;
  std::unique_ptr<JsonFileStore> file;
  std::unique_ptr<NoteStore> store;
  std::unique_ptr<AppSettings> settings;

  void SetUp() override {
    installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
    file = std::make_unique<JsonFileStore>(QStringLiteral("tuvo-notes.json"),
                                           JsonFileStoreOptions{dir.path(), nullptr, nullptr, {}});
    store = std::make_unique<NoteStore>(*file);
    // Loading is waited for, so a test can create and find notes at once.
    waitFor(store->load());
    settings = std::make_unique<AppSettings>(*file, nullptr);
    settings->load();
  }
  void TearDown() override {
    QToolTip::hideText();
    // Pending writes finish while the temporary folder still exists; then the objects go in
    // reverse order, as the store and settings were built on the file.
    waitFor(file->flush());
    settings.reset();
    store.reset();
    file.reset();
  }

  NoteEditorPane paneFor(const QString &id) {
    NoteEditorPane pane;
    pane.noteId = id;
    // The note must exist: value() throws on an empty optional.
    pane.text = store->findNote(id).value()->body;
    pane.markdownInNotes = settings->markdownInNotes();
    pane.dailySeparators = false;
    // The callbacks hold the fixture and their own copy of the id, so an editor must be gone
    // before TearDown resets the store.
    pane.onChanged = [this, id](const QString &text, const QList<FormatSpan> &spans,
                                const QList<Attachment> &attachments, std::optional<EditRange> range) {
      store->updateContentFromEditor(id, text, spans, attachments, range);
    };
    pane.currentContent = [this, id]() -> std::optional<NoteContent> {
      const std::optional<Note> n = store->findNote(id);
      if (!n) return std::nullopt;
      return NoteContent{(*n)->attachments, (*n)->body, (*n)->formats};
    };
    pane.turnOnMarkdown = [this](bool on) { settings->setMarkdownInNotes(on); };
    return pane;
  }

  std::unique_ptr<NoteEditor> open(const QString &text, const std::function<void(NoteEditorPane &)> &edit = {},
                                   NoteEditorContext context = {}) {
    const QString id = store->createNote(text)->id;
    NoteEditorPane pane = paneFor(id);
    // Runs after the defaults are set, so a test can override them before the editor takes the
    // pane.
    if (edit) edit(pane);
    auto editor = std::make_unique<NoteEditor>(std::move(pane), std::move(context));
    editor->resize(640, 560);
    editor->show();
    editor->activateWindow();
    (void)QTest::qWaitForWindowActive(editor.get(), 1000);
    settle();
    editor->rebuildNow();
    editor->textField().setFocus();
    settle();
    return editor;
  }

  // Posted events, 0 ms timers and deferred deletes, a few rounds deep.
  static void settle() {
    for (int i = 0; i < 4; ++i) {
      settleEvents();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }

  static void caret(NoteEditor &editor, qsizetype offset) {
    editor.core().setSelection(markdown::EditorSelection::caret(offset));
    editor.rebuildNow();
    settle();
  }

  // The shown widget of that key in the editor's window; null when none shows.
  template <typename W = QWidget>
  static W *shown(NoteEditor &editor, const QString &key) {
    // Hidden matches are passed over, such as a card that is closed but not yet deleted.
    for (W *w : editor.window()->findChildren<W *>(key))
      if (w->isVisible()) return w;
    return nullptr;
  }

  static QString text(NoteEditor &editor) { return editor.core().value().text; }
};

}  // namespace tuvo
