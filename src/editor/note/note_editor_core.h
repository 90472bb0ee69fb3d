#pragma once

#include "editor/note/background_calculation.h"
#include "editor/note/edit_history.h"
#include "editor/note/editor_tasks.h"
#include "editor/note/input_formatters.h"
#include "editor/note/note_editor_pane.h"
#include "editor/note/note_editor_services.h"
#include "editor/note/text_upkeep.h"

#include <QHash>
#include <QSet>

#include "editor/markdown/editing/emphasis_marker.h"
#include "editor/markdown/editing/note_text.h"

#include <memory>
#include <optional>

namespace tuvo {
class Calculator;
class FindInNoteState;
class LinkEditorPanel;
class SlashCommandMenu;
struct LinkMatch;
struct SlashCommandChoice;
struct ToolbarButton;
struct TurnIntoEntry;
struct CalcDocumentResult;
namespace markdown {
class MarkdownParseCache;
}

struct RemovedAttachment {
  Attachment attachment;
  QString textBefore;
};

// The last automatic change of a markdown shortcut: undo right after it restores `before`.
struct AutoFormat {
  EditorTextValue after;
  EditorTextValue before;
};

struct LastMerge {
  Instant at;
  QString textBefore;
  QString merged;
};

struct EditingCell {
  int row = 0;
  int column = 0;
  qsizetype tableStart = 0;
};

// Everything the note editor decides, without a display: the editing value, the text-change
// pipeline that carries spans and attachments and reports to the store, the merge with
// changes made elsewhere, typing rules, caret and key rules and the editor's own undo. The
// widget around it turns events into these calls and paints what it publishes.
class NoteEditorCore {
public:
  NoteEditorCore(NoteEditorPane pane, NoteEditorView &view, EditorTasks &tasks, NoteEditorServices services = {});
  ~NoteEditorCore();
  NoteEditorCore(const NoteEditorCore &) = delete;
  NoteEditorCore &operator=(const NoteEditorCore &) = delete;

  // Lifecycle.
  void start();
  void configure(NoteEditorPane pane);
  void dispose();
  void focusChanged(bool focused);
  [[nodiscard]] bool isAlive() const { return *m_alive; }
  [[nodiscard]] bool isEditable() const { return !m_pane.readOnly; }
  [[nodiscard]] const NoteEditorPane &pane() const { return m_pane; }

  // The editing value. setValue is the controller's setter: a changed value runs the
  // pipeline. commitEdit is the text field's road for input: the formatters run first.
  [[nodiscard]] const EditorTextValue &value() const { return m_value; }
  // The note being edited; views read it and listen to its changes.
  [[nodiscard]] const markdown::NoteText &document() const { return m_doc; }
  [[nodiscard]] markdown::NoteText &document() { return m_doc; }
  void setValue(const EditorTextValue &value);
  // A value whose change from the current one is known (an edit at a range): no diff.
  void setValue(const EditorTextValue &value, const ChangedRange &known);
  // The field's value after an edit whose whole change lies in `within` (the key's range):
  // taken as setValue(value) takes it, reading the texts only around the range.
  void setValueWithin(const EditorTextValue &value, const ChangedRange &within);
  void commitEdit(const EditorTextValue &proposed);
  // The field's edit as a range and its replacement: formatters first, and when none of
  // them rewrote it, the document takes it as it is.
  void commitEdit(qsizetype start, qsizetype end, const QString &inserted, EditorSelection selection);
  void setSelection(EditorSelection selection);
  // `known`: a range holding the whole change from before to proposed (the edit's own); the
  // rules then read only what lies around it.
  [[nodiscard]] EditorTextValue runFormatters(const EditorTextValue &before, const EditorTextValue &proposed,
                                              std::optional<ChangedRange> known = std::nullopt);

