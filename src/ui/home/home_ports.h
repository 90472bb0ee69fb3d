#pragma once

#include "drawings/drawing.h"
#include "model/note.h"
#include "model/records/folder_refusal.h"
#include "settings/settings_enums.h"
#include "ui/home/note_pickers.h"
#include "voice/transcription/speech_consent.h"

#include <QDate>
#include <QList>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace tuvo {

class VoiceRecorder;

// What the workspace needs to know of one note.
// Every member has a default so that tests can name only the fields they need.
struct HomeNote {
  QString id{};
  QString title{};  // the display title
  bool archived = false;
  bool hidden = false;
  bool trashed = false;
  bool blank = false;
  bool attachments = false;
  bool inSpace = false;
  bool drawing = false;
  bool readOnly = false;
  // The note's day: its placed day, else the day of its updatedAt in the chosen time zone.
  // Every screen reads this one value, so the day strip, the day's tabs and the list's
  // "when" filter agree about a note without a placed day.
  QDate day{};
  QStringList tagIds{};  // its live tags in the note's order
  QSet<NoteMedia> media{};
  bool pinned = false;
  bool shared = false;     // sharing classes it as another space's note, not the person's own
  bool tasksNote = false;  // the task tracker's own note, kept out of the list
  bool drawingText = false;  // a drawing whose body has a line break after the title
  bool dayPlaced = false;    // `day` was placed on the calendar rather than taken from updatedAt
  qint64 createdAt = 0;      // ms since the epoch; a day's notes are in this order
  QDate changedDay{};        // the day of its last change in the chosen time zone, placed or not

  [[nodiscard]] bool isLive() const { return !archived && !hidden && !trashed; }
  // A drawing listed among drawings only; one with text under its title is also a written note.
  [[nodiscard]] bool isDrawingNote() const { return drawing && !drawingText; }
  friend bool operator==(const HomeNote &, const HomeNote &) = default;
};

// What the drawing pane shows of a drawing note beside the drawing itself.
struct HomeDrawingNote {
  Drawing drawing{};
  QString body{};         // the title line
  QString editedLabel{};  // "Edited today, 09:41"
  WritingFont writingFont = WritingFont::clean;
};

struct HomeTag {
  QString id;
  QString name;
  QString colour;
};

struct HomeFolder {
  QString id;
  QString name;
  int depth = 1;  // 1 at the top level
  bool canNest = true;  // may hold another level of folders
};

// The note and folder stores as the workspace sees them.
class HomeLibrary {
public:
  virtual ~HomeLibrary() = default;
  [[nodiscard]] virtual std::optional<HomeNote> note(const QString &id) const = 0;
  // Notes that are neither archived, hidden nor trashed, newest first.
  [[nodiscard]] virtual QStringList liveIds() const = 0;
  [[nodiscard]] virtual bool onlyWelcomeNote() const = 0;
  // The note that holds the voice attachment of a recording; empty when none does.
  [[nodiscard]] virtual QString noteOfRecording(const QString &recordingId) const = 0;
  [[nodiscard]] virtual QString folderName(const QString &folderId) const = 0;
  // A drawing starts empty; the writing day is recorded only when asked.
  virtual QString createNote(const QString &text, bool hidden, bool drawing = false, bool writingDay = false) = 0;
  // Puts the placeholder text back into an emptied draft.
  virtual void restorePlaceholder(const QString &noteId) = 0;
  // Empties a blank note that holds only the placeholder text.
  virtual void clearPlaceholder(const QString &noteId) { (void)noteId; }
  virtual void deleteForGood(const QStringList &ids) = 0;

