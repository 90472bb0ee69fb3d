/*
 * Reads an exported archive, plans what importing it would change, applies the confirmed plan, and
 * writes exports. pickAndRead() copies the store's notes, tombstones and change count for a
 * worker, which reads the file and makes both plans; an ArchiveImportSource then answers the
 * import choice from them. build() wraps one plan in a ChosenPlan, and apply() hands it to
 * applyChosenPlan(), which stores attachments first, then notes, then filing. Exports go through
 * writeExport(), after the lock when hidden notes are among them. Work that waits holds the note
 * store or the page weakly and looks at it again before going on.
 */
#include "app/views/app_importer.h"

#include "attachments/attachment_store.h"
#include "core/log.h"
#include "app/update_checker.h"
#include "formats/archive/archive_filing.h"
#include "formats/archive/archive_writer.h"
#include "formats/archive/import_plan.h"
#include "kit/views/toast_view.h"
#include "model/note_store.h"
#include "model/records/folder_store.h"
#include "model/records/tag_store.h"
#include "ui/home/home_ports.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QRandomGenerator>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

ImportFault importFaultOf(ArchiveFault fault) {
  switch (fault) {
    case ArchiveFault::noManifest: return ImportFault::noManifest;
    case ArchiveFault::futureSchema: return ImportFault::futureSchema;
    case ArchiveFault::unreadable: break;
  }
  return ImportFault::unreadable;
}

// A read archive and the file it came from: attachments are copied out of the file only
// once a plan that uses them is confirmed.
struct ReadArchive {
  QString file;
  ImportArchive archive;
  // Both plans, worked out beside the reading over the notes as they were at `changeCount`:
  // planning thousands of notes takes longer than a frame.
  quint64 changeCount = 0;
  std::optional<ImportPlan> restore;
  std::optional<ImportPlan> copies;
};

// Keeps the archive beside the plan made from it, since applying the plan reads the attachments
// out of that archive's file.
struct ChosenPlan {
  std::shared_ptr<const ReadArchive> read;
  ImportPlan plan;
};

// Made only for an archive with a manifest: pickAndRead() turns the others away, and exportedAt()
// and exportedCount() read the manifest unchecked. The store is held weakly, so once it is gone
// deviceHasNotes() says false and build() leaves the plan empty.
class ArchiveImportSource final : public HomeImportSource {
public:
  ArchiveImportSource(std::shared_ptr<const ReadArchive> read, NoteStore &notes, const Clock &clock)
      : m_read(std::move(read)), m_notes(&notes), m_clock(clock) {}

  std::optional<Instant> exportedAt() const override { return m_read->archive.manifest->exportedAt; }
  int exportedCount() const override { return int(m_read->archive.manifest->notes.size()); }
  bool deviceHasNotes() const override {
    const NoteStore *notes = m_notes.data();
    return notes && !notes->notes().isEmpty();
  }
  HomeImportPlan build(ImportMode mode) const override {
    auto chosen = std::make_shared<ChosenPlan>();
    chosen->read = m_read;
    const std::optional<ImportPlan> &ready = mode == ImportMode::restore ? m_read->restore : m_read->copies;
    if (const NoteStore *notes = m_notes.data()) {
      // The worker's plan counts only while the store has not changed since. Read at change count
      // 41 and still at 41, it is copied; at 42 it could miss a new or edited note, so planning
      // runs again here, on the caller's thread.
      if (ready && notes->changeCount() == m_read->changeCount)
        chosen->plan = *ready;
      else
        chosen->plan = planImport(m_read->archive, notes->notes(), mode, m_clock.now(), notes->tombstones());
    }
    HomeImportPlan shown;
    shown.mode = mode;
    shown.importCount = chosen->plan.appliedCount();
    shown.summaryLines = describeImportPlan(chosen->plan);
    shown.warnings = chosen->plan.notices;
    // apply() gets the plan back through this pointer with an unchecked cast, so it must point to
    // a ChosenPlan.
    shown.plan = chosen;
    return shown;
  }

private:
  std::shared_ptr<const ReadArchive> m_read;
  QPointer<NoteStore> m_notes;
  const Clock &m_clock;
};

