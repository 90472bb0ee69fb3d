#pragma once

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

namespace tuvo {

// What the workspace needs to know of one note.
struct HomeNote {
  QString id;
  QString title;  // the display title
  bool archived = false;
  bool hidden = false;
  bool trashed = false;
  bool blank = false;
  bool attachments = false;
  bool inSpace = false;
  bool drawing = false;
  bool readOnly = false;

  [[nodiscard]] bool isLive() const { return !archived && !hidden && !trashed; }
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
  virtual QString createNote(const QString &text, bool hidden) = 0;
  // Puts the placeholder text back into an emptied draft.
  virtual void restorePlaceholder(const QString &noteId) = 0;
  virtual void deleteForGood(const QStringList &ids) = 0;
};

class HomeSettings {
public:
  virtual ~HomeSettings() = default;
  [[nodiscard]] virtual QString defaultNote() const = 0;
  [[nodiscard]] virtual QString selectedNote() const = 0;
  [[nodiscard]] virtual bool readyToTypeOnOpen() const = 0;
  virtual void clearDefaultNote() = 0;
  virtual void selectNote(const QString &noteId) = 0;
};

class HomeRecorder {
public:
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
  std::chrono::milliseconds duration{4000};
};

class HomeToasts {
public:
  virtual ~HomeToasts() = default;
  virtual void show(HomeToast toast) = 0;
  virtual void dismiss(const QString &actionId) = 0;
};

class HomeDialogs {
public:
  virtual ~HomeDialogs() = default;
  // Calls back with the chosen files (empty when cancelled).
  virtual void pickFiles(std::function<void(QStringList)> done) = 0;
};

class HomeLock {
public:
  virtual ~HomeLock() = default;
  virtual void unlock(std::function<void(bool)> done) = 0;
};

class HomeCalendar {
public:
  virtual ~HomeCalendar() = default;
  // Days from 1970-01-01 to today's date in the chosen time zone.
  [[nodiscard]] virtual qint64 today() const = 0;
};

}  // namespace tuvo
