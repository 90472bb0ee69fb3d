/*
 * Runs a real editor core with the Markdown input rules against a scripted view, overlay and
 * store. A test calls open(), which builds the pane, wires its callbacks to the fixture and starts
 * the editor; it then types or selects, and calls settle() to run timers and frame work. The view
 * answers prompts from preset members and logs each request, so a test sets the answers before the
 * action and reads the lists after it. Popup work queued for a frame waits separately until the
 * test calls runFrame() on the view's host.
 */
#pragma once

#include "editor/field/link_editor_panel.h"
#include "editor/field/popup_host.h"
#include "editor/field/slash_command_menu.h"
#include "editor/markdown/input_rules/markdown_input_rules.h"
#include "editor/note/note_editor_core.h"
#include "editor/note/note_editor_wiring.h"
#include "testing/editor/note_editor_test_support.h"

#include <QMap>

namespace tuvo::testing {

// An overlay that records its entries and pop registrations; "after the next frame" runs
// when the test says so.
class FakePopupHost final : public PopupHost {
public:
  QList<const void *> entries;
  QMap<const void *, std::function<void()>> pops;
  QList<std::function<void()>> frame;

  void insertEntry(const void *owner) override { entries.append(owner); }
  void removeEntry(const void *owner) override { entries.removeAll(owner); }
  void registerPop(const void *owner, std::function<void()> onPop) override { pops[owner] = std::move(onPop); }
  void unregisterPop(const void *owner) override { pops.remove(owner); }
  void afterFrame(std::function<void()> task) override { frame.append(std::move(task)); }
  void runFrame() {
    // The list is emptied before the tasks run, so a task that calls afterFrame() queues for the
    // next runFrame() and does not alter the list being walked.
    const QList<std::function<void()>> tasks = std::exchange(frame, {});
    for (const auto &t : tasks) t();
  }
};

// A view with geometry, an overlay, a scripted Markdown prompt and a recording opener.
class FormattingView final : public NoteEditorView {
public:
  bool focused = true;
  bool laidOut = true;
  FakePopupHost host;
  bool hasHost = true;
  // The selection's boxes: all at y 100 unless the test moves them out of the editor.
  double selectionTop = 100;
  QRectF editorRect{0, 0, 800, 600};
  QStringList prompts;
  std::optional<bool> promptAnswer = false;  // none: the prompt stays open
  // Holds the unanswered callback while promptAnswer is empty; the test calls it later to answer
  // the open prompt.
  std::function<void(bool)> openPrompt;
  QStringList opened;
  bool openSucceeds = true;
  QStringList confirmations;
  bool confirmAnswer = false;
  QStringList clipboard;
  QList<std::pair<QString, bool>> toasts;
  QList<SlashCommandType> mediaPicks;

