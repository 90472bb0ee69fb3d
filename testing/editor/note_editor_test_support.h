/*
 * Drives a note editor core without a real window or database. open() seeds the fake store from
 * the pane, connects the two and starts the editor; edits then go through commitEdit, and the
 * pane's onChanged writes what it reports back into the store. Time comes from one fake clock
 * shared by the pane and the scheduler, so delayed work waits until a test runs it. The view holds
 * the input state the logic reads, such as focus and held keys, and logs what it is asked to show.
 */
#pragma once

#include "editor/note/note_editor_core.h"
#include "testing/fake_clock.h"

#include <QList>

namespace tuvo::testing {

// A view with switchable focus and held keys that records what the logic asked of it.
class FakeEditorView : public NoteEditorView {
public:
  bool focused = true;
  HeldKeys held;
  bool pointerDown = false;
  int rebuilds = 0;
  int toolbarShown = 0;
  QList<std::tuple<qsizetype, int, int>> cellEditors;
  // Holds the range and query of the latest open call, and is empty again once the menu is closed.
  std::optional<std::pair<TextRange, QString>> slashMenu;

  [[nodiscard]] bool hasFocus() const override { return focused; }
  void requestFocus() override { focused = true; }
  void releaseFocus() override { focused = false; }
  [[nodiscard]] HeldKeys heldKeys() const override { return held; }
  [[nodiscard]] bool pointerPressedOnText() const override { return pointerDown; }
  void rebuild() override { ++rebuilds; }
  void openCellEditor(qsizetype tableStart, int row, int column) override { cellEditors.append({tableStart, row, column}); }
  void showSelectionToolbar() override { ++toolbarShown; }
  bool openSlashMenu(TextRange range, const QString &query) override {
    slashMenu = std::pair{range, query};
    return true;
  }
  void closeSlashMenu() override { slashMenu.reset(); }
};

// The store side of a pane: holds what onChanged reported, and can be changed "elsewhere".
struct FakeNoteStore {
  NoteContent content;
  QList<std::optional<EditRange>> ranges;
  QStringList reported;

  // The callbacks capture this store, so it must outlive the editor that receives the pane. Call
  // it before the pane is moved into the editor.
  void wire(NoteEditorPane &pane) {
    pane.onChanged = [this](const QString &text, const QList<FormatSpan> &spans, const QList<Attachment> &attachments,
                            std::optional<EditRange> range) {
      // Replaces the content with the reported state, while ranges and reported each gain one
      // entry per call, so equal indexes describe the same change.
      content = {attachments, text, spans};
      ranges.append(range);
      reported.append(text);
    };
    // Content is read at the time of the call, so a value the test assigns to it later is what the
    // editor sees next.
    pane.currentContent = [this] { return std::optional<NoteContent>(content); };
  }
};

// One editor on a fake clock, store and view.
struct EditorFixture {
  FakeClock clock;
  FakeScheduler scheduler{clock};
  EditorTasks tasks{scheduler};
  FakeEditorView view;
  FakeNoteStore store;
  std::unique_ptr<NoteEditorCore> editor;

  void open(NoteEditorPane pane, NoteEditorServices services = {}) {
    // Seeding has to come before the pane is moved into the core below, which leaves its fields
    // unspecified.
    store.content = {pane.attachments, pane.text, pane.formatSpans};
    store.wire(pane);
    // The clock, edit time and time zone are filled in only where the test left them unset; a
    // default Instant counts as unset.
    if (!pane.now) pane.now = [this] { return clock.now(); };
    if (pane.lastEditedAt == Instant()) pane.lastEditedAt = clock.now();
    if (!pane.inTimeZone) pane.inTimeZone = [](Instant t) { return t.toDateTime(QTimeZone::utc()); };
    editor = std::make_unique<NoteEditorCore>(std::move(pane), view, tasks, std::move(services));
    editor->start();
  }
  void open(const QString &text, bool markdown = true) {
    NoteEditorPane pane;
    pane.noteId = QStringLiteral("n1");
    pane.text = text;
    pane.markdownInNotes = markdown;
    open(std::move(pane));
  }
  // Types at the caret through the text field's road (formatters first).
  void type(const QString &inserted) {
    const EditorTextValue &v = editor->value();
    // An invalid selection types at the end of the text. A selected range is replaced, and the
    // caret lands after the inserted text.
    const EditorSelection s = v.selection.isValid() ? v.selection : EditorSelection::caret(v.text.size());
    QString text = v.text;
    text.replace(s.start(), s.end() - s.start(), inserted);
    editor->commitEdit(EditorTextValue::withCaret(text, s.start() + inserted.size()));
  }
  void backspace() {
    const EditorTextValue &v = editor->value();
    // Uses just the selection's base and removes one code unit, so it needs a caret at 1 or later:
    // "abc" with the caret at 3 becomes "ab" with the caret at 2.
    const qsizetype c = v.selection.base;
    QString text = v.text;
    text.remove(c - 1, 1);
    editor->commitEdit(EditorTextValue::withCaret(text, c - 1));
  }
  void caret(qsizetype offset) { editor->setSelection(EditorSelection::caret(offset)); }
  void settle() {
    // The first pass runs timers already due, frameDone() ends the frame, and the second pass runs
    // anything that made due now.
    scheduler.runDue();
    tasks.frameDone();
    scheduler.runDue();
  }
};

}  // namespace tuvo::testing
