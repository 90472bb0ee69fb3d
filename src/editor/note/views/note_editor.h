#pragma once

// The note editor of one pane: the body of layers over one EditorTextField (page, empty-note
// introduction, text, info row under the title, placeholder title over leading media),
// driven by the headless NoteEditorCore. Everything reaches the store through the pane's
// callbacks; a new NoteEditorPane for the same note updates the editor in place.

#include "editor/note/cell_geometry.h"
#include "editor/note/note_editor_pane.h"
#include "editor/note/views/media_tiles_layer.h"
#include "editor/note/views/editor_body_layout.h"

#include <QList>
#include <QPoint>
#include <QRectF>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace tuvo {

class Attachment;
class AttachmentStore;
class CalcLineScanner;
class CalcResultChip;
class CoEditorPresenceSource;
class NotePresence;
class Calculator;
class EditorTextField;
class FindInNoteBar;
class FindInNoteState;
struct FolderNode;
class NoteClipboardView;
class NoteEditorCore;
class NoteFormattingBridge;
class NoteOverlays;
class ImageViewerPage;
class MediaAddingView;
class MediaTilesLayer;
class PointerTracker;
class RichClipboardChannel;
class SpellCheckLookup;
class EditorMascotPeeks;
class Scheduler;
class TaskDetailsOverlay;
class TaskFolds;
class TaskHints;
class UiTheme;
struct ChecklistProgress;
struct KeyCombo;
struct LinkMatch;
enum class ShortcutAction;

namespace markdown {
class NoteTextController;
struct TableSpan;
struct TextRange;
}
namespace highlight {
class GrammarCodeHighlighter;
}

// Long-lived services the editors of a window share. Every member may be left empty: the
// shared Qt scheduler, the light theme, an editor-owned highlighter and no calculation
// tokens are used instead.
struct NoteEditorContext {
  Scheduler *scheduler = nullptr;
  std::shared_ptr<const UiTheme> theme;
  std::shared_ptr<highlight::GrammarCodeHighlighter> highlighter;
  std::shared_ptr<CalcLineScanner> calcScanner;
  // The calculation environment's current calculator: results are drawn after calculation lines.
  std::shared_ptr<Calculator> calculator;
  // The person's key binding of a shortcut action; empty: the built-in bindings.
  std::function<std::optional<KeyCombo>(ShortcutAction)> shortcutBinding;
  // The task hints and fold flags; empty: the process's own, once loaded.
  TaskHints *taskHints = nullptr;
  // A file attachment's context menu at a global point; `remove` is empty in a read-only
  // note. Empty: a right click on a file gets the field's own menu.
  std::function<void(QWidget *over, const Attachment &file, QPoint globalPosition, std::function<void()> remove)>
      fileAttachmentMenu;
  // With both, copying a selection that holds attachments carries them and their bytes, and
  // pasting such a copy stores them again; without, the field copies and pastes plain text.
  AttachmentStore *attachmentStore = nullptr;
  RichClipboardChannel *richClipboard = nullptr;
  // The largest attachment a paste or an add may take, in bytes; the note's own limit when
  // `attachmentLimit` is given.
  qint64 attachmentSizeLimit = 26'214'400;
  std::function<qint64(const QString &noteId)> attachmentLimit;
  // What media tiles use of the application; its attachment store falls back to the one above.
  NoteMediaServices media;
  // Other people in shared notes: their carets and who is typing. None: nobody is shown.
  CoEditorPresenceSource *presence = nullptr;
  // Tells the sync service the open note, whether this editor types and its selection in
  // `text`; stops when the editor closes or moves to another note. Empty: nothing is told.
  std::function<void(const QString &noteId, bool typing, qsizetype base, qsizetype extent, const QString &text)>
      trackPresence;
  std::function<void(const QString &noteId)> stopPresence;
  // True while the assistant is answering: the page mascot stays in. Empty: never busy.
  std::function<bool()> assistantBusy;
  // The spell checker; none: the desktop's, which has no suggestions on this platform.
  SpellCheckLookup *spellCheck = nullptr;
};

// A calculation keyword under the pointer with its help.
struct CalculationHelpTarget {
  QString id;  // start + ":" + end
  QString keyword;
  QString helpText;
  QRectF rect;  // the hit box, in the field's content coordinates
};

enum class EditorMouseCursor { text, click, help };

// Steps of the editor's pointer-up dispatcher that other features fill in. Each gets the
// point in the field's content coordinates and the text offset under it, and answers whether
// it handled the tap (then nothing after it runs). Empty: not handled.
struct NoteTapHooks {
  // Before links: a tap on a drawn table cell.
  std::function<bool(QPointF contentPoint, qsizetype offset)> tableCellTap;
  // After links and calculation help, before the field's own tap handling.
  std::function<bool(QPointF contentPoint, qsizetype offset)> blockTap;
};

// What the last build of the body decided, in body coordinates.
struct NoteEditorBodyState {
  EditorPadding padding;
  BodyGeometry geometry;
  std::optional<TitleLayout> title;
  std::optional<double> titleGap;
  bool introShown = false;
  bool placeholderTitleShown = false;
  std::optional<QRectF> infoRow;
  double firstRuledLine = 0;
};

class NoteEditor final : public QWidget {
  Q_OBJECT

public:
  explicit NoteEditor(NoteEditorPane pane, NoteEditorContext context = {}, QWidget *parent = nullptr);
  ~NoteEditor() override;