  [[nodiscard]] bool hasFocus() const override { return focused; }
  void requestFocus() override { focused = true; }
  void releaseFocus() override { focused = false; }
  [[nodiscard]] std::optional<QRectF> caretRectAt(qsizetype offset) const override {
    // Before layout there is no geometry, so both rectangle queries return nullopt. Otherwise each
    // offset is 1 px further right: offset 5 gives x 15.
    if (!laidOut) return std::nullopt;
    return QRectF(10 + offset, 40, 1, 18);
  }
  [[nodiscard]] std::optional<SelectionLineRects> selectionLineRects(EditorSelection) const override {
    if (!laidOut) return std::nullopt;
    return SelectionLineRects{QRectF(20, selectionTop, 100, 18), QRectF(20, selectionTop, 60, 18), editorRect};
  }
  [[nodiscard]] PopupHost *popupHost() override { return hasHost ? &host : nullptr; }
  void askToTurnOnMarkdown(const QString &feature, std::function<void(bool)> answer) override {
    prompts.append(feature);
    // This tests whether an answer is set, not whether it is true: the default false answers at
    // once with a refusal.
    if (promptAnswer)
      answer(*promptAnswer);
    else
      openPrompt = std::move(answer);
  }
  [[nodiscard]] bool openExternally(const QString &address) override {
    opened.append(address);
    return openSucceeds;
  }
  void confirmOpenAddress(const QString &address, std::function<void(bool)> answer) override {
    confirmations.append(address);
    // The answer arrives before this call returns, so the caller's callback runs inside its own
    // request.
    answer(confirmAnswer);
  }
  void copyPlainText(const QString &text) override { clipboard.append(text); }
  void showNoteToast(const QString &text, bool error) override { toasts.append({text, error}); }
  void pickMedia(SlashCommandType type) override { mediaPicks.append(type); }
};

// One editor over the real markdown operations, a fake clock, store and the view above.
struct FormattingFixture {
  FakeClock clock;
  FakeScheduler scheduler{clock};
  EditorTasks tasks{scheduler};
  FormattingView view;
  FakeNoteStore store;
  // Declared after the clock, scheduler, tasks, view and store it works with, so it is destroyed
  // before them.
  std::unique_ptr<NoteEditorCore> editor;
  QList<bool> markdownTurnedOn;
  QStringList chosen;

  void open(const QString &text, bool markdown = true, EditorSelection selection = {}) {
    NoteEditorPane pane;
    pane.noteId = QStringLiteral("n1");
    pane.text = text;
    pane.markdownInNotes = markdown;
    pane.dailySeparators = false;
    // The pane's callbacks capture this fixture, so it has to stay at the same address while the
    // editor exists.
    pane.turnOnMarkdown = [this](bool on) { markdownTurnedOn.append(on); };
    pane.onSlashCommandChosen = [this](const QString &type) { chosen.append(type); };
    // The store starts with the same text as the pane, so currentContent does not report a
    // difference before the first edit.
    store.content = {{}, text, {}};
    store.wire(pane);
    pane.now = [this] { return clock.now(); };
    pane.lastEditedAt = clock.now();
    // A fixed UTC conversion keeps results independent of the time zone of the machine running the
    // test.
    pane.inTimeZone = [](Instant t) { return t.toDateTime(QTimeZone::utc()); };
    editor = std::make_unique<NoteEditorCore>(
        std::move(pane), view, tasks, noteEditorServices(std::make_shared<markdown::MarkdownInputRules>(), nullptr));
    editor->start();
    // Set after start(), so that a requested selection has the last word; the default argument
    // leaves whatever start() chose.
    if (selection.isValid()) editor->setSelection(selection);
  }
  void select(qsizetype from, qsizetype to) { editor->setSelection(EditorSelection::range(from, to)); }
  void caret(qsizetype at) { editor->setSelection(EditorSelection::caret(at)); }
  void type(const QString &inserted) {
    const EditorTextValue &v = editor->value();
    // Without a valid selection, typing appends at the end. Otherwise it replaces the selection:
    // "abcd" with 1 to 3 selected and "X" typed becomes "aXd" with the caret at 2.
    const EditorSelection s = v.selection.isValid() ? v.selection : EditorSelection::caret(v.text.size());
    QString text = v.text;
    text.replace(s.start(), s.end() - s.start(), inserted);
    editor->commitEdit(EditorTextValue::withCaret(text, s.start() + inserted.size()));
  }
  void settle() {
    // Timers due now run before the frame ends, and the second runDue() picks up work that
    // frameDone() made due at the same instant.
    scheduler.runDue();
    tasks.frameDone();
    scheduler.runDue();
  }
  [[nodiscard]] const QString &text() const { return editor->value().text; }
  [[nodiscard]] EditorSelection selection() const { return editor->value().selection; }
  [[nodiscard]] QString selectedText() const {
    const EditorSelection s = selection();
    return text().mid(s.start(), s.end() - s.start());
  }
};

}  // namespace tuvo::testing