  // Every note, newest first. The default knows only the live ones.
  [[nodiscard]] virtual QList<HomeNote> allNotes() const {
    QList<HomeNote> out;
    for (const QString &id : liveIds()) {
      if (std::optional<HomeNote> n = note(id)) out.append(*n);
    }
    return out;
  }
  // Changes whenever allNotes() changes in anything but a note's title or blank flag, so
  // what was built from the rest can be kept while a note is typed in. None where the
  // library cannot tell: then nothing may be kept.
  [[nodiscard]] virtual std::optional<quint64> notesStamp() const { return std::nullopt; }
  // The ids of liveIds() as a set, and the first of them (empty when none).
  [[nodiscard]] virtual QSet<QString> liveIdSet() const {
    const QStringList ids = liveIds();
    return QSet<QString>(ids.cbegin(), ids.cend());
  }
  // Whether liveIdSet() holds `id`, without making the set.
  [[nodiscard]] virtual bool isLiveId(const QString &id) const { return liveIdSet().contains(id); }
  [[nodiscard]] virtual QString firstLiveId() const {
    const QStringList ids = liveIds();
    return ids.isEmpty() ? QString() : ids.first();
  }
  // The ids of allNotes().
  [[nodiscard]] virtual QSet<QString> allIds() const {
    QSet<QString> out;
    for (const QList<HomeNote> all = allNotes(); const HomeNote &n : all) out.insert(n.id);
    return out;
  }
  // Archived notes (neither hidden nor trashed) matching a search, newest first.
  [[nodiscard]] virtual QStringList searchArchive(const QString &query) const {
    (void)query;
    QStringList out;
    for (const QList<HomeNote> all = allNotes(); const HomeNote &n : all) {
      if (n.archived && !n.hidden && !n.trashed) out.append(n.id);
    }
    return out;
  }
  // Live tags in the tag store's order.
  [[nodiscard]] virtual QList<HomeTag> tags() const { return {}; }
  [[nodiscard]] virtual bool folderExists(const QString &folderId) const { return !folderId.isEmpty(); }
  // Files the notes into the folder (none: out of every folder); a refusal changes nothing.
  virtual std::optional<FolderRefusal> fileNotes(const QStringList &noteIds, const std::optional<QString> &folderId) {
    (void)noteIds;
    (void)folderId;
    return std::nullopt;
  }
  std::optional<FolderRefusal> fileIntoFolder(const QString &noteId, const QString &folderId) {
    return fileNotes({noteId}, folderId);
  }
  // What filing these notes would meet, without filing them.
  [[nodiscard]] virtual std::optional<FolderRefusal> checkFiling(const QStringList &noteIds,
                                                                 const std::optional<QString> &folderId) const {
    (void)noteIds;
    (void)folderId;
    return std::nullopt;
  }
  // The folder a note is shown in; none when it is in no folder.
  [[nodiscard]] virtual std::optional<QString> folderOfNote(const QString &noteId) const {
    (void)noteId;
    return std::nullopt;
  }
  // Files the notes a screen moved, leaving out those already in the folder, and tells what
  // happened through `show`: "Moved to …" with an undo, or a refusal as an error. The result
  // puts the moved notes back where they were; empty when nothing was filed.
  using ShowFiling = std::function<void(const QString &text, bool error)>;
  virtual std::function<void()> fileNotesWithUndo(const QStringList &noteIds, const std::optional<QString> &folderId,
                                                  ShowFiling show, bool added = false) {
    (void)added;
    if (const std::optional<FolderRefusal> refusal = fileNotes(noteIds, folderId)) {
      show(folderRefusalMessage(*refusal), true);
    }
    return {};
  }
  // A note with a drawing; none for any other note.
  [[nodiscard]] virtual std::optional<HomeDrawingNote> drawingNote(const QString &noteId) const {
    (void)noteId;
    return std::nullopt;
  }
  // The new drawing and, when given, the new body of a drawing note.
  virtual void updateDrawing(const QString &noteId, const Drawing &drawing, const std::optional<QString> &body) {
    (void)noteId;
    (void)drawing;
    (void)body;
  }
  // Takes trashed notes out of Recently deleted (back into the archive when they were
  // archived before they were deleted).
  virtual void untrashNotes(const QStringList &ids) { (void)ids; }

