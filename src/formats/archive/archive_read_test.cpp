/*
 * Builds small zip archives in memory and checks what the import side makes of them, from the
 * manifest alone up to a finished import plan. The helpers nest: manifestNoteJson writes one
 * entry, manifestOf wraps entries into a manifest, and zipOf packs it with the files for
 * readImportArchive, whose result planImport can take further. Other tables call the path check,
 * the export naming, the link extraction and the emphasis reader directly. The tests share no
 * mutable state; a fixed moment is passed in as the current time so that results repeat exactly.
 */
#include "formats/archive/archive_writer.h"
#include "formats/archive/import_plan.h"

#include "core/json/json.h"
#include "formats/blocks/markdown_note_text.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <QBuffer>
#include <QCryptographicHash>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// Passed wherever the reader wants the current time, so the fallback for a missing "exportedAt"
// can be compared for equality.
const Instant kReadNow = Instant::fromMillis(1'750'000'000'000);

// The path goes into the zip as given, which lets a table carry names such as "../x" that an
// ordinary export would not produce.
struct ZipItem {
  QString path;
  QByteArray bytes;
};

// Entries are written in list order. The returned bytes are a complete archive, even for an empty
// list, which gives a zip with no entries.
QByteArray zipOf(const QList<ZipItem> &items) {
  QBuffer buffer;
  buffer.open(QIODevice::ReadWrite);
  {
    QuaZip zip(&buffer);
    // QuaZip closes its device together with the archive by default; this leaves the buffer open
    // under the function's own control.
    zip.setAutoClose(false);
    // EXPECT and not ASSERT: a fatal gtest assertion returns without a value, which a function
    // returning QByteArray cannot do.
    EXPECT_TRUE(zip.open(QuaZip::mdCreate));
    for (const ZipItem &item : items) {
      QuaZipFile file(&zip);
      EXPECT_TRUE(file.open(QIODevice::WriteOnly, QuaZipNewInfo(item.path)));
      file.write(item.bytes);
      file.close();
    }
    // Closing writes the zip's central directory, so the buffer must not be read before this.
    zip.close();
  }
  return buffer.data();
}

// The values are pasted in without JSON escaping, so ids and paths must hold no quotes or
// backslashes. bodyHash is computed from md; pass the same text that is packed under path. extra
// goes in before the closing brace and has to bring its own leading comma.
QString manifestNoteJson(const QString &id, const QString &path, const QString &md, const QString &extra = {}) {
  return u"{\"id\":\""_s + id + u"\",\"path\":\""_s + path + u"\",\"updatedAt\":\"2025-01-02T03:04:05.000Z\","_s +
         u"\"createdAt\":5,\"bodyHash\":\""_s + hashNoteBody(md) + u"\""_s + extra + u'}';
}

// schema is inserted as a raw JSON token and not as a string value: 4 gives a number, "4" with its
// quotes gives a JSON string, and 4.0 keeps its fraction. An empty list of notes gives "notes":[].
QByteArray manifestOf(const QStringList &notes, const QString &schema = u"3"_s) {
  return (u"{\"schema\":"_s + schema + u",\"app\":\"Other\",\"notes\":["_s + notes.join(u',') + u"]}"_s).toUtf8();
}

