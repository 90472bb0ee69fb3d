/*
 * Exports notes as a zip in two stages: layoutNotesArchive() settles the paths, texts and manifest
 * in memory, then writeNotesArchive() streams that layout to a device. Attachments are carried
 * through the layout as paths of blob files and read during writing, so those files must still
 * exist then. Markers in a note's body are matched to its attachments by position, which is why
 * attachments that cannot be exported keep an empty slot. Writing fails by exception;
 * writeNotesArchiveFile() turns that into an error text and puts the finished file in place with a
 * rename.
 */
#include "formats/archive/archive_writer.h"

#include "attachments/attachment.h"
#include "core/text/attachment_char.h"
#include "formats/blocks/span_line_markdown.h"
#include "model/note.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

constexpr qsizetype kMaxStem = 64;
constexpr qint64 kCopyChunk = 1 << 20;

bool isStemSeparator(char16_t c) {
  if (c < 32) return true;
  switch (c) {
    case u'<': case u'>': case u':': case u'"': case u'/': case u'\\': case u'|': case u'?': case u'*':
    case u'.': case u'\'': case u' ': case u'-': case u'_':
      return true;
    default:
      return false;
  }
}

// Windows keeps these names for devices, even with an extension such as "con.md". The set is in
// lower case, so the stem must be too, as fileNameStem() makes it.
bool isReservedStem(const QString &stem) {
  static const QSet<QString> reserved = [] {
    QSet<QString> names{u"con"_s, u"prn"_s, u"aux"_s, u"nul"_s};
    for (int i = 1; i <= 9; ++i) {
      names.insert(u"com"_s + QString::number(i));
      names.insert(u"lpt"_s + QString::number(i));
    }
    return names;
  }();
  return reserved.contains(stem);
}

QString videoExtension(QStringView mime) {
  if (mime == u"video/quicktime") return u".mov"_s;
  if (mime == u"video/x-m4v") return u".m4v"_s;
  return u".mp4"_s;
}

// Notes lie in "notes/", so links climb one folder first: an image gives "![](../images/….png)". A
// voice note of 65 seconds titled "Plan" gives "[Plan 1:05](../attachments/….m4a)", and without a
// title "[Voice note 1:05](…)".
QString linkText(const ManifestAttachment &entry) {
  const QString target = u"](../"_s + entry.path + u')';
  if (entry.kind == u"image") return u"!["_s + target;
  if (entry.kind == u"voice") {
    const QString duration = durationLabel(entry.durationMs);
    QString title;
    if (entry.summary) {
      if (const json::Value *t = entry.summary->find(u"title"); t && t->isString()) title = t->toString().trimmed();
    }
    return u'[' + (title.isEmpty() ? u"Voice note "_s + duration : title + u' ' + duration) + target;
  }
  if (entry.kind == u"video") return u"[Video "_s + durationLabel(entry.durationMs) + target;
  QString name = entry.name.value_or(QString());
  if (name.isEmpty()) name = u"File"_s;
  // A square bracket could end the link text early, so "a[1].pdf" is shown as "a(1).pdf".
  name.replace(u'[', u'(').replace(u']', u')');
  return u'[' + name + target;
}

// Gives nothing when no blob file is known for the hash or the kind is none of the four. Paths are
// built from the hash, so equal content of one type shares a path and can be stored once.
std::optional<ManifestAttachment> entryFor(const Attachment &a, const QHash<QString, QString> &blobFiles) {
  if (!blobFiles.contains(a.hash())) return std::nullopt;
  ManifestAttachment m;
  m.hash = a.hash();
  m.mime = a.mime();
  if (const ImageAttachment *image = a.image()) {
    m.path = u"images/"_s + a.hash() + extensionForMime(a.mime());
    m.width = image->width;
    m.height = image->height;
    m.widthFactor = image->widthFactor;
  } else if (const VoiceAttachment *voice = a.voice()) {
    m.kind = u"voice"_s;
    m.path = u"attachments/"_s + a.hash() + u".m4a"_s;
    m.durationMs = voice->durationMs;
    if (voice->transcript) m.transcript = voice->transcript->toJson();
    if (voice->summary) m.summary = voice->summary->toJson();
  } else if (const VideoAttachment *video = a.video()) {
    m.kind = u"video"_s;
    m.path = u"attachments/"_s + a.hash() + videoExtension(a.mime());
    m.width = video->width;
    m.height = video->height;
    m.widthFactor = video->widthFactor;
    m.durationMs = video->durationMs;
  } else if (const FileAttachment *file = a.file()) {
    m.kind = u"file"_s;
    // The extension comes from the name, so the same bytes attached as "a.txt" and "a.md" get two
    // paths and are stored twice.
    m.path = u"attachments/"_s + a.hash() + extensionOf(file->name);
    m.name = file->name;
    m.bytes = a.bytes();
  } else {
    return std::nullopt;
  }
  return m;
}