  // The workspace's new configuration for this editor's note.
  void setPane(NoteEditorPane pane);
  [[nodiscard]] const NoteEditorPane &pane() const;
  [[nodiscard]] QString noteId() const { return pane().noteId; }
  // Other people in a shared note; null without a presence source.
  [[nodiscard]] NotePresence *presence() const;
  void setTheme(std::shared_ptr<const UiTheme> theme);
  // The calculation environment was rebuilt: new tokens and results.
  void setCalculation(std::shared_ptr<Calculator> calculator, std::shared_ptr<CalcLineScanner> scanner);

  // Focus when the pane becomes the active one; nothing when read-only.
  void activate();
  // Opened again to type: trailing divider off, a blank line at the end, caret there.
  void prepareForTyping();
  void selectNewNoteTitle();

  // The note's folders, root first, shown over the title while the list is not empty;
  // tapping them runs `onTap`.
  void setFolderPath(const QList<FolderNode> &path, std::function<void()> onTap = {});

  // Find in note: the bar over the body, its query taken from a one-line selection. F3 and
  // Shift+F3 step through the matches while it is open, wherever the focus is inside.
  void openFind();
  void findNext(bool backwards = false);
  void closeFind();
  // Made at the first opening; null before.
  [[nodiscard]] FindInNoteState *findState() const;
  [[nodiscard]] FindInNoteBar *findBar() const;

  [[nodiscard]] NoteEditorCore &core();
  [[nodiscard]] markdown::NoteTextController &controller();
  [[nodiscard]] EditorTextField &textField();
  [[nodiscard]] const NoteEditorBodyState &bodyState() const;

  // Calculation results and keyword help.
  [[nodiscard]] QList<CalcResultChip *> resultChips() const;
  // Hover over the text field at a point in its content coordinates.
  void updateHover(QPointF contentPoint);
  void hoverHelp(const std::optional<CalculationHelpTarget> &target);
  [[nodiscard]] std::optional<CalculationHelpTarget> calculationHelp(QPointF contentPoint, qsizetype offset);
  [[nodiscard]] const std::optional<QString> &hoveredHelp() const;
  [[nodiscard]] EditorMouseCursor mouseCursor() const;
  // The help card shown for the hovered keyword; null when none shows.
  [[nodiscard]] QWidget *helpCard() const;
  // Lays the body out now (a resize or a change does it on the next turn of the loop).
  void rebuildNow();

  [[nodiscard]] NoteFormattingBridge &formattingBridge();
  // The slash menu, the selection toolbar, the line command buttons and the flash band.
  [[nodiscard]] NoteOverlays &overlays();
  // Points a range of the text out with a short-lived band over its lines.
  void flashRange(markdown::TextRange range);
  // A plain click on a link shows its popup; with Ctrl held it opens the address.
  void clickLink(const LinkMatch &link, bool control);

  void setTapHooks(NoteTapHooks hooks);

  // Table geometry, in the text field's viewport coordinates. A cell's rectangle: none when
  // its table or row is not laid out or the column is past the laid-out ones.
  [[nodiscard]] std::optional<QRectF> cellRect(const markdown::TableSpan &table, int row, int column);
  // Every fully laid-out table on screen, in text order; empty before the field is laid out.
  [[nodiscard]] QList<TableGeometry> tableBounds();
  // Where the grid shows a selection of a table row's line ([from, to) relative to the
  // line's start) and the caret inside a cell, in the text field's content coordinates;
  // none outside drawn tables.
  [[nodiscard]] std::optional<QList<QRectF>> tableSelectionRects(qsizetype line, qsizetype from, qsizetype to) const;
  [[nodiscard]] std::optional<QRectF> tableCaretRect(qsizetype offset) const;

  // Checklists: ticked and all boxes of the note (glyph and markdown), for the footer.
  [[nodiscard]] ChecklistProgress checklistProgress() const;
  // The presses over the body until their release.
  [[nodiscard]] const PointerTracker &pointers() const;
  [[nodiscard]] TaskFolds &taskFolds();
  [[nodiscard]] TaskDetailsOverlay &taskDetailsOverlay();
  // Null until the hints are loaded.
  [[nodiscard]] TaskHints *taskHints() const;

  // The attachments as tiles in the text; its services come from the workspace.
  [[nodiscard]] MediaTilesLayer &mediaTiles();
  // Files, images and videos brought into the note by drops, pickers and the workspace.
  [[nodiscard]] MediaAddingView &mediaAdding();
  [[nodiscard]] const NoteEditorContext &context() const;
  // Paste, copy, the context menu's entries and the paste options.
  [[nodiscard]] NoteClipboardView &clipboard();
  // The largest attachment this note takes, in bytes.
  [[nodiscard]] qint64 attachmentLimit() const;

  // The mascot peeking at an idle caret and at the page's corner.
  [[nodiscard]] EditorMascotPeeks &mascotPeeks();

  // The full-window page over the editor's window showing one picture; it fades in.
  ImageViewerPage *openImageViewer(const QImage &picture);

signals:
  // Files dropped on an editable note, for adding as attachments.
  void filesDropped(const QList<QUrl> &urls);

protected:
  void resizeEvent(QResizeEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  // The pane with its selection reports also told to the co-editors.
  NoteEditorPane withPresence(NoteEditorPane pane);
  struct Private;
  std::unique_ptr<Private> d;
};

}  // namespace tuvo
