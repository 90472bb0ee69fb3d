/*
 * Plain in-memory versions of the home ports: a test fills public fields, drives the code under
 * test, then reads the fields back to see what arrived. The library, days and settings answer from
 * their containers, while the editors, toasts and recorder mostly log calls. Requests that finish
 * later, such as dialogs, unlocking and stopping a recording, only store their callback, and
 * nothing moves on until the test runs it. Library notes live in a map with a separate list for
 * their order, and the two have to change together.
 */
#pragma once

#include "ui/home/home_ports.h"

#include <QHash>
#include <QMap>

#include <functional>
#include <tuple>

namespace tuvo::testing {

// Queries go through `order` and look each id up in `notes`, so an id in one without the other
// gives wrong lists. Only some of the changing methods call `changed`; creating, deleting for
// good, filing and untrashing stay silent, so a test that needs the signal there has to raise it
// itself.
class FakeLibrary final : public HomeLibrary {
public:
  QMap<QString, HomeNote> notes;
  QStringList order;  // newest first
  QMap<QString, QString> recordings;  // recording id -> note id
  QMap<QString, QString> texts;
  bool welcomeOnly = false;
  QStringList deleted;
  int created = 0;

  // Appends, so notes added first count as the newest. The id must be new: a second add would
  // replace the note but put its id in `order` twice.
  void add(const QString &id, HomeNote note = {}) {
    note.id = id;
    if (note.title.isEmpty()) note.title = "Title " + id;
    notes.insert(id, note);
    order.append(id);
  }
  // Takes the note out of both containers; its entries in `texts`, `recordings` and `held` stay.
  void remove(const QString &id) {
    notes.remove(id);
    order.removeAll(id);
  }
  std::optional<HomeNote> note(const QString &id) const override {
    const auto it = notes.find(id);
    // A held note reads as missing here although it is still in `notes`, which lets a test tell
    // hidden from deleted.
    if (it == notes.end() || held.contains(id)) return std::nullopt;
    return *it;
  }
  QStringList liveIds() const override {
    QStringList out;
    for (const QString &id : order) {
      if (notes[id].isLive() && !held.contains(id)) out.append(id);
    }
    return out;
  }
  bool onlyWelcomeNote() const override { return welcomeOnly; }
  QString noteOfRecording(const QString &recordingId) const override { return recordings.value(recordingId); }
  QString folderName(const QString &folderId) const override { return "Folder " + folderId; }
  QString createNote(const QString &text, bool hidden, bool drawing = false, bool writingDay = false) override {
    // Ids run new1, new2 and so on and are not reused after a deletion, since the counter only
    // grows.
    const QString id = QStringLiteral("new%1").arg(++created);
    HomeNote n;
    n.blank = true;
    n.drawing = drawing;
    if (writingDay) writingDays.append(id);
    n.hidden = hidden;
    n.title = "New Note";
    n.id = id;
    notes.insert(id, n);
    // Prepended, unlike in `add`, because a note made during the test is the newest one.
    order.prepend(id);
    texts.insert(id, text);
    // Once the person has a note of their own, the welcome note is no longer the only one.
    welcomeOnly = false;
    return id;
  }
  QStringList writingDays;  // notes made with their writing day recorded
  void restorePlaceholder(const QString &noteId) override { texts.insert(noteId, "New Note\n"); }
  void clearPlaceholder(const QString &noteId) override {
    // Only the exact placeholder is emptied, so text typed in the meantime survives, and a note
    // with no stored text gets no entry.
    if (texts.value(noteId) == "New Note\n") texts.insert(noteId, QString());
  }
  void deleteForGood(const QStringList &ids) override {
    for (const QString &id : ids) remove(id);
    // Logs the ids as they were passed, including ones the library did not hold.
    deleted.append(ids);
  }
  QList<HomeTag> tagList;
  QSet<QString> folders;
  QList<std::pair<QString, QString>> filed;  // note id, folder id
  QList<HomeNote> allNotes() const override {
    QList<HomeNote> out;
    for (const QString &id : order) {
      if (!held.contains(id)) out.append(notes[id]);
    }
    return out;
  }
  QList<HomeTag> tags() const override { return tagList; }
  bool folderExists(const QString &folderId) const override { return folders.contains(folderId); }
  // A folder that does not exist refuses, as the folder store does.
  std::optional<FolderRefusal> fileNotes(const QStringList &noteIds, const std::optional<QString> &folderId) override {
    // The folder is checked before anything is logged, so a refusal files none of the notes. No
    // folder at all is accepted and logged as an empty folder id; the notes themselves are not
    // changed either way.
    if (folderId && !folders.contains(*folderId)) return FolderRefusal::gone;
    for (const QString &id : noteIds) filed.append({id, folderId.value_or(QString())});
    return std::nullopt;
  }
  QMultiHash<QString, QString> folderTrees;  // folder id -> notes inside it or its subfolders
  // A plain pair lookup that walks no parents: a note in a subfolder must be listed under each
  // ancestor the test asks about.
  bool inFolderTree(const QString &noteId, const QString &folderId) const override {
    return folderTrees.contains(folderId, noteId);
  }
  // Drawing notes: what their panes show, and every drawing edit as it arrived.
  QMap<QString, HomeDrawingNote> drawings;
  QList<std::tuple<QString, Drawing, std::optional<QString>>> drawingEdits;
  std::optional<HomeDrawingNote> drawingNote(const QString &noteId) const override {
    const auto it = drawings.find(noteId);
    // Both entries are needed, so removing the note also ends its drawing, even though `drawings`
    // still has it.
    if (it == drawings.end() || !notes.contains(noteId)) return std::nullopt;
    return *it;
  }
  void updateDrawing(const QString &noteId, const Drawing &drawing, const std::optional<QString> &body) override {
    drawingEdits.append({noteId, drawing, body});
    // Indexing creates the entry when the note had no drawing yet. A missing body leaves the
    // stored one as it was, whereas an empty body overwrites it.
    drawings[noteId].drawing = drawing;
    if (body) drawings[noteId].body = *body;
  }
  // As the store does: a note deleted from the live list had archivedAt set with its trash time.
  QSet<QString> archivedBeforeTrash;
  QStringList untrashed;
  void untrashNotes(const QStringList &ids) override {
    for (const QString &id : ids) {
      // The `contains` test comes first because indexing `notes` with an unknown id would insert
      // an empty note. Skipped ids are not logged in `untrashed`.
      if (!notes.contains(id) || !notes[id].trashed) continue;
      notes[id].trashed = false;
      // Trashing sets `archived` on every note it takes, so the flag alone cannot tell where the
      // note came from; the remembered set decides between the archive and the live list.
      notes[id].archived = archivedBeforeTrash.contains(id);
      untrashed.append(id);
    }
  }