// Copies in chunks, so a large video is never held whole in memory. A blob that cannot be read
// throws and ends the export, since the manifest written before it already lists the attachment.
void copyInto(const QString &from, QIODevice &to) {
  QFile in(from);
  if (!in.open(QIODevice::ReadOnly)) throw std::runtime_error("could not read an attachment: " + from.toStdString());
  QByteArray chunk;
  while (!in.atEnd()) {
    chunk = in.read(kCopyChunk);
    if (chunk.isEmpty() && in.error() != QFileDevice::NoError)
      throw std::runtime_error("could not read an attachment: " + from.toStdString());
    if (to.write(chunk) != chunk.size()) throw std::runtime_error("could not write the archive");
  }
}

}  // namespace

// Runs of separators become one dash, written only once another character follows, so a stem
// neither starts nor ends with one: "My  Trip: day 1" gives "my-trip-day-1". A title made of
// separators alone gives an empty stem, which exportFileName() replaces.
QString fileNameStem(const QString &title) {
  const QString lower = title.toLower();
  QString stem;
  bool dashDue = false;
  for (const QChar c : lower) {
    if (isStemSeparator(c.unicode())) {
      dashDue = !stem.isEmpty();
      continue;
    }
    // A due dash that would end the stem is left off with the rest.
    if (stem.size() + (dashDue ? 1 : 0) >= kMaxStem) break;
    if (dashDue) stem += u'-';
    dashDue = false;
    stem += c;
  }
  return stem;
}

// `used` must be shared by all notes of one archive. It holds names in lower case without ".md",
// so no two files clash on a file system that ignores case.
QString exportFileName(const QString &title, const QString &noteId, QSet<QString> &used) {
  QString stem = fileNameStem(title);
  // An id starting "3f2a9c1e" gives "note-3f2a9c1e".
  if (stem.isEmpty()) stem = u"note-"_s + QString(noteId.left(8)).remove(u'-');
  if (isReservedStem(stem)) stem = u"note-"_s + stem;
  QString name = stem;
  for (int n = 2; used.contains(name.toLower()); ++n) {
    const QString suffix = u'-' + QString::number(n);
    // The stem is cut to make room for the number: three notes called "Trip" become "trip",
    // "trip-2" and "trip-3", and a stem of 64 characters keeps 62 of them before "-2".
    name = stem.left(std::max<qsizetype>(0, kMaxStem - suffix.size())) + suffix;
  }
  used.insert(name.toLower());
  return name + u".md"_s;
}

QString extensionForMime(QStringView mime) {
  static const QHash<QString, QString> known{
      {u"image/png"_s, u".png"_s},   {u"image/jpeg"_s, u".jpg"_s}, {u"image/webp"_s, u".webp"_s},
      {u"image/gif"_s, u".gif"_s},   {u"image/bmp"_s, u".bmp"_s},  {u"image/tiff"_s, u".tif"_s},
      {u"image/heic"_s, u".heic"_s}, {u"image/heif"_s, u".heif"_s}};
  return known.value(mime.toString(), u".bin"_s);
}

// Gives the last extension in lower case with its dot, or nothing: "Report.PDF" gives ".pdf",
// "a.tar.gz" gives ".gz", and "notes." gives "". As only letters and digits pass, a file's name
// cannot bring a path separator into the entry's path.
QString extensionOf(QStringView name) {
  const qsizetype dot = name.lastIndexOf(u'.');
  if (dot < 0) return {};
  const QStringView ext = name.sliced(dot + 1);
  if (ext.isEmpty() || ext.size() > 33) return {};
  for (const QChar c : ext)
    if (!c.isLetterOrNumber()) return {};
  return u'.' + ext.toString().toLower();
}

