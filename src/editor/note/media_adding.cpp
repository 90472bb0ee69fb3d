/*
 * Takes dropped or picked files into a note: sorts them by kind, stores them, puts their
 * placeholders at the caret and reports the outcome in a toast. Each kind has a busy flag, set by
 * beginAdding before a picker opens or files are stored and cleared by endAdding. The work runs in
 * coroutines that may outlive the MediaAdding object, so each keeps its own copy of the shared
 * m_alive flag and tests it after a wait before touching a member. Files and videos are inserted
 * once their whole batch is stored; images go in one by one as provisional attachments and are
 * replaced after processing.
 */
#include "editor/note/media_adding.h"

#include "attachments/attachment_store.h"
#include "attachments/images/image_intake.h"
#include "core/log.h"
#include "editor/markdown/editing/attachment_placeholders.h"
#include "editor/note/note_editor_core.h"
#include "tasks/task_hints.h"
#include "kit/icon_set.h"

#include <exception>
#include <utility>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

// Starts with a space because it is appended to a finished sentence.
QString addingMoreTail(int others) {
  return others < 1 ? QString() : u" "_s + QString::number(others) + u" more could not be added."_s;
}

// Expects the form droppedExtension returns: lower case and without the dot.
bool isAddedVideoExtension(const QString &extension) {
  return extension == u"mp4" || extension == u"m4v" || extension == u"mov";
}

class CenterProgress final : public AddingProgress {
public:
  explicit CenterProgress(ToastHandle handle) : m_handle(std::move(handle)) {}
  void update(const QString &text, std::optional<std::chrono::milliseconds> duration,
              std::optional<IconGlyph> icon) override {
    m_handle.update(text, duration, std::move(icon));
  }
  void fail(const QString &text, std::chrono::milliseconds duration) override { m_handle.fail(text, duration); }
  void dismiss() override { m_handle.dismiss(); }

private:
  ToastHandle m_handle;
};

// Asks for the center anew at each toast, so the center may change or be absent during this
// object's life. A missing function counts as no center.
class CenterToasts final : public AddingToasts {
public:
  explicit CenterToasts(std::function<ToastCenter *()> center) : m_center(std::move(center)) {}
  void show(const ToastConfig &toast) override { showToastOn(m_center ? m_center() : nullptr, toast); }
  std::unique_ptr<AddingProgress> progress(const QString &text) override {
    return std::make_unique<CenterProgress>(showProgressToastOn(m_center ? m_center() : nullptr, text));
  }

private:
  std::function<ToastCenter *()> m_center;
};

// What every rejection of one add has in common, for its closing toast.
template <typename Refusal, typename Sentence>
QString addingReport(const QList<Refusal> &refusals, Sentence sentence) {
  // No refusals give an empty string, which the callers test for before choosing their own
  // sentence.
  if (refusals.isEmpty()) return {};
  const Refusal &first = refusals.first();
  bool alike = true;
  for (const Refusal &r : refusals) alike = alike && r.reason == first.reason;
  const int others = int(refusals.size()) - 1;
  // With one shared reason the sentence itself speaks for the others: three empty files give
  // sentence(first, 2). With mixed reasons the first is told alone, as sentence(first, 0), and " 2
  // more could not be added." follows.
  return sentence(first, alike ? others : 0) + (alike ? QString() : addingMoreTail(others));
}

}  // namespace

// A name with the image_picker_ prefix is treated like a missing one, so the sentence starts with
// the fallback.
QString rejectedName(const QString &name, const QString &fallback) {
  if (name.isEmpty() || name.startsWith(u"image_picker_"_s)) return fallback;
  return name;
}

QString fileRejectionMessage(const FileRefusal &refusal, qint64 limit, int others) {
  const QString name = rejectedName(refusal.name, u"This file"_s);
  switch (refusal.reason) {
    case FileRejection::tooLarge:
      // This sentence takes the count of others itself; the remaining cases append the tail.
      return tooBigSentence(u"smaller"_s, limit, refusal.bytes, u"Files"_s, u"file"_s, others, name);
    case FileRejection::tooMany:
      return name + u" is beyond the "_s + QString::number(FileAttacher::kMaxFilesPerBatch) +
             u"-file selection limit."_s + addingMoreTail(others);
    case FileRejection::unreadable:
      return name + u" could not be read."_s + addingMoreTail(others);
    case FileRejection::empty:
      return name + u" is empty."_s + addingMoreTail(others);
    case FileRejection::directory:
      return name + u" is a folder. Zip it first to attach it."_s + addingMoreTail(others);
  }
  return name + u" could not be read."_s + addingMoreTail(others);
}