  // Note actions as the store carries them out: changed notes move to the front, and
  // `changed` stands for the store's change signal.
  std::function<void()> changed;
  // Held notes are left out of `note`, `liveIds` and `allNotes`, but the note actions below still
  // reach them.
  QSet<QString> held;
  int sweeps = 0;
  QMap<QString, QString> owners;
  QMap<QString, QString> spaceNames;  // space id -> name
  QList<HomeFolder> folderList;
  template <typename Test, typename Change>
  void changeWhere(const QStringList &ids, Test test, Change change) {
    // Ids are collected first and moved after the loop, as changing `order` while walking it would
    // skip entries. Moved notes keep their order in the list, not that of `ids`: with a b c d e
    // and ids d, b the result is b d a c e.
    QStringList moved;
    for (const QString &id : order) {
      if (!ids.contains(id) || !test(notes[id])) continue;
      change(notes[id]);
      moved.append(id);
    }
    // When no note passes the test, the order stays and no signal is sent.
    if (moved.isEmpty()) return;
    for (const QString &id : moved) order.removeAll(id);
    order = moved + order;
    if (changed) changed();
  }
  // Does not use `changeWhere`, since pinning leaves notes where they are. Returns how many notes
  // really changed: pinning a and b when a is already pinned gives 1.
  int setPinned(const QStringList &ids, bool pinned) override {
    int count = 0;
    for (const QString &id : order) {
      if (ids.contains(id) && notes[id].isLive() && notes[id].pinned != pinned) {
        notes[id].pinned = pinned;
        ++count;
      }
    }
    if (count > 0 && changed) changed();
    return count;
  }
  void archiveNotes(const QStringList &ids) override {
    changeWhere(ids, [](const HomeNote &n) { return n.isLive(); }, [](HomeNote &n) { n.archived = true; });
  }
  void unarchiveNotes(const QStringList &ids) override {
    changeWhere(ids, [](const HomeNote &n) { return n.archived && !n.hidden && !n.trashed; },
                [](HomeNote &n) { n.archived = false; });
  }
  void hideNotes(const QStringList &ids) override {
    // Notes in a space are passed over, so they stay visible even when named in `ids`.
    changeWhere(ids, [](const HomeNote &n) { return n.isLive() && !n.inSpace; }, [](HomeNote &n) { n.hidden = true; });
  }
  void unhideNotes(const QStringList &ids) override {
    changeWhere(ids, [](const HomeNote &n) { return n.hidden && !n.trashed; }, [](HomeNote &n) { n.hidden = false; });
  }
  std::function<void()> trashNotes(const QStringList &ids) override {
    // Positions and full copies are taken before `changeWhere` runs, because it both reorders the
    // list and overwrites the flags that undo has to bring back.
    QList<std::pair<qsizetype, HomeNote>> record;
    for (qsizetype i = 0; i < order.size(); ++i) {
      if (ids.contains(order[i]) && !notes[order[i]].trashed) record.append({i, notes[order[i]]});
    }
    changeWhere(ids, [](const HomeNote &n) { return !n.trashed; }, [this](HomeNote &n) {
      // Must be read before the next lines set `archived`, or every trashed note would look as if
      // it came from the archive.
      if (n.archived) archivedBeforeTrash.insert(n.id);
      n.trashed = true;
      n.archived = true;
    });
    return [this, record] {
      // All the notes leave the list before any goes back, then they return in rising index order
      // so each lands on its old place. Trashing b and d from a b c d e gives b d a c e; undo
      // reduces that to a c e, inserts b at 1, then d at 3.
      for (const auto &[index, before] : record) order.removeAll(before.id);
      for (const auto &[index, before] : record) {
        // A note deleted for good since then stays gone.
        if (!notes.contains(before.id)) continue;
        // A note already taken out of the trash keeps its present state and only regains its
        // place.
        if (notes[before.id].trashed) notes[before.id] = before;
        // The list may have become shorter since, so the index is capped at its end.
        order.insert(std::min(index, order.size()), before.id);
      }
      if (changed) changed();
    };
  }
  void holdBack(const QStringList &ids) override {
    for (const QString &id : ids) held.insert(id);
    // Sent even if all the ids were held already, unlike the note actions, which signal only on a
    // change.
    if (changed) changed();
  }
  void releaseHeld(const QStringList &ids) override {
    for (const QString &id : ids) held.remove(id);
    if (changed) changed();
  }
  void sweepUnusedFiles() override { ++sweeps; }
  QString noteOwnerName(const QString &noteId) const override { return owners.value(noteId, "Someone"); }
  QString spaceName(const QString &spaceId) const override { return spaceNames.value(spaceId); }
  QList<HomeFolder> allFolders() const override { return folderList; }
};

class FakeDays final : public HomeDays {
public:
  QMap<QString, QDate> placed;
  qsizetype limit = 20000;

