/*
 * Connects clipboard work between the note's text field, its core and the paste offer shown beside
 * pasted text. Keys and menu entries end in the same few calls: rich copies and pastes run as
 * coroutines, while plain-text copies finish at once. Since the editor can go away while a
 * coroutine waits, it checks a guarded pointer before touching members again. A finished paste may
 * leave an offer with a serial number; the flash, the range mark and the options chip each
 * remember the serial they were made for, so a newer paste replaces them. Each build of the body
 * has to call afterBuild, which ends or repositions the offer.
 */
#include "editor/note/views/note_clipboard_view.h"

#include "core/text/attachment_char.h"
#include "editor/field/field_clipboard.h"
#include "editor/field/views/editor_text_field.h"
#include "editor/field/views/flash_highlight.h"
#include "editor/field/views/paste_options.h"
#include "editor/note/checklist_taps.h"
#include "editor/note/media_adding.h"
#include "editor/note/note_editor_core.h"
#include "editor/note/views/note_editor.h"
#include "platform/desktop/key_combo.h"
#include "platform/desktop/shortcut_settings.h"
#include "platform/rich_clipboard_channel.h"
#include "kit/icon_set.h"
#include "kit/views/toast_view.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

using markdown::EditorSelection;
using markdown::TextRange;

// Which of a list of sorted edges x falls between; none outside them.
std::optional<qsizetype> clipIntervalIndex(const QList<double> &edges, double x) {
  // Intervals are half-open. With edges 0, 10, 30 an x of 10 gives index 1, and an x of 30 gives
  // none. Fewer than two edges enclose nothing.
  if (edges.size() < 2 || x < edges.first() || x >= edges.last()) return std::nullopt;
  for (qsizetype j = 0; j + 1 < edges.size(); ++j) {
    if (edges[j] <= x && x < edges[j + 1]) return j;
  }
  return std::nullopt;
}

std::optional<LinkMatch> clipLinkUnder(const QList<LinkMatch> &links, EditorSelection s) {
  if (!s.isValid()) return std::nullopt;
  for (const LinkMatch &link : links) {
    // A caret at the end of a link is not on it, while a selection may reach that end. For a link
    // over [5, 9), carets 5 to 8 count and so does the selection [5, 9], but caret 9 does not.
    const bool under = s.isCollapsed() ? link.start <= s.start() && s.start() < link.end
                                       : link.start <= s.start() && s.end() <= link.end;
    if (under) return link;
  }
  return std::nullopt;
}

// The plain text of part of a note as the rich copy's plain flavour writes it: each
// attachment placeholder as its word, glyph lists as markdown.
QString clipPlainCopy(const QString &text, const QList<Attachment> &attachments, qsizetype start, bool markdownOn) {
  RichClipboard words;
  words.body = text;
  words.markdown = markdownOn;
  for (const Attachment &a : attachments) {
    // Attachment offsets count from the start of the note, the copied text from `start`: an
    // attachment at 12 in a copy starting at 10 sits at 2. Those outside the part, or no longer on
    // a placeholder character, are skipped.
    const qsizetype at = a.offset() - start;
    if (at < 0 || at >= text.size() || text[at] != QChar(kAttachmentChar)) continue;
    if (a.image() && !a.image()->src) words.images.append({at, {}, a.mime(), 0, 0, 1.0});
    else if (!a.image()) words.attachments.append({a.withOffset(at), {}});
  }
  return glyphListsToMarkdown(words.toPlainText());
}

}  // namespace

NoteClipboardView::NoteClipboardView(Parts parts) : m_parts(std::move(parts)) {
  // The port callbacks hold this guarded pointer because a paste may still ask for the limit or a
  // toast place after the editor is gone. The limit then falls back to the value read from the
  // context here.
  QPointer<NoteEditor> shown(m_parts.editor);
  const NoteEditorContext &context = m_parts.editor->context();
  NotePastePorts ports;
  ports.channel = context.richClipboard;
  ports.store = context.attachmentStore;
  ports.sizeLimit = [shown, fallback = context.attachmentSizeLimit] {
    const NoteEditor *e = shown.data();
    return e ? e->attachmentLimit() : fallback;
  };
  ports.shown = [shown] { return !shown.isNull(); };
  ports.parse = m_parts.parse;
  ports.choiceChanged = [this] { choiceChanged(); };
  m_paste = std::make_unique<NotePaste>(*m_parts.core, *m_parts.adding, toastCenterToasts([shown] {
                                          NoteEditor *e = shown.data();
                                          return e ? toastCenterFor(e) : nullptr;
                                        }),
                                        std::move(ports));
  m_parts.field->setContextMenuBuilder([this](QPointF anchor) { return contextMenu(anchor); });
  connect(m_parts.field, &EditorTextField::contextMenuOpened, this, [this] { ++m_openMenus; });
  // Clamped at zero, so a close without a counted open cannot push the count negative and upset
  // later checks for an open menu.
  connect(m_parts.field, &EditorTextField::contextMenuClosed, this, [this] { m_openMenus = std::max(0, m_openMenus - 1); });
}

