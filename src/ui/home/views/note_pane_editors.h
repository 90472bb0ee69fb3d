#pragma once

#include "editor/note/note_editor_pane.h"
#include "editor/note/views/note_editor.h"
#include "model/records/folder_tree.h"
#include "ui/home/note_pickers.h"
#include "ui/home/views/pane_editor_factory.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

namespace tuvo {

class AppSettings;
class Clock;
class Note;
class NoteStore;

// The workspace's side of every text pane: it builds each editor's configuration from the
// note store and the settings, and carries the editor's changes back to the store.
class NotePaneEditors final : public QObject, public PaneEditorFactory {
  Q_OBJECT

public:
  struct Options {
    // Sharing's edit right for a note of a space; without sharing such notes are read-only.
    std::function<bool(const Note &)> canEditInSpace;
    // The global save indicator: a save is pending.
    std::function<void()> savePending;
    // While true the active pane does not take the focus when it opens (focus held back).
    std::function<bool()> holdingFocus;
    // A note's folders, outermost first; shown over the note's title when not empty.
    std::function<QList<FolderNode>(const QString &noteId)> folderPath;
    // Tapping that location.
    std::function<void(const QString &noteId)> openLocation;
    NoteEditorContext context;
    // The pane's record button and command: starts or stops a voice note in the note; none:
    // voice notes are not offered. While busy a start or stop is under way.
    std::function<void(const QString &noteId)> recordVoiceNote;
    std::function<void(const QString &noteId)> openCamera;
    std::function<bool()> recordingBusy;
    // The workspace's file, image and video choosers for a note; `done` gets the chosen files
    // (none when cancelled or failed) exactly once. Empty: the editor's own dialogs.
    std::function<void(NotePicker, const QString &noteId, std::function<void(QStringList)> done)> pickForNote;
  };

  NotePaneEditors(NoteStore &notes, AppSettings &settings, const Clock &clock, QString launchNoteId,
                  Options options, QObject *parent = nullptr);
  ~NotePaneEditors() override;

  // The configuration of one pane's editor; none when the note is gone.
  [[nodiscard]] std::optional<NoteEditorPane> buildPane(const QString &noteId, bool active);
  [[nodiscard]] bool isEditable(const Note &note) const;
  [[nodiscard]] bool focusOnOpen(const Note &note) const;
  [[nodiscard]] const QString &launchNoteId() const { return m_launchNoteId; }

  // The editor's edit, on the workspace's side.
  void onContentChanged(const QString &noteId, const QString &text, const QList<FormatSpan> &spans,
                        const QList<Attachment> &attachments, std::optional<EditRange> range);

  QWidget *createEditor(const PaneEditorInputs &inputs, QWidget *parent) override;
  void updateEditor(QWidget *editor, const PaneEditorInputs &inputs) override;
  void focusEditor(QWidget *editor) override;
  void prepareEditor(QWidget *editor) override;
  void releaseEditor(QWidget *editor) override;
  // The live editor of a note, the active pane's first; null when none shows it.
  [[nodiscard]] NoteEditor *editorOf(const QString &noteId);
  // An open editor of the note puts the attachment at its caret; false when none shows it.
  bool insertAttachmentAtCaret(const QString &noteId, const Attachment &attachment);
  // Folders were renamed, moved or deleted: live editors show their notes' new locations.
  void refreshLocations();
  // Attachment bytes may be had now (someone signed in): pictures shown as not on this device
  // are loaded again.
  void reloadMissingMedia();
  // The media services answer differently now (an account became ready or went): every
  // editor's tiles are built again.
  void refreshMediaServices();

  // The shown theme changed: new and live editors paint with it.
  void setTheme(std::shared_ptr<const UiTheme> theme);
  // The calculator was rebuilt (new rates or number system): editors made from now on
  // colour calculation lines with its names.
  void setCalcScanner(std::shared_ptr<CalcLineScanner> scanner) { m_options.context.calcScanner = std::move(scanner); }
  // The same for new and live editors, which also recalculate their results with it.
  void setCalculation(std::shared_ptr<Calculator> calculator, std::shared_ptr<CalcLineScanner> scanner);

private:
  void refreshAll();
  void offerPickers(NoteEditor &editor) const;
  void showLocation(NoteEditor &editor) const;

  NoteStore &m_notes;
  AppSettings &m_settings;
  const Clock &m_clock;
  QString m_launchNoteId;
  Options m_options;
  struct Live {
    QPointer<NoteEditor> editor;
    bool active = false;
  };
  QList<Live> m_live;
};

}  // namespace tuvo
