#pragma once

#include "core/time/instant.h"
#include "ui/home/home_ports.h"

#include <functional>
#include <optional>

namespace tuvo {

class AppSettings;
class Clock;
class DayTabsStore;
class Note;
class FolderStore;
class NoteDayStore;
class NoteStore;
class TagStore;

// The note store as the home workspace's library. Folder names and the welcome-note test
// come from their owners as functions; without them there are no names and no welcome note.
class NoteStoreHomeLibrary final : public HomeLibrary {
public:
  struct Extras {
    std::function<QString(const QString &folderId)> folderName;
    std::function<bool()> onlyWelcomeNote;
    // Sharing's answer to whether the person may edit a note in a space.
    std::function<bool(const QString &noteId)> canEdit;
    // Sharing's answer to whether a note is another space's note rather than the person's own.
    std::function<bool(const QString &noteId)> isShared;
    // The task tracker's note, when the tracker exists.
    std::function<QString()> tasksNoteId;
    const TagStore *tags = nullptr;
    FolderStore *folders = nullptr;
    const NoteDayStore *days = nullptr;
    const AppSettings *settings = nullptr;  // the time zone of a note's day
    const Clock *clock = nullptr;           // "now" of a drawing's edited label; the system's when null
    // Removes blobs and clean copies no note uses; none: files stay until the next sweep.
    std::function<void()> sweepUnusedFiles;
    // The display name of the owner of a note's space; none: "Someone".
    std::function<QString(const QString &noteId)> ownerName;
    // The name of a space; none: spaces have no names.
    std::function<QString(const QString &spaceId)> spaceName;
    // When the person joined a space, as far as known; none: not known.
    std::function<std::optional<Instant>(const QString &spaceId)> joinedAt;
  };

  explicit NoteStoreHomeLibrary(NoteStore &store);
  NoteStoreHomeLibrary(NoteStore &store, Extras extras);
  ~NoteStoreHomeLibrary() override;
  NoteStoreHomeLibrary(const NoteStoreHomeLibrary &) = delete;
  NoteStoreHomeLibrary &operator=(const NoteStoreHomeLibrary &) = delete;

  [[nodiscard]] std::optional<HomeNote> note(const QString &id) const override;
  [[nodiscard]] QStringList liveIds() const override;
  [[nodiscard]] bool onlyWelcomeNote() const override;
  [[nodiscard]] QString noteOfRecording(const QString &recordingId) const override;
  [[nodiscard]] QString folderName(const QString &folderId) const override;
  QString createNote(const QString &text, bool hidden, bool drawing = false, bool writingDay = false) override;
  void restorePlaceholder(const QString &noteId) override;
  void clearPlaceholder(const QString &noteId) override;
  void deleteForGood(const QStringList &ids) override;
  [[nodiscard]] QList<HomeNote> allNotes() const override;
  [[nodiscard]] std::optional<quint64> notesStamp() const override;
  [[nodiscard]] QSet<QString> allIds() const override;
  [[nodiscard]] QSet<QString> liveIdSet() const override;
  [[nodiscard]] bool isLiveId(const QString &id) const override;
  [[nodiscard]] QString firstLiveId() const override;
  [[nodiscard]] QStringList searchArchive(const QString &query) const override;
  [[nodiscard]] QList<HomeTag> tags() const override;
  [[nodiscard]] bool folderExists(const QString &folderId) const override;
  std::optional<FolderRefusal> fileNotes(const QStringList &noteIds, const std::optional<QString> &folderId) override;
  [[nodiscard]] std::optional<FolderRefusal> checkFiling(const QStringList &noteIds,
                                                         const std::optional<QString> &folderId) const override;
  [[nodiscard]] std::optional<QString> folderOfNote(const QString &noteId) const override;
  std::function<void()> fileNotesWithUndo(const QStringList &noteIds, const std::optional<QString> &folderId,
                                          ShowFiling show, bool added = false) override;
  [[nodiscard]] std::optional<HomeDrawingNote> drawingNote(const QString &noteId) const override;
  void updateDrawing(const QString &noteId, const Drawing &drawing, const std::optional<QString> &body) override;
  void untrashNotes(const QStringList &ids) override;
  int setPinned(const QStringList &ids, bool pinned) override;
  void archiveNotes(const QStringList &ids) override;
  void unarchiveNotes(const QStringList &ids) override;
  void hideNotes(const QStringList &ids) override;
  void unhideNotes(const QStringList &ids) override;
  std::function<void()> trashNotes(const QStringList &ids) override;
  void holdBack(const QStringList &ids) override;
  void releaseHeld(const QStringList &ids) override;
  void sweepUnusedFiles() override;
  [[nodiscard]] QString noteOwnerName(const QString &noteId) const override;
  [[nodiscard]] QString spaceName(const QString &spaceId) const override;
  [[nodiscard]] QList<HomeFolder> allFolders() const override;
  [[nodiscard]] bool inFolderTree(const QString &noteId, const QString &folderId) const override;

private:
  // Every note's entry, kept between changes: a change that replaced one note redoes that
  // note's entry alone; any other change of the notes or of the stores the entries read
  // rebuilds them all.
  struct Entries {
    bool valid = false;
    quint64 storeChange = 0;
    quint64 othersChange = 0;
    QString tasksNote;
    QList<HomeNote> notes;
    // Made the first time they are asked for: a start with many notes asks neither.
    mutable std::optional<QSet<QString>> ids;
    mutable std::optional<QSet<QString>> live;
    qsizetype inSpace = 0;
    quint64 stamp = 0;
  };

