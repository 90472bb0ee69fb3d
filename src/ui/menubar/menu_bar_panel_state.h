#pragma once

#include "core/observable.h"
#include "core/time/scheduler.h"
#include "ui/menubar/menu_bar_panel_rows.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

namespace tuvo {

class AppSettings;
class Clock;
class MenuBarPanelChannel;
class NoteStore;
class ShortcutSettings;
class TaskListController;
class VoiceRecorder;
enum class ShortcutAction;

enum class PanelTab { notes, tasks };

// What the outcome line under the capture field says.
struct PanelOutcome {
  enum class Kind { saved, added, needsMicAccess, noMicrophone, silent, tooShort };
  Kind kind = Kind::saved;
  QString id;  // the saved note's or the added task's
  friend bool operator==(const PanelOutcome &, const PanelOutcome &) = default;
};

// How the panel reaches the main window: each runs after the panel hid and the window came
// forward (the shell's run-in-workspace), and does nothing more while the workspace is not shown.
struct PanelWorkspace {
  std::function<void()> showApp;
  std::function<void()> openFinder;
  std::function<void(const QString &noteId)> openNote;
  std::function<void(const QString &noteId)> showNote;
  std::function<void()> showTasks;
};

struct MenuBarPanelInputs {
  MenuBarPanelChannel *channel = nullptr;
  NoteStore *notes = nullptr;
  TaskListController *tasks = nullptr;
  AppSettings *settings = nullptr;
  ShortcutSettings *shortcuts = nullptr;
  std::function<bool(const Note &)> canEdit;
  PanelWorkspace workspace;
  std::function<bool(ShortcutAction)> isHotkeyTaken;
  VoiceRecorder *recorder = nullptr;  // none: no quick recording
  const Clock *clock = nullptr;
  Scheduler *scheduler = nullptr;
  QString appImage;  // the tray's picture, shown by "Open Tuvo Notes"
};

// One showing of the menu-bar panel: the tab, the keyboard's row selection, the outcome line
// and what submitting the capture field does. The drafts live on the channel, so they outlive
// a hide; everything here starts afresh with the next showing. UI thread only.
class MenuBarPanelState : public Observable {
  Q_OBJECT

public:
  enum class Focus { field, list };
  static constexpr std::chrono::seconds kOutcomeShown{4};

  explicit MenuBarPanelState(MenuBarPanelInputs inputs, QObject *parent = nullptr);

  [[nodiscard]] PanelTab tab() const { return m_tab; }
  void selectTab(PanelTab tab);
  [[nodiscard]] Focus focus() const { return m_focus; }
  void focusField();

  // The draft of the tab shown; editing it clears the row selection.
  [[nodiscard]] QString draft() const;
  void setDraft(const QString &text);

  [[nodiscard]] QList<PanelNoteRow> noteRows() const;
  [[nodiscard]] PanelTaskRows taskRows();
  [[nodiscard]] int rowCount();
  [[nodiscard]] std::optional<int> selectedRow() const { return m_selectedRow; }
  [[nodiscard]] bool isHighlighted(int row) const;
  void hoverRow(int row, bool entered);

  // Key presses and repeats; true when handled. `draftBreakAfterCaret`: the Notes draft holds
  // a line break after the caret, so Down moves the caret instead of into the list.
  bool fieldKey(int key, Qt::KeyboardModifiers modifiers, bool composing, bool draftBreakAfterCaret);
  bool listKey(int key, Qt::KeyboardModifiers modifiers);
  // Ctrl+1, Ctrl+2 and Escape anywhere in the panel.
  bool panelKey(int key, Qt::KeyboardModifiers modifiers);
  // Back (notes) and forward (tasks) steps of the mouse; false when that tab already shows.
  bool stepTab(bool forward);
  void escape();

  [[nodiscard]] const std::optional<PanelOutcome> &outcome() const { return m_outcome; }
  void showOutcome(std::optional<PanelOutcome> outcome);
  // The line under the field with no outcome: the keys that submit, while there is text.
  [[nodiscard]] bool showsSubmitKeys() const;

  // The note the Tasks tab adds to: the picked one while it is shown in lists and may be
  // changed here; none otherwise (the task then goes to the tasks note).
  [[nodiscard]] std::optional<Note> targetNote() const;
  [[nodiscard]] bool pickerOpen() const { return m_pickerOpen; }
  void togglePicker();
  void closePicker();
  // The notes the picker offers for a query: at most seven, pinned first.
  static constexpr int kPickerRows = 7;
  [[nodiscard]] QList<Note> pickerMatches(const QString &query) const;
  void pickTarget(const std::optional<QString> &noteId);

  // A voice note recorded from the panel into a new note. Only a recording started by this
  // showing counts as recording here; one of the main window's is left alone.
  static constexpr QStringView kRecordingBody = u"New Note\n";
  [[nodiscard]] bool recordingHere() const;
  [[nodiscard]] bool canRecord() const { return m_in.recorder != nullptr; }
  QCoro::Task<void> startRecording();
  QCoro::Task<void> stopRecording();
  QCoro::Task<void> cancelRecording();

  QCoro::Task<void> submit(bool open);
  QCoro::Task<void> undoAddedTask(QString taskId);
  void activateRow(int row);
  void openOutcome();
  // Ticks or unticks a task of the Tasks tab when its note can be changed here.
  void toggleTask(const TaskItem &item);
  [[nodiscard]] bool canEdit(const Note &note) const { return m_in.canEdit && m_in.canEdit(note); }

  void showApp() { run(m_in.workspace.showApp); }
  void openFinder() { run(m_in.workspace.openFinder); }
  void showTasks() { run(m_in.workspace.showTasks); }

  // The compact label ("Ctrl+Shift+K") of an action's binding; empty when unbound, or when
  // `systemWide` and the desktop refused it.
  [[nodiscard]] QString bindingLabel(ShortcutAction action, bool systemWide = false) const;
  [[nodiscard]] QDateTime localNow() const;

signals:
  void focusRequested();

private:
  void run(const std::function<void()> &step) {
    if (step) step();
  }
  void clearSelection();
  void onRecorderChanged();

  MenuBarPanelInputs m_in;
  PanelTab m_tab = PanelTab::notes;
  Focus m_focus = Focus::field;
  std::optional<int> m_selectedRow;
  std::optional<int> m_hoveredRow;
  std::optional<PanelOutcome> m_outcome;
  TimerHandle m_outcomeTimer;
  bool m_pickerOpen = false;
  std::optional<QString> m_recordingNoteId;
  PanelTaskOrder m_taskOrder;
};

}  // namespace tuvo