  bool setDay(const QString &noteId, QDate day) override {
    // The limit applies to new notes only: at the limit, a note that already has a day can still
    // be moved to another.
    if (!placed.contains(noteId) && placed.size() >= limit) return false;
    placed.insert(noteId, day);
    return true;
  }
  bool clearDay(const QString &noteId) override { return placed.remove(noteId) > 0; }
  std::optional<QStringList> placedAfter(QDate day) const override {
    QStringList out;
    // Strictly later than `day`, and sorted by note id rather than by date, as the map is walked
    // by key.
    for (auto it = placed.cbegin(); it != placed.cend(); ++it)
      if (*it > day) out.append(it.key());
    return out;
  }
  // The store's rules in small: a day's stored order with its pinned count, 64 pins at most,
  // `dayLimit` days with an order.
  QMap<QDate, HomeDayTabs> orders;
  qsizetype dayLimit = 2000;
  QList<std::pair<QDate, QStringList>> pinCalls;  // the day notes each pin or unpin was given

  // Fits the stored order to the notes the day has now. Stored ids no longer in `noteIds` drop
  // out, and unknown ones go to the end unpinned. With x y z stored, two of them pinned, and notes
  // z, x, w, the result is x z w with one pinned. Pinned tabs always come first, so a count is
  // enough to mark them.
  HomeDayTabs orderedTabs(QDate day, const QStringList &noteIds) const override {
    const auto it = orders.find(day);
    if (it == orders.end()) return {noteIds, 0};
    HomeDayTabs out;
    for (int i = 0; i < it->ids.size(); ++i) {
      if (!noteIds.contains(it->ids[i])) continue;
      out.ids.append(it->ids[i]);
      if (i < it->pinned) ++out.pinned;
    }
    for (const QString &id : noteIds) {
      if (!out.ids.contains(id)) out.ids.append(id);
    }
    return out;
  }
  bool pinTab(QDate day, const QStringList &dayNoteIds, const QString &noteId) override {
    pinCalls.append({day, dayNoteIds});
    HomeDayTabs tabs = orderedTabs(day, dayNoteIds);
    const qsizetype at = tabs.ids.indexOf(noteId);
    // An unknown note and one already pinned both count as success with nothing to do. This comes
    // before the limit check, so pinning a pinned tab again works even with 64 pins.
    if (at < 0 || at < tabs.pinned) return true;
    if (tabs.pinned >= 64) return false;
    // The latest pin goes to the very front: a b c d with a pinned becomes c a b d with two pinned
    // after pinning c.
    tabs.ids.move(at, 0);
    return store(day, dayNoteIds, {tabs.ids, tabs.pinned + 1});
  }
  bool unpinTab(QDate day, const QStringList &dayNoteIds, const QString &noteId) override {
    pinCalls.append({day, dayNoteIds});
    HomeDayTabs tabs = orderedTabs(day, dayNoteIds);
    const qsizetype at = tabs.ids.indexOf(noteId);
    if (at < 0 || at >= tabs.pinned) return true;
    // Moves to the last pinned place, which the lower count then turns into the first unpinned
    // one: unpinning a from a b c d with two pinned gives b a c d with one pinned.
    tabs.ids.move(at, tabs.pinned - 1);
    return store(day, dayNoteIds, {tabs.ids, tabs.pinned - 1});
  }
  bool store(QDate day, const QStringList &own, const HomeDayTabs &tabs) {
    // An order equal to the day's own, without pins, is not worth an entry, and dropping it frees
    // a place under `dayLimit`.
    if (tabs.pinned == 0 && tabs.ids == own) {
      orders.remove(day);
      return true;
    }
    // Only a day without an entry can be refused; days already stored can still change at the
    // limit.
    if (!orders.contains(day) && orders.size() >= dayLimit) return false;
    orders.insert(day, tabs);
    return true;
  }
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
  QHash<QString, QDate> caretDays;
  std::optional<QDate> caretDay(const QString &noteId) const override {
    const auto it = caretDays.constFind(noteId);
    return it == caretDays.cend() ? std::nullopt : std::optional<QDate>(*it);
  }
  void clearDefaultNote() override { defaultId.clear(); }
  QSet<QString> existing;
  int forgets = 0;
  QList<bool> phoneNoteOpen;
  void forgetMissingNotes(const QSet<QString> &ids) override {
    // Just keeps the latest set of ids for the test to check; the default and selected notes are
    // not cleared.
    existing = ids;
    ++forgets;
  }
  void setPhoneNoteOpen(bool open) override { phoneNoteOpen.append(open); }
  bool listShown = false;
  bool notesListShown() const override { return listShown; }
  void setNotesListShown(bool shown) override { listShown = shown; }
  bool foldersListShown = false;
  bool foldersShown() const override { return foldersListShown; }
  void setFoldersShown(bool shown) override { foldersListShown = shown; }
  void selectNote(const QString &noteId) override {
    selectedId = noteId;
    // Logs repeated selections too, so a test can count writes and not only see the last one.
    stored.append(noteId);
  }
  bool video = false;
  int videoWrites = 0;
  bool cameraVideo() const override { return video; }
  void setCameraVideo(bool on) override {
    // Setting the present value again is not counted in `videoWrites`.
    if (on == video) return;
    video = on;
    ++videoWrites;
  }
};

class FakeRecorder final : public HomeRecorder {
public:
  QString recording;
  QList<std::function<void()>> pending;
  int stops = 0;
  QStringList started;