  [[nodiscard]] const QList<FormatSpan> &formatSpans() const { return m_formatSpans; }
  [[nodiscard]] const QList<Attachment> &attachments() const { return m_attachments; }
  [[nodiscard]] const QString &reportedText() const { return m_reportedText; }
  [[nodiscard]] const QString &baseText() const { return m_baseText; }
  [[nodiscard]] bool textEmpty() const { return m_textEmpty; }
  [[nodiscard]] bool typedSinceCaretMove() const { return m_typedSinceCaretMove; }
  [[nodiscard]] bool reconcilePending() const { return m_reconcilePending; }
  [[nodiscard]] const std::optional<AutoFormat> &lastAutoFormat() const { return m_lastAutoFormat; }
  [[nodiscard]] const std::optional<LastMerge> &lastMerge() const { return m_lastMerge; }
  [[nodiscard]] std::optional<qsizetype> slashStart() const { return m_slashStart; }
  [[nodiscard]] EditorInputFormatters &inputFormatters() { return *m_inputFormatters; }
  [[nodiscard]] const EditHistory &history() const { return m_history; }
  [[nodiscard]] const QList<RemovedAttachment> &removedAttachments() const { return m_removedAttachments; }

  // Rich-text typing state.
  void setPendingToggle(NoteFormat format, bool on) { m_pendingToggles[format] = on; }
  [[nodiscard]] bool hasPendingToggles() const { return !m_pendingToggles.isEmpty(); }
  [[nodiscard]] std::optional<NoteParagraphStyle> stickyLineStyle() const { return m_stickyLineStyle; }
  void setEditingCell(std::optional<EditingCell> cell) { m_editingCell = cell; }
  [[nodiscard]] const std::optional<EditingCell> &editingCell() const { return m_editingCell; }
  [[nodiscard]] markdown::EmphasisMarker &pendingEmphasis() { return m_pendingEmphasis; }

  // Ready to type and the title.
  void prepareForTyping();
  void selectNewNoteTitle();
  void reportSelection(bool textChanged);

  // Reporting and attachments.
  void report(const QString &text, const QList<FormatSpan> &spans, const QList<Attachment> &attachments,
              std::optional<EditRange> range);
  void refreshFormats();
  void applyAttachments(const QList<Attachment> &attachments);
  void moveAttachmentLine(qsizetype source, qsizetype target);
  void removeAttachmentAt(qsizetype offset);
  void insertAttachmentsAtCaret(const Attachment &attachment);
  // A rich paste or a cut: [start, end) replaced by `text`, whose spans and attachments are
  // given relative to it; one undo step. Nothing when the range is not in the text.
  void replaceRich(qsizetype start, qsizetype end, const QString &text, const QList<FormatSpan> &spans,
                   const QList<Attachment> &attachments);

  // Undo and redo over the one history of the note's edits; false when there is nothing
  // to take back (or the step no longer fits the note).
  [[nodiscard]] bool undo();
  [[nodiscard]] bool redo();
  void applyFormattingResult(const EditResult &result);
  void toggleBulletList();
  void toggleChecklist();
  void clearBlockFormat();

  // Find in note: the state is made at the first opening and kept while the editor lives,
  // so the query survives closing. A one-line selection becomes the query; true when the
  // bar was closed before.
  bool openFind(const QString &selectedText = {});
  [[nodiscard]] bool findOpen() const;
  [[nodiscard]] FindInNoteState *findState() const { return m_find.get(); }
  // Matches for the current text, hidden ranges and caret; true when they changed.
  bool refreshFind();
  void findNext(bool backwards = false);
  void findPrevious() { findNext(true); }
  // Closes the bar and selects the current match.
  void closeFind();

