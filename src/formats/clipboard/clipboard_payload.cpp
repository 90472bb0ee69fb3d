/*
 * Turns untyped clipboard data into a checked payload and decides which flavour a paste uses.
 * readRichClipboard() asks the channel and falls back to reading HTML and text alone; both routes
 * end in fromMap(), which checks types and sizes. interpret() then weighs code editor data, HTML,
 * HTML made from RTF, markdown and plain text, in that order. interpretPayload() and
 * readPrivateFlavour() wrap the parsing in futures and move large input to worker threads.
 */
#include "formats/clipboard/clipboard_payload.h"

#include "core/json/json.h"
#include "formats/html_dom.h"
#include "formats/blocks/markdown_note_text.h"
#include "formats/blocks/markdown_patterns.h"
#include "formats/blocks/markdown_writer.h"
#include "formats/blocks/plain_text_writer.h"
#include "formats/html_import/import_text.h"
#include "platform/rich_clipboard_channel.h"

#include <QByteArrayList>
#include <QThreadPool>
#include <QLoggingCategory>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

namespace tuvo {
namespace {

Q_LOGGING_CATEGORY(lcClipboardPayload, "tuvo.clipboard")

std::optional<QString> payloadText(const QVariantMap &map, const QString &key) {
  const auto it = map.constFind(key);
  if (it == map.cend() || it->typeId() != QMetaType::QString) return std::nullopt;
  QString s = it->toString();
  // Empty and oversized strings read as absent, just like a value of another type; exactly
  // kMaxTextChars is still accepted.
  if (s.isEmpty() || s.size() > ClipboardPayload::kMaxTextChars) return std::nullopt;
  return s;
}

// Text of nothing but whitespace counts as no text. interpret() applies the same test to the HTML
// sources.
bool payloadHasPlain(const std::optional<QString> &plain) {
  if (!plain) return false;
  for (QChar c : *plain) {
    if (!c.isSpace()) return true;
  }
  return false;
}

bool runsHaveImage(const InlineRuns &runs) {
  return std::any_of(runs.cbegin(), runs.cend(), [](const InlineRun &r) { return r.isImage(); });
}

ConvertedBody plainBody(QString text) { return ConvertedBody{std::move(text), {}, {}}; }

PasteContent codeContent(const QString &plain, std::optional<QString> language) {
  Blocks blocks{Block::codeBlock(trimCodeText(plain), std::move(language))};
  return {PasteKind::code, MarkdownWriter().write(blocks)};
}

}  // namespace

// An entry of the wrong type is skipped and the rest is still read; a value that is not a map
// gives an empty payload.
ClipboardPayload ClipboardPayload::fromMap(const QVariant &value) {
  ClipboardPayload p;
  if (value.typeId() != QMetaType::QVariantMap) return p;
  const QVariantMap map = value.toMap();
  p.text = payloadText(map, QStringLiteral("text"));
  p.html = payloadText(map, QStringLiteral("html"));
  // payloadText() makes an oversized flavour look absent, so this flag is what tells "too long"
  // from "not there".
  for (const QString &key : {QStringLiteral("text"), QStringLiteral("html")}) {
    const QVariant flavour = map.value(key);
    if (flavour.typeId() == QMetaType::QString && flavour.toString().size() > kMaxTextChars) p.tooLong = true;
  }
  p.sourceUrl = payloadText(map, QStringLiteral("sourceUrl"));
  p.rtfHtml = payloadText(map, QStringLiteral("rtfHtml"));
  p.vscode = payloadText(map, QStringLiteral("vscode"));
  p.tuvo = payloadText(map, QStringLiteral("tuvo"));
  p.imageMime = payloadText(map, QStringLiteral("imageMime"));
  // The Windows clipboard format puts a text header before the markup. Its source address is used
  // only when the map gave none.
  if (p.html && p.html->startsWith(QLatin1String("Version:"))) {
    CfHtml cf = parseCfHtml(*p.html);
    p.html = cf.html.isEmpty() ? std::nullopt : std::optional<QString>(cf.html);
    if (!p.sourceUrl) p.sourceUrl = cf.sourceUrl;
  }
  const QVariant resources = map.value(QStringLiteral("resources"));
  if (resources.typeId() == QMetaType::QVariantList) {
    const QVariantList list = resources.toList();
    for (const QVariant &entry : list) {
      // The limit counts stored resources, so malformed entries skipped below do not use it up.
      if (p.resources.size() >= kMaxResources) break;
      if (entry.typeId() != QMetaType::QVariantMap) continue;
      const QVariantMap e = entry.toMap();
      const QVariant name = e.value(QStringLiteral("name"));
      const QVariant data = e.value(QStringLiteral("data"));
      if (name.typeId() != QMetaType::QString || data.typeId() != QMetaType::QByteArray) continue;
      QByteArray bytes = data.toByteArray();
      if (bytes.isEmpty()) continue;
      const QVariant mime = e.value(QStringLiteral("mime"));
      QString m = mime.typeId() == QMetaType::QString ? mime.toString().toLower() : QString();
      if (m.isEmpty()) m = QStringLiteral("application/octet-stream");
      p.resources.insert(name.toString(), HtmlResource{std::move(bytes), m});
    }
  }
  const QVariant files = map.value(QStringLiteral("files"));
  if (files.typeId() == QMetaType::QVariantList || files.typeId() == QMetaType::QStringList) {
    const QVariantList list = files.toList();
    for (const QVariant &f : list) {
      if (p.files.size() >= kMaxFiles) break;
      if (f.typeId() == QMetaType::QString && !f.toString().isEmpty()) p.files.append(f.toString());
    }
  }
  const QVariant image = map.value(QStringLiteral("image"));
  if (image.typeId() == QMetaType::QByteArray && !image.toByteArray().isEmpty()) p.image = image.toByteArray();
  return p;
}

// The header is what stands before the first "<", one "Key:value" per line. Each line is split at
// its first colon, so the colons inside an address stay in the value.
CfHtml parseCfHtml(const QString &text) {
  CfHtml out;
  const qsizetype lt = text.indexOf(QLatin1Char('<'));
  const QString header = lt < 0 ? text : text.left(lt);
  std::optional<qint64> start;
  std::optional<qint64> end;
  for (QStringView line : QStringView(header).split(QLatin1Char('\n'))) {
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    const qsizetype colon = line.indexOf(QLatin1Char(':'));
    if (colon < 1) continue;
    const QStringView key = line.left(colon);
    const QString value = line.mid(colon + 1).trimmed().toString();
    bool ok = false;
    if (key == QLatin1String("StartHTML")) {
      const qint64 n = value.toLongLong(&ok);
      start = ok ? std::optional<qint64>(n) : std::nullopt;
    } else if (key == QLatin1String("EndHTML")) {
      const qint64 n = value.toLongLong(&ok);
      end = ok ? std::optional<qint64>(n) : std::nullopt;
    } else if (key == QLatin1String("SourceURL") && !value.isEmpty()) {
      out.sourceUrl = value;
    }
  }
  // The header's offsets count UTF-8 bytes, not QChars: an "é" is one QChar but two bytes, so
  // cutting the QString by them would land too late.
  const QByteArray utf8 = text.toUtf8();
  if (start && end && *start >= 0 && *start < *end && *end <= utf8.size()) {
    out.html = QString::fromUtf8(utf8.mid(qsizetype(*start), qsizetype(*end - *start)));
  } else {
    // With missing, unreadable or out-of-range offsets, everything from the first "<" on is taken,
    // or nothing if there is none.
    out.html = lt < 0 ? QString() : text.mid(lt);
  }
  return out;
}

// No result means only that the language is unknown; interpret() still makes a code block then.
std::optional<QString> codeEditorLanguage(const QString &vscode) {
  try {
    const json::Value v = json::parse(vscode);
    if (!v.isObject()) return std::nullopt;
    const json::Value mode = v[u"mode"];
    if (!mode.isString()) return std::nullopt;
    const QString lang = mode.toString().trimmed();
    if (lang.isEmpty() || lang == QLatin1String("plaintext")) return std::nullopt;
    return lang;
  } catch (const json::ParseError &) {
    return std::nullopt;
  }
}

// A rough measure for interpret(), which compares the marks in the plain text with those left
// after the HTML import.
qsizetype countMarkdownMarks(QStringView text) {
  qsizetype n = 0;
  for (QChar c : text) {
    const char16_t u = c.unicode();
    if (u == u'#' || u == u'*' || u == u'`' || u == u'|') ++n;
  }
  return n;
}

// Descends into list items and quotes; the kinds left to the default branch are treated as holding
// no images.
bool blocksHaveImage(const Blocks &blocks) {
  for (const Block &b : blocks) {
    switch (b.kind) {
      case Block::Kind::paragraph:
      case Block::Kind::heading:
        if (runsHaveImage(b.runs)) return true;
        break;
      case Block::Kind::list:
        for (const ListItem &item : b.items) {
          if (blocksHaveImage(item.blocks)) return true;
        }
        break;
      case Block::Kind::quote:
        if (blocksHaveImage(b.blocks)) return true;
        break;
      case Block::Kind::table:
        for (const TableRow &row : b.rows) {
          for (const InlineRuns &cell : row) {
            if (runsHaveImage(cell)) return true;
          }
        }
        break;
      default:
        break;
    }
  }
  return false;
}

// Rich means more than plain paragraphs: another block kind, a styled or linked run, or a run that
// is neither text nor a line break.
bool blocksAreRich(const Blocks &blocks) {
  for (const Block &b : blocks) {
    if (b.kind != Block::Kind::paragraph) return true;
    for (const InlineRun &r : b.runs) {
      if (r.isLineBreak()) continue;
      if (!r.isText() || !r.styles.isEmpty() || r.link) return true;
    }
  }
  return false;
}

PasteContent ClipboardPayload::interpret() const {
  const std::optional<QString> plain = text ? std::optional<QString>(normaliseLineEnds(*text)) : std::nullopt;
  const bool hasPlain = payloadHasPlain(plain);
  // Editor data outranks the other flavours, but the code itself comes from the plain text, so
  // without that the HTML is tried instead.
  if (vscode && hasPlain) return codeContent(*plain, codeEditorLanguage(*vscode));

  std::optional<QUrl> base;
  if (sourceUrl) {
    const QUrl url(*sourceUrl);
    // An address without a scheme is relative itself and cannot serve as a base for relative
    // links.
    if (url.isValid() && !url.scheme().isEmpty()) base = url;
  }
  const std::pair<PasteKind, const std::optional<QString> *> candidates[] = {{PasteKind::html, &html},
                                                                              {PasteKind::rtf, &rtfHtml}};
  for (const auto &[kind, source] : candidates) {
    if (!*source || !payloadHasPlain(*source)) continue;
    HtmlImporter importer(base, resources);
    // One parse serves both the bare-code check and the import.
    HtmlImporter::SourceMarks marks;
    formats::HtmlDocument doc = HtmlImporter::parseBounded(**source, marks);
    if (hasPlain && importer.isMonospaceOnlyDocument(doc)) return codeContent(*plain, std::nullopt);
    const Blocks blocks = importer.importDocument(doc, marks);
    // The margin of 3 allows for small differences: with 5 marks left after the import, 9 in the
    // plain text pass and 8 do not. Blocks with an image keep the HTML, since the plain text would
    // lose it.
    if (hasPlain && !blocksHaveImage(blocks) && looksLikeMarkdown(*plain) &&
        countMarkdownMarks(*plain) > countMarkdownMarks(PlainTextWriter().write(blocks).text) + 3) {
      break;  // the plain text carries more markdown than the HTML kept
    }
    // Plain paragraphs add nothing to the plain text, so the next flavour gets its turn. Without
    // plain text even such HTML is used.
    if (hasPlain && !blocksAreRich(blocks)) continue;
    return {kind, MarkdownWriter().write(blocks)};
  }
  if (!hasPlain) return {PasteKind::nothing, {}};
  if (looksLikeMarkdown(*plain)) return {PasteKind::markdown, markdownToConvertedBody(*plain)};
  return {PasteKind::text, plainBody(*plain)};
}

QThreadPool &pasteWorkers() {
  // Never deleted: deleting a pool waits for its threads.
  static QThreadPool *const workers = new QThreadPool;
  return *workers;
}

// Small payloads are interpreted on the calling thread before this returns, and the future is
// already finished.
QFuture<PasteContent> interpretPayload(const ClipboardPayload &payload) {
  const qsizetype chars = (payload.html ? payload.html->size() : 0) + (payload.rtfHtml ? payload.rtfHtml->size() : 0) +
                          (payload.text ? payload.text->size() : 0);
  if (chars >= ClipboardPayload::kWorkerInterpretChars) {
    // The payload is captured by value because the caller's object may be gone before the worker
    // runs.
    return QtConcurrent::run(&pasteWorkers(), [payload] { return payload.interpret(); });
  }
  return QtFuture::makeReadyFuture(payload.interpret());
}

QFuture<std::optional<RichClipboard>> readPrivateFlavour(const ClipboardPayload &payload) {
  const std::optional<QString> tuvo = payload.tuvo;
  const std::optional<QString> html = payload.html;
  // The private JSON comes first; the marker in the HTML is tried when the JSON is absent or does
  // not parse. The lambda owns copies of both strings, so it can outlive the payload.
  auto parse = [tuvo, html]() -> std::optional<RichClipboard> {
    if (tuvo) {
      if (auto rich = RichClipboard::fromPrivateJson(*tuvo)) return rich;
    }
    return RichClipboard::fromHtmlMarker(html);
  };
  // Only the private JSON's size decides on a worker; without it the HTML is searched on the
  // calling thread.
  if (tuvo && tuvo->size() >= ClipboardPayload::kWorkerPrivateChars) return QtConcurrent::run(&pasteWorkers(), parse);
  return QtFuture::makeReadyFuture(parse());
}

// Goes through fromMap() too, so the same limits and header parsing apply; the fields other than
// HTML and text stay unset unless the HTML header names a source.
ClipboardPayload readClipboardHtml(RichClipboardChannel &channel) {
  QVariantMap map;
  if (auto html = channel.readHtml()) map.insert(QStringLiteral("html"), *html);
  if (auto text = channel.plainText()) map.insert(QStringLiteral("text"), *text);
  return ClipboardPayload::fromMap(map);
}

ClipboardPayload readRichClipboard(RichClipboardChannel &channel) {
  const RichClipboardRead answer = channel.read();
  // A platform error is logged and a missing implementation passes silently, but both end in the
  // simpler read, so the caller gets a payload in each case.
  switch (answer.status) {
    case RichClipboardRead::Status::ok:
      return ClipboardPayload::fromMap(answer.value);
    case RichClipboardRead::Status::platformError:
      qCDebug(lcClipboardPayload).noquote() << "VeveRized: could not read the clipboard: " + answer.error;
      return readClipboardHtml(channel);
    case RichClipboardRead::Status::notImplemented:
      break;
  }
  return readClipboardHtml(channel);
}

}  // namespace tuvo
