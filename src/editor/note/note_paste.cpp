/*
 * Turns the clipboard into edits of the note. paste() remembers the value, reads the clipboard and
 * tries its routes in a fixed order: the app's own rich flavour, a converted document with visible
 * text, a bitmap, image files, a document of images alone, and plain text last. Text goes in
 * through the core, while images from a document first go in as provisional attachments that are
 * swapped as their bytes arrive. Code that resumes after a wait tests its own copy of the alive
 * flag before it touches a member. A document paste may leave an offer to use plain text instead,
 * which lasts until the text changes.
 */
#include "editor/note/note_paste.h"

#include "attachments/attachment_store.h"
#include "attachments/images/image_intake.h"
#include "core/log.h"
#include "core/regex/regex.h"
#include "core/text/attachment_char.h"
#include "core/text/text.h"
#include "editor/field/field_clipboard.h"
#include "editor/markdown/markdown_parse_cache.h"
#include "editor/note/media_adding.h"
#include "editor/note/note_editor_core.h"
#include "editor/note/note_rich_clipboard.h"
#include "formats/blocks/body_conversion.h"
#include "formats/blocks/paste_planner.h"
#include "formats/clipboard/pasted_image_fetcher.h"
#include "platform/rich_clipboard_channel.h"
#include "kit/icon_set.h"

#include <QFuture>
#include <QLocale>
#include <QPromise>

#include <vector>

#include <qcoro/qcorofuture.h>

using namespace Qt::StringLiterals;

