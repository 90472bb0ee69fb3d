/*
 * Keeps the text, selection, formats and attachments in step between the editor and the store. A
 * new value goes through setValue and onTextChanged; when its text differs, textChanged moves
 * formats and attachments along, recalculates, rebuilds the view and reports to the store. If the
 * store has moved on since the last report, report sends a three-way merge, and reconcile later
 * brings the store's text into the editor. A blank line added for typing is held back from the
 * store until an edit reaches it. start has to run first, and deferred work checks m_alive, which
 * dispose turns false.
 */
#include "editor/note/note_editor_core.h"

#include "calc/notes/calc_line_outcome.h"
#include "core/spare_storage.h"
#include "core/text/changed_range.h"
#include "core/text/text.h"
#include "core/time/clock.h"
#include "editor/field/link_editor_panel.h"
#include "editor/field/slash_command_menu.h"
#include "editor/markdown/markdown_parse_cache.h"
#include "editor/note/find_in_note_state.h"
#include "model/edit_range.h"
#include "model/text_diff.h"

namespace tuvo {
namespace {

// A caret or range end through one side's end table of a three-way merge.
qsizetype mapEnd(const std::vector<qint32> &table, qsizetype end) {
  // The table is indexed by the last character before the end, so an end at 3 reads entry 2. An
  // end at 0 has no such character and stays 0, and one beyond the table takes its last entry.
  const qsizetype i = std::min<qsizetype>(end, qsizetype(table.size())) - 1;
  return i < 0 ? 0 : table[size_t(i)];
}

// The trailing divider line that preparing for typing takes off, trimmed.
std::optional<QString> trailingDivider(const QString &text) {
  const QStringList lines = text.split(u'\n');
  for (qsizetype i = lines.size() - 1; i >= 0; --i) {
    // Blank lines at the end are passed over, and the first other line from the bottom decides: a
    // divider with text below it gives nothing.
    if (text::isBlank(lines[i])) continue;
    if (isDividerLine(lines[i])) return text::trim(lines[i]);
    return std::nullopt;
  }
  return std::nullopt;
}

// Matches the title alone or with a line break after it, so "New Notes" does not count.
bool isPlaceholderTitleText(const QString &text) {
  return text == u"New Note" || text.startsWith(u"New Note\n");
}

}  // namespace

NoteEditorCore::NoteEditorCore(NoteEditorPane pane, NoteEditorView &view, EditorTasks &tasks,
                               NoteEditorServices services)
    : m_pane(std::move(pane)), m_view(view), m_tasks(tasks), m_services(std::move(services)),
      m_calc(std::make_shared<CalcDocumentResult>()) {}

NoteEditorCore::~NoteEditorCore() { dispose(); }

ParsedNotePtr NoteEditorCore::parsed(const QString &text) const {
  if (m_services.parsedNote) {
    const EditorSelection s = m_value.selection;
    // A range of -1 to -1 stands for having no valid selection.
    return m_services.parsedNote(text, s.isValid() ? TextRange{s.start(), s.end()} : TextRange{-1, -1});
  }
  // Made on first use: while it is missing or empty, a long note can be parsed on the worker, and
  // collectBackgroundResult then takes over the worker's cache.
  if (!m_parseCache) m_parseCache = std::make_unique<markdown::MarkdownParseCache>();
  return m_parseCache->parse(text);
}

void NoteEditorCore::start() {
  if (m_started) return;
  m_started = true;
  const bool editable = isEditable();
  const std::optional<qsizetype> saved = editable ? m_pane.savedCaret : std::nullopt;
  // A saved caret wins over preparing the note for typing: with one, the text stays as it is and
  // the caret returns there, held within the text.
  const bool fresh = m_pane.readyToType && editable && !saved;
  QString initial = m_pane.text;
  std::optional<QString> removedDivider;
  if (fresh) {
    // Read before the next line, which may take the divider off.
    removedDivider = trailingDivider(initial);
    initial = ensureTrailingBlankLine(initial);
  }
  // The store's own text counts as reported, not the prepared one, so opening a note does not by
  // itself send the added line.
  m_reportedText = m_pane.text;
  m_baseText = m_pane.text;
  m_doc.setFormatSpans(normalizeFormatSpans(m_pane.formatSpans, initial.size()));
  m_doc.setAttachments(upkeep::matchToPlaceholders(m_pane.attachments, initial));
  m_inputFormatters = std::make_unique<EditorInputFormatters>(
      m_pane.dailySeparators, m_pane.lastEditedAt, removedDivider,
      m_pane.now ? m_pane.now : std::function<Instant()>([this] { return m_tasks.clock().now(); }),
      m_pane.inTimeZone ? m_pane.inTimeZone : std::function<QDateTime(Instant)>([](Instant t) { return t.toDateTime(); }));
  EditorSelection selection;
  if (fresh) {
    selection = EditorSelection::caret(initial.size());
  } else if (saved) {
    selection = EditorSelection::caret(std::clamp<qsizetype>(*saved, 0, initial.size()));
  }
  m_doc.reset({initial, selection, {-1, -1}});
  if (initial != m_pane.text) holdPadding(m_pane.text, initial);
  m_lastValue = m_value;
  // A revision stands for the reported text only when the document holds exactly that text.
  if (initial == m_pane.text) m_reportedRevision = m_doc.revision();
  // onTextChanged ignores values set before this point, when document, formats and formatters were
  // not all in place.
  m_listening = true;
  m_textEmpty = initial.isEmpty();
  recalculate();
  // The lock fails once the editor is gone, so it must be tested before m_alive is read through
  // this; the flag itself covers an editor that is disposed but still exists.
  const std::weak_ptr<bool> alive = m_alive;
  m_tasks.afterFrame([this, alive] {
    if (alive.lock() && *m_alive) reportSelection(false);
  });
  if (editable && m_pane.focusOnOpen && m_pane.readyToType) {
    m_tasks.afterFrame([this, alive, saved] {
      if (!alive.lock() || !*m_alive) return;
      if (saved) {
        m_view.requestFocus();
        m_view.restartCaretIdle();
      } else {
        selectNewNoteTitle();
      }
    });
  }
}

void NoteEditorCore::dispose() {
  // The destructor calls this again after an explicit dispose, and the second call ends here.
  if (!*m_alive) return;
  *m_alive = false;
  m_listening = false;
  m_toolbarTimer.cancel();
  m_calcSlice.cancel();
  m_calcHeld = false;
  if (m_calcBackground) m_calcBackground->stop();
}

void NoteEditorCore::configure(NoteEditorPane pane) {
  // The new pane is in place before anything below runs, so the recalculation and the merge
  // already read its settings and callbacks.
  const NoteEditorPane old = std::move(m_pane);
  m_pane = std::move(pane);
  if (!old.readOnly && m_pane.readOnly) m_view.releaseFocus();
  if (old.markdownInNotes != m_pane.markdownInNotes) {
    m_pendingToggles.clear();
    m_stickyLineStyle.reset();
    // The markdown setting is part of the calculation's key, so this evaluates again even though
    // the text is the same.
    recalculate();
    scheduleSlashCheck();
  }
  if (m_pane.text != old.text) {
    m_baseText = m_pane.text;
    // A text equal to the one reported last is the editor's own report coming back, and there is
    // nothing to merge.
    if (m_pane.text != m_reportedText) reconcile();
  }
  // Offsets of the pane's spans fit only when its text is the editor's text, hence the first
  // condition.
  if (m_pane.text == m_value.text && m_pane.formatSpans != m_formatSpans) {
    m_doc.setFormatSpans(normalizeFormatSpans(m_pane.formatSpans, m_value.text.size()));
    m_view.rebuild();
  }
  // Any change counts, not only a moved placeholder: ids the upload wrote back into the store
  // must not be lost by the editor's next report of its own copy.
  if (m_pane.text == m_reportedText && m_pane.attachments != m_attachments) {
    // The store's offsets count in the text reported last, while the editor may hold more, such as
    // the held blank line. With the reported text as both base and first side, the merge gives the
    // editor's text, and oursStart carries each offset over to it.
    const TextDiff diff = TextDiff::between(m_reportedText, m_reportedText, m_value.text);
    QList<Attachment> mapped;
    for (const Attachment &a : m_pane.attachments) mapped.append(a.withOffset(diff.compute(diff.oursStart, a.offset())));
    m_doc.setAttachments(upkeep::matchToPlaceholders(mapped, m_value.text));
    m_view.rebuild();
  }
  if (m_inputFormatters) {
    m_inputFormatters->setEnabled(m_pane.dailySeparators);
    if (m_pane.inTimeZone) m_inputFormatters->setInTimeZone(m_pane.inTimeZone);
    m_inputFormatters->takeLastEditedAt(m_pane.lastEditedAt);
  }
}

void NoteEditorCore::focusChanged(bool focused) {
  if (!*m_alive) return;
  m_history.seal();
  if (m_pane.markdownInNotes) {
    m_pendingEmphasis.reset();
    m_lastAutoFormat.reset();
    m_typedSinceCaretMove = true;
    m_view.rebuild();
  }
  if (focused) {
    const EditorSelection s = m_value.selection;
    // The placeholder title is announced only while the selection starts on the first line.
    if (isEditable() && s.isValid() && s.start() <= upkeep::lineEndAfter(m_value.text, 0) &&
        isPlaceholderTitleText(m_value.text) && m_pane.onPlaceholderTitle) {
      m_pane.onPlaceholderTitle();
    }
    m_view.restartCaretIdle();
    reportSelection(false);
    scheduleSlashCheck();
  } else {
    m_view.closeSlashMenu();
    m_view.hideSelectionToolbar();
    m_toolbarTimer.cancel();
  }
}

namespace {

// Equal values, without reading texts that share their data.
bool sameValue(const EditorTextValue &a, const EditorTextValue &b) {
  return a.selection == b.selection && a.composing == b.composing &&
         (a.text.isSharedWith(b.text) || a.text == b.text);
}

}  // namespace

void NoteEditorCore::setValue(const EditorTextValue &value) {
  // An equal value stops here, so no change handling, recorded step or report follows from it.
  if (sameValue(value, m_value)) return;
  takeValue(value, std::nullopt);
}

void NoteEditorCore::setValue(const EditorTextValue &value, const ChangedRange &known) {
  if (sameValue(value, m_value)) return;
  takeValue(value, known);
}

void NoteEditorCore::setValueWithin(const EditorTextValue &value, const ChangedRange &within) {
  if (sameValue(value, m_value)) return;
  takeValue(value, std::nullopt, within);
}

void NoteEditorCore::takeValue(const EditorTextValue &value, std::optional<ChangedRange> known,
                               std::optional<ChangedRange> within) {
  // adopt is given the caller's range as the change itself, while assign gets a guess from the two
  // values only as a hint. Either way m_pendingChange is set before onTextChanged, which reads an
  // empty one as a change of selection or composition alone.
  if (known) {
    m_pendingChange = m_doc.adopt(value, *known);
  } else {
    std::optional<ChangedRange> hint;
    if (const auto guess = m_value.editRangeFrom(value))
      hint = ChangedRange{guess->start, guess->oldEnd, guess->newEnd};
    m_pendingChange = m_doc.assign(value, hint, within);
  }
  onTextChanged();
}

// Since onTextChanged is not called, nothing shifts the formats, recalculates or reports. The
// caller has to bring m_lastValue and the rest up to date itself, as prepareForTyping does.
void NoteEditorCore::setValueSilently(const EditorTextValue &value) {
  const bool listening = m_listening;
  m_listening = false;
  (void)m_doc.assign(value);
  m_listening = listening;
}

void NoteEditorCore::setSelection(EditorSelection selection) {
  EditorTextValue next = m_value;
  next.selection = selection;
  setValue(next);
}

void NoteEditorCore::commitEdit(qsizetype start, qsizetype end, const QString &inserted, EditorSelection selection) {
  if (!*m_alive) return;
  const qsizetype n = m_value.text.size();
  // Out-of-range ends are pulled into the text and the end never falls before the start: in a text
  // of 10, 12 to 5 becomes 10 to 10, an insertion at the end.
  start = std::clamp<qsizetype>(start, 0, n);
  end = std::clamp<qsizetype>(end, start, n);
  EditorTextValue proposed{m_value.text, selection, {-1, -1}};
  proposed.text.replace(start, end - start, inserted);
  const EditorTextValue formatted = runFormatters(m_value, proposed, ChangedRange{start, end, start + inserted.size()});
  // Shared data means the formatters left the proposed text alone, so the range still describes
  // the change. After a rewrite it may not, and the change has to be found anew.
  if (formatted.text.isSharedWith(proposed.text)) {
    setValue(formatted, ChangedRange{start, end, start + inserted.size()});
  } else {
    setValue(formatted);
  }
}

void NoteEditorCore::commitEdit(const EditorTextValue &proposed) {
  if (!*m_alive || sameValue(proposed, m_value)) return;
  // The end of a composition goes through the formatters even when it leaves the text as it was.
  const bool compositionEnded = m_value.hasComposing() && !proposed.hasComposing();
  if (proposed.text != m_value.text || compositionEnded) {
    setValue(runFormatters(m_value, proposed));
  } else {
    setValue(proposed);
  }
}

void NoteEditorCore::reportSelection(bool textChanged) {
  if (m_pane.onSelectionChanged) m_pane.onSelectionChanged(m_value.selection, m_value.text, textChanged);
}

void NoteEditorCore::prepareForTyping() {
  if (!*m_alive || !isEditable()) return;
  // Has to be read before ensureTrailingBlankLine, which can take the divider off.
  m_inputFormatters->setRemovedDivider(trailingDivider(m_value.text));
  const QString prepared = ensureTrailingBlankLine(m_value.text);
  if (prepared != m_value.text) {
    // The added line is held back only if the store already has the rest of the text; otherwise it
    // goes along with the next report.
    if (storeView(m_value.text) == m_reportedText) holdPadding(m_value.text, prepared);
    // Set silently so that getting ready to type is neither reported nor recorded as a step. The
    // lines below do what onTextChanged would have done for the formats and the results.
    setValueSilently(EditorTextValue::withCaret(prepared, prepared.size()));
    m_doc.setFormatSpans(normalizeFormatSpans(m_formatSpans, prepared.size()));
    m_lastValue = m_value;
    m_pendingToggles.clear();
    m_stickyLineStyle.reset();
    m_textEmpty = prepared.isEmpty();
    // Steps recorded against the text without the added line would not fit the new one.
    m_history.clear();
    recalculate();
    m_view.rebuild();
  }
  selectNewNoteTitle();
}

bool NoteEditorCore::reportedIsStoreViewOf(const QString &text) const {
  // A text that shares its data with the one the last report was cut from, with as much padding
  // held, gives the same cut, so a long note need not be compared.
  if (!m_reportedFrom.isNull() && m_reportedPadding == m_heldPadding && text.isSharedWith(m_reportedFrom)) return true;
  return storeView(text) == m_reportedText;
}

QStringView NoteEditorCore::storeView(const QString &text) const {
  // The view points into the caller's text and must not outlive it. With one character held,
  // "ab\n" is seen as "ab".
  if (m_heldPadding <= 0 || text.size() < m_heldPadding) return text;
  return QStringView(text).chopped(m_heldPadding);
}

void NoteEditorCore::holdPadding(const QString &text, const QString &prepared) {
  // True only when nothing but line breaks was added at the end: "ab" to "ab\n" adds one character
  // and one break.
  const bool appended = prepared.size() > text.size() && prepared.startsWith(text) &&
                        QStringView(prepared).sliced(text.size()).count(u'\n') == prepared.size() - text.size();
  if (appended) {
    // Added to what is held already, since preparing again may append to a text that still ends
    // with a held line.
    m_heldPadding += prepared.size() - text.size();
  } else {
    // A divider went too: the store takes it all with the next key, any held line with it.
    m_heldPadding = 0;
    m_unreportedPrepared = prepared;
  }
}

void NoteEditorCore::selectNewNoteTitle() {
  if (!*m_alive || !isEditable()) return;
  if (m_value.text == u"New Note\n") {
    // Selects the eight characters of the title without the line break, so the first key replaces
    // the title and keeps the line below it.
    setSelection(EditorSelection::range(0, 8));
    m_view.requestFocus();
    m_view.restartCaretIdle();
    return;
  }
  setSelection(EditorSelection::caret(m_value.text.size()));
  m_view.requestFocus();
  m_view.restartCaretIdle();
  const std::weak_ptr<bool> alive = m_alive;
  m_tasks.afterFrame([this, alive] {
    if (alive.lock() && *m_alive) m_view.scrollToEnd();
  });
}

void NoteEditorCore::onTextChanged() {
  if (!m_listening || !*m_alive) {
    // A change left here would be taken for part of the next one.
    m_pendingChange.reset();
    return;
  }
  m_view.restartCaretIdle();
  // Copies, because the callbacks below may set another value while this one is still being
  // handled.
  const EditorTextValue next = m_value;
  const EditorTextValue previous = m_lastValue;
  const std::optional<markdown::TextChange> change = std::exchange(m_pendingChange, std::nullopt);
  scheduleSlashCheck();
  // Only a plain caret in the note is remembered, not a selection or a caret inside a table cell.
  if (isEditable() && next.selection.isValid() && next.selection.isCollapsed() && !m_editingCell &&
      m_pane.rememberCaret) {
    m_pane.rememberCaret(next.selection.base);
  }
  trackSlash(previous, next);
  // reconcile sets the merged formats and attachments itself and recalculates afterwards. Going on
  // from here would shift them a second time and report the store's own text back to it.
  if (m_reconciling) {
    m_lastValue = next;
    return;
  }
  if (isEditable() && m_view.hasFocus() && next.selection.isValid() &&
      next.selection.start() <= upkeep::lineEndAfter(next.text, 0) && isPlaceholderTitleText(next.text) &&
      m_pane.onPlaceholderTitle) {
    m_pane.onPlaceholderTitle();
  }
  // A merge left waiting can go ahead once no composition is open.
  if (m_reconcilePending && !next.hasComposing()) scheduleReconcile();
  const bool textDiffers = change.has_value();
  if (m_pane.onSelectionChanged) m_pane.onSelectionChanged(next.selection, next.text, textDiffers);
  if (textDiffers) {
    textChanged(previous, next, *change);
    return;
  }
  m_lastValue = next;
  m_typing = false;
  m_typedBeforeRewrite.reset();
  // Only the composing range changed, so the pending formats and the recorded steps are left
  // alone.
  if (next.selection == previous.selection) return;
  if (!m_restoring) m_history.seal();
  if (runCaretRules(previous, next)) return;
  if (m_pane.markdownInNotes && !m_selectingProgrammatically) {
    m_pendingEmphasis.reset();
    m_lastAutoFormat.reset();
    m_typedSinceCaretMove = false;
  }
  // Formats switched on without typing belong to the old caret position and are dropped with the
  // move.
  m_pendingToggles.clear();
  m_stickyLineStyle.reset();
  scheduleToolbar(next.selection);
  m_view.rebuild();
}

QList<NoteFormat> NoteEditorCore::typingFormats(const EditorTextValue &previous, bool insertedHasNewline) {
  // Formats set by a command apply to one change and are used up here, even if the list is empty.
  if (m_nextFormats) {
    QList<NoteFormat> formats = *m_nextFormats;
    m_nextFormats.reset();
    return formats;
  }
  QList<NoteFormat> formats;
  for (NoteFormat f : {NoteFormat::bold, NoteFormat::italic}) {
    const auto pending = m_pendingToggles.constFind(f);
    // A format switched by hand wins over the surrounding text: with bold switched off inside a
    // bold word, the next letter is plain.
    const bool on = pending != m_pendingToggles.cend() ? *pending
                                                       : upkeep::formatApplies(m_formatSpans, f, previous.selection);
    if (on) formats.append(f);
  }
  const std::optional<NoteParagraphStyle> style =
      m_stickyLineStyle ? m_stickyLineStyle : upkeep::lineStyleOfRange(previous.text, m_formatSpans, previous.selection);
  // Text that contains a line break does not carry the heading or subtitle on to the lines it
  // makes.
  if (!insertedHasNewline && style == NoteParagraphStyle::heading) formats.append(NoteFormat::heading);
  if (!insertedHasNewline && style == NoteParagraphStyle::subtitle) formats.append(NoteFormat::subtitle);
  return formats;
}

void NoteEditorCore::textChanged(const EditorTextValue &previous, const EditorTextValue &next,
                                 const markdown::TextChange &change) {
  m_typedSinceCaretMove = true;
  // Kept from before the change because the catch-up reports further down still describe the
  // previous text.
  const QList<FormatSpan> spansBefore = m_formatSpans;
  const QList<Attachment> attachmentsBefore = m_attachments;
  const bool restoring = m_restoring;
  const bool insertedHasNewline = QStringView(next.text).sliced(change.start, change.inserted).contains(u'\n');
  const QList<NoteFormat> formats = typingFormats(previous, insertedHasNewline);
  const QList<Attachment> attachments = attachmentUpkeep(previous, next, change);
  QList<FormatSpan> spans;
  if (m_nextFormatSpans) {
    spans = *m_nextFormatSpans;
    m_nextFormatSpans.reset();
  } else {
    spans = upkeep::shiftSpans(m_formatSpans, formats, change.range(), next.text.size());
  }
  const bool authoritative = m_nextListsAuthoritative;
  m_nextListsAuthoritative = false;
  if (!m_pane.markdownInNotes && !authoritative && insertedHasNewline && next.selection.isValid()) {
    const std::optional<NoteParagraphStyle> before =
        m_stickyLineStyle ? m_stickyLineStyle
                          : upkeep::lineStyleOfRange(previous.text, m_formatSpans, previous.selection);
    // A line break in a heading or subtitle starts a subtitle line; in plain text, or where no
    // style was found, it starts a plain one.
    const NoteParagraphStyle style =
        before && *before != NoteParagraphStyle::text ? NoteParagraphStyle::subtitle : NoteParagraphStyle::text;
    spans = upkeep::formatSpansForLines(spans, next.text, EditorSelection::caret(next.selection.extent), style);
    m_stickyLineStyle = style;
  }
  // Going back to a recorded step must not record itself as a new one.
  if (!m_restoring) recordStep(previous, next, change, spans, attachments);
  m_restoring = restoring;
  m_typing = false;
  m_lastValue = next;
  m_doc.setFormatSpans(spans);
  m_doc.setAttachments(attachments);
  m_textEmpty = next.text.isEmpty();
  recalculate();
  refreshFind();
  m_view.rebuild();
  // The text made ready for typing (a blank line at the end) reaches the store as its own
  // change first, so that the key's change keeps its own small range.
  const std::optional<QString> prepared = std::exchange(m_unreportedPrepared, std::nullopt);
  // Applies only if this key changed exactly the prepared text and the store still lacks it; after
  // any other change the prepared text is simply forgotten.
  if (prepared && previous.text == *prepared && previous.text != m_reportedText) {
    const NoteContent store = storeContent();
    if (store.text.isSharedWith(m_reportedText) || store.text == m_reportedText) {
      const ChangedRange made = changedRange(m_reportedText, previous.text);
      report(previous.text, normalizeFormatSpans(spansBefore, previous.text.size()), attachmentsBefore,
             EditRange{made.start, made.oldEnd, made.newEnd});
    }
  }
  // Typing into the held blank line (or removing it) gives it to the store, as its own change.
  if (m_heldPadding > 0) {
    const qsizetype padStart = previous.text.size() - m_heldPadding;
    // With "ab\n" and one held character, padStart is 2. A key at 1 leaves the line held; a key at
    // 2 or 3 releases it, and the store gets the range 2 to 2 becoming 2 to 3 before the key's own
    // change.
    if (padStart < 0 || change.oldEnd > padStart || change.start >= padStart) {
      // Cleared before reporting, or report would cut the line off again.
      m_heldPadding = 0;
      if (padStart >= 0 && QStringView(previous.text).first(padStart) == m_reportedText) {
        const NoteContent store = storeContent();
        if (store.text.isSharedWith(m_reportedText) || store.text == m_reportedText) {
          report(previous.text, normalizeFormatSpans(spansBefore, previous.text.size()), attachmentsBefore,
                 EditRange{padStart, padStart, previous.text.size()});
        }
      }
    }
  }
  // The document's change is the store's range when the store holds the text before it.
  std::optional<EditRange> range;
  // An edit in two places is reported as two changes, first up to the middle text and then to the
  // final one, so each keeps a small range. The second range counts in the middle text and is
  // valid only after the first report.
  const std::optional<TwoPlaceChange> twoPlaces = std::exchange(m_nextTwoPlaces, std::nullopt);
  if (twoPlaces && previous.text == twoPlaces->before && storeView(previous.text) == m_reportedText) {
    const NoteContent store = storeContent();
    if (store.text.isSharedWith(m_reportedText) || store.text == m_reportedText) {
      report(twoPlaces->middle, normalizeFormatSpans(spansBefore, twoPlaces->middle.size()),
             upkeep::matchToPlaceholders(attachmentsBefore, twoPlaces->middle), twoPlaces->first);
      range = twoPlaces->second;
    }
  } else if (previous.text.isSharedWith(m_reportedText) || reportedIsStoreViewOf(previous.text)) {
    range = EditRange{change.start, change.oldEnd, change.newEnd()};
  }
  report(next.text, spans, attachments, range);
}

NoteContent NoteEditorCore::storeContent() const {
  // Asks for the store's present content first. Without an answer, the text last agreed on stands
  // in, with the pane's attachments and formats.
  if (m_pane.currentContent) {
    if (std::optional<NoteContent> content = m_pane.currentContent()) return *content;
  }
  return {m_pane.attachments, m_baseText, m_pane.formatSpans};
}

namespace {

// The spare holding `old` (when it is long enough) as a buffer to write into, with no text
// made from it, so the next key's edit writes the whole text into it once.
void keepSpareText(markdown::SpareText &spare, const QString &old) {
  keepSpare(spare.buffer, old, spare.from);
  spare.made = QString();
  spare.edit = {};
}

}  // namespace

// `range` takes the text reported last to one `size` long, all of it before the held line.
bool NoteEditorCore::editsReportedInto(const EditRange &range, qsizetype size) const {
  // The range must lie within both texts and account for the whole difference in length: from 3
  // characters to 4, an insertion from 1 to 1 becoming 1 to 2 fits, as 3 - 0 + 1 = 4. An edit
  // reaching into the held line fails this.
  const qsizetype last = m_reportedText.size();
  return range.start >= 0 && range.start <= range.oldEnd && range.start <= range.newEnd && range.oldEnd <= last &&
         range.newEnd <= size && last - (range.oldEnd - range.start) + (range.newEnd - range.start) == size;
}

void NoteEditorCore::report(const QString &textIn, const QList<FormatSpan> &spansIn,
                            const QList<Attachment> &attachmentsIn, std::optional<EditRange> range) {
  QString text = textIn;
  QList<FormatSpan> spans = spansIn;
  QList<Attachment> attachments = attachmentsIn;
  // A slash command still being typed stays out of the report: its range is cut, and formats and
  // attachments move with the cut. The edit range counted in the uncut text, so it is dropped.
  if (m_slashStart && text == m_value.text && slashQueryCounts(m_value)) {
    const TextRange cut = m_value.caretLineInfo()->range;
    QString shorter = text;
    shorter.remove(cut.start, cut.end - cut.start);
    spans = upkeep::shiftSpans(spans, {}, shorter, text);
    attachments = upkeep::carryAttachments(attachments, text, shorter, {cut.start, cut.end});
    text = shorter;
    range.reset();
  }
  // Every text the editor reports while it holds its blank line ends with it.
  QString choppedFrom;
  if (m_heldPadding > 0 && text.size() >= m_heldPadding &&
      QStringView(text).last(m_heldPadding).count(u'\n') == m_heldPadding) {
    // Into the buffer of a copy reported before, once the store let go of it: a long note's
    // text copied into fresh memory on every key was most of the key's time.
    const qsizetype size = text.size() - m_heldPadding;
    QString shorter;
    if (range && editsReportedInto(*range, size)) {
      // The key's edit applied to the copy reported last, written into the spare: only
      // what differs from the spare's text is rewritten, the tail moved once.
      const QString typed = text.mid(range->start, range->newEnd - range->start);
      shorter = EditorTextValue::withCaret(m_reportedText, 0)
                    .replaceRange(markdown::TextRange{range->start, range->oldEnd}, typed, std::nullopt, m_reportSpare)
                    .text;
    } else {
      // Without a range that fits, the whole text before the held line is copied into the spare
      // buffer.
      shorter = fromSpare(m_reportSpare.buffer, size);
      shorter.resize(size);
      std::copy_n(text.constData(), size, shorter.data());
      // The text reported before becomes the next spare only if it was itself a cut copy, which is
      // when m_reportedFrom is set.
      keepSpareText(m_reportSpare, m_reportedFrom.isNull() ? QString() : m_reportedText);
    }
    choppedFrom = std::exchange(text, std::move(shorter));
    spans = normalizeFormatSpans(spans, text.size());
  } else {
    keepSpareText(m_reportSpare, QString());
  }
  // Only a text that shares the document's data can be identified by the document's revision; a
  // cut copy cannot.
  const bool whole = text.isSharedWith(m_value.text);
  const NoteContent store = storeContent();
  m_reportedFrom = choppedFrom;
  m_reportedPadding = m_heldPadding;
  if (store.text.isSharedWith(m_reportedText) || store.text == m_reportedText) {
    // Set before the callback, so that a configure arriving from within it already recognises this
    // text as the editor's own.
    m_reportedText = text;
    m_reportedRevision = whole ? std::optional<quint64>(m_doc.revision()) : std::nullopt;
    m_baseText = text;
    if (m_pane.onChanged) m_pane.onChanged(text, spans, attachments, range);
    return;
  }
  // The store holds something other than the last report, so that report serves as the base of a
  // merge: from "ab", with "abc" here and "xab" in the store, comes "xabc". It has to be computed
  // before m_reportedText is overwritten.
  const TextDiff diff = TextDiff::between(m_reportedText, text, store.text);
  m_reportedText = text;
  m_reportedRevision = whole ? std::optional<quint64>(m_doc.revision()) : std::nullopt;
  // The two differ on purpose from here on: m_baseText is what the store was given, m_reportedText
  // what the editor had, and the difference is what reconcile brings in.
  m_baseText = diff.text;
  QList<FormatSpan> mappedSpans;
  for (const FormatSpan &s : spans) {
    mappedSpans.append({diff.compute(diff.oursStart, s.start), mapEnd(diff.oursEnd, s.end), s.format});
  }
  QList<Attachment> mapped;
  for (const Attachment &a : attachments) mapped.append(a.withOffset(diff.compute(diff.oursStart, a.offset())));
  if (m_pane.onChanged) {
    // No range is passed, because the one received counts in the editor's text and not in the
    // merged one.
    m_pane.onChanged(diff.text, normalizeFormatSpans(mappedSpans, diff.text.size()),
                     upkeep::matchToPlaceholders(mapped, diff.text), std::nullopt);
  }
  m_reconcilePending = true;
  scheduleReconcile();
}

void NoteEditorCore::refreshFormats() {
  if (isEditable()) report(m_value.text, m_formatSpans, m_attachments, std::nullopt);
}

void NoteEditorCore::scheduleReconcile() {
  // Several requests before the microtask runs end in one merge.
  if (m_reconcileScheduled) return;
  m_reconcileScheduled = true;
  const std::weak_ptr<bool> alive = m_alive;
  m_tasks.microtask([this, alive] {
    if (!alive.lock()) return;
    m_reconcileScheduled = false;
    if (*m_alive && m_reconcilePending) reconcile();
  });
}

void NoteEditorCore::reconcile() {
  const NoteContent store = storeContent();
  if (store.text.isSharedWith(m_reportedText) || store.text == m_reportedText) {
    m_reconcilePending = false;
    return;
  }
  const EditorTextValue old = m_value;
  // The held blank line stays out of the merge and stays the end of the text.
  const QString ours = storeView(old.text).toString();
  const TextDiff diff = TextDiff::between(m_reportedText, ours, store.text);
  const QString merged = diff.text + QString(old.text.size() - ours.size(), u'\n');
  const auto mapOurs = [&](qsizetype at) {
    // Positions within the held line keep their distance from the end: if "ab\n" becomes "xab\n",
    // a caret at 3 lands at 4 - (3 - 3) = 4. Others go through the merge's table.
    return at > ours.size() ? merged.size() - (old.text.size() - at) : mapEnd(diff.oursEnd, at);
  };
  EditorSelection selection = old.selection;
  if (selection.isValid()) {
    selection.base = mapOurs(selection.base);
    selection.extent = mapOurs(selection.extent);
  } else {
    selection = EditorSelection::caret(merged.size());
  }
  TextRange composing{-1, -1};
  if (old.hasComposing()) composing = {mapOurs(old.composing.start), mapOurs(old.composing.end)};
  if (old.hasComposing()) {
    const qsizetype reach = std::max(old.selection.end(), old.composing.end);
    // During a composition the merge goes ahead only if nothing up to the caret or the end of the
    // composed text changes, so the input method's positions stay right.
    const bool untouched = selection == old.selection && composing == old.composing && merged.size() >= reach &&
                           QStringView(merged).first(reach) == QStringView(old.text).first(std::min(reach, old.text.size()));
    if (!untouched) return;  // waits for the composition to end
  }
  m_reconcilePending = false;
  // Steps recorded against the text from before the merge would bring it back.
  if (merged != old.text) m_history.clear();
  std::optional<qsizetype> cellInside;
  if (m_editingCell) {
    // One past the table's start is a place inside it, which still finds the table after text was
    // merged in above.
    cellInside = mapOurs(std::min(m_editingCell->tableStart + 1, old.text.size()));
  }
  QList<FormatSpan> spans;
  // Formats and attachments are the store's, so their offsets go through the table for the store's
  // side, not the editor's.
  for (const FormatSpan &s : store.spans) {
    spans.append({diff.compute(diff.theirsStart, s.start), mapEnd(diff.theirsEnd, s.end), s.format});
  }
  QList<Attachment> attachments;
  for (const Attachment &a : store.attachments) {
    attachments.append(a.withOffset(diff.compute(diff.theirsStart, a.offset())));
  }
  // The store's text, not the merged one, becomes the base, so edits it does not have yet still
  // count as the editor's own in the next report or merge.
  m_reportedText = store.text;
  m_reportedFrom = QString();
  keepSpareText(m_reportSpare, QString());
  m_reportedRevision.reset();
  if (merged != old.text && m_view.hasFocus()) {
    m_lastMerge = LastMerge{m_tasks.clock().now(), old.text, merged};
  } else {
    m_lastMerge.reset();
  }
  // Formats and attachments go in before the value: while m_reconciling is set, onTextChanged
  // leaves them as they are.
  m_doc.setFormatSpans(normalizeFormatSpans(spans, merged.size()));
  m_doc.setAttachments(upkeep::matchToPlaceholders(attachments, merged));
  m_reconciling = true;
  try {
    setValue({merged, selection, composing});
  } catch (...) {
    m_reconciling = false;
    throw;
  }
  m_reconciling = false;
  m_lastValue = m_value;
  if (m_value.text == store.text) m_reportedRevision = m_doc.revision();
  if (m_editingCell && cellInside) {
    const std::optional<markdown::TableSpan> table = parsed(merged)->tableAt(*cellInside);
    int widest = 0;
    if (table) {
      for (const auto &row : table->rows) widest = std::max(widest, int(row.cells.size()));
    }
    // The open cell is kept only if its row is still there and its column fits the widest row;
    // otherwise editing it ends.
    if (table && m_editingCell->row < table->rows.size() && m_editingCell->column < widest) {
      m_editingCell->tableStart = table->start;
    } else {
      m_editingCell.reset();
    }
  }
  m_inputFormatters->takeLastEditedAt(m_pane.lastEditedAt);
  m_textEmpty = merged.isEmpty();
  // onTextChanged returned early during the merge, so results, matches and view are brought up to
  // date here.
  recalculate();
  refreshFind();
  m_view.rebuild();
}

}  // namespace tuvo