// The date is the day in the system's time zone, so one moment can give different names on two
// machines.
QString exportArchiveName(Instant moment) {
  return u"VeveRized-export-"_s + moment.toDateTime(QTimeZone::systemTimeZone()).date().toString(u"yyyy-MM-dd"_s) +
         u".zip"_s;
}

// Rounds down to whole seconds and has no hours: 3,725,000 ms gives "62:05". A missing or negative
// duration gives "0:00".
QString durationLabel(std::optional<qint64> durationMs) {
  const qint64 seconds = std::max<qint64>(0, durationMs.value_or(0)) / 1000;
  return QString::number(seconds / 60) + u':' + QString::number(seconds % 60).rightJustified(2, u'0');
}

// The spans are normalized once against the whole body, and each line is then rendered by its
// offsets in that body. Line breaks are copied as they are, so "a\n" keeps its last break and an
// empty body passes through the loop once.
QString noteMarkdown(const QString &body, const QList<FormatSpan> &formats) {
  const QList<FormatSpan> spans = normalizeFormatSpans(formats, body.size());
  QString out;
  qsizetype start = 0;
  while (true) {
    qsizetype end = body.indexOf(u'\n', start);
    const bool last = end < 0;
    if (last) end = body.size();
    out += formatSpansToMarkdown(body, start, end, spans);
    if (last) break;
    out += u'\n';
    start = end + 1;
  }
  return out;
}

QString linkAttachments(const QString &markdown, const QList<std::optional<ManifestAttachment>> &entries) {
  if (!markdown.contains(QChar(kAttachmentChar))) return markdown;
  QString out;
  out.reserve(markdown.size());
  qsizetype next = 0;
  for (const QChar c : markdown) {
    if (c != QChar(kAttachmentChar)) {
      out += c;
      continue;
    }
    if (next < entries.size() && entries[next]) out += linkText(*entries[next]);
    // Counted even when nothing was inserted, or later markers would take the wrong attachment:
    // with entries A, none, C, the second marker vanishes and the third still links to C.
    ++next;
  }
  return out;
}

ArchiveLayout layoutNotesArchive(const QString &appVersion, Instant moment, const QHash<QString, QString> &blobFiles,
                                 const QList<Note> &notes, const std::optional<ArchiveFiling> &filing) {
  ArchiveLayout layout;
  layout.moment = moment;
  layout.manifest.appVersion = appVersion;
  layout.manifest.exportedAt = moment;
  QSet<QString> usedNames;
  QSet<QString> writtenPaths;
  bool hasFile = false;
  for (const Note &note : notes) {
    QString title = note.displayTitle();
    // The placeholder title counts as no title, so the file is named after the note's id.
    if (title == u"New Note") title.clear();
    ManifestNote m;
    m.id = note->id;
    m.path = u"notes/"_s + exportFileName(title, note->id, usedNames);
    QList<std::optional<ManifestAttachment>> entries;
    for (const Attachment &a : note->attachments) entries.append(entryFor(a, blobFiles));
    // Formatting comes before linking because the spans hold offsets into the body, which links
    // put in for single markers would shift.
    const QString text = linkAttachments(noteMarkdown(note->body, note->formats), entries);
    const QByteArray utf8 = text.toUtf8();
    layout.entries.append({m.path, utf8, {}});
    for (const std::optional<ManifestAttachment> &e : entries) {
      if (!e) continue;
      hasFile |= e->kind == u"file";
      // Each note lists its own attachments, whatever their kind, even when another note has
      // already caused the same path to be written.
      m.images.append(*e);
      if (writtenPaths.contains(e->path)) continue;
      writtenPaths.insert(e->path);
      layout.entries.append({e->path, {}, blobFiles.value(e->hash)});
    }
    m.updatedAt = note->updatedAt;
    m.createdAt = std::max<qint64>(0, note->createdAt.toMillis());
    // Hashes the text as stored in the archive, links included, not the note's own body.
    m.bodyHash = hashNoteBody(text);
    m.archivedAt = note->archivedAt;
    m.hiddenAt = note->hiddenAt;
    m.formats = note->formats;
    if (note->drawing) m.drawing = note->drawing->toJson();
    if (filing) {
      if (const auto f = filing->noteFolders.constFind(note->id); f != filing->noteFolders.cend()) m.folder = *f;
      m.tags = filing->noteTags.value(note->id);
    }
    layout.manifest.notes.append(std::move(m));
  }
  if (filing) {
    layout.manifest.folders = filing->folders;
    layout.manifest.tags = filing->tags;
  }
  // A single attachment of kind "file" in any note raises the schema of the whole manifest.
  layout.manifest.schema = hasFile ? kManifestSchemaWithFiles : kManifestSchema;
  // Encoded last, when the notes and schema are settled, but placed first in the archive.
  layout.entries.prepend({u"manifest.json"_s, encodeManifest(layout.manifest), {}});
  return layout;
}

