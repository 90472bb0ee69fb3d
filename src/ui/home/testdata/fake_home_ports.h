/*
 * Stands in for the ports of the home workspace with plain in-memory objects. A test sets public
 * fields to choose what a port answers, and reads the recorded calls from other fields afterwards.
 * Requests that end in a callback are stored rather than answered, so the test decides when, and
 * with what result, they finish. Nothing here sends a change signal, so the test has to tell the
 * workspace itself.
 */
#pragma once

#include "ui/home/home_ports.h"

#include <QMap>

#include <functional>
#include <tuple>

namespace tuvo::testing {

// Entries live in notes and their order in a separate list. The two must name the same ids, so use
// add(), remove() and createNote() rather than changing one of them alone.
class FakeLibrary final : public HomeLibrary {
public:
  QMap<QString, HomeNote> notes;
  QStringList order;  // newest first
  QMap<QString, QString> recordings;  // recording id -> note id
  QMap<QString, QString> texts;
  bool welcomeOnly = false;
  QStringList deleted;
  int created = 0;

  // Appends to a list that runs newest first, so a test adds its newest note first. Add each id
  // once: a second call replaces the entry but lists the id twice.
  void add(const QString &id, HomeNote note = {}) {
    note.id = id;
    if (note.title.isEmpty()) note.title = "Title " + id;
    notes.insert(id, note);
    order.append(id);
  }
  // Texts, drawings and recordings of the note stay behind.
  void remove(const QString &id) {
    notes.remove(id);
    order.removeAll(id);
  }
  std::optional<HomeNote> note(const QString &id) const override {
    const auto it = notes.find(id);
    if (it == notes.end()) return std::nullopt;
    return *it;
  }
  QStringList liveIds() const override {
    QStringList out;
    for (const QString &id : order) {
      if (notes[id].isLive()) out.append(id);
    }
    return out;
  }
  bool onlyWelcomeNote() const override { return welcomeOnly; }
  QString noteOfRecording(const QString &recordingId) const override { return recordings.value(recordingId); }
  QString folderName(const QString &folderId) const override { return "Folder " + folderId; }
  // Ids count up as new1, new2 and so on. The note goes to the front as the newest and is marked
  // blank whatever its text; the text is kept apart in texts.
  QString createNote(const QString &text, bool hidden) override {
    const QString id = QStringLiteral("new%1").arg(++created);
    HomeNote n;
    n.blank = true;
    n.hidden = hidden;
    n.title = "New Note";
    n.id = id;
    notes.insert(id, n);
    order.prepend(id);
    texts.insert(id, text);
    welcomeOnly = false;
    return id;
  }
  void restorePlaceholder(const QString &noteId) override { texts.insert(noteId, "New Note\n"); }
  void deleteForGood(const QStringList &ids) override {
    for (const QString &id : ids) remove(id);
    // Records the ids as they were asked for, including any that had no note.
    deleted.append(ids);
  }
  QList<HomeTag> tagList;
  QSet<QString> folders;
  QList<std::pair<QString, QString>> filed;  // note id, folder id
  QList<HomeNote> allNotes() const override {
    QList<HomeNote> out;
    for (const QString &id : order) out.append(notes[id]);
    return out;
  }
  QList<HomeTag> tags() const override { return tagList; }
  bool folderExists(const QString &folderId) const override { return folders.contains(folderId); }
  void fileIntoFolder(const QString &noteId, const QString &folderId) override { filed.append({noteId, folderId}); }
  // Drawing notes: what their panes show, and every drawing edit as it arrived.
  QMap<QString, HomeDrawingNote> drawings;
  QList<std::tuple<QString, Drawing, std::optional<QString>>> drawingEdits;
  std::optional<HomeDrawingNote> drawingNote(const QString &noteId) const override {
    const auto it = drawings.find(noteId);
    // A removed note has no drawing to show, even though its entry in drawings remains.
    if (it == drawings.end() || !notes.contains(noteId)) return std::nullopt;
    return *it;
  }
  void updateDrawing(const QString &noteId, const Drawing &drawing, const std::optional<QString> &body) override {
    drawingEdits.append({noteId, drawing, body});
    // The index operator makes an entry when there is none, so an edit also works for a note
    // without a prepared drawing. A missing body leaves the former text as it is.
    drawings[noteId].drawing = drawing;
    if (body) drawings[noteId].body = *body;
  }
  // As the store does: a note deleted from the live list had archivedAt set with its trash time.
  QSet<QString> archivedBeforeTrash;
  QStringList untrashed;
  void untrashNotes(const QStringList &ids) override {
    for (const QString &id : ids) {
      // Unknown notes and notes outside the trash are skipped, so untrashed lists only those that
      // really came back.
      if (!notes.contains(id) || !notes[id].trashed) continue;
      notes[id].trashed = false;
      // A note returns to the archive only if the test named it in archivedBeforeTrash; otherwise
      // it becomes live.
      notes[id].archived = archivedBeforeTrash.contains(id);
      untrashed.append(id);
    }
  }
};

class FakeDays final : public HomeDays {
public:
  QMap<QString, QDate> placed;
  QMap<QDate, QStringList> orders;
  qsizetype limit = 20000;

