/*
 * Turns text with embedded images and attachments into plain text, HTML and a private JSON form
 * for the clipboard, and reads the last two back. The body holds a kAttachmentChar as the anchor
 * of an embedded item, and offsets into the body tie items to their anchors. toPlatformMap()
 * collects the three forms plus one image. fromPrivateJson() brings back formats and attachments
 * as well as images, while fromHtmlMarker() rebuilds text and images from a hidden comment
 * combined with the img tags. Both readers take all or nothing: one bad entry gives no result.
 */
#include "formats/clipboard/rich_clipboard.h"

#include "core/json/json.h"
#include "core/regex/regex.h"
#include "core/text/attachment_char.h"
#include "formats/blocks/html_writer.h"

#include <QMap>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

// A row has 11 units: the ten characters of "image/jpeg" and the terminator. A longer name needs a
// wider row.
constexpr char16_t kImageTypes[][11] = {u"image/png", u"image/jpeg", u"image/webp", u"image/gif",
                                        u"image/bmp", u"image/tiff", u"image/heic", u"image/heif"};

QString placeholderText(const Attachment &a) {
  return a.kind() == AttachmentKind::voice ? u"[Voice note]"_s : u"[Attachment]"_s;
}

// Sorts a copy, so the caller's list keeps its order; images at the same offset stay in the order
// they had.
QList<ClipboardImage> sortedByOffset(QList<ClipboardImage> images) {
  std::stable_sort(images.begin(), images.end(),
                   [](const ClipboardImage &a, const ClipboardImage &b) { return a.offset < b.offset; });
  return images;
}

// NaN is caught first because std::clamp would hand it back unchanged. 0.1 becomes 0.25 and 3
// becomes 1.
double clampFactor(double f) {
  if (std::isnan(f)) return 1.0;
  return std::clamp(f, 0.25, 1.0);
}

// Standard base64 with padding, or none for anything else (and for no bytes at all).
std::optional<QByteArray> decodeClipboardBase64(QStringView text, QByteArray::Base64Options options) {
  QByteArray latin = text.toLatin1();
  // Without the abort flag Qt skips characters outside the alphabet and decodes the rest, so
  // damaged data would pass.
  const auto decoded = QByteArray::fromBase64Encoding(std::move(latin), options | QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded || decoded.decoded.isEmpty()) return std::nullopt;
  return decoded.decoded;
}

qsizetype anchorCount(QStringView body) {
  return body.count(QChar(kAttachmentChar));
}

bool isAnchorAt(QStringView body, qint64 offset) {
  return offset >= 0 && offset < body.size() && body[offset] == QChar(kAttachmentChar);
}

}  // namespace

// The comparison is exact and case-sensitive, so the readers below lower the case first.
bool isClipboardImageType(QStringView mime) {
  for (const char16_t *type : kImageTypes)
    if (mime == QStringView(type)) return true;
  return false;
}

// fromHtmlMarker() finds this tag with a pattern that expects data-veverized-image right after img
// and src right after that, so the order of these attributes is part of the format. The index must
// be the image's position in the marker's list.
QString clipboardImageTag(qsizetype index, const ClipboardImage &image) {
  // A factor of 0.5 gives a width of 360; an image of 800 by 600 then gets a height of 270.
  const qint64 display = qRound64(clampFactor(image.widthFactor) * 720);
  QString tag = u"<img data-veverized-image=\""_s + QString::number(index) + u"\" src=\"data:"_s +
                escapeHtmlAttribute(image.mime) + u";base64,"_s + QString::fromLatin1(image.bytes.toBase64()) +
                u"\" alt=\"image\" width=\""_s + QString::number(display) + u'"';
  // Without usable dimensions the height is left out, which also avoids dividing by zero.
  if (image.width >= 1 && image.height >= 1)
    tag += u" height=\""_s + QString::number(qRound64(double(image.height) * double(display) / double(image.width))) +
           u'"';
  return tag + u'>';
}

// Swaps anchors for readable text by offset; an anchor that no item claims becomes "[Attachment]".
// An unset markdown flag counts as false.
QString RichClipboard::toPlainText() const {
  QMap<qsizetype, QString> texts;
  for (const ClipboardImage &image : images)
    texts.insert(image.offset, markdown.value_or(false) ? u"![image]"_s : u"[Image]"_s);
  for (const ClipboardAttachment &a : attachments) texts.insert(a.attachment.offset(), placeholderText(a.attachment));
  QString out;
  out.reserve(body.size());
  for (qsizetype i = 0; i < body.size(); ++i) {
    if (body[i] == QChar(kAttachmentChar)) {
      out += texts.value(i, u"[Attachment]"_s);
    } else {
      out += body[i];
    }
  }
  return out;
}

