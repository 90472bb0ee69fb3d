/*
 * Works out what importing an archive would do to the stored notes, without writing anything.
 * planImport walks the manifest's notes, has noteFromArchive rebuild each from its markdown and
 * files, and gives it an outcome by comparing it with deletions and the notes already present. The
 * resulting ImportPlan holds one item per manifest note, including those that will not be written.
 * Its counting and listing methods derive their answers from those items on each call, and
 * describeImportPlan turns the counts into sentences.
 */
#include "formats/archive/import_plan.h"

#include "attachments/attachment_offsets.h"
#include "attachments/attachment_store.h"
#include "core/ids.h"
#include "core/text/attachment_char.h"
#include "formats/blocks/markdown_note_text.h"
#include "model/note_store.h"

#include <QHash>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// Singular for exactly 1, so 0 gives "0 notes".
QString notes(qsizetype n) {
  return QString::number(n) + (n == 1 ? u" note"_s : u" notes"_s);
}

// Any kind other than file, voice and video ends up as an image, unknown ones included.
// ManifestAttachment::fromJson demands no measurements of an unknown kind, so the fallback of 1
// gives it a non-zero size.
Attachment::Details detailsOf(const ManifestAttachment &m) {
  if (m.kind == u"file") return FileAttachment{m.name.value_or(u"File"_s)};
  if (m.kind == u"voice") {
    VoiceAttachment voice;
    voice.durationMs = m.durationMs.value_or(1);
    if (m.transcript) voice.transcript = Transcript::fromJson(json::Value(*m.transcript));
    if (m.summary) voice.summary = VoiceSummary::fromJson(json::Value(*m.summary));
    return voice;
  }
  if (m.kind == u"video") {
    VideoAttachment video;
    video.width = m.width.value_or(1);
    video.height = m.height.value_or(1);
    video.durationMs = m.durationMs.value_or(1);
    video.widthFactor = m.widthFactor.value_or(1.0);
    return video;
  }
  ImageAttachment image;
  image.width = m.width.value_or(1);
  image.height = m.height.value_or(1);
  image.widthFactor = m.widthFactor.value_or(1.0);
  return image;
}

}  // namespace

int ImportPlan::appliedCount() const {
  return countOf(ImportOutcome::applied);
}

// Leaves out edited notes that will not be written, such as those kept because the stored copy is
// newer.
int ImportPlan::editedCount() const {
  return int(std::count_if(items.cbegin(), items.cend(), [](const ImportItem &i) {
    return i.outcome == ImportOutcome::applied && i.bodyEdited;
  }));
}

int ImportPlan::countOf(ImportOutcome outcome) const {
  return int(std::count_if(items.cbegin(), items.cend(), [outcome](const ImportItem &i) { return i.outcome == outcome; }));
}

QList<Note> ImportPlan::appliedNotes() const {
  QList<Note> out;
  for (const ImportItem &i : items)
    if (i.outcome == ImportOutcome::applied && i.note) out.append(*i.note);
  return out;
}

// A file linked from several notes is listed once, at its first appearance; the set is there for
// the lookup and the list keeps the order.
QStringList ImportPlan::appliedFiles() const {
  QStringList out;
  QSet<QString> seen;
  for (const ImportItem &i : items) {
    if (i.outcome != ImportOutcome::applied) continue;
    for (const QString &f : i.files)
      if (!seen.contains(f)) {
        seen.insert(f);
        out.append(f);
      }
  }
  return out;
}