NoteClipboardView::~NoteClipboardView() {
  // The field must still be alive here. Its menu builder captures `this`, so it is cleared to keep
  // the field from calling into a destroyed view. The highlight is held only by a guarded pointer
  // and has to be deleted by hand; deleting null does nothing.
  m_options.reset();
  delete m_highlight.data();
  m_parts.field->setContextMenuBuilder({});
}

// Decides whether a copy takes the rich path. With markdown on, a non-empty selection inside the
// text is enough; otherwise it must hold an attachment. For the selection [3, 7) an attachment at
// 3 counts, one at 7 does not.
bool NoteClipboardView::richSelection() const {
  const markdown::EditorTextValue &value = m_parts.core->value();
  const EditorSelection s = value.selection;
  if (!s.isValid() || s.isCollapsed() || s.end() > value.text.size()) return false;
  if (m_parts.core->pane().markdownInNotes) return true;
  const QList<Attachment> &attachments = m_parts.core->attachments();
  return std::any_of(attachments.cbegin(), attachments.cend(),
                     [&](const Attachment &a) { return a.offset() >= s.start() && a.offset() < s.end(); });
}

std::optional<QString> NoteClipboardView::pastePlainShortcut() const {
  const NoteEditorContext &context = m_parts.editor->context();
  // Without a binding function the default combination applies. A binding function that returns
  // none means the action has no shortcut, so no label is shown either.
  const std::optional<KeyCombo> combo = context.shortcutBinding
                                            ? context.shortcutBinding(ShortcutAction::pasteAsPlainText)
                                            : std::optional<KeyCombo>(ShortcutSettings::defaultFor(ShortcutAction::pasteAsPlainText));
  if (!combo) return std::nullopt;
  return pasteShortcutLabel(combo->label());
}

bool NoteClipboardView::handleKey(QKeyEvent &event) {
  const NoteEditorContext &context = m_parts.editor->context();
  const bool rich = context.richClipboard && context.attachmentStore;
  // Returning false leaves the key to the caller. That happens when the rich channel or the
  // attachment store is missing, when the selection has nothing rich in it, and for cuts and
  // pastes in a note that cannot be edited.
  if (!rich) return false;
  const bool cut = event.matches(QKeySequence::Cut);
  if (cut || event.matches(QKeySequence::Copy)) {
    if (!richSelection() || (cut && !m_parts.core->isEditable())) return false;
    const EditorSelection s = m_parts.core->value().selection;
    copyRich(s.start(), s.end(), cut);
    return true;
  }
  if (event.matches(QKeySequence::Paste)) {
    if (!m_parts.core->isEditable()) return false;
    paste(SelectionCause::keyboard);
    return true;
  }
  const std::optional<KeyCombo> plain = context.shortcutBinding
                                            ? context.shortcutBinding(ShortcutAction::pasteAsPlainText)
                                            : std::optional<KeyCombo>(ShortcutSettings::defaultFor(ShortcutAction::pasteAsPlainText));
  if (plain && plain->matches(event) && m_parts.core->isEditable()) {
    pastePlainText(SelectionCause::keyboard);
    return true;
  }
  return false;
}

// The task is dropped on purpose: a QCoro task starts at once and keeps running after its handle
// is destroyed.
void NoteClipboardView::paste(SelectionCause cause) { (void)runPaste(false, cause); }

void NoteClipboardView::pastePlainText(SelectionCause cause) {
  closeMenu();
  (void)runPaste(true, cause);
}

QCoro::Task<void> NoteClipboardView::runPaste(bool plain, SelectionCause cause) {
  // Lives in the coroutine's frame, so it can still be read after the wait even when the editor,
  // and members reached through it, are gone.
  QPointer<NoteEditor> editor(m_parts.editor);
  NotePaste &paste = *m_paste;
  if (plain) {
    co_await paste.pastePlainText(cause);
  } else {
    co_await paste.paste(cause);
  }
  if (!editor) co_return;
  m_parts.refresh();
  m_parts.field->setFocus(Qt::OtherFocusReason);
  // The text arrived through the note, not as the field's own edit: the caret it left at the
  // end of the paste is brought into view here, however long the paste was.
  m_parts.field->scheduleCaretReveal();
}

