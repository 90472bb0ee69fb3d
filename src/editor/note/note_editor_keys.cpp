/*
 * Handles what typing, caret moves, slashes and Tab do beyond the plain edit. runFormatters takes
 * the value before and the one proposed, moves a stale proposal onto the merged text and passes it
 * through the rules in a fixed order, each working on the result of the last. runCaretRules does
 * the like for a new selection, but stops at the first rule that acts. The slash state is shared:
 * trackSlash follows the typed slash in m_slashStart, while runSlashCheck opens or closes the menu
 * and keeps m_slashRange. Timers and frame callbacks hold a weak m_alive and compare state again
 * when they run.
 */
#include "editor/note/note_editor_core.h"

#include "core/text/changed_range.h"
#include "core/time/clock.h"
#include "editor/field/link_editor_panel.h"
#include "editor/markdown/parsed_note_queries.h"
#include "model/text_diff.h"

namespace tuvo {
namespace {

// noteScrolled waits the same 150 ms through a number of its own, so the two should be changed
// together.
constexpr auto kToolbarDelay = std::chrono::milliseconds(150);
// Two seconds, counted from the merge itself.
constexpr qint64 kStaleEditWindowMicros = 2'000'000;

// Characters removed plus characters inserted: replacing 3 with 5 counts as 8.
qsizetype changeSize(const ChangedRange &c) { return (c.oldEnd - c.start) + (c.newEnd - c.start); }

// Counts characters, not columns, so a tab is 1 just like a space. The indent limits in handleTab
// build on this.
qsizetype leadingWhiteSpace(QStringView line) {
  qsizetype i = 0;
  while (i < line.size() && (line[i] == u' ' || line[i] == u'\t')) ++i;
  return i;
}

// A list marker after the indentation: "-", "*", "+", a number with "." or ")", or a glyph.
bool hasListMarker(QStringView line) {
  const QStringView rest = line.sliced(leadingWhiteSpace(line));
  // The marker must be followed by a blank or the end of the line, so "-5" and "**bold" are not
  // lists. The end is tested first, before the index is used.
  const auto markerEnds = [&](qsizetype at) { return at == rest.size() || rest[at] == u' ' || rest[at] == u'\t'; };
  if (rest.isEmpty()) return false;
  if ((rest[0] == u'-' || rest[0] == u'*' || rest[0] == u'+') && markerEnds(1)) return true;
  if (QStringLiteral("•◦▪☐☑").contains(rest[0]) && markerEnds(1)) return true;
  // Reads up to ten digits so that a number that is too long can be told from one of nine:
  // "1234567890." counts 10 and is refused, "12) x" counts 2 and passes.
  qsizetype digits = 0;
  while (digits < rest.size() && digits < 10 && rest[digits].isDigit()) ++digits;
  return digits > 0 && digits <= 9 && digits < rest.size() && (rest[digits] == u'.' || rest[digits] == u')') &&
         markerEnds(digits + 1);
}

struct SelectedLine {
  qsizetype start;
  qsizetype end;
};

// Returns the lines the selection touches, without their line breaks, and at least one line even
// for empty text. In "ab\ncd" a selection of 1 to 4 gives 0 to 2 and 3 to 5. One that ends at 3,
// just behind the break, also takes in the second line.
QList<SelectedLine> selectedLines(const QString &text, EditorSelection selection) {
  QList<SelectedLine> lines;
  const qsizetype from = std::clamp<qsizetype>(selection.start(), 0, text.size());
  const qsizetype to = std::clamp<qsizetype>(selection.end(), 0, text.size());
  for (qsizetype s = upkeep::lineStartBefore(text, from);;) {
    const qsizetype e = upkeep::lineEndAfter(text, s);
    lines.append({s, e});
    if (e >= to || e >= text.size()) break;
    s = e + 1;
  }
  return lines;
}

}  // namespace

// After a merge the input method may still send edits based on the older text, which would undo
// the merged changes. This finds such an edit and carries it over; any other edit passes unchanged
// and ends the watch.
EditorTextValue NoteEditorCore::rebaseStaleEdit(const EditorTextValue &before, const EditorTextValue &proposed) {
  if (!m_lastMerge) return proposed;
  const LastMerge merge = *m_lastMerge;
  const bool fresh = (m_tasks.clock().now().micros() - merge.at.micros()) <= kStaleEditWindowMicros;
  if (m_view.hasFocus() && !m_editingCell && before.text == merge.merged && fresh) {
    const ChangedRange a = changedRange(before.text, proposed.text);
    const ChangedRange b = changedRange(merge.textBefore, proposed.text);
    // The text that needs the smaller change is taken as the one that was edited. Take "ab" merged
    // to "abXYZ" and a proposal "abc": from the merged text that is 3 removed and 1 added, from
    // the older one just 1 added, so the edit is stale. A tie counts as a normal edit.
    if (changeSize(b) < changeSize(a)) {
      // The input method still edited the text from before the merge: apply its edit on top.
      const TextDiff diff = TextDiff::between(merge.textBefore, proposed.text, merge.merged);
      // The proposal becomes the older text for the next comparison, so a run of stale edits can
      // be carried over one by one. The time stays that of the merge, which keeps the window from
      // growing with typing.
      m_lastMerge = LastMerge{merge.at, proposed.text, diff.text};
      EditorTextValue out{diff.text, proposed.selection, {-1, -1}};
      if (out.selection.isValid()) {
        // The proposed offsets belong to the proposed text, so both ends are mapped into the
        // merged text; unmapped they could point at the wrong characters.
        out.selection.base = diff.compute(diff.oursStart, proposed.selection.base);
        out.selection.extent = diff.compute(diff.oursStart, proposed.selection.extent);
      }
      if (proposed.composing.start >= 0 && proposed.composing.end >= 0) {
        out.composing = {diff.compute(diff.oursStart, proposed.composing.start),
                         diff.compute(diff.oursStart, proposed.composing.end)};
      }
      return out;
    }
  }
  m_lastMerge.reset();
  return proposed;
}

// Returns the value to store for a proposed edit. The order of the rules is part of the behaviour,
// since each one sees v as the previous ones left it.
EditorTextValue NoteEditorCore::runFormatters(const EditorTextValue &before, const EditorTextValue &proposed,
                                              std::optional<ChangedRange> known) {
  EditorTextValue v = rebaseStaleEdit(before, proposed);
  v = m_inputFormatters->format(before, v);
  // The known range holds while no rule has rewritten the proposal.
  const auto within = [&]() -> std::optional<ChangedRange> {
    // Compares the string buffers, not the characters: a rule that leaves the text alone keeps
    // sharing the proposal's buffer. Once the buffers differ, the range is dropped for the rest of
    // this run.
    if (known && !v.text.isSharedWith(proposed.text)) known.reset();
    return known;
  };
  const bool markdown = m_pane.markdownInNotes;
  // Parsed only when a rule asks: a long paragraph costs a whole parse.
  ParsedNotePtr parsedBefore;
  const auto parsedBeforeNote = [&]() -> const ParsedNote & {
    if (!parsedBefore) parsedBefore = parsed(before.text);
    return *parsedBefore;
  };
  // A result equal to v counts as no action. The parse is requested for any formatter that is set,
  // whether or not the formatter then uses it.
  const auto run = [&](const NoteEditorServices::Formatter &formatter) {
    if (!formatter) return false;
    std::optional<EditorTextValue> out = formatter(before, v, parsedBeforeNote());
    if (!out || *out == v) return false;
    v = std::move(*out);
    return true;
  };
  // Unlike run, any returned value counts as handled, even one equal to v, and so stops the
  // continuation rules behind it. No parse is needed here.
  const auto runPlain = [&](const NoteEditorServices::PlainRule &rule) {
    if (!rule) return false;
    std::optional<EditorTextValue> out = rule(before, v);
    if (!out) return false;
    v = std::move(*out);
    return true;
  };
  const auto runShortcut = [&] {
    const std::optional<ChangedRange> range = within();
    // With a valid range the narrower service is used alone; the full rule is not tried when it
    // finds nothing.
    if (!range || !m_services.markdownShortcutWithin) return run(m_services.markdownShortcut);
    std::optional<EditorTextValue> out = m_services.markdownShortcutWithin(before, v, *range);
    if (!out || *out == v) return false;
    v = std::move(*out);
    return true;
  };
  std::optional<EditorTextValue> beforeShortcut;
  if (markdown) {
    // Kept before the shortcut overwrites v, so that the text as typed stays available next to its
    // formatted form.
    const EditorTextValue typed = v;
    if (runShortcut()) beforeShortcut = typed;
    run(m_services.markerEdit);
    run(m_services.blockEdge);
  }
  // Continuation lines of list items and tasks.
  const HeldKeys held = m_view.heldKeys();
  const bool shiftEnter =
      held.shift && !held.control && !held.meta && !held.alt && isTypedAtCaret(before, v, u"\n", within());
  // The first rule to answer ends the chain. Shift+Enter falls through to the Enter rule if its
  // own has nothing to say, and Backspace is tried last.
  if (!(shiftEnter && runPlain(m_services.continuationShiftEnter)) && !runPlain(m_services.continuationEnter)) {
    runPlain(m_services.continuationBackspace);
  }
  // Lists and checklists continue on Enter, outside code blocks.
  const auto inCode = [&] {
    if (!markdown || !before.selection.isValid()) return false;
    const qsizetype caret = before.selection.extent;
    for (const markdown::SpanRange &r : parsedBeforeNote().spans().codeBlockRanges)
      if (r.start <= caret && caret <= r.end) return true;
    return false;
  };
  if (!(markdown && m_services.markdownListContinuation && !inCode() && run(m_services.markdownListContinuation))) {
    // Glyph lists are the second choice, used in plain mode or when the Markdown rule did nothing.
    // A result is thrown away inside a code block, where Enter must not add a list glyph.
    if (std::optional<EditorTextValue> out = continueGlyphList(before, v, within()); out && !inCode()) {
      v = std::move(*out);
    }
  }
  if (!markdown) {
    if (std::optional<EditorTextValue> out = glyphListShortcut(before, v, within())) v = std::move(*out);
  }
  if (!m_nextAttachments && !m_nextFormatSpans) run(m_services.tableEdge);
  run(m_services.placeholderLine);
  // Pairs the final value, after all later rules, with the text as typed before the shortcut.
  if (beforeShortcut) m_lastAutoFormat = AutoFormat{v, *beforeShortcut};
  m_typedBeforeRewrite = beforeShortcut;
  // True as long as the text is still the proposal's own buffer; a rule that moved just the
  // selection leaves it true.
  m_typing = v.text.isSharedWith(proposed.text);
  return v;
}

// A rule that returns true has already set a selection or opened a cell, so the ones after it are
// skipped.
bool NoteEditorCore::runCaretRules(const EditorTextValue &previous, const EditorTextValue &next) {
  return pointerNewlineRule(next) || placeholderTitleRule(previous, next) || tableRule(previous, next) ||
         (m_pane.markdownInNotes && blockRangeRule(previous, next));
}

// A pointer press that selects nothing but a line break puts the caret in front of it: in "ab\ncd"
// the range 2 to 3 becomes a caret at 2. With Shift held the range is left alone.
bool NoteEditorCore::pointerNewlineRule(const EditorTextValue &next) {
  if (!m_view.pointerPressedOnText() || m_view.heldKeys().shift) return false;
  const EditorSelection s = next.selection;
  if (!s.isValid() || s.end() - s.start() != 1 || s.end() > next.text.size() || next.text[s.start()] != u'\n') {
    return false;
  }
  setSelection(EditorSelection::caret(s.start()));
  return true;
}

// Treats an untouched "New Note" title as one unit: a caret within its 8 characters selects it
// whole, so typing replaces it. A longer first line such as "New Notes" is exempt.
bool NoteEditorCore::placeholderTitleRule(const EditorTextValue &previous, const EditorTextValue &next) {
  const EditorSelection s = next.selection;
  const QString &text = next.text;
  if (!isEditable() || !s.isValid() || !s.isCollapsed() || s.base > 8 || next.hasComposing()) return false;
  if (!text.startsWith(u"New Note") || (text.size() != 8 && text[8] != u'\n')) return false;
  const bool titleWasSelected = previous.selection.isValid() && previous.selection.start() == 0 &&
                                previous.selection.end() == 8;
  // The title was selected and the caret has moved to its end. Selecting it again would trap the
  // caret there, so it goes to 9, the start of the next line.
  if (titleWasSelected && s.base == 8 && text.size() > 8) {
    setSelection(EditorSelection::caret(9));
  } else {
    setSelection(EditorSelection::range(0, 8));
  }
  return true;
}

// Keeps the caret from resting inside a table's source. Up and Down open the cell editor, in the
// last row when coming from below and the first otherwise; other moves jump across the table.
bool NoteEditorCore::tableRule(const EditorTextValue &previous, const EditorTextValue &next) {
  const EditorSelection s = next.selection;
  if (m_editingCell || !s.isValid() || !s.isCollapsed() || next.hasComposing()) return false;
  const qsizetype c = s.base;
  const std::optional<markdown::TableSpan> table = parsed(next.text)->tableAt(c);
  if (!table) return false;
  const EditorSelection p = previous.selection;
  const bool fromBelow = p.isValid() && p.base >= table->end;
  const HeldKeys held = m_view.heldKeys();
  const bool vertical = held.up || held.down;
  const bool inside = table->start < c && c < table->end;
  // At the exact edge just a vertical move from outside counts: Up from 45 to 40 enters a table
  // that ends at 40, while a caret placed at 40 by other means stays.
  const bool enteredAtEdge = vertical && p.isValid() &&
                             ((c == table->start && p.base < table->start) || (c == table->end && p.base > table->end));
  if (!inside && !enteredAtEdge) return false;
  if (vertical && isEditable() && m_view.hasFocus()) {
    m_view.openCellEditor(table->start, fromBelow ? int(table->rows.size()) - 1 : 0, 0);
  } else {
    // For a table from 10 to 40, a step from 40 to 39 goes on to 10, and one from 10 to 11 goes on
    // to 40.
    setSelection(EditorSelection::caret(fromBelow ? table->start : table->end));
  }
  return true;
}

// Moves the caret out of a block that is handled as a whole. The end of the block is its resting
// place, so a caret already there is left alone.
bool NoteEditorCore::blockRangeRule(const EditorTextValue &previous, const EditorTextValue &next) {
  const EditorSelection s = next.selection;
  if (!m_services.blockRangeAt || !s.isValid() || !s.isCollapsed() || next.hasComposing()) return false;
  const qsizetype c = s.base;
  const std::optional<TextRange> block = m_services.blockRangeAt(*parsed(next.text), c);
  if (!block || c == block->end) return false;
  const HeldKeys held = m_view.heldKeys();
  const EditorSelection p = previous.selection;
  if (held.left && !held.meta && p.isValid() && p.isCollapsed() && p.base == block->end && c < block->end) {
    // Left from the end skips the whole block: for 10 to 20 the caret goes to 9. A block at the
    // start of the note has nothing before it, so the caret returns to its end.
    setSelection(EditorSelection::caret(block->start > 0 ? block->start - 1 : block->end));
  } else {
    setSelection(EditorSelection::caret(block->end));
  }
  return true;
}

// Hides the toolbar at once and shows it again after the delay, so it doesn't flicker along while
// a selection is being dragged out.
void NoteEditorCore::scheduleToolbar(EditorSelection selection) {
  m_toolbarTimer.cancel();
  m_view.hideSelectionToolbar();
  if (m_linkPanel) m_linkPanel->hide();
  if (!selection.isValid() || selection.isCollapsed() || !m_view.hasFocus()) return;
  const std::weak_ptr<bool> alive = m_alive;
  m_toolbarTimer = m_tasks.timer(kToolbarDelay, [this, alive, selection] {
    // Focus and selection are tested again because both can change during the delay.
    if (!alive.lock() || !*m_alive || !m_view.hasFocus()) return;
    if (m_value.selection == selection && !m_secondaryPointer) buildInlineToolbar();
  });
}

// Holds for a query that starts at the tracked slash and has at least one matching command. Voice
// recording counts as available only if the pane allows it and no recording is running.
bool NoteEditorCore::slashQueryCounts(const EditorTextValue &value) const {
  const std::optional<markdown::CaretLineInfo> q = value.caretLineInfo();
  if (!q || !m_slashStart || q->range.start != *m_slashStart || !m_services.slashQueryMatches) return false;
  return m_services.slashQueryMatches(q->query, true, m_pane.canRecordVoiceNote && !m_pane.recordingBusy);
}

void NoteEditorCore::trackSlash(const EditorTextValue &previous, const EditorTextValue &next) {
  const bool active = m_slashStart.has_value();
  const std::optional<markdown::CaretLineInfo> q = next.caretLineInfo();
  bool typedSlash = false;
  // A slash starts a query when it makes the text exactly one character longer, as from "a " to "a
  // /". Typed over a selection, or arriving while m_reconciling is set, it doesn't.
  if (!m_reconciling && q && q->query.isEmpty() && next.text.size() == previous.text.size() + 1) {
    const ChangedRange c = changedRange(previous.text, next.text);
    typedSlash = QStringView(next.text).sliced(c.start, c.newEnd - c.start) == u"/";
  }
  // Once active, the start is read anew from the caret line, so it follows edits that shift the
  // slash.
  if (typedSlash || (active && q)) {
    m_slashStart = q->range.start;
  } else {
    m_slashStart.reset();
  }
  // The query that was held back from the store is told now.
  if (active && !m_slashStart && !m_reconciling && next.text == previous.text) {
    report(m_value.text, m_formatSpans, m_attachments, std::nullopt);
  }
}

void NoteEditorCore::slashMenuClosed(bool dismissed) {
  // Has to come before the range is reset. The remembered position keeps runSlashCheck from
  // reopening the menu the user has just closed.
  if (dismissed && m_slashRange) m_dismissedSlashAt = m_slashRange->start;
  m_slashRange.reset();
  m_slashTyped = false;
  if (!m_slashStart) return;
  m_slashStart.reset();
  if (isEditable()) report(m_value.text, m_formatSpans, m_attachments, std::nullopt);
}

// Gathers several requests in one frame into a single check. The flag is cleared before the check
// runs, so the check may schedule another.
void NoteEditorCore::scheduleSlashCheck() {
  if (m_slashCheckScheduled) return;
  m_slashCheckScheduled = true;
  const std::weak_ptr<bool> alive = m_alive;
  m_tasks.afterFrame([this, alive] {
    if (!alive.lock()) return;
    m_slashCheckScheduled = false;
    if (*m_alive) runSlashCheck();
  });
}

void NoteEditorCore::runSlashCheck() {
  if (isEditable() && m_view.hasFocus()) {
    // A menu opened by the button has no slash in the text to justify it, so it stays open until
    // the value changes.
    if (m_view.slashMenuOpenedByButton() && !m_slashTyped && m_slashValue && *m_slashValue == m_value) return;
    m_slashValue.reset();
    const std::optional<markdown::CaretLineInfo> q = m_value.caretLineInfo();
    const std::optional<qsizetype> dismissed = m_dismissedSlashAt;
    if (m_dismissedSlashAt) {
      const qsizetype d = *m_dismissedSlashAt;
      // The dismissal lasts while the slash stands at the same place with the caret in its query.
      // Dismissed at 5, the menu stays shut there, but a new slash at 12 clears the mark and can
      // open it.
      const bool stays = d < m_value.text.size() && m_value.text[d] == u'/' && q && q->range.start == d;
      if (!stays) m_dismissedSlashAt.reset();
    }
    if (q && q->range.start != dismissed && openTypedSlashMenu(q->range, q->query)) {
      m_slashRange = q->range;
      m_slashTyped = true;
      return;
    }
  }
  m_slashValue.reset();
  m_slashRange.reset();
  m_slashTyped = false;
  closeSlashPalette();
}

// Indents or outdents lines inside a fenced code block. It returns false when the selection isn't
// wholly within one block's body, and handleTab then tries its other cases.
bool NoteEditorCore::indentCodeBlock(bool outdent) {
  const EditorSelection s = m_value.selection;
  if (!m_pane.markdownInNotes || !s.isValid()) return false;
  const QString &text = m_value.text;
  const ParsedNotePtr note = parsed(text);
  std::optional<std::pair<qsizetype, qsizetype>> body;
  for (const markdown::BlockDecorationSpan &block : note->spans().blocks) {
    const std::optional<markdown::CodeFences> fences = markdown::codeFences(*note, block);
    if (!fences) continue;
    const qsizetype from = std::min(fences->opening.end + 1, text.size());
    // The body ends before the line break in front of the closing fence, or at the block's end if
    // the fence is not closed yet. An empty body doesn't qualify.
    const qsizetype to = fences->closing ? fences->closing->start - 1 : std::min<qsizetype>(block.end, text.size());
    if (to > from && s.start() >= from && s.end() <= to) {
      body = {from, to};
      break;
    }
  }
  if (!body) return false;
  EditorTextValue next;
  if (s.isCollapsed() && !outdent) {
    next = m_value.replaceRange({s.base, s.base}, QStringLiteral("  "));
  } else {
    QList<SelectedLine> lines = selectedLines(text, s);
    // A selection that ends right behind a line break touches the next line without containing any
    // of it, so that line isn't shifted.
    if (!s.isCollapsed() && lines.size() > 1 && s.end() > 0 && text[s.end() - 1] == u'\n' &&
        lines.back().start == s.end()) {
      lines.removeLast();
    }
    QString out = text;
    qsizetype base = s.base;
    qsizetype extent = s.extent;
    const auto follow = [](qsizetype &offset, qsizetype lineStart, qsizetype delta) {
      // An offset at the line start stays put. The lower bound keeps an outdent from pulling an
      // offset onto the previous line: with the line at 10, 11 minus 2 becomes 10.
      if (offset > lineStart) offset = std::max(lineStart, offset + delta);
    };
    // Works from the last line up, so the starts of the lines still to come remain valid while the
    // text changes length.
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
      const qsizetype ls = lines[i].start;
      qsizetype delta = 2;
      if (outdent) {
        delta = 0;
        while (delta < 2 && ls + delta < out.size() && out[ls + delta] == u' ') ++delta;
        out.remove(ls, delta);
        delta = -delta;
      } else {
        out.insert(ls, QStringLiteral("  "));
      }
      follow(base, ls, delta);
      follow(extent, ls, delta);
    }
    next = {out, EditorSelection{base, extent, s.affinity, s.directional}, {-1, -1}};
  }
  m_nextFormats.reset();
  setValue(next);
  return true;
}