void writeNotesArchive(const ArchiveLayout &layout, QIODevice &out) {
  QuaZip zip(&out);
  // The device must outlive the zip's close: writeNotesArchiveFile() still flushes and syncs it
  // afterwards.
  zip.setAutoClose(false);
  zip.setUtf8Enabled(true);
  // Without Zip64 the format ends at 4 GiB and 65,535 entries.
  zip.setZip64Enabled(true);
  if (!zip.open(QuaZip::mdCreate)) throw std::runtime_error("could not start the archive");
  // Whole seconds, so that the same notes at the same moment give the same bytes.
  QDateTime at = layout.moment.toDateTime(QTimeZone::systemTimeZone());
  at.setTime(QTime(at.time().hour(), at.time().minute(), at.time().second()));
  for (const ArchiveEntry &entry : layout.entries) {
    QuaZipNewInfo info(entry.path);
    info.dateTime = at;
    info.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                        QFileDevice::ReadOther);
    QuaZipFile file(&zip);
    // Attachments are media that deflate gains little on: stored as they are.
    const bool blob = !entry.blobFile.isEmpty();
    if (!file.open(QIODevice::WriteOnly, info, nullptr, 0, blob ? 0 : Z_DEFLATED, blob ? 0 : Z_DEFAULT_COMPRESSION))
      throw std::runtime_error("could not add " + entry.path.toStdString());
    if (blob)
      copyInto(entry.blobFile, file);
    else if (file.write(entry.data) != entry.data.size())
      throw std::runtime_error("could not write " + entry.path.toStdString());
    file.close();
    if (file.getZipError() != ZIP_OK) throw std::runtime_error("could not write " + entry.path.toStdString());
  }
  zip.close();
  // Closing writes the zip's central directory, so a failure there shows only now.
  if (zip.getZipError() != ZIP_OK) throw std::runtime_error("could not finish the archive");
}

// Returns nothing on success and the error text on failure. Until the rename, a file already at
// `path` is left as it was.
std::optional<QString> writeNotesArchiveFile(const ArchiveLayout &layout, const QString &path) {
  const QString part = path + u".part"_s;
  QFile file(part);
  try {
    // Created for the person alone, as every other file holding notes: a ".part" left by an
    // earlier run could carry wider rights (or be a link), so a new file is made.
    QFile::remove(part);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
      throw std::runtime_error("could not create the file");
    writeNotesArchive(layout, file);
    // flush() hands Qt's buffer to the system and fsync() brings it to the disk. Both come before
    // the rename, so that a crash cannot leave a half-written archive under the final name.
    if (!file.flush() || ::fsync(file.handle()) != 0) throw std::runtime_error("could not flush the archive");
    file.close();
    // rename() replaces an existing file in one step, which QFile::rename() refuses to do.
    if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(path).constData()) != 0)
      throw std::runtime_error("could not move the archive into place");
    // Syncing the folder makes the rename itself last through a crash. Its result is ignored, as
    // the archive is already in place.
    const int dir = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
      ::fsync(dir);
      ::close(dir);
    }
    return std::nullopt;
  } catch (const std::exception &e) {
    file.close();
    QFile::remove(part);
    return QString::fromStdString(e.what());
  }
}

}  // namespace tuvo
