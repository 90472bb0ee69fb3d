/*
 * Turns note attachments into JSON and back, and holds the rules their fields follow. Reading
 * checks the shared fields first and then builds the part that depends on the kind; writing
 * produces the same shapes, so the two must be changed together. An attachment of an unfamiliar
 * kind keeps its raw object and goes back out with only its offset renewed. The copying methods
 * leave the original alone, and those aimed at one kind do nothing to the others. The free
 * functions at the end clamp width factors, clean file names, make random bytes and collect blob
 * hashes.
 */
#include "attachments/attachment.h"

#include "core/json/json_read.h"
#include "core/sha256.h"
#include "core/text/text.h"

#include <QRandomGenerator>

#include <cmath>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

constexpr auto kNilUuid = u"00000000-0000-0000-0000-000000000000";

// Gives a value only when the text is strict base64 and decodes to exactly size bytes, so a
// 31-byte key is refused just like broken text.
std::optional<QByteArray> decodeBase64(const json::Value &value, qsizetype size) {
  if (!value.isString()) return std::nullopt;
  auto result = QByteArray::fromBase64Encoding(value.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  // toLatin1 would turn other characters into "?", which the strict decoder refuses anyway.
  if (!result || result.decoded.size() != size) return std::nullopt;
  return result.decoded;
}

QString base64(const QByteArray &bytes) {
  return QString::fromLatin1(bytes.toBase64());
}

std::optional<QString> optionalText(const json::Object &o, QStringView key) {
  return json::readOptionalString(o, key);
}

// An empty string counts as absent, so a required field such as hash cannot pass with no text in
// it.
std::optional<QString> nonEmptyText(const json::Object &o, QStringView key) {
  auto t = json::readOptionalString(o, key);
  if (t && t->isEmpty()) return std::nullopt;
  return t;
}

double readWidthFactor(const json::Object &o) {
  const json::Value v = o.value(u"widthFactor");
  return v.isNumber() ? widthFactorRule(v.toDouble()) : 1.0;
}

bool positive(const std::optional<qint64> &v) {
  return v && *v > 0;
}

// Returning nullopt makes fromJson refuse the whole attachment, while UnknownAttachment keeps the
// raw object so that it survives a load and save. bytes and attachmentId arrive already read and
// are passed by reference because a linked image overrides both.
std::optional<Attachment::Details> readDetails(const json::Object &o, const json::Value &kind, qint64 &bytes,
                                               std::optional<QString> &attachmentId) {
  const QStringView name = kind.stringView();
  // A missing kind means image, matching toJson, which writes plain images without one. A kind
  // that is present but not a string, such as 5 or null, falls through to UnknownAttachment.
  if ((!o.contains(u"kind")) || (kind.isString() && name == u"image")) {
    const auto w = json::readOptionalInt(o, u"width");
    const auto h = json::readOptionalInt(o, u"height");
    if (!w || !h) return std::nullopt;
    ImageAttachment img;
    img.width = *w;
    img.height = *h;
    img.thumbHash = optionalText(o, u"thumbHash");
    img.thumbId = optionalText(o, u"thumbId");
    img.widthFactor = readWidthFactor(o);
    img.src = nonEmptyText(o, u"src");
    return img;
  }
  if (kind.isString() && name == u"linkedImage") {
    const auto src = nonEmptyText(o, u"src");
    const json::Value size = o.value(u"size");
    if (!src || !size.isObject()) return std::nullopt;
    const auto w = json::readOptionalInt(size.toObject(), u"width");
    const auto h = json::readOptionalInt(size.toObject(), u"height");
    if (!w || !h) return std::nullopt;
    ImageAttachment img;
    img.width = *w;
    img.height = *h;
    img.widthFactor = readWidthFactor(o);
    img.src = src;
    // toJson writes no byte count for a linked image and puts a filler under attachmentId, so
    // neither value is taken from the JSON.
    bytes = 0;
    attachmentId.reset();
    return img;
  }
  if (kind.isString() && name == u"voice") {
    const auto duration = json::readOptionalInt(o, u"durationMs");
    if (!positive(duration)) return std::nullopt;
    VoiceAttachment voice;
    voice.durationMs = *duration;
    // Peaks that are missing or not exactly 100 bytes are left out; the recording itself is still
    // read.
    voice.peaks = decodeBase64(o.value(u"peaks"), 100);
    voice.transcript = Transcript::fromJson(o.value(u"transcript"));
    voice.summary = VoiceSummary::fromJson(o.value(u"summary"));
    QList<WrittenPost> takes = json::readList<WrittenPost>(o, u"takes", &WrittenPost::fromJson);
    // Keeps the last six takes: of nine, mid(3) drops the first three.
    if (takes.size() > 6) takes = takes.mid(takes.size() - 6);
    voice.takes = takes;
    return voice;
  }
  if (kind.isString() && name == u"file") {
    const auto fileName = optionalText(o, u"name");
    if (fileName) return FileAttachment{sanitizeFileName(*fileName)};
    // A file without a name is not refused but kept raw, and its kindName is still "file".
    return UnknownAttachment{o};
  }
  if (kind.isString() && name == u"video") {
    const auto w = json::readOptionalInt(o, u"width");
    const auto h = json::readOptionalInt(o, u"height");
    const auto d = json::readOptionalInt(o, u"durationMs");
    if (!positive(w) || !positive(h) || !positive(d)) return std::nullopt;
    return VideoAttachment{*w, *h, *d, readWidthFactor(o)};
  }
  return UnknownAttachment{o};
}

// Copies the variant and applies the change only if it holds T. For another kind the copy comes
// back as it was, which is why the callers need no kind check.
template <typename T>
Attachment::Details changed(const Attachment::Details &details, auto &&change) {
  Attachment::Details copy = details;
  if (auto *d = std::get_if<T>(&copy)) change(*d);
  return copy;
}

}  // namespace