QString RichClipboard::toPrivateJson() const {
  json::Object o;
  o.insert(u"v"_s, 2);
  o.insert(u"body"_s, body);
  // Left out when unset, so that reading back can tell unset from false.
  if (markdown) o.insert(u"markdown"_s, *markdown);
  json::Array spans;
  for (const FormatSpan &s : formats) spans.append(s.toJson());
  o.insert(u"formats"_s, spans);
  json::Array entries;
  for (const ClipboardImage &image : images)
    entries.append(json::Object{{u"kind"_s, u"image"_s},
                                {u"offset"_s, qint64(image.offset)},
                                {u"mime"_s, image.mime},
                                {u"width"_s, image.width},
                                {u"height"_s, image.height},
                                {u"widthFactor"_s, double(image.widthFactor)},
                                {u"data"_s, QString::fromLatin1(image.bytes.toBase64())}});
  for (const ClipboardAttachment &a : attachments) {
    json::Object entry = a.attachment.toJson();
    // fromPrivateJson() sets hash, key and bytes anew for the pasted copy, so they are not
    // written; attachmentId is dropped as well.
    for (const QStringView key : {u"hash", u"key", u"bytes", u"attachmentId"}) entry.remove(key);
    entry.insert(u"data"_s, QString::fromLatin1(a.bytes.toBase64()));
    entries.append(entry);
  }
  o.insert(u"attachments"_s, entries);
  return json::encode(o);
}

// Builds the hidden record that fromHtmlMarker() reads. Attachments survive in it as placeholder
// text only, which moves the image anchors behind them, so image offsets are worked out anew.
// Entries follow the order of sortedImages, which must be the order that numbered the img tags.
QString RichClipboard::htmlMarker(const QList<ClipboardImage> &sortedImages) const {
  QMap<qsizetype, QString> texts;
  for (const ClipboardAttachment &a : attachments) texts.insert(a.attachment.offset(), placeholderText(a.attachment));
  QString newBody;
  QMap<qsizetype, qsizetype> newIndex;
  qsizetype shift = 0;
  for (qsizetype i = 0; i < body.size(); ++i) {
    if (body[i] != QChar(kAttachmentChar)) {
      newBody += body[i];
    } else if (const auto text = texts.constFind(i); text != texts.constEnd()) {
      newBody += *text;
      // One anchor unit gives way to the whole text. A voice note at 0 becomes "[Voice note]", 12
      // units, so the shift is 11 and an image anchor at 2 moves to 13.
      shift += text->size() - 1;
    } else {
      newBody += body[i];
      newIndex.insert(i, i + shift);
    }
  }
  json::Array entries;
  for (const ClipboardImage &image : sortedImages) {
    const auto at = newIndex.constFind(image.offset);
    // An image whose anchor was not kept gets a null offset, which fromHtmlMarker() refuses.
    entries.append(json::Object{{u"o"_s, at == newIndex.constEnd() ? json::Value() : json::Value(qint64(*at))},
                                {u"m"_s, image.mime},
                                {u"w"_s, image.width},
                                {u"h"_s, image.height},
                                {u"f"_s, double(image.widthFactor)}});
  }
  const json::Object marker{{u"v"_s, 1}, {u"body"_s, newBody}, {u"images"_s, entries}};
  // The URL alphabet has - and _ in place of + and /, as the marker pattern in fromHtmlMarker()
  // expects.
  return QString::fromLatin1(json::encodeUtf8(marker).toBase64(QByteArray::Base64UrlEncoding));
}

QString RichClipboard::toHtml() const {
  const QList<ClipboardImage> sorted = sortedByOffset(images);
  QMap<qsizetype, QString> replacements;
  for (const ClipboardAttachment &a : attachments)
    replacements.insert(a.attachment.offset(), escapeHtmlAttribute(placeholderText(a.attachment)));
  // The position in the sorted list numbers the tag, and htmlMarker() gets the same list, so tag
  // and entry of one image share their number.
  for (qsizetype i = 0; i < sorted.size(); ++i) replacements.insert(sorted[i].offset, clipboardImageTag(i, sorted[i]));
  QString html = htmlWithPlaceholders(body, replacements, formats, markdown.value_or(false));
  if (!images.isEmpty()) html.prepend(u"<!--veverized:"_s + htmlMarker(sorted) + u"-->"_s);
  return html;
}