// A refusal without a reason is one beyond the count limit. That has to be tested first, since the
// switch dereferences the reason.
QString imageRefusalMessage(const ImageRefusal &refusal) {
  if (!refusal.reason)
    return refusal.name + u" is beyond the "_s + QString::number(kMaxImagesPerAdd) + u"-image selection limit."_s;
  switch (*refusal.reason) {
    case ImageRejection::tooLarge:
      return refusal.name + u" is too large to add"_s;
    case ImageRejection::empty:
      return refusal.name + u" is empty"_s;
    case ImageRejection::unreadable:
      break;
  }
  return refusal.name + u" is not an image we can read"_s;
}

QString busyMessage(AddingKind kind) {
  switch (kind) {
    case AddingKind::files:
      return u"Another file is still being added"_s;
    case AddingKind::videos:
      return u"Another video is still being added"_s;
    case AddingKind::images:
      break;
  }
  return u"Another image is still being added"_s;
}

// The folder part is cut off first, so a dot in a folder name is not taken for an extension:
// "a.b/readme" gives none. Only the last dot counts, so "x.tar.GZ" gives "gz", and a name ending
// in a dot gives an empty string.
QString droppedExtension(const QString &path) {
  const QString name = path.mid(path.lastIndexOf(u'/') + 1);
  const qsizetype dot = name.lastIndexOf(u'.');
  return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}

// What is neither a known image nor a known video goes to the files, names without an extension
// included. Within each list the order of the drop is kept.
SortedDrop sortDroppedFiles(const QList<PickedFile> &dropped) {
  SortedDrop out;
  for (const PickedFile &file : dropped) {
    const QString extension = droppedExtension(file.path);
    if (!extension.isEmpty() && isImageExtension(extension)) out.images.append(file);
    else if (isAddedVideoExtension(extension)) out.videos.append(file);
    else out.files.append(file);
  }
  return out;
}

std::shared_ptr<AddingToasts> toastCenterToasts(std::function<ToastCenter *()> center) {
  return std::make_shared<CenterToasts>(std::move(center));
}

MediaAdding::MediaAdding(NoteEditorCore &core, std::shared_ptr<AddingToasts> toasts, MediaAddingPorts ports)
    : m_core(core), m_toasts(std::move(toasts)), m_ports(std::move(ports)) {}

// Coroutines still waiting hold the same flag through their own pointer and learn from it that
// this object is gone.
MediaAdding::~MediaAdding() { *m_alive = false; }

// Reads members, so after a wait it may be called only once the caller's own copy of the flag has
// been found true.
bool MediaAdding::shown() const { return *m_alive && m_core.isAlive(); }

qint64 MediaAdding::sizeLimit() const { return m_ports.sizeLimit ? m_ports.sizeLimit() : kDefaultAddingLimit; }

// True means the flag is now taken and the caller has to end it with endAdding. The flags are
// separate, so a file and a video can be added at the same time, while a second add of the same
// kind gets the busy toast. A read-only note refuses without a toast.
bool MediaAdding::beginAdding(AddingKind kind) {
  if (!m_core.isEditable()) return false;
  if (m_busy[int(kind)]) {
    ToastConfig toast;
    toast.message = busyMessage(kind);
    toast.icon = iconHourglass();
    if (m_toasts) m_toasts->show(toast);
    return false;
  }
  m_busy[int(kind)] = true;
  if (m_ports.changed) m_ports.changed();
  return true;
}

void MediaAdding::endAdding(AddingKind kind) {
  // Once the note is gone there is nobody to tell, so neither the flag nor the changed port is
  // touched.
  if (!shown() || !m_busy[int(kind)]) return;
  m_busy[int(kind)] = false;
  if (m_ports.changed) m_ports.changed();
}