  QString recordingNoteId() const override { return recording; }
  void stopAndFinish(std::function<void()> done) override {
    // `recording` stays set until `finish`, so a test can look at the time between asking for the
    // stop and the delivery. Several stops queue up and are all answered by one `finish`.
    ++stops;
    pending.append(std::move(done));
  }
  // Only logged: a test that wants a recording under way sets `recording` itself.
  void startRecording(const QString &noteId) override { started.append(noteId); }
  // The recording was delivered.
  void finish() {
    // Cleared before the callbacks run, so they already see that nothing is recording.
    recording.clear();
    // The list is swapped out first, so a callback that asks for another stop adds to a fresh list
    // instead of the one being walked, and waits for the next `finish`.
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
  // One slot shared by the file picker and the camera: a newer request replaces the callback of
  // the one before.
  std::function<void(QStringList)> pending;
  void pickFiles(std::function<void(QStringList)> done) override { pending = std::move(done); }
  // The camera answers through `pending` too; the request it was opened with.
  std::optional<CameraRequest> camera;
  void openCamera(const CameraRequest &request, std::function<void(QStringList)> done) override {
    camera = request;
    pending = std::move(done);
  }
  std::optional<NotePicker> picked;
  std::function<void(PickResult)> pendingPick;
  void pick(NotePicker kind, std::function<void(PickResult)> done) override {
    picked = kind;
    pendingPick = std::move(done);
  }
  std::function<void(std::optional<QDate>)> pendingDay;
  QDate initialDay;
  // The second date is ignored, so a test can answer with a day that the real picker might not
  // offer.
  void pickDay(QDate initial, QDate, std::function<void(std::optional<QDate>)> done) override {
    initialDay = initial;
    pendingDay = std::move(done);
  }
  std::optional<HomeFolderPick> folderPick;
  std::function<void(std::optional<HomeFolderChoice>)> pendingFolder;
  void pickFolder(const HomeFolderPick &pick, std::function<void(std::optional<HomeFolderChoice>)> done) override {
    folderPick = pick;
    pendingFolder = std::move(done);
  }
};

class FakeLock final : public HomeLock {
public:
  std::function<void(bool)> pending;
  int asked = 0;
  void unlock(std::function<void(bool)> done) override {
    ++asked;
    pending = std::move(done);
  }
};

class FakeCalendar final : public HomeCalendar {
public:
  // Stays the same until a test changes it, so results do not depend on the machine's date.
  qint64 day = 20000;
  qint64 today() const override { return day; }
};

}  // namespace tuvo::testing