void NoteClipboardView::copyRich(qsizetype start, qsizetype end, bool cut) {
  const NoteEditorContext &context = m_parts.editor->context();
  if (!context.attachmentStore || !context.richClipboard) return;
  // One rich copy at a time.
  if (m_copying) return;
  // The text, spans, attachments and markdown setting are gathered into one snapshot now, so edits
  // made while the copy runs do not change what is copied.
  NoteEditorCore &core = *m_parts.core;
  (void)runRichCopy({core.value().text, core.formatSpans(), core.attachments(), core.pane().markdownInNotes}, start,
                    end, cut);
}

QCoro::Task<void> NoteClipboardView::runRichCopy(NoteClipSource note, qsizetype start, qsizetype end, bool cut) {
  QPointer<NoteEditor> editor(m_parts.editor);
  const NoteEditorContext &context = m_parts.editor->context();
  // Set before the first wait. As the coroutine starts running inside copyRich, a second call
  // already finds the flag up and returns.
  m_copying = true;
  const RichCopyOutcome outcome = co_await noteclip::copy(note, start, end, *context.attachmentStore, *context.richClipboard);
  NoteEditor *shown = editor.data();
  // Must come before any member is used, the copying flag included.
  if (!shown) co_return;
  m_copying = false;
  if (!outcome.toast.isEmpty()) {
    ToastConfig toast;
    toast.message = outcome.toast;
    toast.error = outcome.error;
    if (outcome.icon == RichCopyOutcome::Icon::alert) toast.icon = iconAlertCircle();
    if (outcome.icon == RichCopyOutcome::Icon::warning) toast.icon = iconWarning();
    showToast(shown, toast);
  }
  NoteEditorCore &core = *m_parts.core;
  // A cut takes the range out only while the note and its selection are as they were copied.
  const EditorSelection s = core.value().selection;
  // If the user typed or moved the selection during the copy, the clipboard keeps the copy but
  // nothing is removed, since the old offsets could now cover other text.
  if (cut && outcome.copied && core.isEditable() && core.value().text == note.text && s.start() == start &&
      s.end() == end) {
    core.replaceRich(start, end, {}, {}, {});
    m_parts.refresh();
  }
}

void NoteClipboardView::copyPlainText(TextRange range) {
  closeMenu();
  const QString &text = m_parts.core->value().text;
  // A range that is empty, reversed or outside the text means the whole note. The context menu
  // passes {-1, -1} for that when nothing is selected.
  const bool part = range.start >= 0 && range.start < range.end && range.end <= text.size();
  const qsizetype start = part ? range.start : 0;
  const QString copied = part ? text.mid(range.start, range.end - range.start) : text;
  if (copied.isEmpty()) return;
  QGuiApplication::clipboard()->setText(
      clipPlainCopy(copied, m_parts.core->attachments(), start, m_parts.core->pane().markdownInNotes));
  ToastConfig toast;
  toast.message = u"Copied as plain text"_s;
  showToast(m_parts.editor, toast);
}

void NoteClipboardView::closeMenu() { m_parts.field->hideToolbar(true); }