QCoro::Task<void> MediaAdding::addDroppedFiles(QList<PickedFile> dropped) {
  // Held in the coroutine's frame, so it can still be read when this object was destroyed during a
  // wait.
  const std::shared_ptr<bool> alive = m_alive;
  const SortedDrop sorted = sortDroppedFiles(dropped);
  // The kinds run one after another. One that is busy already is skipped with its toast, and the
  // next still gets its turn.
  if (!sorted.images.isEmpty() && beginAdding(AddingKind::images)) {
    co_await addImages(sorted.images);
    if (!*alive) co_return;
    endAdding(AddingKind::images);
  }
  // The note may have closed while the images were added, so shown() comes before a new flag is
  // taken.
  if (!sorted.videos.isEmpty() && shown() && beginAdding(AddingKind::videos)) {
    co_await addVideos(sorted.videos, sizeLimit());
    if (!*alive) co_return;
    endAdding(AddingKind::videos);
  }
  if (!sorted.files.isEmpty() && shown() && beginAdding(AddingKind::files)) {
    co_await addFiles(sorted.files);
    if (!*alive) co_return;
    endAdding(AddingKind::files);
  }
}

QCoro::Task<void> MediaAdding::pickAndAddFiles() {
  // Taken before the picker opens, so a second request is refused while the first dialog is still
  // up.
  if (!beginAdding(AddingKind::files)) co_return;
  const std::shared_ptr<bool> alive = m_alive;
  QList<PickedFile> picked;
  if (m_ports.pickFiles) {
    // Copied into the frame: the picker's own coroutine may read its captures while suspended, and
    // m_ports goes away with this object.
    const MediaAddingPorts::Picker picker = m_ports.pickFiles;
    // The file picker tells its own failures; the guard must still end.
    try {
      picked = co_await picker();
    } catch (const std::exception &e) {
      logFailure(u"file picker failed: "_s, e);
    }
  }
  if (!*alive) co_return;
  // An empty list, from a cancelled or failed pick, skips the adding but still reaches endAdding.
  if (!picked.isEmpty() && shown()) {
    co_await addFiles(std::move(picked));
    if (!*alive) co_return;
  }
  endAdding(AddingKind::files);
}

QCoro::Task<void> MediaAdding::pickAndAddVideos() {
  if (!beginAdding(AddingKind::videos)) co_return;
  const std::shared_ptr<bool> alive = m_alive;
  // A failed pick comes back as an empty list after its toast, so one path serves failure and
  // cancelling.
  QList<PickedFile> picked = co_await runMediaPicker(u"video"_s, m_ports.pickVideos);
  if (!*alive) co_return;
  if (!picked.isEmpty() && shown()) {
    co_await addVideos(std::move(picked), sizeLimit());
    if (!*alive) co_return;
  }
  endAdding(AddingKind::videos);
}

QCoro::Task<void> MediaAdding::pickAndAddPhotos() {
  if (!beginAdding(AddingKind::images)) co_return;
  const std::shared_ptr<bool> alive = m_alive;
  MediaAddingPorts::Picker first = m_ports.pickImages;
  MediaAddingPorts::Picker chooser = m_ports.chooseImageFiles;
  // The chooser runs when the first picker is absent or returns nothing. An exception from the
  // first leaves the lambda at once, so the chooser is not opened after a failure. The captures
  // are copies of the ports and not this object, which may be gone by the second wait.
  MediaAddingPorts::Picker picker = [first, chooser]() -> QCoro::Task<QList<PickedFile>> {
    QList<PickedFile> files;
    if (first) files = co_await first();
    if (files.isEmpty() && chooser) files = co_await chooser();
    co_return files;
  };
  QList<PickedFile> picked = co_await runMediaPicker(u"photo"_s, picker);
  if (!*alive) co_return;
  if (!picked.isEmpty() && shown()) {
    co_await addImages(std::move(picked));
    if (!*alive) co_return;
  }
  endAdding(AddingKind::images);
}

QCoro::Task<void> MediaAdding::addFromCamera() { co_return; }