  bool setDay(const QString &noteId, QDate day) override {
    // The limit stops new placements only. With a limit of 1 and one note placed, that note can
    // still move to another day, but a second note is refused.
    if (!placed.contains(noteId) && placed.size() >= limit) return false;
    placed.insert(noteId, day);
    return true;
  }
  // True only when the note had a placed day.
  bool clearDay(const QString &noteId) override { return placed.remove(noteId) > 0; }
  QStringList dayTabOrder(QDate day) const override { return orders.value(day); }
};

class FakeSharing final : public HomeSharing {
public:
  bool on = true;
  bool available() const override { return on; }
};

class FakeSettings final : public HomeSettings {
public:
  QString defaultId;
  QString selectedId;
  bool readyToType = true;
  QStringList stored;

  QString defaultNote() const override { return defaultId; }
  QString selectedNote() const override { return selectedId; }
  bool readyToTypeOnOpen() const override { return readyToType; }
  void clearDefaultNote() override { defaultId.clear(); }
  QSet<QString> existing;
  int forgets = 0;
  QList<bool> phoneNoteOpen;
  // Keeps just the latest set of ids, while forgets counts how often it was asked.
  void forgetMissingNotes(const QSet<QString> &ids) override {
    existing = ids;
    ++forgets;
  }
  void setPhoneNoteOpen(bool open) override { phoneNoteOpen.append(open); }
  bool listShown = false;
  bool notesListShown() const override { return listShown; }
  void setNotesListShown(bool shown) override { listShown = shown; }
  void selectNote(const QString &noteId) override {
    selectedId = noteId;
    // Every selection in order, repeats included, where selectedId holds only the last.
    stored.append(noteId);
  }
};

class FakeRecorder final : public HomeRecorder {
public:
  QString recording;
  QList<std::function<void()>> pending;
  int stops = 0;
  QStringList started;

  QString recordingNoteId() const override { return recording; }
  // The recording goes on being reported until finish() is called, as if its delivery took time.
  // Several callers may wait at once.
  void stopAndFinish(std::function<void()> done) override {
    ++stops;
    pending.append(std::move(done));
  }
  void startRecording(const QString &noteId) override { started.append(noteId); }
  // The recording was delivered.
  void finish() {
    recording.clear();
    // The list is emptied before the callbacks run, so one that asks for another stop joins a new
    // list and not the one being walked. The recording is already cleared by then, so callbacks
    // see none.
    for (const auto &done : std::exchange(pending, {})) done();
  }
};

class FakeEditors final : public HomeEditors {
public:
  QStringList activated;
  QStringList released;
  QStringList ready;
  QMap<QString, QStringList> inserted;
  int noteViews = 0;

  void activate(const QString &noteId) override { activated.append(noteId); }
  void releaseFocus(const QString &noteId) override { released.append(noteId); }
  void readyToType(const QString &noteId) override { ready.append(noteId); }
  void insertFiles(const QString &noteId, const QStringList &paths) override { inserted[noteId].append(paths); }
  void showNoteView() override { ++noteViews; }
};

class FakeToasts final : public HomeToasts {
public:
  QList<HomeToast> shown;
  QStringList dismissed;

  void show(HomeToast toast) override { shown.append(std::move(toast)); }
  void dismiss(const QString &actionId) override { dismissed.append(actionId); }
};

class FakeDialogs final : public HomeDialogs {
public:
  std::function<void(QStringList)> pending;
  // Only the latest request is kept; asking again before the test answers drops the former
  // callback.
  void pickFiles(std::function<void(QStringList)> done) override { pending = std::move(done); }
  std::function<void(std::optional<QDate>)> pendingDay;
  QDate initialDay;
  // The first date is recorded for the test to check, and the second is ignored. Calling
  // pendingDay with no value plays a cancelled choice.
  void pickDay(QDate initial, QDate, std::function<void(std::optional<QDate>)> done) override {
    initialDay = initial;
    pendingDay = std::move(done);
  }
};

class FakeLock final : public HomeLock {
public:
  std::function<void(bool)> pending;
  int asked = 0;
  // The test answers by calling pending with true or false, and asked shows how many times an
  // unlock was requested.
  void unlock(std::function<void(bool)> done) override {
    ++asked;
    pending = std::move(done);
  }
};

class FakeCalendar final : public HomeCalendar {
public:
  // Today stands still until a test changes this number.
  qint64 day = 20000;
  qint64 today() const override { return day; }
};

}  // namespace tuvo::testing
