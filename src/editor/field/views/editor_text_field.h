#pragma once

// The note's own editable text field: one laid-out line at a time over a scroll area, with
// its own caret, selection, input method and painting.
//
// The field implements FieldHost, through which its editing logic (src/editor/field/)
// reads and drives it. Where that logic plugs in:
//  - keyPressEvent      -> KeyboardActions::handleKey (the keyboard-action map);
//  - mouse events       -> SelectionGestureHandler press/move/release (pointer selection);
//  - contextMenuEvent   -> the SelectionOverlay's context toolbar over FieldClipboard;
//  - accessibility      -> installFieldAccessibility (TextFieldAccessible over the input window).
// EditorTextFieldHooks come first: a hook returning true consumes the event (the note
// editor's own bindings); otherwise the field's logic above, then a small built-in path.
//
// Geometry is in content coordinates (FieldHost's): field-local x, y with the scroll offset
// added, so line 0 starts at y = 0; toViewport()/toContent() convert.

#include "editor/field/field_host.h"
#include "kit/context_menu_items.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QFont>
#include <QList>
#include <QRectF>

#include <functional>
#include <memory>
#include <optional>

class QTimer;

namespace tuvo {

class LineIndex;
class EditorLineLayout;
class UiTheme;
struct EditorLineInfo;
struct LineStylingSource;

namespace markdown {
class NoteTextController;
struct TableSpan;
}

// Colours from the theme's roles; the editor hands them over on every appearance change.
struct EditorTextFieldColours {
  QColor text{0x1f, 0x1f, 0x1f};
  QColor background{Qt::white};
  QColor caret{0x2f, 0x6f, 0xeb};
  QColor selection{0x2f, 0x6f, 0xeb, 102};  // the caret colour at 0.4 unless the theme says
  QColor composingUnderline{};              // invalid: the text colour
  QColor misspelled{0xc0, 0x33, 0x2e};      // the wavy line under a spell-check suggestion
};

// Text, background, the accent as caret, the theme's selection (else the accent at 0.4).
[[nodiscard]] EditorTextFieldColours fieldColoursFor(const UiTheme &theme);

struct EditorTextFieldStyle {
  QFont font{};
  double caretWidth = 1.7;
  double caretRadius = 1;
  std::optional<double> caretHeight;  // none: the line's row height
  double caretMargin = 2.7;           // kept free at the right of every row
  double sidePadding = 0;             // left and right of the text column
  double revealMargin = 0;            // kept between a revealed caret line and the view's edges
  Qt::Alignment alignment = Qt::AlignLeft;
};

// Find-in-note matches painted behind the text; the current one's characters take the text
// colour. Ranges are sorted by start.
struct FindHighlights {
  QColor match;
  QColor current;
  QColor text;
  int currentIndex = -1;
  QList<TextRange> ranges;
  friend bool operator==(const FindHighlights &, const FindHighlights &) = default;
};

// Tables drawn as a grid over their hidden rows: the selection and the caret go where the
// grid shows the text. Content coordinates; none where the text's own geometry applies.
struct FieldTableGeometry {
  // The selection [from, to) within a line (relative to its start).
  std::function<std::optional<QList<QRectF>>(qsizetype line, qsizetype from, qsizetype to)> selection;
  std::function<std::optional<QRectF>(qsizetype offset)> caret;
};

class EditorTextField;
class FieldClipboard;

struct EditorTextFieldHooks {
  std::function<bool(EditorTextField &, QMouseEvent *)> mousePress;
  std::function<bool(EditorTextField &, QMouseEvent *)> mouseMove;
  std::function<bool(EditorTextField &, QMouseEvent *)> mouseRelease;
  std::function<bool(EditorTextField &, QMouseEvent *)> mouseDoubleClick;
  std::function<bool(EditorTextField &, QContextMenuEvent *)> contextMenu;
};

class EditorTextField : public QAbstractScrollArea, public FieldHost {
  Q_OBJECT

public:
  using Value = markdown::EditorTextValue;
  using Formatter = std::function<Value(const Value &old, const Value &next)>;
  // The styling of one line from its start and end offsets (the end before its newline).
  using LineInfoSource = LineStylingSource;

  explicit EditorTextField(QWidget *parent = nullptr);
  ~EditorTextField() override;

  // --- text and the editing value ---
  void setText(const QString &text);  // caret at the end, no composition, no formatters
  [[nodiscard]] QString text() const { return m_value.text; }
  [[nodiscard]] const Value &value() const override { return m_value; }
  [[nodiscard]] markdown::EditorSelection selection() const { return m_value.selection; }
  [[nodiscard]] markdown::TextRange composingRange() const { return m_value.composing; }
  // The one entry for edits by the user and by editor commands: formatters, store, reveal.
  void applyEditingValue(const Value &value, SelectionCause cause) override;
  void applyEdit(const Value &value, const ChangedRange &known, SelectionCause cause) override;
  // While the field commits an edit whose range it knows (its formatters run, the controller
  // hears of it): that range, when `before` and `after` are the texts this edit joins.
  [[nodiscard]] std::optional<ChangedRange> editRange(const QString &before, const QString &after) const;
  void setSelection(const markdown::EditorSelection &selection, SelectionCause cause);
  void insertText(const QString &text);  // replaces the selection; refused when read-only
  // The field's own history (Ctrl+Z, Ctrl+Shift+Z, Ctrl+Y); the caret lands after what changed.
  // With an owner, the keys go to it and the field records nothing.
  void undo();
  void redo();
  void setHistoryOwner(std::function<void(bool redo)> owner);