// Runs the picker and turns an exception into a log entry, a toast and an empty list. The word
// names the kind in the toast. Without a picker the result is empty and nothing is shown.
QCoro::Task<QList<PickedFile>> MediaAdding::runMediaPicker(QString word, MediaAddingPorts::Picker picker) {
  if (!picker) co_return QList<PickedFile>{};
  const std::shared_ptr<bool> alive = m_alive;
  QString failure;
  QList<PickedFile> files;
  try {
    files = co_await picker();
  } catch (const std::exception &e) {
    failure = QString::fromUtf8(e.what());
  }
  // The files are returned even if this object is gone by now; the caller tests its own flag
  // before using them.
  if (failure.isEmpty()) co_return files;
  logFailure(u"photo library failed: "_s, failure);
  // The flag comes first in the test because shown() and m_toasts belong to this object.
  if (*alive && shown() && m_toasts) {
    ToastConfig toast;
    toast.message = u"Could not open that "_s + word + u". If it is stored online, check your connection and try again."_s;
    toast.error = true;
    toast.icon = iconAlertCircle();
    toast.duration = kAddingReportDuration;
    m_toasts->show(toast);
  }
  co_return QList<PickedFile>{};
}

// Shows a progress toast, stores the batch, inserts what was accepted and ends the same toast with
// the result. The caller holds the busy flag for the whole run.
QCoro::Task<void> MediaAdding::addFiles(QList<PickedFile> files) {
  const std::shared_ptr<bool> alive = m_alive;
  // Counted before the list is moved into the attacher.
  const int given = int(files.size());
  const QString couldNot = given > 1 ? u"Could not add those files"_s : u"Could not add that file"_s;
  std::shared_ptr<AddingProgress> progress =
      m_toasts->progress(given > 1 ? u"Adding "_s + QString::number(given) + u" files…"_s : u"Adding file…"_s);
  // Read once, so the limit named in a refusal is the one the files were measured against, even if
  // the setting changes meanwhile.
  const qint64 limit = sizeLimit();
  AttachmentStore *store = m_ports.store;
  AddedFiles added;
  QString failure;
  if (!store) {
    failure = u"no attachment store"_s;
  } else {
    try {
      added = co_await FileAttacher::addFiles(std::move(files), limit, *store);
    } catch (const std::exception &e) {
      failure = QString::fromUtf8(e.what());
    }
  }
  // Needs no test of the flag: only locals are used here, so the toast gets its ending even after
  // this object is gone.
  if (!failure.isEmpty()) {
    logFailure(u"while adding files: "_s, failure);
    progress->fail(couldNot, kAddingReportDuration);
    co_return;
  }
  // Nothing can be inserted any more, so the toast goes away without claiming a result.
  if (!*alive || !shown()) {
    progress->dismiss();
    co_return;
  }
  insertFilesAtCaret(added.attachments);
  const QString reason = addingReport(added.refusals, [limit](const FileRefusal &r, int others) {
    return fileRejectionMessage(r, limit, others);
  });
  const int n = int(added.attachments.size());
  // Three endings: nothing added is a failure with the reason, all added is a short confirmation,
  // and a mix names both. Two of three files added with one empty reads "Added 2 files. notes.txt
  // is empty."
  if (n == 0) {
    progress->fail(reason.isEmpty() ? u"Could not add that file"_s : reason, kAddingReportDuration);
  } else if (added.refusals.isEmpty()) {
    progress->update(n == 1 ? u"File added"_s : QString::number(n) + u" files added"_s, std::nullopt, std::nullopt);
  } else {
    progress->update(u"Added "_s + QString::number(n) + (n == 1 ? u" file. "_s : u" files. "_s) + reason,
                     kAddingReportDuration, iconWarning());
  }
}