QString UnknownAttachment::kindName() const {
  const json::Value k = raw.value(u"kind");
  return k.isString() ? k.toString() : u"unknown"_s;
}

Attachment::Attachment(qsizetype offset, QString hash, QByteArray key, QString mime, qint64 bytes,
                       std::optional<QString> attachmentId, Details details)
    : m_offset(offset),
      m_hash(std::move(hash)),
      m_key(std::move(key)),
      m_mime(std::move(mime)),
      m_bytes(bytes),
      m_attachmentId(std::move(attachmentId)),
      m_details(std::move(details)) {}

// Offset, hash, mime and a 32-byte key are required whatever the kind, unfamiliar ones included; a
// missing bytes becomes 0.
std::optional<Attachment> Attachment::fromJson(const json::Value &value) {
  if (!value.isObject()) return std::nullopt;
  const json::Object &o = value.toObject();
  const auto offset = json::readOptionalInt(o, u"offset");
  const auto hash = nonEmptyText(o, u"hash");
  const auto mime = nonEmptyText(o, u"mime");
  if (!offset || *offset < 0 || !hash || !mime) return std::nullopt;
  const auto key = decodeBase64(o.value(u"key"), 32);
  if (!key) return std::nullopt;
  qint64 bytes = json::readOptionalInt(o, u"bytes").value_or(0);
  std::optional<QString> attachmentId = optionalText(o, u"attachmentId");
  auto details = readDetails(o, o.value(u"kind"), bytes, attachmentId);
  if (!details) return std::nullopt;
  return Attachment(qsizetype(*offset), *hash, *key, *mime, bytes, attachmentId, std::move(*details));
}