  // Calculation: the environment's calculator (none: no results) and the last results.
  void setCalcEnvironment(std::shared_ptr<Calculator> calculator);
  [[nodiscard]] const std::shared_ptr<Calculator> &calcEnvironment() const { return m_calculator; }
  [[nodiscard]] int calcRevision() const { return m_calcRevision; }
  // Evaluates the calculation reading of the current text; an unchanged text with the same
  // calculator and display mode keeps the last results.
  void recalculate();
  // A long note is evaluated a slice of lines at a time between frames, a very long one on a
  // worker; this waits for the rest.
  void finishCalculation();
  static constexpr int kCalcSliceLines = 1000;
  // From this length the evaluation runs on a worker: even its start and end (splitting the
  // text into lines, gathering the results) take longer than a frame.
  static constexpr qsizetype kCalcOnWorkerChars = 256 * 1024;
  // From this many results the last ones are freed on a worker. Not fewer: on a single core
  // a worker's free of a ledger's few thousand costs the key more than freeing them inline.
  static constexpr qsizetype kCalcResultsFreedOnWorker = 20'000;
  // The note's evaluation runs on a worker and has not ended yet.
  [[nodiscard]] bool calculatingInBackground() const {
    return m_calcHeld || (m_calcBackground && m_calcBackground->pending());
  }
  // After an edit, a note evaluated on a worker starts its run once the keys pause this long:
  // its keys come faster than its runs, and each run started would stop the last.
  static constexpr int kCalcPauseMs = 200;
  // The last results; never null.
  [[nodiscard]] const CalcDocumentResult &calcResult() const { return *m_calc; }
  [[nodiscard]] const std::shared_ptr<const CalcDocumentResult> &calcResultPtr() const { return m_calc; }
  // The document total in the calculator's number system.
  [[nodiscard]] const std::optional<QString> &calcTotal() const { return m_calcTotal; }
  // Results are drawn: the pane shows them and some line has one.
  [[nodiscard]] bool showsCalcResults() const;

  // Keys: handled or not (an unhandled key goes on to the text field).
  [[nodiscard]] bool handleTab(bool outdent);
  [[nodiscard]] bool indentCodeBlock(bool outdent);
  void scheduleSlashCheck();
  // The slash menu closed without a choice, or was dismissed with its "/" in place.
  void slashMenuClosed(bool dismissed);
  void setSecondaryPointer(bool secondary) { m_secondaryPointer = secondary; }

  // Inline and block formatting (bold and italic live in spans with Markdown off).
  [[nodiscard]] bool isFormatActive(NoteFormat format);
  void toggleInlineFormat(NoteFormat format, bool fromToolbar = false);
  void toggleMarkdownWrap(const QString &marker, const QString &feature);
  void cycleTextStyle();
  // A command's result as one edit; formats typed next start empty.
  void applyEdit(const EditorTextValue &value, std::optional<ChangedRange> known = std::nullopt);
  void setFormatSpans(const QList<FormatSpan> &spans);
  void setLineStyle(std::optional<NoteParagraphStyle> style);
  [[nodiscard]] std::optional<NoteParagraphStyle> currentLineStyle() const;
  // Markdown on: the level all selected lines share (0: none); none when they differ.
  [[nodiscard]] std::optional<int> selectedHeadingLevel() const;
  [[nodiscard]] QString currentBlockLabel() const;
  [[nodiscard]] QList<TurnIntoEntry> blockTypeMenu();
  [[nodiscard]] QList<ToolbarButton> toolbarButtons();
  void turnInto(SlashCommandType type);
  void numberLine();
  void quoteLine();
  [[nodiscard]] bool caretLineIs(bool checklist) const;
  void codeBlockFromSelection();
  // Shows, moves or parks the selection toolbar.
  void buildInlineToolbar();
  // The note scrolled: the toolbar is parked and comes back after the scrolling.
  void noteScrolled();
  // Asks to turn Markdown on (when it is off) and answers whether the command may go on.
  void requireMarkdown(const QString &feature, std::function<void(bool)> then);
  [[nodiscard]] SlashCommandMenu &slashMenu();
  [[nodiscard]] LinkEditorPanel &linkPanel();

  // The slash palette.
  void insertMenu(QRectF anchor, const QString &query, bool openedByButton = false);
  void openInsertMenuAtCaret();
  void handleSlashMenuClosed(bool explicitClose);
  void handleSlashChoice(const SlashCommandChoice &choice);
  void applySlashCommand(const SlashCommandChoice &choice);
  bool deleteSlashQuery();
  [[nodiscard]] QSet<SlashCommandType> availableSlashTypes() const;