  // Note actions. Each changes only the notes its state allows and does nothing when none
  // changed; the default library changes nothing.
  // The number of notes whose pinned state changed.
  virtual int setPinned(const QStringList &ids, bool pinned) {
    (void)ids;
    (void)pinned;
    return 0;
  }
  virtual void archiveNotes(const QStringList &ids) { (void)ids; }
  virtual void unarchiveNotes(const QStringList &ids) { (void)ids; }
  virtual void hideNotes(const QStringList &ids) { (void)ids; }
  virtual void unhideNotes(const QStringList &ids) { (void)ids; }
  // Moves the notes to Recently deleted; the result puts back the ones it moved, at their
  // former places.
  virtual std::function<void()> trashNotes(const QStringList &ids) {
    (void)ids;
    return [] {};
  }
  // Held notes vanish from every list until released; memory only.
  virtual void holdBack(const QStringList &ids) { (void)ids; }
  virtual void releaseHeld(const QStringList &ids) { (void)ids; }
  // Removes attachment files and clean copies that no note uses any more.
  virtual void sweepUnusedFiles() {}
  // The display name of the owner of a note's space; "Someone" when it has none.
  [[nodiscard]] virtual QString noteOwnerName(const QString &noteId) const {
    (void)noteId;
    return QStringLiteral("Someone");
  }
  // The name of a space as its members gave it; empty when it has none or is not known.
  [[nodiscard]] virtual QString spaceName(const QString &spaceId) const {
    (void)spaceId;
    return {};
  }
  // The person's folders in tree order.
  [[nodiscard]] virtual QList<HomeFolder> allFolders() const { return {}; }
  // The note is filed in the folder or in one of its subfolders.
  [[nodiscard]] virtual bool inFolderTree(const QString &noteId, const QString &folderId) const {
    (void)noteId;
    (void)folderId;
    return false;
  }
};

// A day's notes in the day's tab order; the first `pinned` ids are pinned.
struct HomeDayTabs {
  QStringList ids;
  qsizetype pinned = 0;

  friend bool operator==(const HomeDayTabs &, const HomeDayTabs &) = default;
};

// Placed days of notes and the saved order of each day's tabs.
class HomeDays {
public:
  virtual ~HomeDays() = default;
  // False when a new placement is refused at the limit.
  virtual bool setDay(const QString &noteId, QDate day) = 0;
  virtual bool clearDay(const QString &noteId) = 0;
  // noteIds in the day's saved tab order: its stored ids still among them first (the first
  // `pinned` of those pinned), then the others in their given order.
  [[nodiscard]] virtual HomeDayTabs orderedTabs(QDate day, const QStringList &noteIds) const = 0;
  // dayNoteIds: the day's notes in their own order. True when done or nothing was to be done,
  // false when refused at a limit (64 pinned tabs, 2000 days with an order).
  virtual bool pinTab(QDate day, const QStringList &dayNoteIds, const QString &noteId) = 0;
  virtual bool unpinTab(QDate day, const QStringList &dayNoteIds, const QString &noteId) = 0;
  // The notes placed on a day after this one; none when they cannot be listed.
  [[nodiscard]] virtual std::optional<QStringList> placedAfter(QDate day) const {
    (void)day;
    return std::nullopt;
  }
};

class HomeSharing {
public:
  virtual ~HomeSharing() = default;
  // The session has a sharing controller.
  [[nodiscard]] virtual bool available() const = 0;
};

class HomeSettings {
public:
  virtual ~HomeSettings() = default;
  // "cameraVideo.v1": the camera opens in video mode.
  [[nodiscard]] virtual bool cameraVideo() const { return false; }
  virtual void setCameraVideo(bool video) { (void)video; }
  [[nodiscard]] virtual QString defaultNote() const = 0;
  [[nodiscard]] virtual QString selectedNote() const = 0;
  [[nodiscard]] virtual bool readyToTypeOnOpen() const = 0;
  // The day of the caret last stored for a note; none when none is stored.
  [[nodiscard]] virtual std::optional<QDate> caretDay(const QString &noteId) const {
    (void)noteId;
    return std::nullopt;
  }
  virtual void clearDefaultNote() = 0;
  virtual void selectNote(const QString &noteId) = 0;
  // Drops remembered notes (recent list, selection) that no longer exist.
  virtual void forgetMissingNotes(const QSet<QString> &existing) { (void)existing; }
  virtual void setPhoneNoteOpen(bool open) { (void)open; }
  // The "Show the notes list" flag of a wide window; not stored, off at start.
  [[nodiscard]] virtual bool notesListShown() const { return false; }
  virtual void setNotesListShown(bool shown) { (void)shown; }
  // The sidebar's folder list ("foldersShown.v1").
  [[nodiscard]] virtual bool foldersShown() const { return false; }
  virtual void setFoldersShown(bool shown) { (void)shown; }
};

class HomeRecorder {
public:
  // The recorder the workspace starts and stops voice notes with; none: only the calls below.
  [[nodiscard]] virtual VoiceRecorder *voiceRecorder() const { return nullptr; }
  virtual ~HomeRecorder() = default;
  // The note a running recording writes into; empty when nothing records.
  [[nodiscard]] virtual QString recordingNoteId() const = 0;
  // Stops the recording and calls done once it is delivered.
  virtual void stopAndFinish(std::function<void()> done) = 0;
  virtual void startRecording(const QString &noteId) = 0;
};