json::Object Attachment::toJson() const {
  if (const auto *u = unknown()) {
    json::Object raw = u->raw;
    raw.insert(u"offset"_s, qint64(m_offset));
    return raw;
  }
  json::Object o;
  const auto common = [&](bool withBytes) {
    o.insert(u"offset"_s, qint64(m_offset));
    o.insert(u"hash"_s, m_hash);
    o.insert(u"key"_s, base64(m_key));
    o.insert(u"mime"_s, m_mime);
    if (withBytes) o.insert(u"bytes"_s, m_bytes);
  };
  const auto id = [&] {
    if (m_attachmentId) o.insert(u"attachmentId"_s, *m_attachmentId);
  };
  if (const auto *img = image()) {
    if (img->src) {
      o.insert(u"kind"_s, u"linkedImage"_s);
      common(false);
      o.insert(u"size"_s, json::Object{{u"width"_s, img->width}, {u"height"_s, img->height}});
      if (img->widthFactor < 1) o.insert(u"widthFactor"_s, img->widthFactor);
      o.insert(u"attachmentId"_s, QString::fromUtf16(kNilUuid));
      o.insert(u"src"_s, *img->src);
      return o;
    }
    o.insert(u"offset"_s, qint64(m_offset));
    o.insert(u"hash"_s, m_hash);
    o.insert(u"key"_s, base64(m_key));
    o.insert(u"mime"_s, m_mime);
    o.insert(u"width"_s, img->width);
    o.insert(u"height"_s, img->height);
    o.insert(u"bytes"_s, m_bytes);
    if (img->thumbHash) o.insert(u"thumbHash"_s, *img->thumbHash);
    if (img->widthFactor < 1) o.insert(u"widthFactor"_s, img->widthFactor);
    id();
    if (img->thumbId) o.insert(u"thumbId"_s, *img->thumbId);
    return o;
  }
  if (const auto *v = video()) {
    o.insert(u"kind"_s, u"video"_s);
    common(true);
    o.insert(u"width"_s, v->width);
    o.insert(u"height"_s, v->height);
    o.insert(u"durationMs"_s, v->durationMs);
    if (v->widthFactor < 1) o.insert(u"widthFactor"_s, v->widthFactor);
    id();
    return o;
  }
  if (const auto *f = file()) {
    o.insert(u"kind"_s, u"file"_s);
    common(true);
    o.insert(u"name"_s, f->name);
    id();
    return o;
  }
  // The other four kinds have returned by now. A kind added to Details without its own branch
  // above would make std::get throw here.
  const auto *voiceRec = &std::get<VoiceAttachment>(m_details);
  o.insert(u"kind"_s, u"voice"_s);
  common(true);
  o.insert(u"durationMs"_s, voiceRec->durationMs);
  if (voiceRec->peaks) o.insert(u"peaks"_s, base64(*voiceRec->peaks));
  if (voiceRec->transcript) o.insert(u"transcript"_s, voiceRec->transcript->toJson());
  if (voiceRec->summary) o.insert(u"summary"_s, voiceRec->summary->toJson());
  if (!voiceRec->takes.isEmpty()) {
    json::Array takes;
    for (const auto &t : voiceRec->takes) takes.append(t.toJson());
    o.insert(u"takes"_s, takes);
  }
  id();
  return o;
}

Attachment Attachment::withOffset(qsizetype offset) const {
  Attachment copy = *this;
  copy.m_offset = offset;
  return copy;
}

Attachment Attachment::withAttachmentId(std::optional<QString> id) const {
  Attachment copy = *this;
  copy.m_attachmentId = std::move(id);
  return copy;
}

Attachment Attachment::withThumbId(std::optional<QString> id) const {
  Attachment copy = *this;
  copy.m_details = changed<ImageAttachment>(m_details, [&](ImageAttachment &i) { i.thumbId = id; });
  return copy;
}

// Takes the id and, for an image, the thumbnail's id from the uploaded copy, while the offset and
// other fields stay as they are in this one. An id missing in uploaded is cleared here too.
Attachment Attachment::withUploadedIds(const Attachment &uploaded) const {
  Attachment copy = withAttachmentId(uploaded.attachmentId());
  if (const ImageAttachment *image = uploaded.image()) copy = copy.withThumbId(image->thumbId);
  return copy;
}

// Both values are working state: toJson writes neither, and pendingBytes is also left out of
// equality.
Attachment Attachment::withPreparing(bool preparing, std::optional<QByteArray> pendingBytes) const {
  Attachment copy = *this;
  copy.m_details = changed<ImageAttachment>(m_details, [&](ImageAttachment &i) {
    i.preparing = preparing;
    i.pendingBytes = pendingBytes;
  });
  return copy;
}

Attachment Attachment::withWidthFactor(double factor) const {
  Attachment copy = *this;
  const double f = widthFactorRule(factor);
  copy.m_details = changed<ImageAttachment>(m_details, [&](ImageAttachment &i) { i.widthFactor = f; });
  // Starts from copy.m_details, not m_details, or the image change made just above would be lost.
  copy.m_details = changed<VideoAttachment>(copy.m_details, [&](VideoAttachment &v) { v.widthFactor = f; });
  return copy;
}