RichClipboardMap RichClipboard::toPlatformMap() const {
  RichClipboardMap map{toPlainText(), toHtml(), toPrivateJson(), std::nullopt, std::nullopt};
  // The map takes one image: the one that comes first in the text, which need not be first in the
  // list.
  if (!images.isEmpty()) {
    const ClipboardImage first = sortedByOffset(images).first();
    map.image = first.bytes;
    map.imageMime = first.mime;
  }
  return map;
}

// Measures the content, not the written forms: text counts in UTF-16 units, and the growth through
// base64 is not included.
qint64 RichClipboard::payloadSize() const {
  qint64 size = body.size();
  for (const ClipboardImage &image : images) size += image.bytes.size();
  for (const ClipboardAttachment &a : attachments) size += a.bytes.size();
  return size;
}

std::optional<RichClipboard> RichClipboard::fromPrivateJson(QStringView text) {
  if (text.isEmpty()) return std::nullopt;
  try {
    const json::Value root = json::parse(text);
    if (!root.isObject()) return std::nullopt;
    const json::Object o = root.toObject();
    const json::Value v = o.value(u"v");
    const json::Value body = o.value(u"body");
    const json::Value markdown = o.value(u"markdown");
    const json::Value entries = o.value(u"attachments");
    if (!v.isInt() || v.toInt() != 2 || !body.isString() || !(markdown.isNull() || markdown.isBool()) ||
        !entries.isArray() || entries.toArray().size() > kMaxEntries)
      return std::nullopt;
    RichClipboard out;
    out.body = body.toString();
    if (markdown.isBool()) out.markdown = markdown.toBool();
    // The budget is shared by all entries and shrinks as they are decoded, so many small items are
    // bounded like one large one.
    qint64 budget = kMaxBytes;
    QSet<qint64> used;
    for (const json::Value &item : entries.toArray()) {
      if (!item.isObject()) return std::nullopt;
      const json::Object entry = item.toObject();
      const json::Value offset = entry.value(u"offset");
      // An offset must point at an anchor, and an anchor can be claimed once; the count after the
      // loop completes the match.
      if (!offset.isInt() || !isAnchorAt(out.body, offset.toInt()) || used.contains(offset.toInt()))
        return std::nullopt;
      used.insert(offset.toInt());
      const json::Value data = entry.value(u"data");
      // Refused by its length before a byte is decoded.
      if (!data.isString() || data.stringView().size() > 4 * ((budget + 2) / 3)) return std::nullopt;
      const std::optional<QByteArray> bytes = decodeClipboardBase64(data.stringView(), QByteArray::Base64Encoding);
      if (!bytes) return std::nullopt;
      // The length check works in whole base64 groups and can let up to two bytes too many
      // through: with 10 bytes left it accepts 16 characters, which can hold 12. The test below
      // catches that.
      budget -= bytes->size();
      if (budget < 0) return std::nullopt;
      if (entry.value(u"kind").isString() && entry.value(u"kind").stringView() == u"image") {
        const json::Value mime = entry.value(u"mime");
        const json::Value width = entry.value(u"width");
        const json::Value height = entry.value(u"height");
        const json::Value factor = entry.value(u"widthFactor");
        if (!mime.isString() || !isClipboardImageType(mime.toString().toLower()) || !width.isInt() ||
            width.toInt() <= 0 || !height.isInt() || height.toInt() <= 0 || !factor.isNumber())
          return std::nullopt;
        out.images.append(ClipboardImage{offset.toInt(), *bytes, mime.toString(), width.toInt(), height.toInt(),
                                         clampFactor(factor.toDouble())});
        continue;
      }
      // Hash and size come from the decoded bytes and the key is freshly drawn, so what the input
      // says about them does not count.
      json::Object record = entry;
      record.remove(u"data");
      record.insert(u"hash"_s, sha256Hex(*bytes));
      record.insert(u"key"_s, QString::fromLatin1(randomBytes32().toBase64()));
      record.insert(u"bytes"_s, qint64(bytes->size()));
      const std::optional<Attachment> attachment = Attachment::fromJson(record);
      // Images have their own branch above with its own checks, so a record that turns out to be
      // one here is refused.
      if (!attachment || attachment->kind() == AttachmentKind::image || attachment->kind() == AttachmentKind::unknown)
        return std::nullopt;
      out.attachments.append(ClipboardAttachment{*attachment, *bytes});
    }
    // The used offsets are distinct anchors, so equal counts mean that no anchor is left without
    // an item. A body with two anchors and one entry is refused.
    if (anchorCount(out.body) != used.size()) return std::nullopt;
    out.formats = FormatSpan::listFromJson(o.value(u"formats"), out.body.size());
    return out;
  } catch (const std::exception &) {
    return std::nullopt;
  }
}