// The note editors on screen, found by note id.
class HomeEditors {
public:
  virtual ~HomeEditors() = default;
  virtual void activate(const QString &noteId) = 0;
  virtual void releaseFocus(const QString &noteId) = 0;
  virtual void readyToType(const QString &noteId) = 0;
  virtual void insertFiles(const QString &noteId, const QStringList &paths) = 0;
  virtual void showNoteView() = 0;
};

struct HomeToast {
  QString text;
  QString actionLabel;
  QString actionId;  // names the action so that a later call can dismiss its toast
  std::function<void()> action;
  // Runs when the toast closes without its action: at its timeout, or replaced by another.
  std::function<void()> onDismissed;
  std::chrono::milliseconds duration{4000};
  QString icon;  // a glyph name of the icon set; empty for none
  bool error = false;
};

class HomeToasts {
public:
  virtual ~HomeToasts() = default;
  virtual void show(HomeToast toast) = 0;
  virtual void dismiss(const QString &actionId) = 0;
  // A toast that stays until it is changed; none: nothing is shown.
  virtual std::unique_ptr<ProgressToast> showProgress(const QString &text) {
    (void)text;
    return nullptr;
  }
};

// A question before something that cannot be taken back.
struct HomeConfirm {
  QString title;
  QString body;
  QString actionLabel;
  bool offerStopAsking = false;  // the "Don’t ask again" box
};

// The folder picker of a move: the notes' current folders are marked, and a folder that
// cannot take them says why.
struct HomeFolderPick {
  QStringList noteIds;
  QList<HomeFolder> folders;  // in tree order
  QSet<QString> current;
  bool inMyNotes = false;  // some of the notes are in no folder
  std::function<std::optional<FolderRefusal>(const std::optional<QString> &folderId)> check;
  QRectF anchor;  // in global coordinates
  bool atPalette = false;  // opened from the find palette: where the palette stood, not at `anchor`
};
struct HomeFolderChoice {
  std::optional<QString> folderId;  // none: "My notes", out of every folder
};

class HomeDialogs {
public:
  virtual ~HomeDialogs() = default;
  // Calls back with the chosen files (empty when cancelled).
  virtual void pickFiles(std::function<void(QStringList)> done) = 0;
  // A chooser for several files of the kind; files without a filter. Calls back once, with
  // the files (none when cancelled) or the reason it failed.
  virtual void pick(NotePicker kind, std::function<void(PickResult)> done) {
    if (kind != NotePicker::files) {
      done({});
      return;
    }
    pickFiles([done = std::move(done)](QStringList files) { done({std::move(files), std::nullopt}); });
  }
  // The camera page over the window; calls back with the captured files, none when it closed
  // without any. Without a camera page nothing is captured.
  virtual void openCamera(const CameraRequest &request, std::function<void(QStringList)> done) {
    (void)request;
    done({});
  }
  // The day picker; calls back with the chosen day, or none when closed without a choice.
  virtual void pickDay(QDate initial, QDate today, std::function<void(std::optional<QDate>)> done) {
    (void)initial;
    (void)today;
    done(std::nullopt);
  }
  // Calls back with whether the action was chosen and, when offered, whether the box was
  // ticked. Without a dialog nothing is confirmed.
  virtual void confirm(const HomeConfirm &question, std::function<void(bool confirmed, bool stopAsking)> done) {
    (void)question;
    done(false, false);
  }
  // Calls back with the picked folder, or nothing when the picker was dismissed.
  virtual void pickFolder(const HomeFolderPick &pick, std::function<void(std::optional<HomeFolderChoice>)> done) {
    (void)pick;
    done(std::nullopt);
  }
};

class HomeLock {
public:
  virtual ~HomeLock() = default;
  virtual void unlock(std::function<void(bool)> done) = 0;
  // True when a Hidden Notes credential exists or the person has just made one.
  virtual void setUp(std::function<void(bool)> done) { done(false); }
};

class HomeCalendar {
public:
  virtual ~HomeCalendar() = default;
  // Days from 1970-01-01 to today's date in the chosen time zone.
  [[nodiscard]] virtual qint64 today() const = 0;
  [[nodiscard]] QDate todayDate() const { return QDate(1970, 1, 1).addDays(today()); }
};

}  // namespace tuvo
