/*
 * Puts a rich copy on the system clipboard and reads one back through Qt's QClipboard. Writing
 * bundles the flavours in one QMimeData, so they replace the old contents together. Reading goes
 * the other way: it gathers the flavours on offer into a QVariantMap and leaves out the keys of
 * those that are absent. The calls share nothing but the clipboard pointer, and each one asks the
 * clipboard afresh.
 */
#include "platform/rich_clipboard_channel.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

namespace tuvo {

// Without a clipboard argument the application's own is used, so a QGuiApplication must exist by
// then.
QtRichClipboardChannel::QtRichClipboardChannel(QClipboard *clipboard)
    : m_clipboard(clipboard ? clipboard : QGuiApplication::clipboard()) {}

void QtRichClipboardChannel::write(const RichClipboardMap &map) {
  auto data = new QMimeData;
  data->setText(map.text);
  data->setHtml(map.html);
  data->setData(QString::fromLatin1(kRichClipboardMime), map.tuvo.toUtf8());
  // Bytes without a type, or a type without bytes, are left out; the other flavours still go.
  if (map.image && map.imageMime) data->setData(*map.imageMime, *map.image);
  m_clipboard->setMimeData(data);  // the clipboard takes it
}

}  // namespace tuvo

namespace tuvo {
namespace {

// The flavour names other programs put next to their HTML.
constexpr char kVscodeMime[] = "vscode-editor-data";
constexpr char kSourceUrlMime[] = "text/x-moz-url-priv";
constexpr char kChromiumSourceMime[] = "chromium/x-source-url";

// Decodes a flavour whose encoding is not declared, judging by its first two bytes. "ht" in UTF-8
// is 68 74 and stays UTF-8; "h" in little-endian UTF-16 is 68 00, and the zero gives it away. FF
// never occurs in UTF-8, so it marks a byte order mark.
QString richClipText(const QMimeData &data, const char *mime) {
  const QByteArray bytes = data.data(QString::fromLatin1(mime));
  if (bytes.size() >= 2 && (uchar(bytes[1]) == 0 || uchar(bytes[0]) == 0xFF)) {
    // Some browsers put UTF-16 on X11 for their private flavours.
    QByteArray b = bytes;
    if (uchar(b[0]) == 0xFF && uchar(b[1]) == 0xFE) b.remove(0, 2);
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(b.constData()), b.size() / 2);
  }
  return QString::fromUtf8(bytes);
}

}  // namespace

RichClipboardRead QtRichClipboardChannel::read() {
  const QMimeData *data = m_clipboard->mimeData();
  RichClipboardRead answer;
  answer.status = RichClipboardRead::Status::ok;
  QVariantMap map;
  // An empty clipboard is a valid answer: status ok with an empty map, not even "types".
  if (!data) {
    answer.value = map;
    return answer;
  }
  const QStringList formats = data->formats();
  map.insert(QStringLiteral("types"), formats);
  if (data->hasText()) map.insert(QStringLiteral("text"), data->text());
  if (data->hasHtml()) map.insert(QStringLiteral("html"), data->html());
  // The first match in this order wins, so "image" and "imageMime" describe the same flavour: with
  // JPEG and BMP on offer, only the JPEG is read.
  for (const char *mime : {"image/png", "image/jpeg", "image/gif", "image/webp", "image/bmp"}) {
    if (formats.contains(QString::fromLatin1(mime))) {
      map.insert(QStringLiteral("image"), data->data(QString::fromLatin1(mime)));
      map.insert(QStringLiteral("imageMime"), QString::fromLatin1(mime));
      break;
    }
  }
  if (data->hasUrls()) {
    QStringList files;
    // Remote addresses are skipped, so "files" can be an empty list when no URL is local.
    for (const QUrl &url : data->urls()) {
      if (url.isLocalFile()) files.append(url.toLocalFile());
    }
    map.insert(QStringLiteral("files"), files);
  }
  if (formats.contains(QString::fromLatin1(kVscodeMime))) map.insert(QStringLiteral("vscode"), richClipText(*data, kVscodeMime));
  if (formats.contains(QString::fromLatin1(kRichClipboardMime)))
    map.insert(QStringLiteral("tuvo"), QString::fromUtf8(data->data(QString::fromLatin1(kRichClipboardMime))));
  for (const char *mime : {kSourceUrlMime, kChromiumSourceMime}) {
    if (!formats.contains(QString::fromLatin1(mime))) continue;
    // Firefox writes the address followed by a line with the title.
    const QString url = richClipText(*data, mime).section(QLatin1Char('\n'), 0, 0).trimmed();
    // An empty address does not end the search; the next browser flavour still gets its turn.
    if (!url.isEmpty()) {
      map.insert(QStringLiteral("sourceUrl"), url);
      break;
    }
  }
  answer.value = map;
  return answer;
}

// nullopt means there is no HTML flavour at all, as distinct from one that is an empty string.
std::optional<QString> QtRichClipboardChannel::readHtml() {
  const QMimeData *data = m_clipboard->mimeData();
  if (!data || !data->hasHtml()) return std::nullopt;
  return data->html();
}

std::optional<QString> QtRichClipboardChannel::plainText() {
  const QMimeData *data = m_clipboard->mimeData();
  if (!data || !data->hasText()) return std::nullopt;
  return data->text();
}

}  // namespace tuvo