  // Links.
  void startLink();
  void insertLink(const QString &address);
  void openLink(const LinkMatch &link);
  void copyLink(const LinkMatch &link);
  struct LinkAction {
    QString label;
    std::function<void()> run;
  };
  [[nodiscard]] QList<LinkAction> linkMenuActions(const std::optional<LinkMatch> &link);

private:
  void onTextChanged();
  void textChanged(const EditorTextValue &previous, const EditorTextValue &next, const markdown::TextChange &change);
  void takeValue(const EditorTextValue &value, std::optional<ChangedRange> known,
                 std::optional<ChangedRange> within = std::nullopt);
  bool runCaretRules(const EditorTextValue &previous, const EditorTextValue &next);
  bool pointerNewlineRule(const EditorTextValue &next);
  bool placeholderTitleRule(const EditorTextValue &previous, const EditorTextValue &next);
  bool tableRule(const EditorTextValue &previous, const EditorTextValue &next);
  bool blockRangeRule(const EditorTextValue &previous, const EditorTextValue &next);
  void scheduleToolbar(EditorSelection selection);
  void trackSlash(const EditorTextValue &previous, const EditorTextValue &next);
  void runSlashCheck();
  [[nodiscard]] bool slashQueryCounts(const EditorTextValue &value) const;
  bool openTypedSlashMenu(TextRange range, const QString &query);
  void closeSlashPalette();
  void runSlashCommand(const SlashCommandChoice &choice, TextRange range, bool typed, bool markdown);
  void headingCommand(int level, bool markdown);
  [[nodiscard]] bool markdownFlag() const { return m_pane.markdownInNotes; }
  [[nodiscard]] EditorTextValue rebaseStaleEdit(const EditorTextValue &before, const EditorTextValue &proposed);

  [[nodiscard]] QList<NoteFormat> typingFormats(const EditorTextValue &previous, bool insertedHasNewline);
  [[nodiscard]] QList<Attachment> attachmentUpkeep(const EditorTextValue &previous, const EditorTextValue &next,
                                                   const markdown::TextChange &change);
  void rememberRemoved(const QList<Attachment> &before, const QList<Attachment> &after, const QString &previousText);
  [[nodiscard]] QList<Attachment> restoreRemoved(QList<Attachment> list, const QString &text);
  [[nodiscard]] bool recognizeUndo(const EditorTextValue &previous, const EditorTextValue &next,
                                   const markdown::TextChange &change);
  [[nodiscard]] QList<Attachment> rebind(const QList<Attachment> &recorded, const QString &text) const;
  void recordStep(const EditorTextValue &previous, const EditorTextValue &next, const markdown::TextChange &change,
                  const QList<FormatSpan> &spans, const QList<Attachment> &attachments);
  [[nodiscard]] bool stepHistory(bool redo);
  void setValueSilently(const EditorTextValue &value);

  void scheduleReconcile();
  void reconcile();
  [[nodiscard]] NoteContent storeContent() const;
  [[nodiscard]] ParsedNotePtr parsed(const QString &text) const;

  NoteEditorPane m_pane;
  NoteEditorView &m_view;
  EditorTasks &m_tasks;
  NoteEditorServices m_services;
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
  bool m_started = false;
  bool m_listening = false;

  markdown::NoteText m_doc;
  // Read-only views of the document's parts.
  const EditorTextValue &m_value = m_doc.value();
  // The text made ready for typing without telling the store; it goes with the next key.
  std::optional<QString> m_unreportedPrepared;
  // The blank line made ready for typing at the end of the text (its units) while the store
  // does not have it: it reaches the store only once the person types into it, so that two
  // devices opening a note do not each add one.
  qsizetype m_heldPadding = 0;
  // A change the store takes as two places (a line written at its new place, then its old copy
  // removed), so that the lines between stay the same units; set for the next text change.
  struct TwoPlaceChange {
    QString before;  // the text it applies to
    QString middle;  // after the first place
    EditRange first;
    EditRange second;  // in the middle text's offsets
  };
  std::optional<TwoPlaceChange> m_nextTwoPlaces;
  // The text as the store takes it: the editor's without the held blank line.
  [[nodiscard]] QStringView storeView(const QString &text) const;
  void holdPadding(const QString &text, const QString &prepared);
  const QList<FormatSpan> &m_formatSpans = m_doc.formatSpans();
  const QList<Attachment> &m_attachments = m_doc.attachments();
  EditorTextValue m_lastValue;
  // The change the value last took, until the pipeline consumed it.
  std::optional<markdown::TextChange> m_pendingChange;
  std::unique_ptr<EditorInputFormatters> m_inputFormatters;