// Swaps each archive link for one attachment character and returns the paths in the same order, so
// the nth path belongs to the nth character put in. "a ![](../images/x.png) b" gives "a", the
// character and "b" with their spaces, plus "images/x.png". The leading "../" is dropped because
// manifest paths and archive keys start at the archive's root.
std::pair<QString, QStringList> extractAttachmentLinks(const QString &markdown) {
  static const QRegularExpression link(
      uR"(!\[\]\(\.\./(images/[^)\s]+)\)|\[[^\]]*\]\(\.\./(attachments/[^)\s]+)\))"_s);
  QString text;
  QStringList paths;
  qsizetype from = 0;
  QRegularExpressionMatchIterator it = link.globalMatch(markdown);
  while (it.hasNext()) {
    const QRegularExpressionMatch m = it.next();
    text += QStringView(markdown).sliced(from, m.capturedStart() - from);
    text += QChar(kAttachmentChar);
    // Group 1 is set for an image link, group 2 for an attachment link; a match never sets both.
    paths.append(m.hasCaptured(1) ? m.captured(1) : m.captured(2));
    from = m.capturedEnd();
  }
  text += QStringView(markdown).sliced(from);
  return {text, paths};
}

// None only when the entry's markdown is not in the archive. A missing attachment file does not
// stop the note.
std::optional<ArchivedNote> noteFromArchive(const ManifestNote &entry, const ImportArchive &archive) {
  const auto md = archive.notes.constFind(entry.path);
  if (md == archive.notes.cend()) return std::nullopt;
  // The text's hash decides whether the markdown was edited since the export. The note inside
  // stays blank until all its fields are known at the end.
  ArchivedNote out{hashNoteBody(*md) != entry.bodyHash, Note(NoteData{}), {}, 0};
  // Links are replaced before the markdown is parsed, so the offsets found below refer to the
  // final plain text.
  const auto [replaced, linked] = extractAttachmentLinks(*md);
  const RichText rich = markdownToFormatSpans(replaced);
  QHash<QString, const ManifestAttachment *> byPath;
  for (const ManifestAttachment &a : entry.images) byPath.insert(a.path, &a);
  QList<Attachment> attachments;
  qsizetype searchFrom = 0;
  for (const QString &path : linked) {
    const qsizetype at = rich.text.indexOf(QChar(kAttachmentChar), searchFrom);
    if (at < 0) break;
    // Moves on before the checks below, so a link without a manifest entry or file still uses up
    // its character. With three links and the second file missing, the third keeps its own place.
    searchFrom = at + 1;
    const ManifestAttachment *m = byPath.value(path);
    const auto file = archive.files.constFind(path);
    if (!m || file == archive.files.cend()) continue;
    // The bytes name the blob: a manifest's hash is never trusted as a path or a pointer.
    if (m->hash != file->sha256 || !isAttachmentHash(m->hash)) ++out.rehashed;
    // Hash and size come from the file's actual bytes; the type and details come from the
    // manifest.
    attachments.append(Attachment(at, file->sha256, randomBytes32(), m->mime, file->size, std::nullopt, detailsOf(*m)));
    if (!out.files.contains(path)) out.files.append(path);
  }
  NoteData d;
  d.id = entry.id;
  d.body = rich.text;
  // The manifest's exact spans fit only the text they were recorded for, so an edited body takes
  // the spans parsed from its markdown.
  d.formats = normalizeFormatSpans(out.bodyEdited ? rich.formats : entry.formats, d.body.size());
  d.attachments = attachmentOffsets(attachments, d.body);
  d.createdAt = Instant::fromMillis(entry.createdAt);
  d.updatedAt = entry.updatedAt;
  d.archivedAt = entry.archivedAt;
  d.hiddenAt = entry.hiddenAt;
  if (entry.drawing) d.drawing = Drawing::fromJson(json::Value(*entry.drawing));
  out.note = Note(std::move(d));
  return out;
}