// Every file the plan's notes use goes into the blob store before any note is written, so
// that no note ever points at bytes this device does not hold.
QCoro::Task<void> applyChosenPlan(QPointer<NoteStore> notes, AttachmentStore *blobs, ArchiveFilingStores filing,
                                  std::shared_ptr<const ChosenPlan> chosen, std::function<void(int)> done) {
  // Ends in one of three ways: done(count) after writing, done(-1) when an attachment cannot be
  // stored, and no call at all when the note store has gone. A failure at the third of five files
  // comes after two blobs are stored but before any note is written.
  const QStringList files = chosen->plan.appliedFiles();
  if (!files.isEmpty() && !blobs) {
    done(-1);
    co_return;
  }
  if (!files.isEmpty()) {
    const QString folder = co_await blobs->directory();
    for (const QString &path : files) {
      const ArchiveFile expected = chosen->read->archive.files.value(path);
      const QString temporary =
          folder + u"/import-"_s + QString::number(QRandomGenerator::global()->generate64(), 16) + u".tmp"_s;
      // The worker gets its own copies of the path and the expected file, so it holds no reference
      // into this coroutine.
      QFuture<bool> copying = QtConcurrent::run([archive = chosen->read->file, path, expected, temporary] {
        return copyArchiveFile(archive, path, expected, temporary);
      });
      const bool copied = co_await copying;
      if (!notes) co_return;
      if (!copied) {
        done(-1);
        co_return;
      }
      // An extension that isBlobExtension() turns down is dropped, but the file itself is still
      // stored.
      QString extension = extensionOf(path);
      if (!isBlobExtension(extension)) extension.clear();
      // Stays empty when adoptFile() throws, so the comparison below handles that failure together
      // with a digest that differs from the archive's.
      QString hash;
      try {
        hash = co_await blobs->adoptFile(temporary, extension);
      } catch (const std::exception &e) {
        QFile::remove(temporary);
        logFailure(u"could not store an imported attachment: "_s, e);
      }
      if (!notes) co_return;
      if (hash != expected.sha256) {
        done(-1);
        co_return;
      }
    }
  }
  if (!notes) co_return;
  // The notes' saved form is worked out beside the interface, which then only merges.
  QList<Note> applied = chosen->plan.appliedNotes();
  // Keeps the order of `applied`, as applyImport() gets the two lists side by side.
  QFuture<QList<json::Object>> encoding = QtConcurrent::run([applied] {
    QList<json::Object> saved;
    saved.reserve(applied.size());
    for (const Note &n : applied) saved.append(n.toJson());
    return saved;
  });
  const QList<json::Object> saved = co_await encoding;
  if (!notes) co_return;
  const int written = notes->applyImport(applied, saved);
  // Drops this coroutine's hold on the notes, so that the release handed to the pool below can be
  // the last one.
  applied.clear();
  if (filing.folders && filing.tags) applyArchiveFiling(chosen->plan, *filing.folders, *filing.tags);
  // The archive's texts and both plans' notes are let go of beside the interface too.
  QThreadPool::globalInstance()->start([held = std::move(chosen)]() mutable { held.reset(); });
  done(written);
}

// Every note not in the trash, archived and hidden ones with their marks.
QList<Note> notesToExport(const NoteStore &store) {
  QList<Note> notes;
  for (const Note &n : store.notes())
    if (!n->trashedAt) notes.append(n);
  return notes;
}

// The coroutine runs on after its caller has returned, so notes and stores come by value or as
// pointers, not references. `blobs` is a plain pointer and must live until the lookups are done.
QCoro::Task<void> writeExport(QPointer<QWidget> page, QList<Note> notes, AttachmentStore *blobs, const Clock *clock,
                              ChooseExportLocation choose, ArchiveFilingStores stores) {
  ToastHandle toast = showProgressToast(page, u"Exporting notes\u2026"_s);
  const Instant moment = clock->now();
  std::optional<QString> path;
  try {
    path = choose ? choose(exportArchiveName(moment)) : chooseExportLocationWithDialog(exportArchiveName(moment));
  } catch (const std::exception &e) {
    logFailure(u"could not choose an export location: "_s, e);
    toast.fail(u"Tuvo Notes could not open a save dialog."_s);
    co_return;
  }
  // A dialog runs its own event loop, so the page can have gone while it was open. Cancelling ends
  // here too, without an error.
  if (!path || !page) {
    toast.dismiss();
    co_return;
  }
  // Keyed by hash, so a file already found for one note is not looked up again for the next. A
  // hash the store has no file for is left out.
  QHash<QString, QString> blobFiles;
  if (blobs) {
    for (const Note &n : notes) {
      for (const Attachment &a : n->attachments) {
        if (blobFiles.contains(a.hash())) continue;
        if (const std::optional<QString> file = co_await blobs->fileFor(a.hash())) blobFiles.insert(a.hash(), *file);
      }
    }
  }
  if (!page) {
    toast.dismiss();
    co_return;
  }
  // Read after the awaits, so that it is the filing of the notes as they go out.
  std::optional<ArchiveFiling> filing;
  if (stores.folders && stores.tags) filing = filingOf(*stores.folders, *stores.tags, notes);
  const QString version = UpdateChecker::buildVersion().result().version;
  QFuture<std::optional<QString>> writing = QtConcurrent::run([version, moment, blobFiles, notes, filing,
                                                               target = *path] {
    return writeNotesArchiveFile(layoutNotesArchive(version, moment, blobFiles, notes, filing), target);
  });
  const std::optional<QString> error = co_await writing;
  // Logged before the page is checked, so that a failed export leaves a trace even when there is
  // nowhere to show it.
  if (error) logFailure(u"export failed: "_s, *error);
  if (!page) {
    toast.dismiss();
    co_return;
  }
  if (error)
    toast.fail(u"Tuvo Notes could not write the export."_s);
  else
    toast.update(u"Exported "_s + QString::number(notes.size()) + (notes.size() == 1 ? u" note"_s : u" notes"_s));
}

}  // namespace

