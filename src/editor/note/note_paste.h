#pragma once

// What a paste into a note means: this app's own copy with its attachments, converted HTML or
// markdown, a bitmap, image files from a file manager, or plain text; and the offer to turn
// a formatted paste into plain text afterwards. Every clipboard read is outside input.
#include "editor/field/field_host.h"
#include "editor/markdown/markdown_spans.h"
#include "editor/markdown/editing/editor_text_value.h"
#include "formats/blocks/block.h"
#include "formats/clipboard/clipboard_payload.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace tuvo {

class AddingToasts;
class AttachmentStore;
class MediaAdding;
class NoteEditorCore;
class PastedImageFetcher;
class RichClipboardChannel;

// The offer after a formatted paste: the pasted range in the text right after the paste,
// that text, and what "Plain text instead" puts there.
struct PendingPaste {
  markdown::TextRange range;
  QString text;
  QString plain;
  friend bool operator==(const PendingPaste &, const PendingPaste &) = default;
};

// Which road a paste took; for tests and the benchmark.
enum class PasteRoute : quint8 { none, rich, blocks, image, imageFiles, text };

// Where a paste lands: inside a table, inside a code block's body, or ordinary text.
[[nodiscard]] PasteTarget pasteTargetAt(const markdown::ParsedNote &parsed, qsizetype offset);
// The range a paste replaces: the remembered selection while the text is unchanged, else the
// current one, else the end of the text.
[[nodiscard]] markdown::TextRange pasteRange(const markdown::EditorTextValue &current,
                                             const markdown::EditorTextValue &remembered);
// Paths whose ending after the last "." is an image type.
[[nodiscard]] QStringList clipboardImageFiles(const QStringList &paths);

struct NotePastePorts {
  RichClipboardChannel *channel = nullptr;
  AttachmentStore *store = nullptr;
  // The largest attachment the note takes, asked at each paste; empty: 25 MiB.
  std::function<qint64()> sizeLimit;
  // Null: the application's one fetcher.
  PastedImageFetcher *fetcher = nullptr;
  // The editor is still shown with its text field; empty: always.
  std::function<bool()> shown;
  // Empty: parsed here.
  std::function<markdown::ParsedNotePtr(const QString &)> parse;
  // The offer appeared or went away.
  std::function<void()> choiceChanged;
};

class NotePaste {
public:
  NotePaste(NoteEditorCore &core, MediaAdding &adding, std::shared_ptr<AddingToasts> toasts, NotePastePorts ports);
  ~NotePaste();
  NotePaste(const NotePaste &) = delete;
  NotePaste &operator=(const NotePaste &) = delete;

  void setPorts(NotePastePorts ports);
  [[nodiscard]] const NotePastePorts &ports() const { return m_ports; }

  QCoro::Task<PasteRoute> paste(SelectionCause cause);
  QCoro::Task<void> pastePlainText(SelectionCause cause);
  // The paste range replaced by the text as it came (normalised: no CR, no placeholder).
  void insertPlainText(const QString &text, SelectionCause cause, const markdown::EditorTextValue &remembered);
  // Converted blocks and their images; may offer the plain text.
  void pasteBlocks(const ConvertedBody &document, SelectionCause cause, const QHash<QString, HtmlResource> &resources,
                   const QStringList &allowedFiles, const std::optional<QString> &plainText,
                   const markdown::EditorTextValue &remembered);
  // The image tile's import of a linked image.
  void importLinkedImage(const Attachment &image);

  // The offer: kept until the text changes; the card shows while open.
  [[nodiscard]] const std::optional<PendingPaste> &choice() const { return m_choice; }
  [[nodiscard]] bool choiceOpen() const { return m_choiceOpen; }
  // A new offer counts up, so the card starts closed again.
  [[nodiscard]] int choiceSerial() const { return m_choiceSerial; }
  void keepFormatting();
  void plainInstead();
  // The note's text now; a text other than right after the paste ends the offer.
  void textChanged(const QString &text);

  // Fetches and stores pasted images, each replacing its provisional one in order.
  QCoro::Task<void> resolvePastedImages(QList<std::pair<ImageRef, Attachment>> pairs,
                                        QHash<QString, HtmlResource> resources, QStringList allowedFiles);

private:
  [[nodiscard]] bool shown() const;
  [[nodiscard]] markdown::ParsedNotePtr parsed(const QString &text) const;
  QCoro::Task<bool> pasteBitmap(QByteArray bytes);
  // Says why nothing was pasted.
  void showRefusal(const QString &message);
  void refuseTooLong();
  QCoro::Task<void> pasteRich(RichClipboard content, markdown::EditorTextValue remembered);
  void dropChoice();

  NoteEditorCore &m_core;
  MediaAdding &m_adding;
  std::shared_ptr<AddingToasts> m_toasts;
  NotePastePorts m_ports;
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
  std::optional<PendingPaste> m_choice;
  bool m_choiceOpen = false;
  int m_choiceSerial = 0;
  mutable std::unique_ptr<struct NotePasteParseCache> m_parseCache;
};

}  // namespace tuvo