// Each manifest note yields one item in manifest order, whatever its outcome.
ImportPlan planImport(const ImportArchive &archive, const QList<Note> &existing, ImportMode mode, Instant now,
                      const QList<NoteTombstone> &tombstones) {
  ImportPlan plan;
  plan.mode = mode;
  plan.notices = archive.notices;
  // Without a manifest the plan carries just the archive's notices and no items.
  if (!archive.manifest) return plan;
  QHash<QString, Note> byId;
  for (const Note &n : existing) byId.insert(n->id, n);
  // Keeps the latest deletion when an id has several: 100 and 300 leave 300.
  QHash<QString, Instant> deletedAt;
  for (const NoteTombstone &t : tombstones)
    if (!deletedAt.contains(t.id) || deletedAt.value(t.id) < t.deletedAt) deletedAt.insert(t.id, t.deletedAt);
  plan.folders = archive.manifest->folders;
  plan.tags = archive.manifest->tags;
  int rehashed = 0;
  for (const ManifestNote &entry : archive.manifest->notes) {
    std::optional<ArchivedNote> rebuilt = noteFromArchive(entry, archive);
    if (!rebuilt) {
      // Added rather than skipped, so that describeImportPlan can count it.
      plan.items.append({ImportOutcome::missingFile, std::nullopt, false, {}, std::nullopt, {}});
      continue;
    }
    rehashed += rebuilt->rehashed;
    const Note &n = rebuilt->note;
    ImportItem item{ImportOutcome::applied, n, rebuilt->bodyEdited, rebuilt->files, entry.folder, entry.tags};
    // A copy gets a new id, so neither deletions nor stored notes are consulted and it is always
    // applied.
    if (mode == ImportMode::copies) {
      NoteData copy = n.data();
      copy.id = newUuidV4();
      copy.updatedAt = now;
      copy.contentKeyEpoch = 1;
      copy.contentKeyGeneration = 1;
      item.note = Note(std::move(copy));
    } else if (const auto d = deletedAt.constFind(n->id); d != deletedAt.cend() && *d >= n->updatedAt) {
      // Deletion is tested before the stored notes, and a tie goes to the deletion: a note updated
      // at 500 and deleted at 500 stays deleted, one updated at 501 goes on to the next test.
      item.outcome = ImportOutcome::deletedSince;
    } else if (const auto stored = byId.constFind(n->id); stored != byId.cend()) {
      // Only a strictly newer stored note is kept. With equal times, or an older stored note, the
      // archive's version is written unless both are the same.
      if ((*stored)->updatedAt > n->updatedAt)
        item.outcome = ImportOutcome::keptNewer;
      else if (isSameImportedNote(*stored, n))
        item.outcome = ImportOutcome::alreadyHere;
    }
    plan.items.append(std::move(item));
  }
  if (rehashed > 0)
    plan.notices.append(QString::number(rehashed) +
                        (rehashed == 1 ? u" attachment was listed under another hash than its bytes"_s
                                       : u" attachments were listed under another hash than their bytes"_s) +
                        u"; the bytes' own hash is used."_s);
  return plan;
}

// The first line always appears, even for nothing to write; the others only when their count is
// not zero.
QStringList describeImportPlan(const ImportPlan &plan) {
  QStringList lines;
  const int applied = plan.appliedCount();
  if (plan.mode == ImportMode::copies)
    lines.append(notes(applied) + u" will be added as copies."_s);
  else
    lines.append(applied > 0 ? notes(applied) + u" will be written."_s : u"No notes need writing."_s);
  if (const int n = plan.countOf(ImportOutcome::alreadyHere)) lines.append(notes(n) + u" already up to date."_s);
  if (const int n = plan.countOf(ImportOutcome::keptNewer))
    lines.append(notes(n) + u" kept because this device has a newer copy."_s);
  if (const int n = plan.countOf(ImportOutcome::deletedSince)) lines.append(notes(n) + u" deleted since this export."_s);
  if (const int n = plan.countOf(ImportOutcome::missingFile)) lines.append(notes(n) + u" missing from the archive."_s);
  if (const int n = plan.editedCount())
    lines.append(QString::number(n) + (n == 1 ? u" file"_s : u" files"_s) +
                 u" edited since the export; formatting will be read from the text."_s);
  return lines;
}

}  // namespace tuvo