AppImporter::AppImporter(NoteStore &notes, AttachmentStore *blobs, const Clock &clock, ChooseImportFile choose,
                         ArchiveFilingStores filing, QObject *parent)
    : QObject(parent), m_notes(notes), m_blobs(blobs), m_clock(clock), m_choose(std::move(choose)), m_filing(filing) {}

// Answers through `done`: no value when the choice was cancelled, a fault when the picker throws
// or the archive cannot be used, otherwise a source that plans can be built from.
void AppImporter::pickAndRead(std::function<void(std::optional<HomeImportRead>)> done) {
  std::optional<QString> file;
  try {
    file = m_choose ? m_choose() : chooseImportFileWithDialog();
  } catch (const std::exception &e) {
    logFailure(u"could not open a file picker: "_s, e);
    done(HomeImportRead{nullptr, ImportFault::unreadable});
    return;
  }
  if (!file) {
    done(std::nullopt);
    return;
  }
  const Instant now = m_clock.now();
  // Notes, tombstones and change count are taken together on this thread, and the worker plans
  // from these copies without touching the store. Taken at different moments, the count would no
  // longer vouch for the notes in build().
  const QList<Note> existing = m_notes.notes();
  const QList<NoteTombstone> tombstones = m_notes.tombstones();
  const quint64 changeCount = m_notes.changeCount();
  QFuture<std::shared_ptr<const ReadArchive>> reading =
      QtConcurrent::run([path = *file, now, existing, tombstones, changeCount] {
        auto read = std::make_shared<ReadArchive>();
        read->file = path;
        QFile in(path);
        if (!in.open(QIODevice::ReadOnly)) {
          logFailure(u"could not read the archive: "_s, in.errorString());
          read->archive.fault = ArchiveFault::unreadable;
        } else {
          read->archive = readImportArchive(in, now);
        }
        if (read->archive.manifest) {
          read->changeCount = changeCount;
          read->restore = planImport(read->archive, existing, ImportMode::restore, now, tombstones);
          read->copies = planImport(read->archive, existing, ImportMode::copies, now, tombstones);
        }
        return std::shared_ptr<const ReadArchive>(std::move(read));
      });
  // With `this` as context the continuation runs on the importer's thread and is dropped if the
  // importer is destroyed first; `done` is then not called.
  reading.then(this, [this, done](std::shared_ptr<const ReadArchive> read) {
    if (read->archive.fault || !read->archive.manifest) {
      done(HomeImportRead{nullptr, importFaultOf(read->archive.fault.value_or(ArchiveFault::unreadable))});
      return;
    }
    done(HomeImportRead{std::make_shared<ArchiveImportSource>(read, m_notes, m_clock), std::nullopt});
  });
}

// A missing plan reports 0 notes written, which is not the -1 of a failed import.
void AppImporter::apply(const HomeImportPlan &plan, std::function<void(int written)> done) {
  auto chosen = std::static_pointer_cast<const ChosenPlan>(plan.plan);
  if (!chosen) {
    done(0);
    return;
  }
  applyChosenPlan(QPointer<NoteStore>(&m_notes), m_blobs, m_filing, chosen, std::move(done));
}

void exportAllNotes(QWidget *context, NoteStore &notes, AttachmentStore *blobs, const Clock &clock,
                    ChooseExportLocation choose, HomeLock *lock, ArchiveFilingStores filing) {
  const QPointer<QWidget> page(context);
  const QPointer<NoteStore> store(&notes);
  const QList<Note> now = notesToExport(notes);
  // One hidden note is enough to need the lock: with 200 notes and one of them hidden, the whole
  // export waits for it.
  const bool hiddenGoesOut = std::any_of(now.cbegin(), now.cend(), [](const Note &n) { return n->hiddenAt.has_value(); });
  if (!hiddenGoesOut) {
    writeExport(page, now, blobs, &clock, std::move(choose), filing);
    return;
  }
  // Hidden notes leave the lock's protection in the archive: without a lock, nothing goes.
  if (!lock) return;
  // The notes are collected again after unlocking, as they can have changed while the person was
  // asked. A refusal, or a page or store gone by then, ends without a toast.
  lock->unlock([page, store, blobs, clock = &clock, choose = std::move(choose), filing](bool unlocked) {
    const NoteStore *unlockedStore = store.data();
    if (!unlocked || !page || !unlockedStore) return;
    writeExport(page, notesToExport(*unlockedStore), blobs, clock, choose, filing);
  });
}

// The dialog gives an empty string when cancelled; callers get that as no value.
std::optional<QString> chooseImportFileWithDialog() {
  const QString file = QFileDialog::getOpenFileName(nullptr, u"Import notes"_s, QDir::homePath(),
                                                    u"Tuvo Notes export (*.zip)"_s);
  return file.isEmpty() ? std::nullopt : std::optional<QString>(file);
}

std::optional<QString> chooseExportLocationWithDialog(const QString &suggestedName) {
  const QString file = QFileDialog::getSaveFileName(nullptr, u"Export notes"_s, QDir::home().filePath(suggestedName),
                                                    u"Tuvo Notes export (*.zip)"_s);
  return file.isEmpty() ? std::nullopt : std::optional<QString>(file);
}

}  // namespace tuvo