// 4 is the highest schema accepted and 5 the first one refused as futureSchema. The number found
// is reported only for that fault. "4" as a string and 4.0 are unreadable, although both look like
// the accepted 4.
TEST(ManifestReadTest, SchemaTable) {
  const struct {
    QString schema;
    std::optional<ManifestFault> fault;
    std::optional<qint64> found;
  } cases[] = {
      {u"3"_s, std::nullopt, std::nullopt},
      {u"4"_s, std::nullopt, std::nullopt},
      {u"-1"_s, std::nullopt, std::nullopt},
      {u"5"_s, ManifestFault::futureSchema, 5},
      {u"\"4\""_s, ManifestFault::unreadable, std::nullopt},
      {u"4.0"_s, ManifestFault::unreadable, std::nullopt},
  };
  for (const auto &c : cases) {
    const ManifestReadResult r = parseManifest(QString::fromUtf8(manifestOf({}, c.schema)), kReadNow);
    EXPECT_EQ(r.fault, c.fault) << c.schema.toStdString();
    EXPECT_EQ(r.schema, c.found) << c.schema.toStdString();
    // A manifest is present exactly when there is no fault, so a caller may test either one.
    EXPECT_EQ(r.manifest.has_value(), !c.fault) << c.schema.toStdString();
  }
  // Text that is not JSON, a root that is not an object and "notes" that is not a list fail the
  // whole manifest instead of reading as an empty one.
  EXPECT_EQ(parseManifest(u"not json"_s, kReadNow).fault, ManifestFault::unreadable);
  EXPECT_EQ(parseManifest(u"[]"_s, kReadNow).fault, ManifestFault::unreadable);
  EXPECT_EQ(parseManifest(u"{\"schema\":3,\"notes\":{}}"_s, kReadNow).fault, ManifestFault::unreadable);
  // No "exportedAt": the current moment.
  EXPECT_EQ(parseManifest(QString::fromUtf8(manifestOf({})), kReadNow).manifest->exportedAt, kReadNow);
}

// A bad entry costs only itself: the rest of the manifest is still read and the bad ones are
// counted in skipped.
TEST(ManifestReadTest, EntriesAndAttachmentsTable) {
  // rest follows the mime value directly, so it starts with a comma; leaving out "height" there
  // makes an incomplete image.
  const auto image = [](const QString &rest) {
    return u"{\"hash\":\"h\",\"path\":\"images/h.png\",\"mime\":\"image/png\""_s + rest + u'}';
  };
  // The width factor is kept from 0.25 to 2 inclusive. Outside that range, as with 0.2 and 2.5,
  // only the factor is dropped and the image stays, whereas a missing height or a voice duration
  // of 0 drops the attachment itself.
  const QString imageList = u",\"images\":["_s +
                         QStringList{image(u",\"width\":1,\"height\":1,\"widthFactor\":0.2"_s),
                                     image(u",\"width\":1,\"height\":1,\"widthFactor\":0.25"_s),
                                     image(u",\"width\":1,\"height\":1,\"widthFactor\":2"_s),
                                     image(u",\"width\":1,\"height\":1,\"widthFactor\":2.5"_s),
                                     image(u",\"width\":1"_s),
                                     u"{\"hash\":\"v\",\"path\":\"attachments/v.m4a\",\"mime\":\"audio/mp4\",\"kind\":\"voice\",\"durationMs\":0}"_s}
                             .join(u',') +
                         u']';
  // Four unsafe paths and the entry without "updatedAt" make the 5 skipped. "ok", "nocreated" and
  // "factors" remain, in that order, which the indexes 0 to 2 below rely on. A missing "createdAt"
  // is tolerated and reads as 0.
  const QStringList notes{
      manifestNoteJson(u"ok"_s, u"notes/a.md"_s, {}),
      manifestNoteJson(u"up"_s, u"../x.md"_s, {}),
      manifestNoteJson(u"mid"_s, u"notes/../x.md"_s, {}),
      manifestNoteJson(u"root"_s, u"/x.md"_s, {}),
      manifestNoteJson(u"drive"_s, u"C:x.md"_s, {}),
      u"{\"id\":\"noup\",\"path\":\"notes/b.md\",\"bodyHash\":\"x\"}"_s,
      u"{\"id\":\"nocreated\",\"path\":\"notes/c.md\",\"bodyHash\":\"x\",\"updatedAt\":\"2025-01-02T03:04:05Z\"}"_s,
      manifestNoteJson(u"factors"_s, u"notes/d.md"_s, {}, imageList),
  };
  const ManifestReadResult r = parseManifest(QString::fromUtf8(manifestOf(notes)), kReadNow);
  ASSERT_TRUE(r.manifest);
  EXPECT_EQ(r.skipped, 5);
  ASSERT_EQ(r.manifest->notes.size(), 3);
  EXPECT_EQ(r.manifest->notes[1].id, u"nocreated"_s);
  EXPECT_EQ(r.manifest->notes[1].createdAt, 0);
  const QList<ManifestAttachment> &images = r.manifest->notes[2].images;
  ASSERT_EQ(images.size(), 4) << "the image without a height and the silent voice entry are dropped";
  // The JSON for this entry has no "kind", so "image" is the default.
  EXPECT_EQ(images[0].kind, u"image"_s);
  EXPECT_EQ(images[0].widthFactor, std::nullopt);
  EXPECT_EQ(images[1].widthFactor, 0.25);
  EXPECT_EQ(images[2].widthFactor, 2.0);
  EXPECT_EQ(images[3].widthFactor, std::nullopt);
  // Reading and writing differ here: the factor 2 survives parsing, yet toJson leaves the key out.
  ManifestAttachment wide = images[2];
  EXPECT_FALSE(wide.toJson().contains(u"widthFactor")) << "a factor of 1 or more is not written";
}