// Follows the same steps as addFiles, but the caller passes the limit, and the placeholders need
// not stand on lines of their own.
QCoro::Task<void> MediaAdding::addVideos(QList<PickedFile> files, qint64 limit) {
  const std::shared_ptr<bool> alive = m_alive;
  const int given = int(files.size());
  const QString couldNot = given > 1 ? u"Could not add those videos"_s : u"Could not add that video"_s;
  std::shared_ptr<AddingProgress> progress =
      m_toasts->progress(given > 1 ? u"Adding "_s + QString::number(given) + u" videos…"_s : u"Adding video…"_s);
  AttachmentStore *store = m_ports.store;
  AddedVideos added;
  QString failure;
  if (!store) {
    failure = u"no attachment store"_s;
  } else {
    try {
      // The qualifier is needed: a plain addVideos would find this member function instead of the
      // free one.
      added = co_await tuvo::addVideos(std::move(files), limit, *store);
    } catch (const std::exception &e) {
      failure = QString::fromUtf8(e.what());
    }
  }
  if (!failure.isEmpty()) {
    logFailure(u"while adding video files: "_s, failure);
    progress->fail(couldNot, kAddingReportDuration);
    co_return;
  }
  if (!*alive || !shown()) {
    progress->dismiss();
    co_return;
  }
  insertMediaAtCaret(added.videos);
  const QString reason = addingReport(added.refusals, [limit](const VideoRefusal &r, int others) {
    return videoRefusalMessage(r.reason, limit, r.bytes, others, rejectedName(r.name, u"This video"_s));
  });
  const int n = int(added.videos.size());
  if (n == 0) {
    progress->fail(reason.isEmpty() ? u"Could not add that video"_s : reason, kAddingReportDuration);
  } else if (added.refusals.isEmpty()) {
    progress->update(n == 1 ? u"Video added"_s : QString::number(n) + u" videos added"_s, std::nullopt, std::nullopt);
  } else {
    progress->update(u"Added "_s + QString::number(n) + (n == 1 ? u" video. "_s : u" videos. "_s) + reason,
                     kAddingReportDuration, iconWarning());
  }
}

// Works in two passes. The first reads, stores and inserts each image as it came, so it stands in
// the note without waiting for the others; the second processes the inserted ones and swaps in the
// results.
QCoro::Task<void> MediaAdding::addImages(QList<PickedFile> files) {
  const std::shared_ptr<bool> alive = m_alive;
  AttachmentStore *store = m_ports.store;
  QList<ImageRefusal> refusals;
  QList<PreparedImage> prepared;
  for (qsizetype i = 0; i < files.size(); ++i) {
    const QString name = files[i].displayName();
    // Counts positions in the selection and not successes, so an unreadable image near the start
    // does not make room for one past the limit.
    if (i >= kMaxImagesPerAdd) {
      // Beyond the count, not too large: the sentence says which.
      refusals.append(ImageRefusal{name, std::nullopt});
      continue;
    }
    ImageHeaderResult result = co_await readImageFile(files[i]);
    // A closed note ends the whole add, without a toast for the refusals so far.
    if (!*alive || !shown()) co_return;
    if (const ImageRejection *rejection = std::get_if<ImageRejection>(&result)) {
      refusals.append(ImageRefusal{name, *rejection});
      continue;
    }
    PreparedImage image = std::get<PreparedImage>(std::move(result));
    if (!store) {
      refusals.append(ImageRefusal{name, ImageRejection::unreadable});
      continue;
    }
    QString failure;
    try {
      (void)co_await store->saveBytes(image.bytes);
    } catch (const std::exception &e) {
      failure = QString::fromUtf8(e.what());
    }
    // Tested before the failure is looked at, since both paths below go on with this object.
    if (!*alive || !shown()) co_return;
    if (!failure.isEmpty()) {
      logFailure(u"could not store image "_s + name + u": "_s, failure);
      refusals.append(ImageRefusal{name, ImageRejection::unreadable});
      continue;
    }
    // Comes after saveBytes, so the note does not refer to an image whose bytes failed to be
    // stored.
    insertMediaAtCaret({image.templateAttachment});
    prepared.append(std::move(image));
  }
  for (const PreparedImage &image : std::as_const(prepared)) {
    std::optional<Attachment> final;
    try {
      const ImageIntakeResult processed = co_await image.process(*store);
      if (const Attachment *a = std::get_if<Attachment>(&processed)) final = *a;
      // Processing that yields no attachment falls back to storing the image as it is. If either
      // step throws, final stays empty and the provisional attachment remains in the note.
      if (!final) final = co_await image.storeAsIs(*store);
    } catch (const std::exception &e) {
      logFailure(u"could not prepare image: "_s, e);
    }
    // Tests only the flag and not shown(): replaceImage can hand the result to a port even when
    // the editor has closed.
    if (!*alive) co_return;
    if (final) replaceImage(image.templateAttachment, *final);
  }
  if (!refusals.isEmpty() && *alive && shown() && m_toasts) {
    ToastConfig toast;
    // Only the first refusal is told, in the order of the selection. Images that were added need
    // no toast, as they are visible in the note.
    toast.message = imageRefusalMessage(refusals.first());
    toast.icon = iconAlertCircle();
    m_toasts->show(toast);
  }
}