  QHash<NoteFormat, bool> m_pendingToggles;
  std::optional<NoteParagraphStyle> m_stickyLineStyle;
  std::optional<QList<NoteFormat>> m_nextFormats;
  std::optional<QList<Attachment>> m_nextAttachments;
  std::optional<QList<FormatSpan>> m_nextFormatSpans;
  bool m_nextListsAuthoritative = false;
  markdown::EmphasisMarker m_pendingEmphasis;
  std::optional<AutoFormat> m_lastAutoFormat;
  bool m_typedSinceCaretMove = true;
  bool m_selectingProgrammatically = false;

  QList<RemovedAttachment> m_removedAttachments;
  EditHistory m_history;
  // An undo or redo is applying: it records nothing.
  bool m_restoring = false;
  // The change under way came in typed at the caret, untouched by any rule.
  bool m_typing = false;
  // What was typed before a markdown shortcut rewrote it: its own step in the history.
  std::optional<EditorTextValue> m_typedBeforeRewrite;

  std::optional<qsizetype> m_slashStart;
  std::optional<TextRange> m_slashRange;
  bool m_slashTyped = false;
  std::optional<EditorTextValue> m_slashValue;
  std::optional<qsizetype> m_dismissedSlashAt;
  bool m_slashCheckScheduled = false;
  std::optional<EditingCell> m_editingCell;
  std::unique_ptr<FindInNoteState> m_find;
  TimerHandle m_toolbarTimer;
  bool m_secondaryPointer = false;
  std::unique_ptr<SlashCommandMenu> m_slashMenu;
  std::unique_ptr<LinkEditorPanel> m_linkPanel;

  bool m_textEmpty = true;
  QString m_reportedText;
  // The text m_reportedText was cut from, the held blank line (m_reportedPadding units) taken
  // off; null when it was not.
  QString m_reportedFrom;
  qsizetype m_reportedPadding = 0;
  // A cut copy reported before, whose buffer the next cut is written into: a key's edit
  // rewrites only what differs from it.
  markdown::SpareText m_reportSpare;
  [[nodiscard]] bool editsReportedInto(const EditRange &range, qsizetype size) const;
  [[nodiscard]] bool reportedIsStoreViewOf(const QString &text) const;
  // The document revision whose text m_reportedText is, when it is one.
  std::optional<quint64> m_reportedRevision;
  QString m_baseText;
  bool m_reconcileScheduled = false;
  bool m_reconciling = false;
  bool m_reconcilePending = false;
  std::optional<LastMerge> m_lastMerge;

  mutable std::unique_ptr<markdown::MarkdownParseCache> m_parseCache;

  std::shared_ptr<Calculator> m_calculator;
  int m_calcRevision = 0;
  std::shared_ptr<const CalcDocumentResult> m_calc;
  std::optional<QString> m_calcTotal;
  struct CalcKey {
    quint64 revision = 0;
    const Calculator *calculator = nullptr;
    bool markdown = true;
  };
  std::optional<CalcKey> m_calcKey;
  void calculateSlice(int lines);
  void publishCalculation(CalcDocumentResult result);
  quint64 m_calcRun = 0;
  QString m_calcReading;
  // The first parse of a long note, made on the worker with its evaluation when the editor
  // reads its own parses: m_calcReading is then the text itself, and the parse kept after.
  struct CalcParsing {
    std::unique_ptr<markdown::MarkdownParseCache> cache;  // set on the worker, read here once it has ended
  };
  std::shared_ptr<CalcParsing> m_calcParsing;
  TimerHandle m_calcSlice;
  std::unique_ptr<BackgroundCalculation> m_calcBackground;
  // Held for the pause after a key, until the run starts.
  bool m_calcHeld = false;
  void calculateInBackground(bool afterEdit);
  void startBackgroundRun();
  void showFirstScreenResults();
  void collectBackgroundResult();
};

}  // namespace tuvo