Attachment Attachment::withTranscript(std::optional<Transcript> transcript) const {
  Attachment copy = *this;
  copy.m_details = changed<VoiceAttachment>(m_details, [&](VoiceAttachment &v) { v.transcript = transcript; });
  return copy;
}

Attachment Attachment::withSummary(std::optional<VoiceSummary> summary) const {
  Attachment copy = *this;
  copy.m_details = changed<VoiceAttachment>(m_details, [&](VoiceAttachment &v) { v.summary = summary; });
  return copy;
}

Attachment Attachment::withTakes(QList<WrittenPost> takes) const {
  Attachment copy = *this;
  copy.m_details = changed<VoiceAttachment>(m_details, [&](VoiceAttachment &v) { v.takes = takes; });
  return copy;
}

// A preparing image is not uploaded even if it has a src. Otherwise a linked image needs no id,
// and an image with a thumbHash needs both: with attachmentId set and thumbId missing the answer
// is false.
bool Attachment::isUploaded() const {
  if (const auto *img = image()) {
    if (img->preparing) return false;
    if (img->src) return true;
    return m_attachmentId.has_value() && (!img->thumbHash || img->thumbId.has_value());
  }
  return m_attachmentId.has_value();
}

json::Object Attachment::toolDescription() const {
  // Indexed by the variant's position, so the names must stay in the order of the alternatives in
  // Details.
  static const char16_t *const kNames[] = {u"image", u"video", u"file", u"voice", u"other"};
  json::Object o{
      {u"kind"_s, QString::fromUtf16(kNames[m_details.index()])}, {u"mime"_s, m_mime}, {u"bytes"_s, m_bytes}};
  if (const auto *f = file()) o.insert(u"name"_s, f->name);
  if (const auto *v = video()) o.insert(u"duration_ms"_s, v->durationMs);
  if (const auto *v = voice()) {
    o.insert(u"voice_id"_s, voiceId());
    o.insert(u"duration_ms"_s, v->durationMs);
    if (v->summary) o.insert(u"summary_title"_s, v->summary->title);
    o.insert(u"has_transcript"_s, v->transcript.has_value());
  }
  return o;
}

// The key and pendingBytes are not compared, and peaks count as equal when both are absent or have
// the same length. As fromJson accepts only 100 bytes, peaks read from JSON can differ here only
// by being present or absent.
bool operator==(const Attachment &a, const Attachment &b) {
  if (a.m_details.index() != b.m_details.index()) return false;
  if (a.m_offset != b.m_offset || a.m_hash != b.m_hash || a.m_attachmentId != b.m_attachmentId) return false;
  switch (a.kind()) {
    case AttachmentKind::unknown:
      return std::get<UnknownAttachment>(a.m_details).kindName() == std::get<UnknownAttachment>(b.m_details).kindName();
    case AttachmentKind::image: {
      const auto &x = std::get<ImageAttachment>(a.m_details);
      const auto &y = std::get<ImageAttachment>(b.m_details);
      return a.m_mime == b.m_mime && a.m_bytes == b.m_bytes && x.width == y.width && x.height == y.height &&
             x.thumbHash == y.thumbHash && x.widthFactor == y.widthFactor && x.thumbId == y.thumbId &&
             x.preparing == y.preparing && x.src == y.src;
    }
    case AttachmentKind::video: {
      const auto &x = std::get<VideoAttachment>(a.m_details);
      const auto &y = std::get<VideoAttachment>(b.m_details);
      return a.m_mime == b.m_mime && a.m_bytes == b.m_bytes && x.width == y.width && x.height == y.height &&
             x.durationMs == y.durationMs && x.widthFactor == y.widthFactor;
    }
    case AttachmentKind::file:
      return a.m_mime == b.m_mime && a.m_bytes == b.m_bytes &&
             std::get<FileAttachment>(a.m_details).name == std::get<FileAttachment>(b.m_details).name;
    case AttachmentKind::voice: {
      const auto &x = std::get<VoiceAttachment>(a.m_details);
      const auto &y = std::get<VoiceAttachment>(b.m_details);
      const bool samePeaks =
          x.peaks.has_value() == y.peaks.has_value() && (!x.peaks || x.peaks->size() == y.peaks->size());
      return a.m_mime == b.m_mime && a.m_bytes == b.m_bytes && x.durationMs == y.durationMs && samePeaks &&
             x.transcript == y.transcript && x.summary == y.summary && x.takes == y.takes;
    }
  }
  return false;
}