// Prefers the updateAttachment port, which then takes over the whole replacement. Without it the
// swap is made in the open editor's attachments.
void MediaAdding::replaceImage(const Attachment &provisional, const Attachment &final) {
  if (m_ports.updateAttachment) {
    m_ports.updateAttachment(provisional, final);
    return;
  }
  if (!shown()) return;
  QList<Attachment> list = m_core.attachments();
  bool found = false;
  for (Attachment &a : list) {
    if (a.key() != provisional.key()) continue;
    // Keeps the current offset and not that of the provisional attachment, since the text may have
    // been edited during processing.
    a = final.withOffset(a.offset());
    found = true;
  }
  // No match means the image is no longer in the note, so the list is left as it is.
  if (found) m_core.applyAttachments(list);
  if (m_ports.changed) m_ports.changed();
}

void MediaAdding::insertFilesAtCaret(const QList<Attachment> &files) { insertPlaceholders(files, true); }

void MediaAdding::insertMediaAtCaret(const QList<Attachment> &media) { insertPlaceholders(media, false); }

// Builds the placeholder text for the attachments and inserts it at the caret in one edit.
// ownLines is passed on to the plan; without it the block may also be indented.
void MediaAdding::insertPlaceholders(const QList<Attachment> &added, bool ownLines) {
  if (!m_core.isEditable() || added.isEmpty()) return;
  const EditorTextValue formatted = m_core.inputFormatters().apply(m_core.value());
  // Any divider has to go in before the caret is read, because the plan's offsets are measured in
  // the text that includes it.
  if (formatted.text != m_core.value().text) m_core.setValue(formatted);
  const EditorTextValue &value = m_core.value();
  // Without a valid selection the end of the text is used. With one, its end is used and the
  // selected text stays, since replaceRich below gets an empty range.
  const qsizetype offset = std::clamp<qsizetype>(
      value.selection.isValid() ? value.selection.end() : value.text.size(), 0, value.text.size());
  const markdown::PlaceholderPlan plan = markdown::planPlaceholders(value.text, offset, added.size(), ownLines);
  // The plan describes the whole new text, but only the inserted stretch is handed to the core.
  QString block = plan.text.mid(plan.at, plan.inserted);
  QList<qsizetype> offsets = plan.offsets;
  bool indented = false;
  if (!ownLines) {
    // An indent outside the inserted stretch is ignored, since text around the block is not
    // rewritten here.
    if (const auto indent = markdown::placeholderLineIndent(value.text, plan.text);
        indent && indent->at >= plan.at && indent->at <= plan.at + plan.inserted) {
      block.insert(indent->at - plan.at, QString(indent->count, u' '));
      // Placeholders at or behind the indent move with it. With plan.at 10 and an indent of 2 at
      // 11, the spaces go to position 1 of the block, and an offset of 11 becomes 13 while one of
      // 10 stays.
      for (qsizetype &o : offsets)
        if (o >= indent->at) o += indent->count;
      indented = true;
    }
  }
  QList<Attachment> relative;
  // The core takes offsets counted from the start of the block: 13 with plan.at 10 becomes 3.
  for (qsizetype i = 0; i < added.size(); ++i) relative.append(added[i].withOffset(offsets[i] - plan.at));
  m_core.replaceRich(plan.at, plan.at, block, {}, relative);
  if (indented) {
    TaskHints *hints = m_ports.taskHints ? m_ports.taskHints() : nullptr;
    // An indented placeholder counts as having seen the details hint. Hints that are not loaded
    // yet are left alone.
    if (hints && hints->isLoaded() && !hints->detailsHintSeen()) hints->markDetailsHintSeen();
  }
  if (m_ports.changed) m_ports.changed();
}

}  // namespace tuvo
