/*
 * Opens the insert menu, turns a chosen entry into an edit of the note, and creates, opens and
 * copies links. A menu opened from a typed slash or from the button works on m_slashRange,
 * m_slashTyped and m_slashValue; a choice passes from insertMenu's callback through
 * handleSlashChoice and applySlashCommand, which clears that state and checks that the text still
 * fits, to runSlashCommand, which makes the edit. Commands that need markdown first go through a
 * prompt. Callbacks that may run later hold a weak pointer to m_alive and test it before they
 * touch the editor.
 */
#include "editor/note/note_editor_core.h"
#include "editor/note/table_commands.h"

#include "core/text/link_detection.h"
#include "editor/field/link_editor_panel.h"
#include "editor/field/slash_command_menu.h"
#include "formats/blocks/markdown_writer.h"

#include <QUrl>

namespace tuvo {
namespace {

// The wording handed to the markdown prompt. Types without a name of their own fall back to "This
// command".
QString markdownFeatureName(SlashCommandType type) {
  switch (type) {
    case SlashCommandType::numberedList:
      return QStringLiteral("Numbered lists");
    case SlashCommandType::quote:
      return QStringLiteral("Quotes");
    case SlashCommandType::divider:
      return QStringLiteral("Dividers");
    case SlashCommandType::codeBlock:
      return QStringLiteral("Code blocks");
    case SlashCommandType::heading3:
      return QStringLiteral("Third-level headings");
    case SlashCommandType::formula:
      return QStringLiteral("Formulas");
    default:
      return QStringLiteral("This command");
  }
}

// Takes rows first, while newTableMarkdown takes columns first, so the arguments change places
// here.
QString slashTableText(int rows, int columns) { return newTableMarkdown(columns, rows); }

}  // namespace

// The text commands are offered in every state. A media command drops out while the pane is still
// adding that kind, and voice notes also need recording to be possible and idle. The set is built
// anew for each menu, so it reflects the pane at opening time.
QSet<SlashCommandType> NoteEditorCore::availableSlashTypes() const {
  using T = SlashCommandType;
  QSet<T> out{T::checklist, T::bulletedList, T::table,   T::divider, T::numberedList, T::heading1,
              T::heading2,  T::heading3,     T::formula, T::quote,   T::codeBlock};
  if (!m_pane.addingImages) out.insert(T::image);
  if (m_pane.canRecordVoiceNote && !m_pane.recordingBusy) out.insert(T::voiceNote);
  if (!m_pane.addingVideos) out.insert(T::video);
  if (!m_pane.addingFiles) out.insert(T::file);
  return out;
}

// Shows the palette at the anchor. Callers set the slash range beforehand, because the callbacks
// given here read it when the menu closes or an entry is chosen.
void NoteEditorCore::insertMenu(QRectF anchor, const QString &query, bool openedByButton) {
  m_view.closeContextMenu();
  m_view.closeLinkPopup();
  SlashMenuRequest request;
  request.anchor = anchor;
  request.query = query;
  request.available = availableSlashTypes();
  if (m_pane.shortcutLabel) {
    const std::pair<SlashCommandType, const char *> media[] = {{SlashCommandType::camera, "openCamera"},
                                                               {SlashCommandType::image, "insertImage"},
                                                               {SlashCommandType::voiceNote, "recordVoiceNote"},
                                                               {SlashCommandType::video, "insertVideo"},
                                                               {SlashCommandType::file, "insertFile"}};
    for (const auto &[type, action] : media) {
      const QString label = m_pane.shortcutLabel(QString::fromUtf8(action));
      // An action with no shortcut gets no entry, rather than an empty label.
      if (!label.isEmpty()) request.shortcutLabels.insert(type, label);
    }
  }
  if (m_pane.lastSlashCommand) request.lastUsed = slashCommandNamed(*m_pane.lastSlashCommand);
  request.markdownOn = m_pane.markdownInNotes;
  // Both halves of the test matter: lock() fails once the flag itself is gone, and *m_alive turns
  // false while it still exists. lock() has to come first, since m_alive is a member and cannot be
  // read after the editor is destroyed.
  const std::weak_ptr<bool> alive = m_alive;
  request.onClose = [this, alive](bool dismissed) {
    if (alive.lock() && *m_alive) handleSlashMenuClosed(dismissed);
  };
  request.onSelect = [this, alive](const SlashCommandChoice &choice) {
    if (alive.lock() && *m_alive) handleSlashChoice(choice);
  };
  // With a typed slash the query goes on being written in the note, so the search field takes the
  // focus only when the button opened the menu.
  request.focusSearch = openedByButton;
  slashMenu().show(m_view.popupHost(), std::move(request));
}

// The view gets the first chance to show the menu. If it declines, the palette opens at the
// caret's rectangle, and false means there was nowhere to place it.
bool NoteEditorCore::openTypedSlashMenu(TextRange range, const QString &query) {
  if (m_view.openSlashMenu(range, query)) return true;
  const std::optional<QRectF> caret = m_view.caretRectAt(range.end);
  if (!caret) return false;
  insertMenu(*caret, query);
  return true;
}

void NoteEditorCore::closeSlashPalette() {
  // The menu may be in either place, as openTypedSlashMenu tries the view and then the palette, so
  // both are closed.
  m_view.closeSlashMenu();
  if (m_slashMenu && m_slashMenu->isShown()) m_slashMenu->close(false);
}

void NoteEditorCore::openInsertMenuAtCaret() {
  if (!isEditable()) return;
  m_dismissedSlashAt.reset();
  m_slashValue.reset();
  const EditorSelection s = m_value.selection;
  // Without a valid selection the insertion goes to the end of the note.
  const qsizetype offset = s.isValid() ? s.extent : m_value.text.size();
  const std::weak_ptr<bool> alive = m_alive;
  // The caret's rectangle is asked for a frame later. By then the editor may be gone, read-only or
  // hold a shorter text, hence the repeated checks and the clamp.
  m_tasks.afterFrame([this, alive, offset] {
    if (!alive.lock() || !*m_alive || !isEditable()) return;
    const std::optional<QRectF> caret = m_view.caretRectAt(std::clamp<qsizetype>(offset, 0, m_value.text.size()));
    if (!caret) return;
    // An empty range marks a menu with no query behind it, so commands insert here and have
    // nothing to remove. The state is set only after the rectangle is known, so a failed opening
    // leaves none behind.
    m_slashRange = TextRange{offset, offset};
    m_slashTyped = false;
    m_slashValue = m_value;
    insertMenu(*caret, QString(), true);
  });
}

// Removes the whole range of the caret's line, provided it still counts as a slash query, and
// tells whether it did. m_slashStart is cleared in both cases.
bool NoteEditorCore::deleteSlashQuery() {
  bool deleted = false;
  if (isEditable() && slashQueryCounts(m_value)) {
    const TextRange range = m_value.caretLineInfo()->range;
    setValue(m_value.replaceRange(range, QString()));
    deleted = true;
  }
  m_slashStart.reset();
  return deleted;
}

void NoteEditorCore::handleSlashMenuClosed(bool explicitClose) {
  // Range and origin are copied before deleteSlashQuery, which sets a new value, so the steps
  // after it judge the menu as it was on closing.
  const std::optional<TextRange> range = m_slashRange;
  const bool typed = m_slashTyped;
  bool deleted = false;
  if (explicitClose || !m_view.hasFocus()) deleted = deleteSlashQuery();
  // A dismissed query that stays in the text has its start remembered. When the query was deleted,
  // there is no slash left to remember.
  if (explicitClose && typed && !deleted && range) m_dismissedSlashAt = range->start;
  // A menu opened by the button had the focus in its search field, so dismissing it hands the
  // focus back to the note.
  if (explicitClose && !typed) m_view.requestFocus();
  m_slashRange.reset();
  m_slashTyped = false;
  m_slashValue.reset();
}

void NoteEditorCore::handleSlashChoice(const SlashCommandChoice &choice) {
  // The choice is reported before it is applied, so it counts even if applySlashCommand then drops
  // it or the prompt is declined.
  if (m_pane.onSlashCommandChosen) m_pane.onSlashCommandChosen(slashCommandName(choice.type));
  applySlashCommand(choice);
}

// Takes the slash state into locals and clears it before anything else, so the menu's closing
// finds no range to act on. The command then runs at once or after the markdown prompt.
void NoteEditorCore::applySlashCommand(const SlashCommandChoice &choice) {
  const std::optional<TextRange> range = m_slashRange;
  const bool typed = m_slashTyped;
  const QString text = m_value.text;
  m_slashRange.reset();
  m_slashTyped = false;
  m_slashValue.reset();
  m_view.requestFocus();
  if (!range || range->start < 0 || range->start > range->end || range->end > text.size()) return;
  const std::weak_ptr<bool> alive = m_alive;
  const auto go = [this, alive, choice, range = *range, typed, text](bool markdown) {
    if (!alive.lock() || !*m_alive) return;
    // The range is only offsets, so a text changed while the prompt was open would make it point
    // at other characters; the command is then dropped.
    if (m_value.text != text || range.end > m_value.text.size()) return;
    // A typed range must still begin at its slash, or the replacement would eat ordinary text.
    if (typed && !QStringView(text).sliced(range.start).startsWith(u'/')) return;
    runSlashCommand(choice, range, typed, markdown);
  };
  if (slashRequiresMarkdown(choice.type) && !m_pane.markdownInNotes) {
    requireMarkdown(markdownFeatureName(choice.type), [this, alive, go, range = *range, typed](bool accepted) {
      if (accepted) {
        // Passes true instead of reading m_pane.markdownInNotes, because the pane with the new
        // setting may arrive only after the prompt's answer.
        go(true);
      } else if (alive.lock() && *m_alive && typed && !deleteSlashQuery()) {
        // After a refusal the query is deleted if it can be; otherwise its start is noted as
        // dismissed, as when the menu is closed by hand.
        m_dismissedSlashAt = range.start;
      }
    });
    return;
  }
  go(m_pane.markdownInNotes);
}

// Without markdown there are two paragraph styles to choose from: level 1 becomes a heading and
// other levels a subtitle.
void NoteEditorCore::headingCommand(int level, bool markdown) {
  if (markdown) {
    if (m_services.toggleHeading) applyFormattingResult(m_services.toggleHeading(m_value, level));
  } else {
    setLineStyle(level == 1 ? NoteParagraphStyle::heading : NoteParagraphStyle::subtitle);
  }
}

void NoteEditorCore::runSlashCommand(const SlashCommandChoice &choice, TextRange range, bool typed, bool markdown) {
  using T = SlashCommandType;
  // Inline prefixes take the place of the query with replace; blocks go through insertBlock, whose
  // selection counts from the start of the inserted text.
  const auto replace = [&](const QString &with) { applyEdit(m_value.replaceRange(range, with)); };
  const auto block = [&](const QString &with, std::optional<EditorSelection> selection = std::nullopt) {
    applyEdit(m_value.insertBlock(range, with, selection));
  };
  switch (choice.type) {
    case T::table: {
      // The first header cell's text selected; the table cell editor takes it from there.
      block(slashTableText(choice.rows.value_or(2), choice.columns.value_or(2)), EditorSelection::range(2, 10));
      // Runs after the block is in, as it finds the new table by the selection the edit left.
      if (m_value.selection.isValid()) m_view.openFirstCell(m_value.selection.start());
      return;
    }
    // A typed query is replaced by the list prefix. From the button the line is toggled only if it
    // is not yet such an item, since toggling again would take the list away. Bulleted lists below
    // work the same way.
    case T::checklist:
      if (typed)
        replace(markdown ? QStringLiteral("- [ ] ") : QStringLiteral("☐ "));
      else if (!caretLineIs(true))
        toggleChecklist();
      return;
    case T::bulletedList:
      if (typed)
        replace(markdown ? QStringLiteral("- ") : QStringLiteral("• "));
      else if (!caretLineIs(false))
        toggleBulletList();
      return;
    case T::numberedList:
      if (typed)
        replace(QStringLiteral("1. "));
      else
        numberLine();
      return;
    case T::quote:
      if (typed)
        replace(QStringLiteral("> "));
      else
        quoteLine();
      return;
    case T::divider:
      block(QStringLiteral("---\n"));
      return;
    case T::codeBlock:
      // Three backticks and a line break make 4 characters, so the caret lands on the empty line
      // between the fences. For the formula, "$$" and its line break make 3.
      block(QStringLiteral("```\n\n```"), EditorSelection::caret(4));
      return;
    case T::formula:
      block(QStringLiteral("$$\n\n$$"), EditorSelection::caret(3));
      return;
    case T::heading1:
    case T::heading2:
    case T::heading3:
      // The query has to go first, so that the heading is applied to a line without it. The test
      // skips an empty edit when the menu came from the button.
      if (range.end > range.start) replace(QString());
      headingCommand(choice.type == T::heading1 ? 1 : choice.type == T::heading2 ? 2 : 3, markdown);
      return;
    case T::camera:
    case T::image:
    case T::video:
    case T::file:
      if (range.end > range.start) replace(QString());
      m_view.pickMedia(choice.type);
      return;
    case T::voiceNote:
      if (range.end > range.start) replace(QString());
      if (m_pane.recordVoiceNote) m_pane.recordVoiceNote();
      return;
  }
}

// Needs a non-empty selection, as that text becomes the link's label. With markdown off, the
// prompt comes first and the link editor opens a frame after it is accepted.
void NoteEditorCore::startLink() {
  const EditorSelection s = m_value.selection;
  if (!isEditable() || !s.isValid() || s.isCollapsed()) return;
  const std::weak_ptr<bool> alive = m_alive;
  const auto open = [this, alive] {
    if (!alive.lock() || !*m_alive) return;
    m_toolbarTimer.cancel();
    buildInlineToolbar();
    linkPanel().openLinkEditor();
  };
  if (m_pane.markdownInNotes) {
    open();
    return;
  }
  const QString text = m_value.text;
  requireMarkdown(QStringLiteral("Links"), [this, alive, text, s, open](bool accepted) {
    // The saved selection is valid only for the text it was taken from, so any change in between
    // gives up. It is then restored, in case the prompt moved it.
    if (!accepted || !alive.lock() || !*m_alive || m_value.text != text) return;
    if (m_value.selection != s) setSelection(s);
    m_view.requestFocus();
    m_tasks.afterFrame(open);
  });
}

void NoteEditorCore::insertLink(const QString &address) {
  const EditorSelection s = m_value.selection;
  if (!isEditable() || !s.isValid() || s.isCollapsed() || s.end() > m_value.text.size()) return;
  const QString selected = m_value.text.mid(s.start(), s.end() - s.start());
  const QString link = u'[' + selected + QStringLiteral("](") + markdownLinkTarget(address) + u')';
  // Leaves the label selected without its brackets: selecting "docs" at 4 to 8 gives "[docs](…)"
  // with 5 to 9 selected.
  applyEdit(m_value.replaceRange({s.start(), s.end()}, link,
                                 EditorSelection::range(s.start() + 1, s.start() + 1 + selected.size())));
}

void NoteEditorCore::openLink(const LinkMatch &link) {
  m_view.closeContextMenu();
  // Copied because the confirmation may answer after the caller's link is gone.
  const QString address = link.target;
  const std::weak_ptr<bool> alive = m_alive;
  const auto open = [this, alive, address] {
    if (m_view.openExternally(address)) return;
    if (alive.lock() && *m_alive) m_view.showNoteToast(QStringLiteral("Could not open ") + address, true);
  };
  // Addresses in a note may come from anyone who shares or edits it: web and mail open at
  // once, anything else (files, programs' own schemes) only after the person saw it.
  const QString scheme = QUrl(address).scheme().toLower();
  // An address without a scheme gives an empty string here and so takes the path that asks first.
  if (scheme == u"http" || scheme == u"https" || scheme == u"mailto") {
    open();
    return;
  }
  m_view.confirmOpenAddress(address, [open](bool yes) {
    if (yes) open();
  });
}

void NoteEditorCore::copyLink(const LinkMatch &link) {
  m_view.closeContextMenu();
  m_view.copyPlainText(link.text);
  if (*m_alive) m_view.showNoteToast(QStringLiteral("Link copied"), false);
}

QList<NoteEditorCore::LinkAction> NoteEditorCore::linkMenuActions(const std::optional<LinkMatch> &link) {
  if (!link) return {};
  // The menu entries keep their own copy of the match, as they run after this call has returned.
  const LinkMatch l = *link;
  return {{QStringLiteral("Open link"), [this, l] { openLink(l); }},
          {QStringLiteral("Copy link"), [this, l] { copyLink(l); }}};
}

}  // namespace tuvo