// The length limit is 240 characters for the whole path: "n/" plus 238 passes, "n/" plus 239 does
// not. Empty, "." and ".." segments are refused, a trailing slash counts as an empty segment, and
// a drive prefix is refused even without a slash. The _s literal carries its length, so "a\0b"
// really reaches the check with its NUL inside.
TEST(ArchivePathTest, SafePathTable) {
  const struct {
    QString path;
    bool safe;
  } cases[] = {
      {u"notes/a.md"_s, true},     {u"../x"_s, false},  {u"a/../b"_s, false}, {u"/abs"_s, false},
      {u"\\abs"_s, false},         {u"C:x"_s, false},   {u"a//b"_s, false},   {u"a/./b"_s, false},
      {u"a\\..\\b"_s, false},      {u"a/"_s, false},    {QString(), false},   {u"a\0b"_s, false},
      {u"n/"_s + QString(238, u'x'), true}, {u"n/"_s + QString(239, u'x'), false},
  };
  for (const auto &c : cases) EXPECT_EQ(isSafeArchivePath(c.path), c.safe) << c.path.toStdString();
}

// Titles are lowercased and runs of other characters become one dash, trimmed at the ends, while
// parentheses stay. An empty title falls back to "note-" and the first six characters of the id
// without its dashes. CON and lpt9 are reserved device names on Windows, hence the "note-" in
// front.
TEST(ArchiveNamesTest, FileNameTable) {
  // Shared by the rows, so their order matters: the third "Ideas" becomes ideas-3 only because the
  // two before it took their names, and "IDEAS" collides with them once lowercased.
  QSet<QString> used;
  const struct {
    QString title;
    QString id;
    QString name;
  } cases[] = {
      {u"Ideas"_s, u"1"_s, u"ideas.md"_s},
      {u"Ideas"_s, u"2"_s, u"ideas-2.md"_s},
      {u"Ideas"_s, u"3"_s, u"ideas-3.md"_s},
      {u"IDEAS"_s, u"4"_s, u"ideas-4.md"_s},
      {u"What's new? (draft)"_s, u"5"_s, u"what-s-new-(draft).md"_s},
      {QString(), u"ab-cd-ef12-3456"_s, u"note-abcdef.md"_s},
      {u"CON"_s, u"6"_s, u"note-con.md"_s},
      {u"lpt9"_s, u"7"_s, u"note-lpt9.md"_s},
      {QString(100, u'a'), u"8"_s, QString(64, u'a') + u".md"_s},
      {QString(100, u'a'), u"9"_s, QString(62, u'a') + u"-2.md"_s},
      {u"--Plan__ for  2026--"_s, u"10"_s, u"plan-for-2026.md"_s},
  };
  // The stem is at most 64 characters with the number included: the first title of 100 letters
  // keeps 64, and the second keeps 62 to leave room for "-2".
  for (const auto &c : cases) EXPECT_EQ(exportFileName(c.title, c.id, used), c.name) << c.title.toStdString();
  // "bbb…-c" would be 65 characters; cutting it at 64 leaves the dash last, and trimming that
  // gives 63.
  EXPECT_EQ(fileNameStem(QString(63, u'b') + u" c"_s), QString(63, u'b')) << "no dash left hanging at the end";
  EXPECT_EQ(extensionOf(u"report [final].PDF"_s), u".pdf"_s);
  // An extension that is too long, or that holds a dash as in the next check, gives an empty
  // string and not a shortened one.
  EXPECT_EQ(extensionOf(u"a."_s + QString(34, u'x')), QString());
  EXPECT_EQ(extensionOf(u"archive.tar-gz"_s), QString());
  // Minutes do not roll over into hours: 75 × 60,000 ms reads 75:00. An unknown duration reads the
  // same as zero.
  EXPECT_EQ(durationLabel(75 * 60'000), u"75:00"_s);
  EXPECT_EQ(durationLabel(std::nullopt), u"0:00"_s);
  EXPECT_EQ(extensionForMime(u"image/tiff"), u".tif"_s);
  // A type without an extension of its own falls back to .bin.
  EXPECT_EQ(extensionForMime(u"image/svg+xml"), u".bin"_s);
  // Month and day are padded to two digits. Noon keeps the moment well clear of midnight, so the
  // day is the same in UTC for offsets under 12 hours.
  EXPECT_EQ(exportArchiveName(Instant::fromDateTime(QDateTime(QDate(2026, 3, 5), QTime(12, 0)))),
            u"VeveRized-export-2026-03-05.zip"_s);
}

// Separates what fails an archive from what only costs an entry. Unsafe paths, undecodable text,
// unlisted markdown and repeated ids leave a notice and no fault; a missing, future or broken
// manifest gives a fault and no notice.
TEST(ArchiveReadTest, HostileArchivesTable) {
  const QString md = u"hello"_s;
  const QByteArray manifest = manifestOf({manifestNoteJson(u"n1"_s, u"notes/a.md"_s, md)});
  // The byte ff never occurs in UTF-8, so this cannot be decoded as text.
  const QByteArray notText = QByteArray::fromHex("fffe00626164");
  const struct {
    const char *name;
    QList<ZipItem> items;
    std::optional<ArchiveFault> fault;
    QStringList notices;
  } cases[] = {
      {"unsafe paths, one notice",
       {{u"manifest.json"_s, manifest}, {u"notes/a.md"_s, md.toUtf8()}, {u"../x"_s, "x"}, {u"a/../b"_s, "x"},
        {u"/abs"_s, "x"}, {u"C:x"_s, "x"}, {u"a//b"_s, "x"}, {u"n/"_s + QString(239, u'x'), "x"}},
       std::nullopt,
       {u"6 entries had an unsafe path and were ignored."_s}},
      {"no manifest",
       {{u"notes/a.md"_s, md.toUtf8()}},
       ArchiveFault::noManifest,
       {}},
      {"a root file that is not text",
       {{u"manifest.json"_s, manifest}, {u"notes/a.md"_s, md.toUtf8()}, {u"readme.txt"_s, notText}},
       std::nullopt,
       {u"readme.txt is not text and was skipped."_s}},
      {"a markdown file nobody lists",
       {{u"manifest.json"_s, manifest}, {u"notes/a.md"_s, md.toUtf8()}, {u"notes/b.md"_s, "stray"}},
       std::nullopt,
       {u"1 markdown file was not listed in the manifest and were skipped."_s}},
      {"duplicate ids keep the newest",
       {{u"manifest.json"_s,
         manifestOf({manifestNoteJson(u"n1"_s, u"notes/a.md"_s, md),
                     manifestNoteJson(u"n1"_s, u"notes/a.md"_s, md).replace(u"2025-01-02"_s, u"2025-02-02"_s),
                     manifestNoteJson(u"n1"_s, u"notes/a.md"_s, md).replace(u"2025-01-02"_s, u"2024-02-02"_s)})},
        {u"notes/a.md"_s, md.toUtf8()}},
       std::nullopt,
       {u"2 notes were listed twice; only the newest copy of each is imported."_s}},
      {"future schema", {{u"manifest.json"_s, manifestOf({}, u"5"_s)}}, ArchiveFault::futureSchema, {}},
      {"broken manifest", {{u"manifest.json"_s, "{"}}, ArchiveFault::unreadable, {}},
  };
  // Notices are joined before comparing, so their number, order and exact wording all count, and a
  // failure prints them readably.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const ImportArchive a = readImportArchive(zipOf(c.items), kReadNow);
    EXPECT_EQ(a.fault, c.fault);
    EXPECT_EQ(a.notices.join(u'|').toStdString(), c.notices.join(u'|').toStdString());
  }
  // Rows are picked by position: 4 is the duplicate ids, and 5 further down is the future schema.
  // A row inserted above them shifts both. The newest copy is listed second of three, so keeping
  // simply the first or the last would fail here.
  const ImportArchive newest = readImportArchive(zipOf(cases[4].items), kReadNow);
  ASSERT_EQ(newest.manifest->notes.size(), 1);
  EXPECT_EQ(isoUtcText(newest.manifest->notes[0].updatedAt), u"2025-02-02T03:04:05.000Z"_s);
  EXPECT_EQ(readImportArchive(QByteArray("PK not a zip"), kReadNow).fault, ArchiveFault::unreadable);
  // An archive with no entries at all is unreadable, unlike one that has entries but no manifest,
  // which gives noManifest.
  EXPECT_EQ(readImportArchive(zipOf({}), kReadNow).fault, ArchiveFault::unreadable);
  // The manifest is found by its name: the future schema inside future.json is not looked at.
  EXPECT_EQ(readImportArchive(zipOf({{u"future.json"_s, manifestOf({}, u"9"_s)}}), kReadNow).fault,
            ArchiveFault::noManifest);
  EXPECT_EQ(readImportArchive(zipOf(cases[5].items), kReadNow).schema, 5);
}

// Each case trips one limit: size under the default limits, then a small size limit, the
// compression ratio, and the number of entries.
TEST(ArchiveReadTest, BombsAndEntryFloodsAreUnreadable) {
  const QByteArray manifest = manifestOf({});
  // 17 MiB of one letter deflates to a few KiB: the inflated count stops it, not the header.
  const ImportArchive bomb =
      readImportArchive(zipOf({{u"manifest.json"_s, manifest}, {u"notes/a.md"_s, QByteArray(17 << 20, 'a')}}), kReadNow);
  EXPECT_EQ(bomb.fault, ArchiveFault::unreadable);
  ArchiveLimits small;
  // The image is 1001 bytes, one more than allowed.
  small.fileBytes = 1000;
  EXPECT_EQ(readImportArchive(zipOf({{u"manifest.json"_s, manifest}, {u"images/x.png"_s, QByteArray(1001, 'x')}}),
                              kReadNow, small)
                .fault,
            ArchiveFault::unreadable);
  // Back to the defaults, so that the size limit set above cannot be what refuses the next
  // archive.
  small = {};
  small.ratioFloor = 0;
  // Deflate shrinks a MiB of one repeated letter to roughly a thousandth, far past a ratio of 10.
  small.ratio = 10;
  EXPECT_EQ(readImportArchive(zipOf({{u"manifest.json"_s, manifest}, {u"images/x.png"_s, QByteArray(1 << 20, 'x')}}),
                              kReadNow, small)
                .fault,
            ArchiveFault::unreadable);

  // Refused from the directory's count, before any entry is read.
  QList<ZipItem> flood{{u"manifest.json"_s, manifest}};
  // With the manifest this makes 100,001 entries, all the others empty, so size and ratio play no
  // part in the refusal.
  for (int i = 0; i < 100'000; ++i) flood.append({u"x/"_s + QString::number(i), {}});
  EXPECT_EQ(readImportArchive(zipOf(flood), kReadNow).fault, ArchiveFault::unreadable);
  small = {};
  // The limit is inclusive and counts the manifest: manifest.json, a and b make exactly 3 and are
  // read.
  small.entries = 3;
  EXPECT_FALSE(readImportArchive(zipOf({{u"manifest.json"_s, manifest}, {u"a"_s, "a"}, {u"b"_s, "b"}}), kReadNow, small)
                   .fault);
}

// A link entry is never followed, wherever it points; it counts as unsafe.
TEST(ArchiveReadTest, SymlinkEntriesAreUnsafe) {
  // Packed by hand because zipOf offers no way to set an entry's attributes.
  QBuffer buffer;
  buffer.open(QIODevice::ReadWrite);
  {
    QuaZip zip(&buffer);
    zip.setAutoClose(false);
    ASSERT_TRUE(zip.open(QuaZip::mdCreate));
    const QByteArray manifest = manifestOf({});
    for (const ZipItem &item : {ZipItem{u"manifest.json"_s, manifest}, ZipItem{u"images/link.png"_s, "/etc/passwd"}}) {
      QuaZipNewInfo info(item.path);
      // The upper 16 bits of the external attributes hold the Unix file mode; 0120000 is the type
      // of a symbolic link and 0777 its permissions. The manifest keeps its ordinary attributes.
      if (item.path.startsWith(u"images/")) info.externalAttr = quint32(0120777) << 16;
      QuaZipFile file(&zip);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly, info));
      file.write(item.bytes);
      file.close();
    }
    zip.close();
  }
  const ImportArchive read = readImportArchive(buffer.data(), kReadNow);
  // The path images/link.png would pass by its name, so it is the link type alone that keeps the
  // entry out of files.
  EXPECT_TRUE(read.files.isEmpty());
  EXPECT_EQ(read.notices, QStringList({u"1 entry had an unsafe path and were ignored."_s}));
}