namespace tuvo {

struct NotePasteParseCache {
  markdown::MarkdownParseCache cache;
};

namespace {

using markdown::EditorSelection;
using markdown::EditorTextValue;
using markdown::SpanRange;
using markdown::TextRange;

// Accepts leading whitespace and anything after the three marks, so "  ```cpp" is a fence line and
// "``" is not.
bool pasteIsFenceLine(QStringView line) {
  static const Regex kFence(uR"(^\s*(```|~~~))");
  return kFence.test(line);
}

// Counts UTF-16 units. A text of exactly the limit still passes, and a missing text is not too
// long.
bool isPastTheLimit(const std::optional<QString> &text) {
  return text && text->size() > FieldClipboard::kMaxPasteLength;
}

// The pasted plain text as the note keeps it, or nothing past the field's paste limit.
std::optional<QString> pastePlainForm(const std::optional<QString> &text) {
  // The limit is tested on the raw text, before normalising may change its length. Callers that
  // must tell "too long" from "no text" ask isPastTheLimit() themselves.
  if (!text || isPastTheLimit(text)) return std::nullopt;
  return normalisedPastedText(*text);
}

// Text of a converted document as the plain alternative compares it.
QString pasteDocumentPlain(const ConvertedBody &body) {
  // Placeholders stand for images and have no counterpart in the plain text, so they go before the
  // comparison; pasteBlocks() strips the plain side in the same way.
  QString t = body.text;
  t.remove(kAttachmentChar);
  return normaliseLineEnds(t);
}

// A pasted image waiting for its bytes: what came inline, or the address to fetch.
Attachment pasteProvisionalImage(qsizetype offset, const ImageRef &ref) {
  ImageAttachment details;
  // Sizes below 1 or above 100,000 are dropped and the image goes without that dimension.
  if (ref.width && *ref.width >= 1 && *ref.width <= 100'000) details.width = qint64(*ref.width);
  if (ref.height && *ref.height >= 1 && *ref.height <= 100'000) details.height = qint64(*ref.height);
  details.src = ref.url;
  details.preparing = true;
  details.pendingBytes = ref.bytes;
  // The hash covers the bytes, or the address as long as there are none. The key is random, so the
  // same picture pasted twice has equal hashes but separate keys.
  const QByteArray identity = ref.bytes ? *ref.bytes : ref.url.value_or(QString()).toUtf8();
  return Attachment(offset, sha256Hex(identity), randomBytes32(), ref.mime.value_or(u"image/png"_s),
                    ref.bytes ? ref.bytes->size() : 0, std::nullopt, details);
}

// The provisional image kept without bytes: it stays in the note with its address.
Attachment pasteWithoutBytes(const Attachment &provisional) { return provisional.withPreparing(false, std::nullopt); }

// Turns the fetcher's callback into something that can be awaited. The address and the list are
// taken by value because the coroutine may outlive the caller's copies; the fetcher is a reference
// and must outlive the task.
QCoro::Task<std::optional<FetchedImage>> pasteFetch(PastedImageFetcher &fetcher, QString url, QStringList allowed) {
  // A QPromise can be moved but not copied, so the shared pointer is what makes the callback
  // copyable and keeps the promise alive until the answer comes.
  auto promise = std::make_shared<QPromise<std::optional<FetchedImage>>>();
  QFuture<std::optional<FetchedImage>> future = promise->future();
  // Started before the request goes out, so that an answer given within fetch() itself finds the
  // promise ready.
  promise->start();
  fetcher.fetch(url, allowed, [promise](std::optional<FetchedImage> image) {
    promise->addResult(std::move(image));
    promise->finish();
  });
  co_return co_await future;
}

}  // namespace

PasteTarget pasteTargetAt(const markdown::ParsedNote &parsed, qsizetype offset) {
  const QString &text = parsed.text();
  for (const markdown::TableSpan &table : parsed.spans().tables) {
    // Both bounds are exclusive: for a table at 10 to 40, a paste at 10 or at 40 is outside it.
    if (table.start < offset && offset < table.end) return PasteTarget::table;
  }
  for (const SpanRange &block : parsed.spans().codeBlockRanges) {
    const qsizetype start = block.start;
    qsizetype end = std::min<qsizetype>(block.end, text.size());
    const qsizetype firstBreak = text.indexOf(u'\n', start);
    // A block without a line break before its end has no separate content line, so it is passed
    // over.
    if (firstBreak < 0 || firstBreak >= end) continue;
    const bool fenced = pasteIsFenceLine(QStringView(text).sliced(start, firstBreak - start));
    if (fenced) {
      // In "```\nab\n```" the first break is at 3 and the last at 6. The line after 6 is a fence,
      // so the end becomes 6 and positions 4 to 6 count as code. Without a closing fence the end
      // of the block stands.
      const qsizetype lastBreak = text.lastIndexOf(u'\n', end - 1);
      if (lastBreak > firstBreak && pasteIsFenceLine(QStringView(text).sliced(lastBreak + 1, end - lastBreak - 1)))
        end = lastBreak;
    }
    // The opening fence line is not code, but an unfenced block is code from its first unit. Both
    // bounds are inclusive, so a caret at the end of the last content line still pastes into the
    // block.
    const qsizetype from = fenced ? firstBreak + 1 : start;
    if (offset >= from && offset <= end) return PasteTarget::code;
  }
  return PasteTarget::text;
}

// Picks where a paste goes when time has passed since it was asked for. With an unchanged text the
// remembered selection wins: if 1 to 2 was selected in "abc" and the caret has since gone to 3,
// the paste still replaces 1 to 2. After a text change those offsets mean nothing, so the current
// selection is used, and without a valid one the end of the text.
TextRange pasteRange(const EditorTextValue &current, const EditorTextValue &remembered) {
  const auto valid = [](const EditorTextValue &v) {
    return v.selection.isValid() && v.selection.end() <= v.text.size();
  };
  if (remembered.text == current.text && valid(remembered))
    return {remembered.selection.start(), remembered.selection.end()};
  if (valid(current)) return {current.selection.start(), current.selection.end()};
  return {current.text.size(), current.text.size()};
}

QStringList clipboardImageFiles(const QStringList &paths) {
  QStringList images;
  for (const QString &path : paths) {
    // Goes by the name alone and opens no file: "A.PNG" is kept, and a path without a dot is left
    // out.
    const qsizetype dot = path.lastIndexOf(u'.');
    if (dot < 0) continue;
    if (isImageExtension(path.sliced(dot + 1).toLower())) images.append(path);
  }
  return images;
}

// The core and the adding object are held by reference and must outlive this object.
NotePaste::NotePaste(NoteEditorCore &core, MediaAdding &adding, std::shared_ptr<AddingToasts> toasts,
                     NotePastePorts ports)
    : m_core(core), m_adding(adding), m_toasts(std::move(toasts)), m_ports(std::move(ports)) {}

// Waiting coroutines hold their own share of the flag, so they can still read it when this object
// is gone.
NotePaste::~NotePaste() { *m_alive = false; }

void NotePaste::setPorts(NotePastePorts ports) { m_ports = std::move(ports); }

// Reads members, so after a wait it may be called only once the local copy of the flag has been
// found true. Without a `shown` port the note counts as shown.
bool NotePaste::shown() const { return *m_alive && m_core.isAlive() && (!m_ports.shown || m_ports.shown()); }

markdown::ParsedNotePtr NotePaste::parsed(const QString &text) const {
  // The port's parser is preferred. The own cache is built on first use, so a note with such a
  // port does not pay for it.
  if (m_ports.parse) return m_ports.parse(text);
  if (!m_parseCache) m_parseCache = std::make_unique<NotePasteParseCache>();
  return m_parseCache->cache.parse(text);
}

// Applies no length limit; the paste routes test that beforehand.
void NotePaste::insertPlainText(const QString &text, SelectionCause, const EditorTextValue &remembered) {
  if (!m_core.isEditable() || !shown()) return;
  const TextRange range = pasteRange(m_core.value(), remembered);
  // The caret is worked out from the normalised text, since that is what goes in: 4 units at 2 to
  // 5 put it at 6.
  const QString inserted = normalisedPastedText(text);
  m_core.commitEdit(range.start, range.end, inserted, EditorSelection::caret(range.start + inserted.size()));
}

void NotePaste::showRefusal(const QString &message) {
  ToastConfig toast;
  toast.message = message;
  toast.icon = iconAlertCircle();
  if (m_toasts) m_toasts->show(toast);
}

void NotePaste::refuseTooLong() {
  // The English locale fixes the digit grouping to suit the English sentence, whatever the
  // system's language.
  showRefusal(u"That is too much text to paste at once (the limit is "_s +
              QLocale(QLocale::English).toString(FieldClipboard::kMaxPasteLength) + u" characters)"_s);
}

QCoro::Task<void> NotePaste::pastePlainText(SelectionCause cause) {
  if (!m_core.isEditable() || !m_ports.channel) co_return;
  const EditorTextValue remembered = m_core.value();
  std::optional<QString> text;
  try {
    // If reading throws, the failure is logged and `text` stays empty, so nothing is inserted.
    text = m_ports.channel->plainText();
  } catch (const std::exception &e) {
    logFailure(u"while capturing text for paste: "_s, e);
  }
  if (!shown()) co_return;
  if (isPastTheLimit(text)) {
    refuseTooLong();
    co_return;
  }
  if (const std::optional<QString> plain = pastePlainForm(text)) insertPlainText(*plain, cause, remembered);
}

// Returns the route that was taken. The order of the steps is the ranking of the clipboard's
// flavours, so moving one changes what wins when several are present.
QCoro::Task<PasteRoute> NotePaste::paste(SelectionCause cause) {
  if (!m_core.isEditable() || !m_ports.channel) co_return PasteRoute::none;
  const std::shared_ptr<bool> alive = m_alive;
  // Taken before the first wait, so that a selection lost or moved while the clipboard is read
  // does not shift the paste.
  const EditorTextValue remembered = m_core.value();
  const bool markdown = m_core.pane().markdownInNotes;
  RichClipboardChannel &channel = *m_ports.channel;
  const ClipboardPayload payload = readRichClipboard(channel);
  // Read before the first wait, as another program may replace the clipboard later. Without
  // markdown the text comes from the channel's plain reading and not from the payload.
  const std::optional<QString> plainRead = markdown ? std::nullopt : channel.plainText();
  const QStringList imageFiles = clipboardImageFiles(payload.files);
  const std::optional<QString> textToPaste = markdown ? payload.text : plainRead;

  QFuture<std::optional<RichClipboard>> reading = readPrivateFlavour(payload);
  std::optional<RichClipboard> own = co_await reading;
  if (!*alive || !shown()) co_return PasteRoute::none;
  if (own) {
    co_await pasteRich(std::move(*own), remembered);
    co_return PasteRoute::rich;
  }

  std::optional<PasteContent> document;
  // Notes without markdown skip the conversion. `rich` is then false, which leaves them the
  // bitmap, the image files and plain text.
  if (markdown) {
    QFuture<PasteContent> interpreting = interpretPayload(payload);
    document = co_await interpreting;
    if (!*alive || !shown()) co_return PasteRoute::none;
  }
  const bool rich = document && document->kind != PasteKind::text && document->kind != PasteKind::nothing;
  // Visible text puts the document ahead of a bitmap, so copied writing is not pasted as a picture
  // of itself.
  if (rich && hasVisibleText(document->body)) {
    pasteBlocks(document->body, cause, payload.resources, payload.files, textToPaste, remembered);
    co_return PasteRoute::blocks;
  }

  // The text is read once more, and the bitmap counts only if it still matches what was read at
  // the start. A bitmap without text passes, as both readings are then empty.
  if (payload.image && !payload.image->isEmpty() && channel.plainText() == textToPaste) {
    const bool added = co_await pasteBitmap(*payload.image);
    if (!*alive) co_return PasteRoute::none;
    if (added) co_return PasteRoute::image;
    // The image was not added, so the paste goes on to the flavours below, provided the note is
    // still shown.
    if (!shown()) co_return PasteRoute::none;
  }

  if (!imageFiles.isEmpty() && shown()) {
    // When the adding cannot begin, the files are not added, but the route still counts as taken
    // and their names do not end up as text.
    if (m_adding.beginAdding(AddingKind::images)) {
      QList<PickedFile> files;
      for (const QString &path : imageFiles) files.append(PickedFile{path, std::nullopt, std::nullopt, std::nullopt});
      co_await m_adding.addImages(std::move(files));
      if (!*alive) co_return PasteRoute::imageFiles;
      m_adding.endAdding(AddingKind::images);
    }
    co_return PasteRoute::imageFiles;
  }

  // Waits until here because its images may be mere addresses to fetch, while a bitmap or file has
  // its data at hand.
  if (rich && !document->body.images.isEmpty()) {
    pasteBlocks(document->body, cause, payload.resources, payload.files, textToPaste, remembered);
    co_return PasteRoute::blocks;
  }

  const std::optional<QString> plain = pastePlainForm(textToPaste);
  if (!shown()) co_return PasteRoute::none;
  if (!plain) {
    // Too much text gets a message; a clipboard with no text at all ends silently.
    if (isPastTheLimit(textToPaste) || payload.tooLong) refuseTooLong();
    co_return PasteRoute::none;
  }
  if (document && document->kind == PasteKind::text) {
    pasteBlocks(document->body, cause, payload.resources, payload.files, textToPaste, remembered);
    co_return PasteRoute::blocks;
  }
  insertPlainText(*plain, cause, remembered);
  co_return PasteRoute::text;
}

// True when the paste ends here: the image was added, or another image is still being added.
QCoro::Task<bool> NotePaste::pasteBitmap(QByteArray bytes) {
  // From here on, endAdding() must be reached while this object lives, which is why exceptions are
  // caught below. The early returns skip it because the object is gone by then.
  if (!m_adding.beginAdding(AddingKind::images)) co_return true;
  const std::shared_ptr<bool> alive = m_alive;
  const QString name = PastedImage{}.name;
  bool done = false;
  QString failure;
  try {
    ImageHeaderResult header = co_await readImageHeader(bytes, imageMimeForName(name));
    if (!*alive) co_return true;
    if (const ImageRejection *rejection = std::get_if<ImageRejection>(&header)) {
      // A rejected image sets no failure, so there is no second message, and false lets paste()
      // try the other flavours.
      showRefusal(imageRefusalMessage(ImageRefusal{name, *rejection}));
    } else if (AttachmentStore *store = m_ports.store; store && shown()) {
      const PreparedImage image = std::get<PreparedImage>(std::move(header));
      (void)co_await store->saveBytes(image.bytes);
      if (!*alive) co_return true;
      // Goes in once its bytes are saved and before the slower processing, so the picture has its
      // place at once. replaceImage() below needs this same attachment to find it again.
      m_adding.insertMediaAtCaret({image.templateAttachment});
      std::optional<Attachment> final;
      const ImageIntakeResult processed = co_await image.process(*store);
      if (const Attachment *a = std::get_if<Attachment>(&processed)) final = *a;
      // When processing yields no attachment, the image is stored as it came, so `final` is set
      // before it is used.
      if (!final) final = co_await image.storeAsIs(*store);
      if (!*alive) co_return true;
      m_adding.replaceImage(image.templateAttachment, *final);
      done = true;
    } else {
      failure = u"no attachment store"_s;
    }
  } catch (const std::exception &e) {
    failure = QString::fromUtf8(e.what());
  }
  if (!*alive) co_return true;
  if (!failure.isEmpty()) {
    logFailure(u"while adding a pasted image: "_s, failure);
    ToastConfig toast;
    toast.message = u"Could not add that image"_s;
    toast.icon = iconAlertCircle();
    toast.error = true;
    if (m_toasts) m_toasts->show(toast);
  }
  m_adding.endAdding(AddingKind::images);
  co_return done;
}

void NotePaste::pasteBlocks(const ConvertedBody &document, SelectionCause, const QHash<QString, HtmlResource> &resources,
                            const QStringList &allowedFiles, const std::optional<QString> &plainText,
                            const EditorTextValue &remembered) {
  if (!m_core.isEditable() || !shown()) return;
  const EditorTextValue current = m_core.value();
  const TextRange range = pasteRange(current, remembered);
  // The start of the replaced range decides the target, even when the selection runs on into
  // another block.
  const PasteTarget target = pasteTargetAt(*parsed(current.text), range.start);
  const std::optional<QString> plain = pastePlainForm(plainText);
  const PasteEdit edit = planPaste(plain, current.text, document, range.start, range.end, target);
  QList<std::pair<ImageRef, Attachment>> pairs;
  QList<Attachment> provisional;
  for (const PlacedImage &placed : edit.images) {
    const Attachment image = pasteProvisionalImage(placed.offset, placed.image);
    provisional.append(image);
    // The placed offset counts within the inserted text, which is what replaceRich() takes. For
    // later swaps it must count within the note: 3 in an edit starting at 20 becomes 23.
    pairs.append({placed.image, image.withOffset(edit.start + placed.offset)});
  }
  const qsizetype before = current.text.size();
  m_core.replaceRich(edit.start, edit.end, edit.text, {}, provisional);
  const QString after = m_core.value().text;
  // Not awaited: it works on while this method returns, on lists of its own.
  if (!pairs.isEmpty()) (void)resolvePastedImages(std::move(pairs), resources, allowedFiles);

  const QString plainText2 = plainText ? normaliseLineEnds(*plainText).remove(kAttachmentChar) : QString();
  // An offer makes sense only in ordinary text, with visible plain text that differs from what the
  // document already put there.
  if (target != PasteTarget::text || text::isBlank(plainText2) || plainText2 == pasteDocumentPlain(document)) return;
  PendingPaste offer;
  // The new end follows from the growth of the whole note: when 5 to 8 is replaced by 10 units,
  // the note grows by 7 and the end moves from 8 to 15.
  offer.range = {edit.start, edit.end + (after.size() - before)};
  offer.text = after;
  // The edit may begin before the selection. With an edit from 4 and a selection from 6, the 2
  // units between were replaced as well, so they are put back in front of the plain text.
  offer.plain = current.text.mid(edit.start, range.start - edit.start) + plain.value_or(QString());
  m_choice = offer;
  m_choiceOpen = true;
  // Goes up even when this offer replaces one that was still open, where the open flag alone would
  // show no change.
  ++m_choiceSerial;
  if (m_ports.choiceChanged) m_ports.choiceChanged();
}

// Gives provisional images their bytes, one after the other. The parameters are taken by value
// because the caller has returned long before the last image is done.
QCoro::Task<void> NotePaste::resolvePastedImages(QList<std::pair<ImageRef, Attachment>> pairs,
                                                 QHash<QString, HtmlResource> resources, QStringList allowedFiles) {
  const std::shared_ptr<bool> alive = m_alive;
  PastedImageFetcher &fetcher = m_ports.fetcher ? *m_ports.fetcher : PastedImageFetcher::instance();
  // Every request starts at once; the answers are taken in order.
  std::vector<std::optional<QCoro::Task<std::optional<FetchedImage>>>> requests;
  // `ready` and `requests` run parallel to `pairs`, so every branch below appends to both. An
  // image with neither bytes nor an address leaves both slots empty and ends up without bytes.
  QList<std::optional<FetchedImage>> ready;
  for (const auto &[ref, provisional] : pairs) {
    // Inline bytes come first, then resources from the clipboard, and the fetcher last, so nothing
    // is requested that is already here.
    if (ref.bytes && !ref.bytes->isEmpty()) {
      ready.append(FetchedImage{*ref.bytes, ref.mime.value_or(u"image/png"_s)});
      requests.emplace_back();
      continue;
    }
    const QString url = provisional.image() && provisional.image()->src ? *provisional.image()->src : QString();
    if (const auto resource = resources.constFind(url); !url.isEmpty() && resource != resources.cend()) {
      ready.append(FetchedImage{resource->bytes, resource->mime});
      requests.emplace_back();
      continue;
    }
    ready.append(std::nullopt);
    requests.emplace_back();
    if (!url.isEmpty()) requests.back().emplace(pasteFetch(fetcher, url, allowedFiles));
  }
  bool refused = false;
  for (qsizetype i = 0; i < pairs.size(); ++i) {
    const Attachment provisional = pairs[i].second;
    std::optional<FetchedImage> fetched = ready[i];
    if (!fetched && requests[size_t(i)]) {
      QCoro::Task<std::optional<FetchedImage>> request = std::move(*requests[size_t(i)]);
      fetched = co_await request;
    }
    if (!*alive) co_return;
    // Inside the loop, so a failure with one image is logged and the next one still gets its turn.
    try {
      std::optional<PreparedImage> prepared;
      if (fetched && !fetched->bytes.isEmpty()) {
        ImageHeaderResult header = co_await readImageHeader(fetched->bytes, fetched->mime);
        if (!*alive) co_return;
        if (PreparedImage *p = std::get_if<PreparedImage>(&header)) prepared = std::move(*p);
        // The image keeps its place and address; the person learns why it shows no picture.
        if (const ImageRejection *rejection = std::get_if<ImageRejection>(&header); rejection && !refused) {
          refused = true;
          showRefusal(imageRefusalMessage(ImageRefusal{PastedImage{}.name, *rejection}));
        }
      }
      AttachmentStore *store = m_ports.store;
      if (!prepared || !store) {
        m_adding.replaceImage(provisional, pasteWithoutBytes(provisional));
        continue;
      }
      const Attachment &from = prepared->templateAttachment;
      ImageAttachment details = from.image() ? *from.image() : ImageAttachment{};
      // The width chosen in the note belongs to the place, not to the file, so it is carried over
      // from the provisional image.
      details.widthFactor = provisional.image() ? provisional.image()->widthFactor : 1.0;
      details.preparing = true;
      details.pendingBytes = prepared->bytes;
      // The bytes are now at hand and about to be saved, so the image no longer depends on its
      // address.
      details.src.reset();
      // Takes the hash, type and size of the real image but keeps the provisional key and offset,
      // so it remains the same attachment of the note.
      const Attachment intermediate(provisional.offset(), from.hash(), provisional.key(), from.mime(), from.bytes(),
                                    std::nullopt, details);
      (void)co_await store->saveBytes(prepared->bytes);
      if (!*alive) co_return;
      m_adding.replaceImage(provisional, intermediate);
      PreparedImage keyed = *prepared;
      // Processing starts from the attachment that is now in the note, not from the template with
      // a key of its own.
      keyed.templateAttachment = intermediate;
      std::optional<Attachment> final;
      const ImageIntakeResult processed = co_await keyed.process(*store);
      if (const Attachment *a = std::get_if<Attachment>(&processed)) final = *a;
      if (!final) final = co_await keyed.storeAsIs(*store);
      if (!*alive) co_return;
      // Swapped by the intermediate image, since that one has taken the provisional one's place.
      m_adding.replaceImage(intermediate, final->withWidthFactor(details.widthFactor));
    } catch (const std::exception &e) {
      logFailure(u"while preparing a pasted image: "_s, e);
    }
  }
}

// Brings a linked image into the note through the same steps as a pasted one. Images without an
// address are left alone.
void NotePaste::importLinkedImage(const Attachment &image) {
  const ImageAttachment *details = image.image();
  if (!m_core.isEditable() || !details || !details->src) return;
  ImageRef ref;
  ref.url = *details->src;
  const Attachment copy = image.withPreparing(true, std::nullopt);
  // The copy marked as preparing is what the note holds from now on, so the copy and not `image`
  // is handed on for the later swaps.
  m_adding.replaceImage(image, copy);
  (void)resolvePastedImages({{ref, copy}}, {}, {});
}

QCoro::Task<void> NotePaste::pasteRich(RichClipboard content, EditorTextValue remembered) {
  const std::shared_ptr<bool> alive = m_alive;
  const bool markdown = m_core.pane().markdownInNotes;
  // A copy that does not say which mode it was written in is taken as it is.
  if (content.markdown && *content.markdown != markdown) {
    // The copy was written in the other mode: its text, formats and placeholders follow this one.
    const ConvertedNoteBody converted = convertNoteBody(content.body, content.formats, markdown);
    QList<ClipboardImage> images;
    for (ClipboardImage image : std::as_const(content.images)) {
      // The map leads from old to new offsets. An image whose placeholder did not survive the
      // conversion has no place left and is dropped.
      if (!converted.offsets.contains(image.offset)) continue;
      image.offset = converted.offsets.value(image.offset);
      images.append(image);
    }
    QList<ClipboardAttachment> attachments;
    for (const ClipboardAttachment &copied : std::as_const(content.attachments)) {
      const qsizetype at = copied.attachment.offset();
      if (!converted.offsets.contains(at)) continue;
      attachments.append({copied.attachment.withOffset(converted.offsets.value(at)), copied.bytes});
    }
    content.body = converted.text;
    content.formats = converted.formats;
    content.images = images;
    content.attachments = attachments;
    content.markdown = markdown;
  }
  // Works out the range when it is called, not when the paste began, because storing the
  // attachments takes time in which the note may change. Returns false if the note can no longer
  // take the text.
  const auto insert = [this, &remembered](const RichFragment &fragment) {
    if (!m_core.isEditable() || !shown()) return false;
    const TextRange range = pasteRange(m_core.value(), remembered);
    m_core.replaceRich(range.start, range.end, fragment.text, fragment.spans, fragment.attachments);
    return true;
  };
  if (content.images.isEmpty() && content.attachments.isEmpty()) {
    insert(RichFragment{content.body, content.formats, {}});
    co_return;
  }
  // Pictures and attachments need a store and a free turn at adding; without either, nothing is
  // inserted.
  if (!m_ports.store || !m_adding.beginAdding(AddingKind::images)) co_return;
  const bool withAttachments = !content.attachments.isEmpty();
  std::shared_ptr<AddingProgress> progress =
      m_toasts->progress(withAttachments ? u"Pasting with attachments\u2026"_s : u"Pasting with images\u2026"_s);
  // The fallback is 25 MiB: 25 x 1,048,576 = 26,214,400 bytes.
  const qint64 limit = m_ports.sizeLimit ? m_ports.sizeLimit() : qint64(26'214'400);
  const std::optional<RichFragment> fragment = co_await noteclip::storePasted(content, *m_ports.store, limit);
  if (!*alive) {
    // The progress toast is held by this coroutine, so it can be closed even though the object is
    // gone.
    progress->dismiss();
    co_return;
  }
  if (!shown()) {
    // Leaving the note is no failure, so the toast goes without a message.
    progress->dismiss();
  } else if (!fragment) {
    progress->fail(withAttachments ? u"Could not paste one of those attachments"_s
                                   : u"Could not paste one of those images"_s,
                   kAddingReportDuration);
  } else if (insert(*fragment)) {
    progress->update(withAttachments ? u"Pasted with attachments"_s : u"Pasted with images"_s, std::nullopt,
                     std::nullopt);
  } else {
    progress->fail(u"Could not paste that selection"_s, kAddingReportDuration);
  }
  m_adding.endAdding(AddingKind::images);
}

void NotePaste::dropChoice() {
  // Does nothing without an offer, so the listener is not told of a change that did not happen.
  if (!m_choice && !m_choiceOpen) return;
  m_choice.reset();
  m_choiceOpen = false;
  if (m_ports.choiceChanged) m_ports.choiceChanged();
}

// Closes the card but keeps the offer itself, so plainInstead() still works until the text
// changes.
void NotePaste::keepFormatting() {
  if (!m_choiceOpen) return;
  m_choiceOpen = false;
  if (m_ports.choiceChanged) m_ports.choiceChanged();
}

void NotePaste::plainInstead() {
  if (!m_choice) return;
  // A copy, because the edit below changes the text and may drop the stored offer while it is
  // still in use.
  const PendingPaste offer = *m_choice;
  EditorTextValue at = m_core.value();
  const qsizetype start = std::min(offer.range.start, offer.range.end);
  const qsizetype end = std::max(offer.range.start, offer.range.end);
  // `at` carries the current text, so pasteRange() accepts it as remembered and replaces the
  // pasted stretch instead of the person's selection.
  at.selection = EditorSelection::range(start, end);
  insertPlainText(offer.plain, SelectionCause::toolbar, at);
  // The text change ends the offer; an unchanged text still closes the card.
  textChanged(m_core.value().text);
  keepFormatting();
}

void NotePaste::textChanged(const QString &text) {
  // The offer's range fits one exact text. The owner has to report each text change here, or
  // plainInstead() would replace the wrong stretch; a report of the same text keeps the offer.
  if (m_choice && text != m_choice->text) dropChoice();
}

}  // namespace tuvo