  // The controller holds the value when set: edits go through its setValue and its change
  // signal brings foreign changes in. Without one the field keeps the value itself.
  void setController(markdown::NoteTextController *controller);
  [[nodiscard]] markdown::NoteTextController *controller() const { return m_controller; }
  // Styled lines; none: plain text in the field's font. Drops every line's layout record.
  void setLineInfoSource(LineInfoSource source);
  // What the source styles from changed without a new source (the rows a drawn table takes
  // moved): the lines whose styling now differs are asked again and painted.
  void restyle();
  void setInputFormatters(QList<Formatter> formatters) { m_formatters = std::move(formatters); }
  void setReadOnly(bool readOnly);
  [[nodiscard]] bool readOnly() const override { return m_readOnly; }
  void setFieldStyle(const EditorTextFieldStyle &style);
  [[nodiscard]] const EditorTextFieldStyle &fieldStyle() const { return m_style; }
  void setColours(const EditorTextFieldColours &colours);
  [[nodiscard]] const EditorTextFieldColours &colours() const { return m_colours; }
  // Lines wrap at this width (the editor's column) instead of the viewport's width.
  void setWrapWidth(std::optional<double> width);
  void setHooks(EditorTextFieldHooks hooks) { m_hooks = std::move(hooks); }
  void setTableGeometry(FieldTableGeometry geometry);
  [[nodiscard]] const FieldTableGeometry &tableGeometry() const { return m_tables; }
  void setFindHighlights(std::optional<FindHighlights> highlights);
  [[nodiscard]] const std::optional<FindHighlights> &findHighlights() const { return m_find; }
  // The words the spell checker has suggestions for, underlined with a wavy line. Ranges
  // outside the text or empty are dropped.
  void setSpellMarks(QList<TextRange> ranges);
  [[nodiscard]] const QList<TextRange> &spellMarks() const { return m_spell; }
  [[nodiscard]] bool hasFocus() const override { return QWidget::hasFocus(); }
  // Whether a long text is still being readied for the next key, a step per turn of the loop.
  [[nodiscard]] bool isReadyingForNextKey() const;

  // --- geometry (content coordinates) ---
  // None before the first layout or on a hidden line.
  [[nodiscard]] std::optional<QRectF> caretRectFor(TextPosition position) const override;
  [[nodiscard]] TextPosition positionAt(QPointF contentPoint) const override;
  [[nodiscard]] std::optional<QRectF> rowRectAt(TextPosition position) const override;
  [[nodiscard]] TextRange lineBoundaryAt(qsizetype offset) const override;
  [[nodiscard]] std::optional<double> lineTop(qsizetype line) const;
  // Boxes of a range on the lines within one viewport height of the visible area.
  [[nodiscard]] QList<QRectF> textBoxesFor(TextRange range) const override;
  [[nodiscard]] QList<QRectF> selectionRects() const;
  [[nodiscard]] double lineHeightAt(qsizetype offset) const;
  // The vertical extent of a table row on screen, in the window's coordinates: from the top
  // of its first line to the top of the line after it (the header row takes the delimiter
  // line too). None outside the rows or before layout.
  [[nodiscard]] std::optional<std::pair<double, double>> lineSpan(const markdown::TableSpan &table, int row) const;
  [[nodiscard]] QPointF toViewport(QPointF content) const { return {content.x(), content.y() - scrollOffset()}; }
  [[nodiscard]] QPointF toContent(QPointF viewport) const { return {viewport.x(), viewport.y() + scrollOffset()}; }
  // The caret box in viewport coordinates, where the input method's window goes.
  [[nodiscard]] QRectF cursorRectangle() const;

  // --- scrolling and the viewport ---
  [[nodiscard]] double scrollOffset() const override;
  [[nodiscard]] double maxScrollOffset() const override;
  [[nodiscard]] double viewportHeight() const override;
  [[nodiscard]] double contentHeight() const override;
  void jumpTo(double offset) override;  // clamped to [0, maxScrollOffset]
  // Moves by whole measured lines from the current top: what is on screen moves by exactly
  // delta even where lines above were only estimated (wheel, scroll bar steps).
  void scrollBy(double delta);
  void revealPosition(TextPosition position) override;
  // Jumps so that the position's line is inside the viewport; true when it scrolled.
  bool tryRevealPosition(TextPosition position);
  [[nodiscard]] double revealMarginFor(double viewport, double lineHeight) const;
  void scheduleCaretReveal(int attempts = 3);
  // Blank room after the last line; `measuredViewport` is the viewport height it was chosen
  // for: a viewport that grew since makes the room taller, one that shrank makes it shorter.
  void setTailSpace(double space, std::optional<double> measuredViewport = std::nullopt);
  [[nodiscard]] double tailSpacerHeight() const;
  // Blank height the view may scroll into after the last line.
  [[nodiscard]] double roomAfterText() const;
  // Lines [first, last] that the last layout of the viewport placed.
  [[nodiscard]] std::pair<qsizetype, qsizetype> visibleLines() const { return m_visible; }
  // Lays the visible lines out now (the paint event does it otherwise).
  void layoutViewport();