// Builds the entries from the state at this moment, but their actions run later. Cut and copy
// therefore read the selection again when chosen, and the guarded wrapper turns an entry into a
// no-op once this view is gone. An empty list means no entries, as over a table cell in an
// editable note.
QList<ContextMenuItem> NoteClipboardView::contextMenu(QPointF anchor) {
  using K = ContextMenuItem::Kind;
  NoteEditorCore &core = *m_parts.core;
  EditorTextField &field = *m_parts.field;
  const bool editable = core.isEditable();
  if (editable) {
    // A table's cell has its own menu.
    for (const TableGeometry &table : m_parts.editor->tableBounds()) {
      if (clipIntervalIndex(table.rowEdges, anchor.y()) && clipIntervalIndex(table.columnEdges, anchor.x())) return {};
    }
  }
  FieldClipboard &clipboard = field.fieldClipboard();
  // Refreshed first because the enabled checks below decide which entries exist.
  clipboard.refreshStatus();
  const EditorSelection s = core.value().selection;
  const bool selection = s.isValid() && !s.isCollapsed();
  QPointer<NoteClipboardView> self(this);
  const auto guarded = [self](std::function<void(NoteClipboardView &)> run) {
    return [self, run] {
      if (NoteClipboardView *alive = self.data()) run(*alive);
    };
  };

  QList<ContextMenuItem> cutCopy;
  if (clipboard.cutEnabled()) {
    cutCopy.append({K::cut, {}, guarded([](NoteClipboardView &v) {
                      if (v.richSelection()) {
                        const EditorSelection now = v.m_parts.core->value().selection;
                        v.copyRich(now.start(), now.end(), true);
                      } else {
                        v.m_parts.field->fieldClipboard().cutSelection(SelectionCause::toolbar);
                      }
                    })});
  }
  if (clipboard.copyEnabled()) {
    cutCopy.append({K::copy, {}, guarded([](NoteClipboardView &v) {
                      if (v.richSelection()) {
                        const EditorSelection now = v.m_parts.core->value().selection;
                        v.copyRich(now.start(), now.end(), false);
                      } else {
                        v.m_parts.field->fieldClipboard().copySelection(SelectionCause::toolbar);
                      }
                    })});
  }
  QList<ContextMenuItem> pastes;
  if (clipboard.pasteEnabled()) {
    pastes.append({K::paste, {}, guarded([](NoteClipboardView &v) { v.paste(SelectionCause::toolbar); })});
    pastes.append({K::custom, u"Paste plain text"_s,
                   guarded([](NoteClipboardView &v) { v.pastePlainText(SelectionCause::toolbar); })});
  }
  QList<ContextMenuItem> others;
  if (clipboard.selectAllEnabled()) {
    others.append({K::selectAll, {},
                   guarded([](NoteClipboardView &v) { v.m_parts.field->fieldClipboard().selectAll(SelectionCause::toolbar); })});
  }
  QList<ContextMenuItem> links;
  const std::optional<LinkMatch> linkUnder = clipLinkUnder(m_parts.links(s.start(), s.end()), s);
  for (const NoteEditorCore::LinkAction &action : core.linkMenuActions(linkUnder)) {
    links.append({K::custom, action.label, action.run});
  }
  QList<ContextMenuItem> plainCopy;
  if (!core.value().text.isEmpty()) {
    // Unlike cut and copy, this entry keeps the range that was selected when the menu was built.
    const TextRange range = selection ? TextRange{s.start(), s.end()} : TextRange{-1, -1};
    plainCopy.append({K::custom, u"Copy plain text"_s, guarded([range](NoteClipboardView &v) { v.copyPlainText(range); })});
  }

  QList<ContextMenuItem> items;
  // The groups are the same in the three cases and only their order differs: links lead when the
  // note is read-only or has just a caret, cut and copy lead when text is selected. Formatting is
  // offered only for a selection in an editable note.
  if (!editable) {
    items << links << cutCopy << pastes << others << plainCopy;
  } else if (!selection) {
    items << links << plainCopy << cutCopy << pastes << others;
  } else {
    // Closes the menu, changes the core, then refreshes, because the field shows the core's new
    // value only after the refresh.
    const auto format = [guarded](std::function<void(NoteEditorCore &)> run) {
      return guarded([run](NoteClipboardView &v) {
        v.closeMenu();
        run(*v.m_parts.core);
        v.m_parts.refresh();
      });
    };
    items << cutCopy << pastes << others << links << plainCopy;
    items.append({K::custom, u"Bold"_s, format([](NoteEditorCore &c) { c.toggleInlineFormat(NoteFormat::bold, true); })});
    items.append({K::custom, u"Italic"_s, format([](NoteEditorCore &c) { c.toggleInlineFormat(NoteFormat::italic, true); })});
    items.append({K::custom, u"Bulleted list"_s, format([](NoteEditorCore &c) { c.toggleBulletList(); })});
    items.append({K::custom, u"Checklist"_s, format([](NoteEditorCore &c) { c.toggleChecklist(); })});
  }
  return items;
}

void NoteClipboardView::choiceChanged() {
  // The offer can change several times under one serial, for example when its options close; the
  // range flashes only the first time.
  if (m_paste->choice() && m_paste->choiceSerial() != m_flashedSerial) {
    m_flashedSerial = m_paste->choiceSerial();
    const TextRange range = m_paste->choice()->range;
    m_parts.editor->flashRange({std::min(range.start, range.end), std::max(range.start, range.end)});
  }
  // The chip may be the one whose menu asked: it goes on the next turn of the loop.
  QMetaObject::invokeMethod(this, [this] { afterBuild(); }, Qt::QueuedConnection);
}