// Returns true when the key is used up, even if nothing changed. Code blocks come first, then
// continuation lines, then lists or plainly indented lines.
bool NoteEditorCore::handleTab(bool outdent) {
  const HeldKeys held = m_view.heldKeys();
  if (!isEditable() || held.control || held.meta || held.alt || !m_view.hasFocus()) return false;
  if (indentCodeBlock(outdent)) return true;
  const EditorTextValue &value = m_value;
  if (value.selection.isValid() && value.selection.isCollapsed() && m_services.alignContinuationLine) {
    if (std::optional<EditorTextValue> aligned = m_services.alignContinuationLine(value, outdent)) {
      setValue(*aligned);
      return true;
    }
  }
  const QList<SelectedLine> lines =
      selectedLines(value.text, value.selection.isValid() ? value.selection : EditorSelection::caret(value.text.size()));
  bool indented = false;
  bool listed = false;
  for (const SelectedLine &l : lines) {
    const QStringView line = QStringView(value.text).sliced(l.start, l.end - l.start);
    indented = indented || leadingWhiteSpace(line) > 0;
    listed = listed || (m_pane.markdownInNotes && hasListMarker(line));
  }
  // With neither indentation nor a list marker on any line, Tab is not handled here and is left to
  // the caller.
  if (!indented && !listed) return false;
  const bool listCase = listed && m_services.canChangeListLevel && m_services.changeListLevel;
  bool qualifies = false;
  if (listCase) {
    qualifies = m_services.canChangeListLevel(value, outdent);
  } else {
    for (const SelectedLine &l : lines) {
      const QStringView line = QStringView(value.text).sliced(l.start, l.end - l.start);
      if (line.trimmed().isEmpty()) continue;
      const qsizetype ws = leadingWhiteSpace(line);
      // Indenting stops at 8 leading blanks: 7 / 2 gives 3 and passes, 8 / 2 gives 4 and doesn't.
      // One line that can move is enough. The edits below repeat the same limits for each line.
      qualifies = qualifies || (outdent ? ws > 0 : ws / 2 < 4);
    }
  }
  // At the limit the key is still used up, so the caller doesn't treat it as an unhandled Tab.
  if (!qualifies) return true;
  if (listCase) {
    applyFormattingResult(m_services.changeListLevel(value, outdent));
    return true;
  }
  QList<markdown::TextEdit> edits;
  for (const SelectedLine &l : lines) {
    const QStringView line = QStringView(value.text).sliced(l.start, l.end - l.start);
    if (line.trimmed().isEmpty()) continue;
    const qsizetype ws = leadingWhiteSpace(line);
    if (!outdent && ws / 2 < 4) edits.append({l.start, l.start, QStringLiteral("  ")});
    // Takes away two blanks at most, or the single one that is there.
    if (outdent && ws > 0) edits.append({l.start, l.start + std::min<qsizetype>(2, ws), QString()});
  }
  EditorTextValue source = value;
  // applyEdits starts from a caret at the end of the text, the same place the line search above
  // assumed when there is no valid selection.
  if (!source.selection.isValid()) source.selection = EditorSelection::caret(source.text.size());
  m_nextFormats = QList<NoteFormat>{};
  setValue(source.applyEdits(edits).value);
  return true;
}

}  // namespace tuvo