// The comment holds the body and the image details, the img tags hold the bytes, and both are
// needed. Formats, the markdown flag and attachments are not in the marker, so the result comes
// without them.
std::optional<RichClipboard> RichClipboard::fromHtmlMarker(const std::optional<QString> &html) {
  if (!html || html->isEmpty()) return std::nullopt;
  static const Regex kMarker(u"<!--veverized:([A-Za-z0-9_=-]+)-->");
  static const Regex kTag(
      uR"re(<img\s+data-veverized-image="(\d+)"\s+src="data:([^";]+);base64,([^"]+)"[^>]*>)re",
      Regex::CaseInsensitive);
  try {
    const RegexMatch marker = kMarker.match(*html);
    if (!marker.hasMatch()) return std::nullopt;
    QString payload = marker.captured(1);
    // Padding is stripped and rebuilt, so the marker reads with or without it: "QUI" becomes
    // "QUI=".
    payload.remove(u'=');
    while (payload.size() % 4 != 0) payload += u'=';
    const std::optional<QByteArray> bytes = decodeClipboardBase64(payload, QByteArray::Base64UrlEncoding);
    if (!bytes) return std::nullopt;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder works lazily, so hasError() means something only once the text has been
    // converted to a QString. As it is stateless, a sequence cut off at the end is an error too.
    const QString text = utf8.decode(*bytes);
    if (utf8.hasError()) return std::nullopt;
    const json::Value root = json::parse(text);
    if (!root.isObject()) return std::nullopt;
    const json::Object o = root.toObject();
    const json::Value v = o.value(u"v");
    const json::Value body = o.value(u"body");
    const json::Value images = o.value(u"images");
    if (!v.isInt() || v.toInt() != 1 || !body.isString() || !images.isArray() || images.toArray().isEmpty() ||
        images.toArray().size() > kMaxEntries)
      return std::nullopt;

    struct Kept {
      QByteArray bytes;
      QString mime;
    };
    // Image data by tag number. Tags may come in any order, but a number seen twice is refused.
    QMap<qint64, Kept> kept;
    qint64 total = 0;
    for (const RegexMatch &tag : kTag.matchAll(*html)) {
      bool ok = false;
      const qint64 index = tag.captured(1).toLongLong(&ok);
      if (!ok || kept.contains(index)) return std::nullopt;
      // Checked on the text length, before memory is spent on decoding.
      if (tag.capturedLength(3) > kMaxTagDataChars) return std::nullopt;
      const std::optional<QByteArray> data =
          decodeClipboardBase64(QStringView(*html).mid(tag.capturedStart(3), tag.capturedLength(3)),
                                QByteArray::Base64Encoding);
      if (!data) return std::nullopt;
      total += data->size();
      if (total > kMaxBytes) return std::nullopt;
      kept.insert(index, Kept{*data, tag.captured(2)});
    }
    const json::Array list = images.toArray();
    // Together with the lookup of each j below, equal counts force the tag numbers to be exactly 0
    // to size - 1.
    if (kept.size() != list.size()) return std::nullopt;

    RichClipboard out;
    out.body = body.toString();
    QSet<qint64> used;
    for (qsizetype j = 0; j < list.size(); ++j) {
      if (!list[j].isObject() || !kept.contains(j)) return std::nullopt;
      const json::Object entry = list[j].toObject();
      const json::Value at = entry.value(u"o");
      const json::Value w = entry.value(u"w");
      const json::Value h = entry.value(u"h");
      const json::Value f = entry.value(u"f");
      const json::Value m = entry.value(u"m");
      const Kept &image = kept[j];
      // The type stands in both marker and tag, and the two must agree to the letter. The offset
      // follows the same rules as in fromPrivateJson().
      if (!at.isInt() || !isAnchorAt(out.body, at.toInt()) || used.contains(at.toInt()) || !w.isInt() ||
          w.toInt() < 1 || !h.isInt() || h.toInt() < 1 || !f.isNumber() || !m.isString() ||
          m.toString() != image.mime || !isClipboardImageType(image.mime.toLower()))
        return std::nullopt;
      used.insert(at.toInt());
      out.images.append(ClipboardImage{at.toInt(), image.bytes, image.mime, w.toInt(), h.toInt(),
                                       clampFactor(f.toDouble())});
    }
    return out;
  } catch (const std::exception &) {
    return std::nullopt;
  }
}

}  // namespace tuvo
