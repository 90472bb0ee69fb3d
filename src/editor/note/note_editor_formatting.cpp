/*
 * Runs the formatting commands of a note in two modes, chosen by m_pane.markdownInNotes. In plain
 * mode bold, italic and line styles are spans kept beside the text and go through setFormatSpans;
 * in Markdown mode they are markers inside the text and go through applyFormattingResult or
 * applyEdit. Strikethrough, inline code and code blocks first pass requireMarkdown, which may ask
 * the user and carry on in a callback, so they compare the text again before editing.
 * buildInlineToolbar works out its label and lit buttons afresh from m_value, which is why
 * commands call it once they have changed something.
 */
#include "editor/note/note_editor_core.h"

#include "editor/field/link_editor_panel.h"
#include "editor/field/popup_host.h"
#include "editor/field/slash_command_menu.h"
#include "editor/markdown/editing/emphasis_toggle.h"
#include "editor/markdown/editing/glyph_lists.h"
#include "editor/markdown/editing/line_prefix_ops.h"
#include "editor/markdown/lines/line_prefix.h"
#include "editor/markdown/parsed_note_queries.h"

namespace tuvo {
namespace {

// Offsets before the range stay, after it move by the length difference, inside it go to
// the end of the inserted text.
qsizetype shiftOffsetForInsert(qsizetype offset, TextRange range, qsizetype insertedLength) {
  if (offset < range.start) return offset;
  // With an empty range an offset at the insertion point lands here and ends up behind the new
  // text: two characters put in at 0 move a caret at 0 to 2. When 0 to 2 is replaced by three
  // characters, 6 becomes 7, while 1 lies inside the range and becomes 3.
  if (offset >= range.end) return offset + insertedLength - (range.end - range.start);
  return range.start + insertedLength;
}

EditorSelection shiftSelectionForInsert(EditorSelection s, TextRange range, qsizetype insertedLength) {
  if (!s.isValid()) return s;
  s.base = shiftOffsetForInsert(s.base, range, insertedLength);
  s.extent = shiftOffsetForInsert(s.extent, range, insertedLength);
  return s;
}

// A pane without a shortcutLabel callback gives an empty string, which optionalHint turns into no
// hint at all.
QString hintFor(const NoteEditorPane &pane, const char *action) {
  return pane.shortcutLabel ? pane.shortcutLabel(QString::fromUtf8(action)) : QString();
}

std::optional<QString> optionalHint(const QString &hint) {
  return hint.isEmpty() ? std::nullopt : std::optional<QString>(hint);
}

}  // namespace

SlashCommandMenu &NoteEditorCore::slashMenu() {
  if (!m_slashMenu) m_slashMenu = std::make_unique<SlashCommandMenu>();
  return *m_slashMenu;
}

// Calling this creates the panel if there is none. Code that just wants to hide an existing panel,
// such as noteScrolled and scheduleToolbar, tests m_linkPanel instead.
LinkEditorPanel &NoteEditorCore::linkPanel() {
  if (!m_linkPanel) m_linkPanel = std::make_unique<LinkEditorPanel>();
  return *m_linkPanel;
}

// Puts an edited value in place and gives the focus back to the note. A caller that knows which
// stretch of text changed can pass it on to setValue.
void NoteEditorCore::applyEdit(const EditorTextValue &value, std::optional<ChangedRange> known) {
  // An equal value stops here, so a command that changed nothing leaves m_nextFormats alone and
  // doesn't move the focus.
  if (!isEditable() || value == m_value) return;
  m_nextFormats = QList<NoteFormat>{};
  if (known) {
    setValue(value, *known);
  } else {
    setValue(value);
  }
  m_view.requestFocus();
}

// Changes formatting while the text stays as it is, so report gets no changed range. Both callers
// in this class run normalizeFormatSpans against the text length first.
void NoteEditorCore::setFormatSpans(const QList<FormatSpan> &spans) {
  if (!isEditable()) return;
  m_doc.setFormatSpans(spans);
  m_view.rebuild();
  report(m_value.text, m_formatSpans, m_attachments, std::nullopt);
}

// Tells whether the format would apply at the caret or selection, counting a toggle that was made
// at a bare caret and has no text yet.
bool NoteEditorCore::isFormatActive(NoteFormat format) {
  const EditorSelection s = m_value.selection;
  if (!m_pane.markdownInNotes) {
    // A pending entry wins over the spans even when it holds false: with the caret in bold text,
    // switching bold off must show as off although the span is still there.
    if (const auto it = m_pendingToggles.constFind(format); it != m_pendingToggles.cend()) return *it;
    return upkeep::formatApplies(m_formatSpans, format, s);
  }
  if (!s.isValid()) return false;
  // Whatever is not bold is handled as italic from here on, so a further NoteFormat would need its
  // own branch.
  const bool strong = format == NoteFormat::bold;
  if (s.isCollapsed()) {
    if (m_pendingEmphasis.isPendingAt(s.extent) && (strong ? m_pendingEmphasis.bold : m_pendingEmphasis.italic))
      return true;
    if (m_pendingEmphasis.matches(s.extent, strong, m_value.text)) return true;
  }
  return markdown::hasStyleIn(*parsed(m_value.text), {s.start(), s.end()},
                              strong ? markdown::MarkdownStyle::Strong : markdown::MarkdownStyle::Emphasis);
}

// Switches bold or italic on or off. In plain mode a caret stores a pending toggle and a range
// rewrites the spans; in Markdown mode pending emphasis is dealt with before the text itself is
// edited.
void NoteEditorCore::toggleInlineFormat(NoteFormat format, bool fromToolbar) {
  const EditorSelection s = m_value.selection;
  if (!isEditable() || !s.isValid()) return;
  m_view.closeContextMenu();
  const bool strong = format == NoteFormat::bold;
  if (!m_pane.markdownInNotes) {
    if (s.isCollapsed()) {
      // Stores the opposite of the state shown now, so a second press flips the entry back instead
      // of removing it.
      m_pendingToggles[format] = !isFormatActive(format);
      m_view.rebuild();
    } else {
      m_pendingToggles.clear();
      QList<FormatSpan> spans;
      // The format already applies, so it is cut out of the selection. A bold span 0 to 10 with 3
      // to 6 selected leaves 0 to 3 and 6 to 10; spans of another format, or ones that merely
      // touch the selection, are kept whole.
      if (upkeep::formatApplies(m_formatSpans, format, s)) {
        for (const FormatSpan &span : m_formatSpans) {
          if (span.format != format || span.end <= s.start() || span.start >= s.end()) {
            spans.append(span);
            continue;
          }
          if (span.start < s.start()) spans.append({span.start, s.start(), format});
          if (span.end > s.end()) spans.append({s.end(), span.end, format});
        }
      } else {
        spans = m_formatSpans;
        // The new span may overlap existing ones of the same format; the list goes through
        // normalizeFormatSpans before it is stored.
        spans.append({s.start(), s.end(), format});
      }
      setFormatSpans(normalizeFormatSpans(spans, m_value.text.size()));
    }
  } else if (s.isCollapsed() && m_pendingEmphasis.isPendingAt(s.extent) &&
             (strong ? m_pendingEmphasis.bold : m_pendingEmphasis.italic)) {
    // This format is waiting at the caret with no markers in the text yet, so switching it off
    // changes the pending state and not the note.
    m_pendingEmphasis.toggle(s.extent, strong);
    m_view.rebuild();
  } else if (s.isCollapsed() && m_pendingEmphasis.matches(s.extent, strong, m_value.text)) {
    m_pendingEmphasis.keepOther(strong, m_value.text);
    m_view.rebuild();
  } else {
    const EditResult result = markdown::toggleEmphasis(m_value, *parsed(m_value.text), strong);
    // A fallback result means there is no text edit to apply, so the format is held as pending
    // instead. The offset -1 stands for a range selection, which has no single caret position.
    if (result.fallback) {
      m_pendingEmphasis.toggle(s.isCollapsed() ? s.extent : -1, strong);
      m_view.rebuild();
    } else {
      applyFormattingResult(result);
    }
  }
  m_view.requestFocus();
  if (fromToolbar) buildInlineToolbar();
}

// Wraps or unwraps the selection in a marker such as "~~". A bare caret does nothing, because
// there is no text to enclose.
void NoteEditorCore::toggleMarkdownWrap(const QString &marker, const QString &feature) {
  const EditorSelection s = m_value.selection;
  if (!isEditable() || !s.isValid() || s.isCollapsed()) return;
  const QString text = m_value.text;
  const std::weak_ptr<bool> alive = m_alive;
  requireMarkdown(feature, [this, alive, text, marker](bool accepted) {
    // The answer may come much later. The weak pointer is tested before m_alive because reading
    // any member needs the core to exist, and a changed text drops the command.
    if (!accepted || !alive.lock() || !*m_alive || m_value.text != text) return;
    const EditResult result = m_value.toggledWrap(marker);
    applyEdit(result.value, result.offsetMap ? result.offsetMap->changedRange() : std::nullopt);
    buildInlineToolbar();
  });
}

// Steps through the styles and back to plain text: text, heading, subtitle, text in plain mode,
// and levels 0, 1, 2, 3, 0 in Markdown. A selection with mixed styles or levels has no single
// value and goes to plain text first.
void NoteEditorCore::cycleTextStyle() {
  if (!isEditable()) return;
  if (!m_pane.markdownInNotes) {
    const std::optional<NoteParagraphStyle> current = currentLineStyle();
    NoteParagraphStyle next = NoteParagraphStyle::text;
    if (current == NoteParagraphStyle::text) next = NoteParagraphStyle::heading;
    if (current == NoteParagraphStyle::heading) next = NoteParagraphStyle::subtitle;
    setLineStyle(next);
    return;
  }
  const std::optional<int> level = selectedHeadingLevel();
  const int next = level && *level < 3 ? *level + 1 : 0;
  if (m_services.toggleHeading) applyFormattingResult(m_services.toggleHeading(m_value, next));
}

// A style chosen at a bare caret is kept in m_stickyLineStyle and takes precedence over what the
// spans say.
std::optional<NoteParagraphStyle> NoteEditorCore::currentLineStyle() const {
  if (m_stickyLineStyle) return m_stickyLineStyle;
  return upkeep::lineStyleOfRange(m_value.text, m_formatSpans, m_value.selection);
}

void NoteEditorCore::setLineStyle(std::optional<NoteParagraphStyle> style) {
  const EditorSelection s = m_value.selection;
  if (!isEditable() || !s.isValid()) return;
  // Only a caret keeps the style for later; setting a range clears an earlier sticky style, which
  // would otherwise hide the real style of the lines in currentLineStyle.
  m_stickyLineStyle = s.isCollapsed() ? style : std::nullopt;
  const QList<FormatSpan> spans =
      upkeep::formatSpansForLines(m_formatSpans, m_value.text, s, style.value_or(NoteParagraphStyle::text));
  setFormatSpans(normalizeFormatSpans(spans, m_value.text.size()));
  m_view.requestFocus();
}

// Returns the level the selected lines share, or nullopt when they differ: 1, 1, 2 gives nullopt,
// and so does a heading next to plain text. Zero means no heading, and is also the answer for an
// invalid selection.
std::optional<int> NoteEditorCore::selectedHeadingLevel() const {
  const EditorSelection s = m_value.selection;
  if (!s.isValid()) return 0;
  const QList<LinePrefix> lines = LinePrefix::forLines(m_value.text, s.start(), s.end());
  if (lines.isEmpty()) return 0;
  const int level = lines.first().headingLevel;
  for (const LinePrefix &line : lines)
    if (line.headingLevel != level) return std::nullopt;
  return level;
}

// Holds when the whole selection is of the kind, not just the line with the caret. Markdown mode
// looks for list markers, plain mode for glyphs in the text.
bool NoteEditorCore::caretLineIs(bool checklist) const {
  const auto kind = checklist ? markdown::NoteLineStyle::Checklist : markdown::NoteLineStyle::Bullet;
  return m_pane.markdownInNotes ? markdown::allLinesAre(m_value, kind) : markdown::allLinesHaveGlyph(m_value, kind);
}

// Names the block type for the toolbar. In plain mode a list glyph outranks the line style, so a
// bulleted heading reads as a bulleted list.
QString NoteEditorCore::currentBlockLabel() const {
  if (!m_pane.markdownInNotes) {
    if (caretLineIs(true)) return QStringLiteral("Checklist");
    if (caretLineIs(false)) return QStringLiteral("Bulleted list");
    const std::optional<NoteParagraphStyle> style = currentLineStyle();
    if (style == NoteParagraphStyle::heading) return QStringLiteral("Heading 1");
    if (style == NoteParagraphStyle::subtitle) return QStringLiteral("Heading 2");
    return QStringLiteral("Text");
  }
  const std::optional<int> level = selectedHeadingLevel();
  // Levels above 3 show as "Heading 3", the deepest entry in blockTypeMenu. Mixed levels don't
  // count as a heading and are named after the first selected line below.
  if (level && *level > 0) return QStringLiteral("Heading %1").arg(std::clamp(*level, 1, 3));
  const EditorSelection s = m_value.selection;
  const LinePrefix line = LinePrefix::analyse(m_value.text, s.isValid() ? s.start() : 0);
  // The order matters: the last list test accepts whatever marker is left, so checkboxes and
  // numbers must be ruled out before it or they would read as bullets.
  if (line.hasCheckbox() || line.isGlyphCheckbox()) return QStringLiteral("Checklist");
  if (line.isNumbered()) return QStringLiteral("Numbered list");
  if (line.hasMarker()) return QStringLiteral("Bulleted list");
  if (line.quoteEnd > line.indentEnd) return QStringLiteral("Quote");
  return QStringLiteral("Text");
}

// Builds the menu afresh on each call, since the hints depend on the mode. The entries with the
// flag set, Heading 3, Numbered list, Quote and Code block, are ones currentBlockLabel doesn't
// return in plain mode.
QList<TurnIntoEntry> NoteEditorCore::blockTypeMenu() {
  const bool md = m_pane.markdownInNotes;
  const auto mdHint = [md](const char *hint) {
    return md ? std::optional<QString>(QString::fromUtf8(hint)) : std::nullopt;
  };
  const auto hint = [](const char *h) { return std::optional<QString>(QString::fromUtf8(h)); };
  const auto turn = [this](SlashCommandType type) { return [this, type] { turnInto(type); }; };
  using T = SlashCommandType;
  return {
      {QStringLiteral("Text"), 0xE05F, std::nullopt, false,
       [this] {
         clearBlockFormat();
         buildInlineToolbar();
       }},
      {QStringLiteral("Heading 1"), 0xE0D6, mdHint("#"), false, turn(T::heading1)},
      {QStringLiteral("Heading 2"), 0xE0D7, mdHint("##"), false, turn(T::heading2)},
      {QStringLiteral("Heading 3"), 0xE0D8, hint("###"), true, turn(T::heading3)},
      {QStringLiteral("Bulleted list"), 0xE02C, hint("-"), false, turn(T::bulletedList)},
      {QStringLiteral("Numbered list"), 0xE06D, hint("1."), true, turn(T::numberedList)},
      {QStringLiteral("Checklist"), 0xE012, hint("[ ]"), false, turn(T::checklist)},
      {QStringLiteral("Quote"), 0xE06E, hint(">"), true, turn(T::quote)},
      {QStringLiteral("Code block"), 0xE070, hint("```"), true, [this] { codeBlockFromSelection(); }},
  };
}

QList<ToolbarButton> NoteEditorCore::toolbarButtons() {
  const bool md = m_pane.markdownInNotes;
  const EditorSelection s = m_value.selection;
  // In plain mode this is false without parsing the note, so strikethrough, code and link are
  // never lit there.
  const auto styled = [&](markdown::MarkdownStyle style) {
    return md && s.isValid() && markdown::hasStyleIn(*parsed(m_value.text), {s.start(), s.end()}, style);
  };
  return {
      {QStringLiteral("bold"), QStringLiteral("Bold"), 0xE028, isFormatActive(NoteFormat::bold),
       optionalHint(hintFor(m_pane, "formatBold")), [this] { toggleInlineFormat(NoteFormat::bold, true); }},
      {QStringLiteral("italic"), QStringLiteral("Italic"), 0xE02B, isFormatActive(NoteFormat::italic),
       optionalHint(hintFor(m_pane, "formatItalic")), [this] { toggleInlineFormat(NoteFormat::italic, true); }},
      {QStringLiteral("strikethrough"), QStringLiteral("Strikethrough"), 0xE0DA,
       styled(markdown::MarkdownStyle::Strikethrough), optionalHint(hintFor(m_pane, "formatStrikethrough")),
       [this] { toggleMarkdownWrap(QStringLiteral("~~"), QStringLiteral("Strikethrough")); }},
      {QStringLiteral("code"), QStringLiteral("Inline code"), 0xE0DB, styled(markdown::MarkdownStyle::Code),
       optionalHint(hintFor(m_pane, "formatCode")),
       [this] { toggleMarkdownWrap(QStringLiteral("`"), QStringLiteral("Inline code")); }},
      {QStringLiteral("link"), QStringLiteral("Link"), 0xE035, styled(markdown::MarkdownStyle::Link),
       optionalHint(hintFor(m_pane, "formatLink")), [this] { startLink(); }},
  };
}

// Shows the toolbar for the current selection, or renews it after a change. An invalid or empty
// selection returns early and leaves a visible panel as it is; hiding it then is up to
// scheduleToolbar.
void NoteEditorCore::buildInlineToolbar() {
  // The link editor counts as well as the note, because the toolbar must still be renewable while
  // that editor is open and the note lacks the focus.
  if (!isEditable() || !(m_view.hasFocus() || linkPanel().linkEditorOpen())) return;
  const EditorSelection s = m_value.selection;
  if (!s.isValid() || s.isCollapsed()) return;
  const std::optional<SelectionLineRects> rects = m_view.selectionLineRects(s);
  if (!rects) return;
  // A selection scrolled wholly above or below the editor dismisses the panel. Touching the edge
  // counts as outside: a last line ending at 100 is gone when the editor starts at 100.
  if (!rects->firstLine || !rects->lastLine || rects->lastLine->bottom() <= rects->editor.top() ||
      rects->firstLine->top() >= rects->editor.bottom()) {
    linkPanel().dismiss();
    return;
  }
  SelectionToolbarRequest request;
  request.firstLineRect = *rects->firstLine;
  request.lastLineRect = *rects->lastLine;
  request.visibleRect = rects->editor;
  request.blockLabel = currentBlockLabel();
  request.turnIntoEntries = blockTypeMenu();
  request.buttons = toolbarButtons();
  request.markdownOn = m_pane.markdownInNotes;
  request.onLink = [this](const QString &address) { insertLink(address); };
  request.refocusEditor = [this] { m_view.requestFocus(); };
  linkPanel().show(m_view.popupHost(), std::move(request));
  // Asked after show because the panel may not have come up, and the view should not display a
  // toolbar that isn't there.
  if (linkPanel().isShown()) m_view.showSelectionToolbar();
}

// Takes the toolbar down while the note moves, as its line rectangles no longer fit, and brings it
// back after 150 ms if the selection is still the same one.
void NoteEditorCore::noteScrolled() {
  if (!m_linkPanel || (!m_linkPanel->isShown() && !m_linkPanel->parked())) return;
  m_linkPanel->dismiss();
  const EditorSelection selection = m_value.selection;
  m_toolbarTimer.cancel();
  const std::weak_ptr<bool> alive = m_alive;
  m_toolbarTimer = m_tasks.timer(std::chrono::milliseconds(150), [this, alive, selection] {
    if (!alive.lock() || !*m_alive || !m_view.hasFocus()) return;
    if (m_value.selection == selection && !m_secondaryPointer) buildInlineToolbar();
  });
}

void NoteEditorCore::turnInto(SlashCommandType type) {
  const EditorSelection s = m_value.selection;
  if (!isEditable() || !s.isValid()) return;
  // Reuses the slash command path without a typed slash: the range is empty at the caret, so it
  // covers no text of the note.
  m_slashRange = TextRange{s.extent, s.extent};
  m_slashTyped = false;
  applySlashCommand({type, std::nullopt, std::nullopt});
  if (*m_alive) buildInlineToolbar();
}

void NoteEditorCore::numberLine() {
  const EditorSelection s = m_value.selection;
  if (!isEditable() || !s.isValid()) return;
  const LinePrefix line = LinePrefix::analyse(m_value.text, s.extent);
  if (line.isNumbered()) return;
  // An existing marker is replaced, so "- milk" becomes "1. milk" and a caret at 6 moves to 7.
  // Without a marker the range is empty and the number goes in front of the content.
  const TextRange range = line.hasMarker() ? TextRange{line.markerStart, line.contentStart}
                                           : TextRange{line.contentStart, line.contentStart};
  const QString marker = QStringLiteral("1. ");
  applyEdit(m_value.replaceRange(range, marker, shiftSelectionForInsert(s, range, marker.size())));
}

void NoteEditorCore::quoteLine() {
  const EditorSelection s = m_value.selection;
  if (!isEditable() || !s.isValid()) return;
  const LinePrefix line = LinePrefix::analyse(m_value.text, s.extent);
  if (line.quoteEnd > line.indentEnd) return;
  // The quote sign goes behind the indentation, the same place the test above looks for one. The 2
  // below is the length of "> " and must change along with it.
  const TextRange at{line.indentEnd, line.indentEnd};
  applyEdit(m_value.replaceRange(at, QStringLiteral("> "), shiftSelectionForInsert(s, at, 2)));
}

// Fences the whole lines the selection touches, even if it starts or ends in the middle of one.
void NoteEditorCore::codeBlockFromSelection() {
  const EditorSelection s = m_value.selection;
  if (!isEditable() || !s.isValid()) return;
  const QString text = m_value.text;
  const std::weak_ptr<bool> alive = m_alive;
  requireMarkdown(QStringLiteral("Code blocks"), [this, alive, text, s](bool accepted) {
    // The selection was captured before the question, so its offsets hold only while the text is
    // unchanged.
    if (!accepted || !alive.lock() || !*m_alive || m_value.text != text) return;
    const qsizetype start = upkeep::lineStartBefore(text, std::min(s.start(), text.size()));
    const qsizetype end = upkeep::lineEndAfter(text, std::min(s.end(), text.size()));
    const QString lines = text.mid(start, end - start);
    const QString block = QStringLiteral("```\n") + lines + QStringLiteral("\n```");
    // The 4 is the length of the opening fence and its line break. With "abc" starting at 10, the
    // selection becomes 14 to 17: the code without its fences.
    applyEdit(m_value.replaceRange({start, end}, block, EditorSelection::range(start + 4, start + 4 + lines.size())));
    buildInlineToolbar();
  });
}

// Calls then(true) at once in Markdown mode and otherwise after the user's answer. A refusal or a
// core that has gone gives then(false), so a callback must test accepted before it touches any
// member.
void NoteEditorCore::requireMarkdown(const QString &feature, std::function<void(bool)> then) {
  if (m_pane.markdownInNotes) {
    then(true);
    return;
  }
  const std::weak_ptr<bool> alive = m_alive;
  m_view.askToTurnOnMarkdown(feature, [this, alive, then = std::move(then)](bool accepted) {
    if (!accepted || !alive.lock() || !*m_alive) {
      then(false);
      return;
    }
    // The workspace stores the setting and hands every pane the new flag; this command goes
    // on at once in Markdown form.
    if (m_pane.turnOnMarkdown) m_pane.turnOnMarkdown(true);
    // The flag is tested again after each step, since turnOnMarkdown may already have reached this
    // pane. If it is still off, the pane is configured here so that then(true) runs in Markdown
    // mode.
    if (!m_pane.markdownInNotes) m_view.markdownTurnedOn();
    if (!m_pane.markdownInNotes) {
      NoteEditorPane pane = m_pane;
      pane.markdownInNotes = true;
      configure(std::move(pane));
    }
    then(true);
  });
}

}  // namespace tuvo