// Uses only fields that operator== compares, so equal attachments hash alike; a field left out of
// equality must stay out of here.
size_t qHash(const Attachment &a, size_t seed) noexcept {
  return qHashMulti(seed, a.offset(), a.hash(), a.details().index(), a.attachmentId().value_or(QString()));
}

// Brings a factor into 0.25 to 1.0. Zero, negatives and NaN mean full width rather than the
// minimum: 0 gives 1.0, 0.1 gives 0.25 and 3 gives 1.0.
double widthFactorRule(double factor) {
  if (std::isnan(factor) || !(factor > 0)) return 1.0;
  return std::clamp(factor, 0.25, 1.0);
}

QString sha256Hex(const QByteArray &bytes) {
  return Sha256::hex(bytes);
}

QByteArray randomBytes32() {
  QByteArray out(32, '\0');
  // fillRange counts quint32 values, not bytes: 8 times 4 fills the 32.
  QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(out.data()), 8);
  return out;
}

// Returns the extension lower-cased with its dot, or an empty string: "a.tar.GZ" gives ".gz",
// while ".profile" and "a." give nothing. More than 16 characters, or one outside a-z and 0-9, is
// not taken as an extension.
QString fileNameExtension(QStringView name) {
  const qsizetype dot = name.lastIndexOf(u'.');
  if (dot <= 0 || dot == name.size() - 1) return {};
  const QString ext = name.mid(dot + 1).toString().toLower();
  if (ext.size() > 16) return {};
  for (QChar c : ext) {
    if (!((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))) return {};
  }
  return u"."_s + ext;
}

// Keeps the part after the last slash of either kind, then cleans it: "docs/..plan?.txt" becomes
// "..plan?.txt", then "..plan_.txt", then "plan_.txt". A name with nothing left, such as "...",
// becomes "File".
QString sanitizeFileName(QStringView input) {
  QString name = input.toString();
  name.replace(u'\\', u'/');
  name = name.mid(name.lastIndexOf(u'/') + 1);
  QString cleaned;
  cleaned.reserve(name.size());
  for (QChar ch : name) {
    const char16_t c = ch.unicode();
    // Unicode's invisible text direction controls are dropped rather than turned into an
    // underscore; they can make a name show its characters in another order.
    if (c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069)) continue;
    if (c <= 0x1F || c == 0x7F || c == u'<' || c == u'>' || c == u':' || c == u'"' || c == u'|' || c == u'?' ||
        c == u'*')
      cleaned.append(u'_');
    else
      cleaned.append(ch);
  }
  cleaned = text::trim(cleaned);
  qsizetype start = 0;
  while (start < cleaned.size() && cleaned[start] == u'.') ++start;
  cleaned = cleaned.mid(start);
  while (!cleaned.isEmpty() && (cleaned.back() == u'.' || cleaned.back() == u' ')) cleaned.chop(1);
  // The cut is made before the extension so that it survives: 250 characters ending in .pdf keep
  // 196, then the 4 of the extension, at most 200 in all. trimEnd removes a space the cut may have
  // left before the dot.
  if (cleaned.size() > 200) {
    const QString ext = fileNameExtension(cleaned);
    cleaned = text::trimEnd(text::cutUnits(cleaned, 200 - ext.size())) + ext;
  }
  return cleaned.isEmpty() ? u"File"_s : cleaned;
}

// Adds to whatever the set already holds. An image's thumbnail has a hash of its own, so without
// the second insert its blob would be missing from the set.
void addBlobHashes(QSet<QString> &hashes, const QList<Attachment> &attachments) {
  for (const Attachment &a : attachments) {
    hashes.insert(a.hash());
    if (const ImageAttachment *image = a.image(); image && image->thumbHash) hashes.insert(*image->thumbHash);
  }
}

}  // namespace tuvo