  [[nodiscard]] HomeNote homeNote(const Note &note, const QString &tasksNote) const;
  const Entries &entries() const;
  [[nodiscard]] bool patchReplaced(const QString &id) const;
  void refreshSpaceAnswers() const;

  NoteStore &m_store;
  Extras m_extras;
  mutable Entries m_entries;
  mutable quint64 m_stamps = 0;
  std::shared_ptr<quint64> m_othersChange = std::make_shared<quint64>(0);
  QList<QMetaObject::Connection> m_connections;
};

// Placed days and each day's saved tab order.
class StoreHomeDays final : public HomeDays {
public:
  StoreHomeDays(NoteDayStore &days, DayTabsStore &tabs) : m_days(days), m_tabs(tabs) {}

  bool setDay(const QString &noteId, QDate day) override;
  bool clearDay(const QString &noteId) override;
  [[nodiscard]] HomeDayTabs orderedTabs(QDate day, const QStringList &noteIds) const override;
  bool pinTab(QDate day, const QStringList &dayNoteIds, const QString &noteId) override;
  bool unpinTab(QDate day, const QStringList &dayNoteIds, const QString &noteId) override;
  [[nodiscard]] std::optional<QStringList> placedAfter(QDate day) const override;

private:
  NoteDayStore &m_days;
  DayTabsStore &m_tabs;
};

class AppSettingsHomeSettings final : public HomeSettings {
public:
  explicit AppSettingsHomeSettings(AppSettings &settings) : m_settings(settings) {}

  [[nodiscard]] QString defaultNote() const override;
  [[nodiscard]] QString selectedNote() const override;
  [[nodiscard]] bool readyToTypeOnOpen() const override;
  [[nodiscard]] std::optional<QDate> caretDay(const QString &noteId) const override;
  void clearDefaultNote() override;
  void selectNote(const QString &noteId) override;
  void forgetMissingNotes(const QSet<QString> &existing) override;
  void setPhoneNoteOpen(bool open) override;
  [[nodiscard]] bool notesListShown() const override;
  void setNotesListShown(bool shown) override;
  [[nodiscard]] bool foldersShown() const override;
  void setFoldersShown(bool shown) override;
  [[nodiscard]] bool cameraVideo() const override;
  void setCameraVideo(bool video) override;

private:
  AppSettings &m_settings;
};

}  // namespace tuvo