  // --- context toolbar and platform input ---
  // The context menu's entries for an anchor in viewport coordinates; empty: the field's own.
  using ContextMenuBuilder = std::function<QList<ContextMenuItem>(QPointF anchor)>;
  void setContextMenuBuilder(ContextMenuBuilder builder) { m_menuBuilder = std::move(builder); }
  // The field's own entries: cut, copy, paste and select all as they are allowed.
  [[nodiscard]] QList<ContextMenuItem> ownContextMenuItems();
  [[nodiscard]] FieldClipboard &fieldClipboard();
  [[nodiscard]] bool toolbarShown() const override;
  bool showToolbar() override;
  void hideToolbar(bool hideHandles = true) override;
  void requestKeyboard() override;

  [[nodiscard]] const LineIndex &lineIndex() const { return *m_lines; }
  [[nodiscard]] EditorLineLayout &lineLayout() { return *m_layout; }
  [[nodiscard]] const EditorLineLayout &lineLayout() const { return *m_layout; }
  // The input method's window of the text [start, end).
  [[nodiscard]] TextRange inputWindow() const { return m_inputWindow; }
  [[nodiscard]] bool caretVisible() const { return m_caretOn; }
  [[nodiscard]] bool caretBlinking() const;

  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

signals:
  void textChanged();
  void selectionChangedBy(tuvo::SelectionCause cause);
  void focusChanged(bool focused);
  void scrolled(double offset);
  // The context menu bar came up; closed follows once when it goes, however it goes.
  void contextMenuOpened();
  void contextMenuClosed();

protected:
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void scrollContentsBy(int dx, int dy) override;
  bool event(QEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void mouseDoubleClickEvent(QMouseEvent *event) override;
  void contextMenuEvent(QContextMenuEvent *event) override;
  void inputMethodEvent(QInputMethodEvent *event) override;
  void focusInEvent(QFocusEvent *event) override;
  void focusOutEvent(QFocusEvent *event) override;
  bool viewportEvent(QEvent *event) override;

private:
  struct Private;
  void commitValue(Value value, SelectionCause cause, std::optional<ChangedRange> known = std::nullopt);
  void selectionChanged(SelectionCause cause);
  void restore(const std::optional<Value> &restored);
  void textWasReplaced(const QString &old, std::optional<ChangedRange> known = std::nullopt);
  void controllerChanged();
  void rebuildLayout();
  void syncScrollBar();
  void refreshInputWindow();
  void updateCaretBlink();
  void restartCaretBlink();
  void paintLine(QPainter &painter, qsizetype line, double top);
  void dropSpellMarks();
  // The stretches of the spell marks within the line [a, e], relative to a.
  void forSpellMarks(qsizetype a, qsizetype e, const std::function<void(qsizetype, qsizetype)> &each) const;
  // Marks for repainting only what differs from the last painted frame.
  void updateChanged();
  void scheduleChangedUpdate();
  [[nodiscard]] std::optional<QRectF> paintedCaretRect();
  [[nodiscard]] double layoutWidth() const;

  Value m_value;
  std::unique_ptr<LineIndex> m_lines;
  std::unique_ptr<EditorLineLayout> m_layout;
  std::unique_ptr<Private> d;
  markdown::NoteTextController *m_controller = nullptr;
  QList<Formatter> m_formatters;
  EditorTextFieldHooks m_hooks;
  ContextMenuBuilder m_menuBuilder;
  FieldTableGeometry m_tables;
  EditorTextFieldStyle m_style;
  EditorTextFieldColours m_colours;
  std::optional<double> m_wrapWidth;
  std::optional<FindHighlights> m_find;
  QList<TextRange> m_spell;  // sorted by start
  bool m_readOnly = false;
  std::pair<qsizetype, qsizetype> m_visible{0, -1};
  TextRange m_inputWindow{-1, -1};
  bool m_caretOn = true;
  QTimer *m_blinkTimer = nullptr;
  QTimer *m_blinkStopTimer = nullptr;
  bool m_revealScheduled = false;
  double m_tailSpace = 0;
  std::optional<double> m_tailSpaceMeasure;
};

// The spacer after the last line: the tail space less what the viewport shrank since it was
// measured (more when it grew), never below 0; none without a tail space.
[[nodiscard]] double tailSpacerHeightFor(double tailSpace, std::optional<double> measuredViewport, double viewport);

}  // namespace tuvo