// Three entries share the same bytes but declare different hashes: one that is not a hash at all,
// one of the right length but wrong, and the real one. After planning, the three attachments carry
// the SHA-256 of the bytes, and only the two that differed are counted in the notice.
TEST(ArchiveReadTest, AttachmentsTakeTheHashOfTheirBytes) {
  const QByteArray bytes("image bytes");
  const QString real = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
  // Links are relative to the note's own folder, so "../images/one.png" in notes/a.md means the
  // entry images/one.png.
  const QString md = u"a\n![](../images/one.png)\n![](../images/two.png)\n![](../images/three.png)"_s;
  const auto image = [](const QString &hash, const QString &path) {
    return u"{\"hash\":\""_s + hash + u"\",\"path\":\""_s + path + u"\",\"mime\":\"image/png\",\"width\":2,\"height\":2}"_s;
  };
  const QByteArray manifest = manifestOf({manifestNoteJson(
      u"n"_s, u"notes/a.md"_s, md,
      u",\"images\":["_s + image(u"../../x"_s, u"images/one.png"_s) + QStringLiteral(",") + image(u"f"_s.repeated(64), u"images/two.png"_s) +
          QStringLiteral(",") + image(real, u"images/three.png"_s) + u']')});
  const ImportArchive archive = readImportArchive(
      zipOf({{u"manifest.json"_s, manifest}, {u"notes/a.md"_s, md.toUtf8()}, {u"images/one.png"_s, bytes},
             {u"images/two.png"_s, bytes}, {u"images/three.png"_s, bytes}}),
      kReadNow);
  ASSERT_FALSE(archive.fault);
  const ImportPlan plan = planImport(archive, {}, ImportMode::restore, kReadNow, {});
  // Stops the test here if nothing was applied, since items[0] and its note are dereferenced next.
  ASSERT_EQ(plan.appliedCount(), 1);
  const Note &note = *plan.items[0].note;
  ASSERT_EQ(note->attachments.size(), 3);
  for (const Attachment &a : note->attachments) EXPECT_EQ(a.hash(), real);
  EXPECT_EQ(plan.notices, QStringList({u"2 attachments were listed under another hash than their bytes; the bytes' own "
                                       u"hash is used."_s}));
  // Files are listed by path, in link order, and are not merged although the three have one hash.
  EXPECT_EQ(plan.appliedFiles(), QStringList({u"images/one.png"_s, u"images/two.png"_s, u"images/three.png"_s}));
}