// The paste is told of the current text first, since that may end the offer. The highlight and the
// chip then read whatever choice is left.
void NoteClipboardView::afterBuild() {
  m_paste->textChanged(m_parts.core->value().text);
  syncHighlight();
  const std::optional<PendingPaste> &choice = m_paste->choice();
  std::optional<QRectF> caret;
  // The chip needs an open choice, while the highlight needs only a choice, so the mark can stay
  // after the chip is gone. Without a caret rectangle the chip is dropped, and a later build can
  // create it again.
  if (choice && m_paste->choiceOpen()) caret = m_parts.field->caretRectFor({choice->range.end, TextAffinity::Downstream});
  if (!caret || !m_parts.body) {
    m_options.reset();
    return;
  }
  const int serial = m_paste->choiceSerial();
  // A chip made for the same serial is reused and only gets new inputs, so a rebuild of the body
  // does not replace it.
  if (!m_options || m_optionsSerial != serial) {
    QPointer<NoteClipboardView> self(this);
    // A dismissal meant for an earlier offer leaves a newer one alone.
    m_options = std::make_unique<PasteOptionsOverlay>(m_parts.body, [self, serial] {
      NoteClipboardView *alive = self.data();
      if (!alive || alive->m_paste->choiceSerial() != serial) return;
      alive->m_paste->keepFormatting();
    });
    m_optionsSerial = serial;
  }
  QWidget *viewport = m_parts.field->viewport();
  // Goes from the field's content to its viewport, then to the body layer the chip sits on.
  // QWidget::mapTo needs the body to be an ancestor of the viewport.
  const QPointF topLeft = viewport->mapTo(m_parts.body, m_parts.field->toViewport(caret->topLeft()).toPoint());
  PasteOptionsOverlay::Inputs inputs;
  inputs.anchor = QRectF(topLeft, caret->size());
  QPointer<NoteClipboardView> self(this);
  inputs.keepFormatting = [self] {
    if (NoteClipboardView *alive = self.data()) alive->m_paste->keepFormatting();
  };
  inputs.plainInstead = [self] {
    NoteClipboardView *alive = self.data();
    if (!alive) return;
    alive->m_paste->plainInstead();
    // Swapping in the plain text goes through the paste object, not the field, so the field has to
    // be refreshed afterwards.
    alive->m_parts.refresh();
  };
  inputs.shortcut = pastePlainShortcut();
  m_options->set(std::move(inputs));
}

PastedRangeHighlight *NoteClipboardView::pastedHighlight() const { return m_highlight.data(); }

void NoteClipboardView::syncHighlight() {
  const std::optional<PendingPaste> &choice = m_paste->choice();
  if (!choice || !m_parts.body) {
    delete m_highlight.data();
    return;
  }
  const int serial = m_paste->choiceSerial();
  if (!m_highlight || m_highlightSerial != serial) {
    // Each paste marks its own range anew.
    delete m_highlight.data();
    EditorTextField *field = m_parts.field;
    // Ordered once here, as the pasted range may run backwards. The range and text are copied into
    // the callback, so it does not depend on the choice still existing.
    const TextRange range{std::min(choice->range.start, choice->range.end),
                          std::max(choice->range.start, choice->range.end)};
    m_highlight = new PastedRangeHighlight(
        *field, [field, range, text = choice->text] { return flashBandRect(*field, range, text); });
    m_highlightSerial = serial;
  }
  m_highlight->follow();
}

void NoteClipboardView::offerPasteAfterTap() {
  // Queued so that the tap is handled to its end first; the caret, the menu count and the
  // clipboard are read only then. Qt drops the call if this view is destroyed before it runs.
  QMetaObject::invokeMethod(this, [this] { pasteBarAfterTap(); }, Qt::QueuedConnection);
}

// Does nothing if a menu is open, the note is read-only or hidden, text is selected, or the
// clipboard has no text.
void NoteClipboardView::pasteBarAfterTap() {
  if (m_openMenus > 0 || !m_parts.core->isEditable() || !m_parts.editor->isVisible()) return;
  const EditorSelection s = m_parts.core->value().selection;
  if (!s.isValid() || !s.isCollapsed()) return;
  if (QGuiApplication::clipboard()->text().isEmpty()) return;
  m_parts.field->showToolbar();
}

}  // namespace tuvo
