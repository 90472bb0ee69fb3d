#pragma once

// Everything the clipboard offers, read in one call, and what a paste of it means.
// The flavours come from other programs: every field is bounded and checked on the way in.
#include "formats/blocks/block.h"
#include "formats/clipboard/rich_clipboard.h"
#include "formats/html_import/html_importer.h"
#include "formats/html_import/import_text.h"  // normaliseLineEnds, trimCodeText

#include <QByteArray>
#include <QFuture>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

class QThreadPool;

namespace tuvo {

class RichClipboardChannel;

struct ClipboardPayload {
  // Texts past this many characters are dropped whole rather than cut mid-structure.
  static constexpr qsizetype kMaxTextChars = HtmlImporter::kMaxHtmlUnits;
  static constexpr qsizetype kMaxFiles = 10'000;
  static constexpr qsizetype kMaxResources = 1'000;
  // Above these sizes the work moves off the interface thread.
  static constexpr qsizetype kWorkerInterpretChars = 16'384;
  static constexpr qsizetype kWorkerPrivateChars = 32'768;

  std::optional<QString> text;
  std::optional<QString> html;
  std::optional<QString> sourceUrl;
  std::optional<QString> rtfHtml;
  QHash<QString, HtmlResource> resources;
  std::optional<QString> vscode;
  std::optional<QString> tuvo;
  QStringList files;
  std::optional<QByteArray> image;
  std::optional<QString> imageMime;
  // A text or HTML flavour was left out for being past kMaxTextChars.
  bool tooLong = false;

  // Anything but a map gives the empty payload; malformed entries are dropped.
  [[nodiscard]] static ClipboardPayload fromMap(const QVariant &value);
  [[nodiscard]] PasteContent interpret() const;
};

struct CfHtml {
  QString html;
  std::optional<QString> sourceUrl;
};
// The Windows clipboard HTML envelope: the byte range its header names, or from the first "<".
[[nodiscard]] CfHtml parseCfHtml(const QString &text);
[[nodiscard]] std::optional<QString> codeEditorLanguage(const QString &vscode);
[[nodiscard]] qsizetype countMarkdownMarks(QStringView text);
// True when a paragraph holds anything but plain text runs and line breaks, or any block is
// not a paragraph.
[[nodiscard]] bool blocksAreRich(const Blocks &blocks);
[[nodiscard]] bool blocksHaveImage(const Blocks &blocks);

// On a worker for large payloads, otherwise at once.
// The threads that read large pastes, apart from the global pool: the end of the application
// waits for the global pool's work (writes among it) but never for a paste, whose result
// would be dropped anyway.
[[nodiscard]] QThreadPool &pasteWorkers();
[[nodiscard]] QFuture<PasteContent> interpretPayload(const ClipboardPayload &payload);
[[nodiscard]] QFuture<std::optional<RichClipboard>> readPrivateFlavour(const ClipboardPayload &payload);

// "read" on the channel, or the HTML-only fallback when the channel has no reader.
[[nodiscard]] ClipboardPayload readRichClipboard(RichClipboardChannel &channel);
[[nodiscard]] ClipboardPayload readClipboardHtml(RichClipboardChannel &channel);

}  // namespace tuvo