// Two of the five links count: an image with empty alt text under ../images/ and a voice note
// under ../attachments/. Alt text, another folder or a missing "../" leaves the link in the text
// as written.
TEST(ArchiveReadTest, LinksThatCount) {
  const auto [text, paths] = extractAttachmentLinks(
      u"![](../images/a.png) ![alt](../images/b.png) [Voice note 0:03](../attachments/c.m4a) ![](../other/d.png) "
      u"[x](attachments/e.bin)"_s);
  // Each link taken becomes one U+FFFC, and its path without "../" is appended in the same order,
  // so the first placeholder belongs to images/a.png and the second to attachments/c.m4a.
  EXPECT_EQ(text, u"\uFFFC ![alt](../images/b.png) \uFFFC ![](../other/d.png) [x](attachments/e.bin)"_s);
  EXPECT_EQ(paths, QStringList({u"images/a.png"_s, u"attachments/c.m4a"_s}));
}

// Spans index the text after the markers are removed, with the end exclusive: "a **bold** word"
// becomes "a bold word" with bold at 2 to 6. Underscores inside a word, a star between spaces and
// an unclosed ** stay literal, and an escaped star loses only its backslash.
TEST(ArchiveReadTest, ReadEmphasisTable) {
  const struct {
    QString line;
    QString text;
    QList<FormatSpan> spans;
  } cases[] = {
      {u"a **bold** word"_s, u"a bold word"_s, {{2, 6, NoteFormat::bold}}},
      {u"an *italic* word"_s, u"an italic word"_s, {{3, 9, NoteFormat::italic}}},
      {u"snake_case_name"_s, u"snake_case_name"_s, {}},
      {u"a * b"_s, u"a * b"_s, {}},
      {u"\\*not\\*"_s, u"*not*"_s, {}},
      {u"**open only"_s, u"**open only"_s, {}},
      {u"***both***"_s, u"both"_s, {{0, 4, NoteFormat::bold}, {0, 4, NoteFormat::italic}}},
      {u"_under_"_s, u"under"_s, {{0, 5, NoteFormat::italic}}},
  };
  for (const auto &c : cases) {
    const RichText read = readEmphasis(c.line);
    EXPECT_EQ(read.text, c.text) << c.line.toStdString();
    QList<FormatSpan> got = read.formats;
    // Sorted so that the order in which the reader emits spans does not matter. Expected rows must
    // follow the same order, which for ***both*** puts bold before italic on the equal range 0 to
    // 4.
    std::sort(got.begin(), got.end(), [](const FormatSpan &a, const FormatSpan &b) {
      return std::tie(a.start, a.end, a.format) < std::tie(b.start, b.end, b.format);
    });
    EXPECT_EQ(got, c.spans) << c.line.toStdString();
  }
}

}  // namespace
}  // namespace tuvo
