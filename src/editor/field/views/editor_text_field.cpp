/*
 * Edits, scrolls and paints a long text by the lines in view. A new value arrives through
 * commitValue(), setText() or controllerChanged(); each stores m_value first and then has
 * textWasReplaced() bring the line index, the layout, the scroll anchor and the input window in
 * step with it. The scroll place is a line plus pixels into it, from which layoutViewport() finds
 * the visible lines, measuring them as they come into view. Painting records what it showed, so
 * later changes repaint the rows that differ. Caret reveals and row comparisons wait for a later
 * turn of the event loop.
 */
#include "editor/field/views/editor_text_field.h"

#include "core/text/changed_range.h"
#include "editor/field/line_index.h"
#include "editor/field/views/editor_line_layout.h"
#include "editor/field/views/editor_text_field_private.h"
#include "editor/field/views/text_field_accessible.h"
#include "editor/markdown/styling/note_text_controller.h"
#include "kit/views/editor_context_menu_bar.h"
#include "kit/theme/ui_theme.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextBoundaryFinder>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace tuvo {

using markdown::EditorSelection;
using markdown::TextAffinity;

namespace {

// The caret toggles every 500 ms, so a full blink lasts a second and about 20 toggles pass before
// it stays on.
constexpr int kBlinkMs = 500;
constexpr int kBlinkForMs = 10000;

bool isLowSurrogate(const QString &text, qsizetype i) {
  // Offsets 0 and size() can't split a pair, and ruling them out first keeps at() within the text.
  return i > 0 && i < text.size() && text.at(i).isLowSurrogate();
}

// In a text of one letter and one surrogate pair (size 3), offset 2 falls between the halves and
// becomes 1, while offset 9 becomes 3.
qsizetype clampOffset(qsizetype offset, const QString &text) {
  offset = std::clamp<qsizetype>(offset, 0, text.size());
  return isLowSurrogate(text, offset) ? offset - 1 : offset;
}

// Nothing of a selection may point beyond the text or into a surrogate pair.
EditorSelection clampSelection(EditorSelection selection, const QString &text) {
  // An invalid selection stands for having none and passes unchanged; focusInEvent() and the
  // painting code test for it later.
  if (!selection.isValid()) {
    return selection;
  }
  selection.base = clampOffset(selection.base, text);
  selection.extent = clampOffset(selection.extent, text);
  return selection;
}

// Whether the texts differ, reading only the known range when there is one.
bool textsDiffer(const QString &a, const QString &b, const std::optional<ChangedRange> &known) {
  // The cheap tests come first: different sizes settle it at once, and a shared buffer means equal
  // text without reading a character.
  if (a.size() != b.size()) return true;
  if (a.isSharedWith(b)) return false;
  return known ? !sameUnits(a, b, *known, 0, 0, a.size()) : a != b;
}

// The x of a caret snapped to the device's pixel grid.
double snapToPixel(double x, double ratio) {
  // At a ratio of 2 the step is 0.5, so 10.3 becomes 10.5. The lower bound keeps a ratio of 0 from
  // dividing by zero.
  const double q = 1.0 / std::max(ratio, 1e-6);
  return std::round(x / q) * q;
}

}  // namespace

EditorTextFieldColours fieldColoursFor(const UiTheme &theme) {
  EditorTextFieldColours colours;
  colours.text = theme.text.toQColor();
  colours.background = theme.background.toQColor();
  colours.caret = theme.accent.toQColor();
  QColor selection = theme.selection.toQColor();
  // A selection colour that is missing or fully transparent would not be seen, so the caret's
  // colour at 40% stands in.
  if (!selection.isValid() || selection.alpha() == 0) {
    selection = colours.caret;
    selection.setAlphaF(0.4f);
  }
  colours.selection = selection;
  colours.misspelled = theme.dangerColour().toQColor();
  return colours;
}

EditorTextField::EditorTextField(QWidget *parent)
    : QAbstractScrollArea(parent), m_lines(std::make_unique<LineIndex>()), d(std::make_unique<Private>(*this)) {
  m_value.selection = EditorSelection::caret(0);
  m_style.font = font();
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFrameShape(QFrame::NoFrame);
  viewport()->setCursor(Qt::IBeamCursor);
  // paintEvent() fills the whole background itself, so Qt need not do it beforehand.
  viewport()->setAutoFillBackground(false);
  // Needs the font stored above and the line index from the initialiser list. The methods below
  // use m_layout without a null test, so it has to exist from here on.
  rebuildLayout();
  installFieldAccessibility(this, {this, &d->clipboard, &d->actions, [this] { return m_inputWindow; }});

  m_blinkTimer = new QTimer(this);
  m_blinkTimer->setInterval(kBlinkMs);
  connect(m_blinkTimer, &QTimer::timeout, this, [this] {
    m_caretOn = !m_caretOn;
    viewport()->update();
  });
  m_blinkStopTimer = new QTimer(this);
  m_blinkStopTimer->setSingleShot(true);
  m_blinkStopTimer->setInterval(kBlinkForMs);
  // After a while without moving, the caret stays on instead of blinking on forever.
  connect(m_blinkStopTimer, &QTimer::timeout, this, [this] {
    m_blinkTimer->stop();
    m_caretOn = true;
    viewport()->update();
  });
  // After a frame, a long text is readied for the next key a step per turn of the event
  // loop, while it is still the text that frame showed: a key meanwhile waits for its own.
  d->readyTimer = new QTimer(this);
  d->readyTimer->setSingleShot(true);
  d->readyTimer->setInterval(0);
  connect(d->readyTimer, &QTimer::timeout, this, [this] {
    // Comparing buffer addresses takes the same time however long the text is; a different address
    // means the text of that frame has been replaced.
    if (m_value.text.constData() != d->readiedText || !hasFocus()) return;
    // True means more steps remain, so the timer is set for another turn. The controller gets its
    // turn only once this returns false.
    if (d->actions.readyNextKey()) {
      d->readyTimer->start();
    } else if (m_controller && m_value.selection.isValid() && m_value.selection.isCollapsed()) {
      // Then the token lists (nothing to do when they are ready already).
      m_controller->readyForKey(m_value.selection.extent, d->actions.nextKeyShift());
    }
  });
}

bool EditorTextField::isReadyingForNextKey() const { return d->readyTimer->isActive(); }

// Everything the field started ends here, in this order, so that nothing reaches a field
// that is half gone: the caret timer, the controller's notices, the blink stop, then what it
// owns (overlay, state, laid-out lines).
EditorTextField::~EditorTextField() {
  d->readyTimer->stop();
  m_blinkTimer->stop();
  if (m_controller) disconnect(m_controller, nullptr, this, nullptr);
  m_controller = nullptr;
  m_blinkStopTimer->stop();
  // The overlay was made with the clipboard held in d, so it has to go before d does.
  d->overlay.reset();
  d.reset();
  m_layout.reset();
}

// Font, caret margin and alignment are fixed when a layout is made, so changing one of them means
// starting over with no painters and no heights. Until layoutViewport() sets a width, hasHeights()
// is false.
void EditorTextField::rebuildLayout() {
  auto info = [this](qsizetype line) {
    if (!d->source) {
      return EditorLineInfo{};
    }
    // The source is looked up at each call, so setLineInfoSource() can swap it without a new
    // layout.
    return d->source.info(m_lines->lineStart(line), m_lines->lineEnd(line));
  };
  m_layout = std::make_unique<EditorLineLayout>(*m_lines, m_style.font, m_colours.text, info, m_style.caretMargin,
                                                m_style.alignment);
  // The constructor takes no damage source, so it is added here. Answering nullopt makes the
  // layout ask every line again.
  m_layout->setInfoSource(std::move(info), [this](const StylingQuestion &question) {
    return d->source.damage ? d->source.damage(question) : std::nullopt;
  });
  viewport()->update();
}

// --- value ---

void EditorTextField::setText(const QString &text) {
  Value next = Value::withCaret(text, text.size());
  // The old text has to be kept before m_value is overwritten: textWasReplaced() compares the two
  // to find the changed stretch.
  const QString old = m_value.text;
  m_value = next;
  if (old != text) {
    textWasReplaced(old);
  }
  if (m_controller != nullptr) {
    // While echo is set, controllerChanged() returns at once, so the value being handed over is
    // not taken back as a change from outside.
    d->echo = true;
    m_controller->setValue({next.text, {next.selection.base, next.selection.extent}, next.composing});
    d->echo = false;
  }
  // Undo can't step back past a text set this way: the history starts again with the new value as
  // its first entry, or stays empty when an owner keeps the history.
  d->undo = FieldUndoHistory();
  if (!d->historyOwner) d->undo.record(m_value);
  refreshInputWindow();
  dropSpellMarks();
  viewport()->update();
  emit textChanged();
}

void EditorTextField::applyEditingValue(const Value &value, SelectionCause cause) {
  // An equal value still brings the focus to the field, but records no undo step and sends no
  // notice.
  if (value == m_value) {
    if (!QWidget::hasFocus()) {
      setFocus(Qt::OtherFocusReason);
    }
    return;
  }
  commitValue(value, cause);
}

// The range must describe the step from the current m_value.text to value.text, because the
// comparisons in commitValue() then read that stretch instead of the whole text.
void EditorTextField::applyEdit(const Value &value, const ChangedRange &known, SelectionCause cause) {
  if (value == m_value) {
    if (!QWidget::hasFocus()) {
      setFocus(Qt::OtherFocusReason);
    }
    return;
  }
  commitValue(value, cause, known);
}

// Answers only for the two very strings of the edit in progress, recognised by their buffers.
// commitValue() clears the edit before it finishes, so a later call gets nullopt.
std::optional<ChangedRange> EditorTextField::editRange(const QString &before, const QString &after) const {
  if (!d->edit || !before.isSharedWith(d->edit->before) || !after.isSharedWith(d->edit->after)) return std::nullopt;
  return d->edit->range;
}

void EditorTextField::setSelection(const EditorSelection &selection, SelectionCause cause) {
  Value next = m_value;
  next.selection = selection;
  applyEditingValue(next, cause);
}

void EditorTextField::insertText(const QString &text) {
  if (m_readOnly) {
    return;
  }
  const EditorSelection s = m_value.selection;
  // Without a valid selection the text goes to the end.
  const qsizetype start = s.isValid() ? s.start() : m_value.text.size();
  const qsizetype end = s.isValid() ? s.end() : m_value.text.size();
  Value next = m_value;
  next.text.replace(start, end - start, text);
  next.selection = EditorSelection::caret(start + text.size());
  next.composing = {-1, -1};
  // Putting "XYZ" over the selection 1 to 3 of "hello" gives the range {1, 3, 4}: old units 1 to 3
  // became new units 1 to 4, and the caret lands at 4.
  applyEdit(next, {start, end, start + text.size()}, SelectionCause::keyboard);
}

// The order matters. Formatters run before clamping because they may shorten the text. The line
// index and layout are updated before the controller is told, so whatever it sets off reads lines
// that match m_value. The accessibility notice and textChanged() come last, when the field's state
// is complete.
void EditorTextField::commitValue(Value value, SelectionCause cause, std::optional<ChangedRange> known) {
  const Value old = m_value;
  d->edit.reset();
  if (known) d->edit = Private::Edit{old.text, value.text, *known};
  // A function rather than a stored value, because d->edit may be dropped once the formatters have
  // run and later uses must see that.
  const auto range = [this]() -> std::optional<ChangedRange> {
    return d->edit ? std::optional(d->edit->range) : std::nullopt;
  };
  const bool compositionEnded = old.hasComposing() && !value.hasComposing();
  // A plain caret move skips the formatters. The end of a composition runs them even if the text
  // stayed the same, and each one gets the result of the one before.
  if (textsDiffer(value.text, old.text, range()) || compositionEnded) {
    for (const Formatter &formatter : m_formatters) {
      value = formatter(old, value);
    }
  }
  // A formatter's rewrite leaves the range of the change unknown.
  if (d->edit && !value.text.isSharedWith(d->edit->after)) d->edit.reset();
  const bool changedText = textsDiffer(value.text, old.text, range());
  value.selection = clampSelection(value.selection, value.text);
  const bool selectionMoved = old.selection != value.selection;
  if (cause == SelectionCause::keyboard && changedText && d->overlay) {
    // Typing hides the context toolbar; the handles stay.
    d->overlay->hideToolbar(false);
  }
  m_value = value;
  if (changedText) {
    textWasReplaced(old.text, range());
  }
  if (m_controller != nullptr) {
    d->echo = true;
    // The range is the controller's too while it holds the text the edit started from.
    const std::optional<ChangedRange> change = m_controller->text().isSharedWith(old.text) ? range() : std::nullopt;
    m_controller->setValue({value.text, {value.selection.base, value.selection.extent}, value.composing}, change);
    d->echo = false;
  }
  d->edit.reset();
  if (d->source) {
    // Styling follows the caret (markers show around it): the lines it restyled are asked again.
    m_layout->restyleLines();
  }
  if (selectionMoved || cause == SelectionCause::keyboard || cause == SelectionCause::longPress) {
    // Dragging the base end of a selection moves the base while the extent stays, so the reveal
    // has to follow the base.
    d->revealBase = cause == SelectionCause::drag && value.selection.base != old.selection.base;
    // A pointer puts the caret where the person looks: the selection a handler makes of the
    // same press afterwards (a tick putting back the caret from before it) is not chased.
    const bool pointer = cause == SelectionCause::tap || cause == SelectionCause::doubleTap ||
                         cause == SelectionCause::longPress || cause == SelectionCause::drag;
    d->revealAt = pointer ? std::optional(TextPosition{d->revealBase ? value.selection.base : value.selection.extent,
                                                       value.selection.affinity})
                          : std::nullopt;
    // Up to three attempts, because a jump measures lines that were estimates until then and so
    // can shift the place it aimed for.
    scheduleCaretReveal(3);
    selectionChanged(cause);
  }
  refreshInputWindow();
  restartCaretBlink();
  if (QWidget::hasFocus()) {
    QGuiApplication::inputMethod()->update(Qt::ImQueryAll);
  }
  scheduleChangedUpdate();
  // An undo or redo passes through here as well; recording it would add the restored value as a
  // new step.
  if (!d->restoring && !d->historyOwner) {
    d->undo.record(m_value);
  }
  notifyFieldAccessibility(this, changedText);
  if (changedText) {
    dropSpellMarks();
    emit textChanged();
  }
}

void EditorTextField::undo() {
  if (d->historyOwner) {
    // The argument tells redo from undo. The field's own history gets its read-only test in
    // restore(), which this path never reaches.
    if (!m_readOnly) d->historyOwner(false);
    return;
  }
  restore(d->undo.undo());
}

void EditorTextField::redo() {
  if (d->historyOwner) {
    if (!m_readOnly) d->historyOwner(true);
    return;
  }
  restore(d->undo.redo());
}

void EditorTextField::setHistoryOwner(std::function<void(bool redo)> owner) {
  d->historyOwner = std::move(owner);
  // The history is emptied on every change of owner, so steps recorded under the earlier
  // arrangement can't be replayed. Without an owner it begins with the current value.
  d->undo = FieldUndoHistory();
  if (!d->historyOwner) d->undo.record(m_value);
}

void EditorTextField::restore(const std::optional<Value> &restored) {
  if (!restored || m_readOnly) {
    return;
  }
  // Has to be worked out before the value is applied, while m_value still holds the state being
  // left.
  const EditorSelection caret = FieldUndoHistory::caretAfterRestore(m_value, *restored);
  d->restoring = true;
  applyEditingValue(*restored, SelectionCause::keyboard);
  d->restoring = false;
  if (caret != restored->selection) {
    const QString text = restored->text;
    // The caret is moved a turn later, and only if the text is still the restored one; after
    // another edit its offset could point anywhere.
    QTimer::singleShot(0, this, [this, caret, text] {
      if (m_value.text == text) {
        setSelection(caret, SelectionCause::keyboard);
      }
    });
  }
}

void EditorTextField::selectionChanged(SelectionCause cause) {
  if (QWidget::hasFocus()) {
    if (!d->overlay) {
      d->overlay = std::make_unique<SelectionOverlay>(this, *this, d->clipboard);
    }
    const EditorSelection s = m_value.selection;
    // Handles never appear for keyboard changes or for a bare caret in a read-only field, and an
    // empty text gets them only from a long press.
    const bool handles = d->gestures.showToolbarOnGesture() && cause != SelectionCause::keyboard &&
                         !(m_readOnly && s.isCollapsed()) &&
                         (cause == SelectionCause::longPress || !m_value.text.isEmpty());
    d->overlay->setShowHandles(handles);
    if (cause == SelectionCause::drag) {
      d->overlay->hideToolbar(true);
    }
  }
  emit selectionChangedBy(cause);
}

void EditorTextField::textWasReplaced(const QString &old, std::optional<ChangedRange> known) {
  const QString &now = m_value.text;
  // Precondition: m_value already holds the new text. A known range is only tightened; without one
  // the two texts are compared to find it.
  const ChangedRange changed = known ? tightenedRange(old, now, *known) : changedRange(old, now);
  const qsizetype j = changed.start;
  // The length of the unchanged tail. Turning "ab\ncd" into "ab\nXcd" gives start 3, old end 3 and
  // a tail of 2.
  const qsizetype l = old.size() - changed.oldEnd;
  // The index goes first, as the layout reads line texts through it and needs the splice it
  // returns.
  const LineSplice splice = m_lines->adopt(now, j, old.size() - l);
  m_layout->onLinesReplaced(splice);
  // The anchor line moves with the lines inserted or removed above it.
  const qsizetype removedEnd = splice.start + splice.removed;
  if (splice.removed != 0 || splice.inserted != 0) {
    if (removedEnd <= d->anchorLine) {
      d->anchorLine += splice.inserted - splice.removed;
    } else if (splice.start <= d->anchorLine) {
      d->anchorLine = std::min(d->anchorLine, splice.start + std::max<qsizetype>(splice.inserted - 1, 0));
    }
  }
  d->anchorLine = std::clamp<qsizetype>(d->anchorLine, 0, std::max<qsizetype>(m_lines->lineCount() - 1, 0));
  // The input window follows the edit: what lies after it shifts, what it holds grows.
  if (m_inputWindow.start >= 0) {
    const qsizetype delta = now.size() - old.size();
    const qsizetype oldEnd = old.size() - l;
    // For a window of 10 to 20, inserting 3 units at 4 shifts it to 13 to 23. Inserting them right
    // at 10 counts as inside and gives 10 to 23, so text typed at its edge stays in it.
    if (oldEnd <= m_inputWindow.start && j < m_inputWindow.start) {
      m_inputWindow = m_inputWindow.shiftedBy(delta);
    } else if (j <= m_inputWindow.end) {
      m_inputWindow.end = std::max(m_inputWindow.start, m_inputWindow.end + delta);
    }
    m_inputWindow.start = std::clamp<qsizetype>(m_inputWindow.start, 0, now.size());
    m_inputWindow.end = std::clamp<qsizetype>(m_inputWindow.end, m_inputWindow.start, now.size());
  }
}

void EditorTextField::setController(markdown::NoteTextController *controller) {
  if (m_controller != nullptr) {
    disconnect(m_controller, nullptr, this, nullptr);
  }
  m_controller = controller;
  if (controller != nullptr) {
    connect(controller, &Observable::changed, this, [this] { controllerChanged(); });
    // The field does not delete the controller, so the pointer is cleared when the controller goes
    // away by itself.
    connect(controller, &QObject::destroyed, this, [this] { m_controller = nullptr; });
    controllerChanged();
  }
}

// A value from the controller is taken without running the formatters and without scheduling a
// caret reveal, unlike one that comes through commitValue().
void EditorTextField::controllerChanged() {
  if (d->echo || m_controller == nullptr) {
    return;
  }
  const markdown::NoteTextValue &incoming = m_controller->value();
  Value next;
  next.text = incoming.text;
  // The controller's selection carries only base and extent; affinity and direction are kept from
  // the field's own.
  next.selection = {incoming.selection.base, incoming.selection.extent,
                    m_value.selection.affinity, m_value.selection.directional};
  next.composing = incoming.composing;
  // A focused field needs a caret to draw and to type at, so a missing selection becomes one at
  // the end.
  if (QWidget::hasFocus() && !next.selection.isValid()) {
    next.selection = EditorSelection::caret(next.text.size());
  }
  next.selection = clampSelection(next.selection, next.text);
  const QString old = m_value.text;
  m_value = next;
  if (old != next.text) {
    textWasReplaced(old);
    dropSpellMarks();
    emit textChanged();
  }
  // The styling can change while the text stays equal, so this does not depend on the comparison
  // above.
  if (d->source) {
    m_layout->restyleLines();
  }
  if (!d->historyOwner) d->undo.record(m_value);
  refreshInputWindow();
  updateCaretBlink();
  scheduleChangedUpdate();
}

void EditorTextField::setLineInfoSource(LineInfoSource source) {
  d->source = std::move(source);
  // Infos from the old source say nothing about the new one, so all are dropped; restyle() keeps
  // those the damage source does not name.
  m_layout->invalidateLines();
  viewport()->update();
}

void EditorTextField::restyle() {
  if (!d->source) return;
  m_layout->restyleLines();
  scheduleChangedUpdate();
}

void EditorTextField::setReadOnly(bool readOnly) {
  if (m_readOnly == readOnly) {
    return;
  }
  m_readOnly = readOnly;
  setAttribute(Qt::WA_InputMethodEnabled, !readOnly);
  updateCaretBlink();
  viewport()->update();
}

void EditorTextField::setFieldStyle(const EditorTextFieldStyle &style) {
  // Only these three are built into the layout. The other style values are read while painting or
  // scrolling, so a repaint is enough for them.
  const bool relayout =
      style.font != m_style.font || style.caretMargin != m_style.caretMargin || style.alignment != m_style.alignment;
  m_style = style;
  if (relayout) {
    rebuildLayout();
  }
  viewport()->update();
}

void EditorTextField::setColours(const EditorTextFieldColours &colours) {
  m_colours = colours;
  m_layout->setBaseColour(colours.text);
  viewport()->update();
}

void EditorTextField::setTableGeometry(FieldTableGeometry geometry) {
  m_tables = std::move(geometry);
  viewport()->update();
}

void EditorTextField::setFindHighlights(std::optional<FindHighlights> highlights) {
  if (highlights != m_find) {
    m_find = std::move(highlights);
    viewport()->update();
  }
}

void EditorTextField::setSpellMarks(QList<TextRange> ranges) {
  const qsizetype size = m_value.text.size();
  // Marks that are empty or reach outside the text are dropped, as they can't be mapped to boxes
  // on a line.
  ranges.removeIf([size](const TextRange &r) { return r.start < 0 || r.end <= r.start || r.end > size; });
  // forSpellMarks() finds a line's first mark by bisection, which relies on the marks being in
  // order.
  std::sort(ranges.begin(), ranges.end(), [](const TextRange &x, const TextRange &y) { return x.start < y.start; });
  if (ranges == m_spell) return;
  m_spell = std::move(ranges);
  viewport()->update();
}

void EditorTextField::dropSpellMarks() {
  // Offsets into the old text: the checker answers again for the new one.
  if (m_spell.isEmpty()) return;
  m_spell.clear();
  viewport()->update();
}

void EditorTextField::setWrapWidth(std::optional<double> width) {
  // Set again on every build of the note: an unchanged width must not repaint the whole viewport.
  if (m_wrapWidth == width) return;
  m_wrapWidth = width;
  viewport()->update();
}

// --- scrolling ---

double EditorTextField::viewportHeight() const {
  return viewport()->height();
}

// A sum of measured and estimated heights, so it can change while scrolling even though the text
// does not.
double EditorTextField::contentHeight() const {
  return m_layout->hasHeights() ? m_layout->heights().total() : 0;
}

double EditorTextField::scrollOffset() const {
  if (!m_layout->hasHeights() || m_lines->lineCount() == 0) {
    return 0;
  }
  const qsizetype line = std::min(d->anchorLine, m_lines->lineCount() - 1);
  // The offset is derived from the anchor, not stored. With 100 pixels above the anchor line and 8
  // within it the offset is 108; if a line above proves 20 taller it becomes 128, yet the same
  // pixels stay at the top.
  return m_layout->heights().prefixSum(line) + d->anchorWithin;
}

double EditorTextField::maxScrollOffset() const {
  return std::max(0.0, contentHeight() + roomAfterText() - viewportHeight());
}

// The last line can rise by the reveal margin, as any other line does.
double EditorTextField::roomAfterText() const {
  // The larger of the two, not their sum: a spacer taller than the margin already gives the last
  // line its room.
  return std::max(tailSpacerHeight(), contentHeight() > 0 ? std::max(0.0, m_style.revealMargin) : 0.0);
}

double tailSpacerHeightFor(double tailSpace, std::optional<double> measuredViewport, double viewport) {
  // Written as a negation so that a NaN also counts as no space.
  if (!(tailSpace > 0)) return 0;
  // A space of 200 asked for at a viewport of 600 shrinks to 100 when the viewport is 500: the
  // space gives up what the viewport lost.
  const double height = measuredViewport ? tailSpace - (*measuredViewport - viewport) : tailSpace;
  return std::max(0.0, height);
}

void EditorTextField::setTailSpace(double space, std::optional<double> measuredViewport) {
  if (space == m_tailSpace && measuredViewport == m_tailSpaceMeasure) return;
  m_tailSpace = space;
  m_tailSpaceMeasure = measuredViewport;
  // Less room can leave the view past the end, and the layout pass pulls the anchor back before
  // the repaint.
  layoutViewport();
  viewport()->update();
}

double EditorTextField::tailSpacerHeight() const {
  return tailSpacerHeightFor(m_tailSpace, m_tailSpaceMeasure, viewportHeight());
}

void EditorTextField::jumpTo(double offset) {
  // Heights exist only once a width is set, which layoutViewport() does first.
  if (!m_layout->hasHeights()) {
    layoutViewport();
  }
  if (!m_layout->hasHeights()) {
    return;
  }
  offset = std::clamp(offset, 0.0, maxScrollOffset());
  BlockHeightIndex &heights = m_layout->heights();
  // The line is picked from the heights as they stand, estimates included. layoutViewport() then
  // measures what is shown and may correct the anchor, so the offset sent with scrolled() can
  // differ from the one asked for.
  d->anchorLine = heights.blockAt(offset);
  d->anchorWithin = std::max(0.0, offset - heights.prefixSum(d->anchorLine));
  layoutViewport();
  viewport()->update();
  emit scrolled(scrollOffset());
}

void EditorTextField::scrollBy(double delta) {
  if (!m_layout->hasHeights()) {
    layoutViewport();
  }
  const qsizetype count = m_lines->lineCount();
  // An infinite or NaN step is refused, as it would end up in the anchor and spoil every offset
  // computed from it.
  if (!m_layout->hasHeights() || count == 0 || !std::isfinite(delta)) {
    return;
  }
  qsizetype line = std::clamp<qsizetype>(d->anchorLine, 0, count - 1);
  double within = d->anchorWithin + delta;
  while (within < 0 && line > 0) {
    --line;
    within += m_layout->measureLine(line);
  }
  within = std::max(within, 0.0);
  double h = m_layout->measureLine(line);
  while (within >= h && line + 1 < count) {
    within -= h;
    ++line;
    h = m_layout->measureLine(line);
  }
  d->anchorLine = line;
  d->anchorWithin = within;
  layoutViewport();
  viewport()->update();
  emit scrolled(scrollOffset());
}

void EditorTextField::layoutViewport() {
  // Comes before any use of heights(), which has no value until a width is set.
  m_layout->setWidth(layoutWidth());
  const qsizetype count = m_lines->lineCount();
  if (count == 0) {
    // An end before the start makes the loops over visible lines run zero times.
    m_visible = {0, -1};
    return;
  }
  BlockHeightIndex &heights = m_layout->heights();
  const double vh = viewportHeight();
  const double tail = roomAfterText();
  // Twice at most: a viewport past the end is pulled back once, after the lines it then
  // shows were measured.
  for (int pass = 0; pass < 3; ++pass) {
    qsizetype line = std::clamp<qsizetype>(d->anchorLine, 0, count - 1);
    double within = std::max(d->anchorWithin, 0.0);
    double h = m_layout->measureLine(line);
    // Besides moving past lines scrolled out at the top, this steps over hidden ones: their height
    // of 0 meets the condition even at 0 pixels within.
    while (within >= h && line + 1 < count) {
      within -= h;
      ++line;
      h = m_layout->measureLine(line);
    }
    // Only the last line's anchor may reach into the blank room after it.
    within = std::min(within, line + 1 == count ? h + tail : h);
    d->anchorLine = line;
    d->anchorWithin = within;
    double y = h - within;
    qsizetype last = line;
    while (y < vh && last + 1 < count) {
      ++last;
      y += m_layout->measureLine(last);
    }
    m_visible = {line, last};
    const double maximum = std::max(0.0, heights.total() + tail - vh);
    const double offset = heights.prefixSum(line) + within;
    // The tolerance absorbs rounding in the summed heights, which could otherwise start another
    // pass for nothing.
    if (offset <= maximum + 1e-9) {
      break;
    }
    d->anchorLine = heights.blockAt(maximum);
    d->anchorWithin = std::max(0.0, maximum - heights.prefixSum(d->anchorLine));
    // Lines above the new top may still be estimates: measure one viewport of them.
    double above = 0;
    for (qsizetype l = d->anchorLine - 1; l >= 0 && above < vh; --l) {
      above += m_layout->measureLine(l);
    }
    // The maximum is computed again, not reused, because the measuring just done may have changed
    // the total height.
    d->anchorLine = heights.blockAt(std::max(0.0, heights.total() + tail - vh));
    d->anchorWithin =
        std::max(0.0, std::max(0.0, heights.total() + tail - vh) - heights.prefixSum(d->anchorLine));
  }
  syncScrollBar();
}

void EditorTextField::syncScrollBar() {
  QScrollBar *bar = verticalScrollBar();
  // The bar keeps its signals: the scroll area shows or hides it when its range changes, and a
  // blocked bar stayed shown (filled by its thumb) after a note became short again.
  const bool wasSyncing = std::exchange(d->syncingBar, true);
  bar->setRange(0, int(std::ceil(maxScrollOffset())));
  bar->setPageStep(std::max(1, int(viewportHeight())));
  bar->setSingleStep(std::max(1, int(m_layout->singleRowHeight())));
  bar->setValue(int(std::lround(scrollOffset())));
  d->syncingBar = wasSyncing;
}

void EditorTextField::scrollContentsBy(int, int dy) {
  if (d->syncingBar) return;
  // Steps move from the current top; a dragged thumb jumps to its place.
  if (std::abs(dy) <= verticalScrollBar()->pageStep()) {
    scrollBy(-dy);
  } else {
    jumpTo(verticalScrollBar()->value());
  }
}

bool EditorTextField::viewportEvent(QEvent *event) {
  if (event->type() == QEvent::Wheel) {
    auto *wheel = static_cast<QWheelEvent *>(event);
    const QPoint pixels = wheel->pixelDelta();
    // A device that reports pixels is followed exactly. Otherwise a notch of 120 units scrolls
    // three rows, 60 pixels at a row height of 20.
    const double dy = !pixels.isNull() ? pixels.y()
                                       : wheel->angleDelta().y() / 120.0 * 3 * m_layout->singleRowHeight();
    scrollBy(-dy);
    event->accept();
    return true;
  }
  return QAbstractScrollArea::viewportEvent(event);
}

void EditorTextField::resizeEvent(QResizeEvent *event) {
  QAbstractScrollArea::resizeEvent(event);
  // The anchor line stays at the top while the text wraps anew to the changed width.
  layoutViewport();
}

void EditorTextField::scheduleCaretReveal(int attempts) {
  // One reveal is pending at a time. It reads the selection when it runs, so several changes in
  // one turn end in one scroll to the latest place.
  if (m_revealScheduled || attempts <= 0) {
    return;
  }
  m_revealScheduled = true;
  QTimer::singleShot(0, this, [this, attempts] {
    m_revealScheduled = false;
    const EditorSelection s = m_value.selection;
    if (!s.isValid()) {
      return;
    }
    const TextPosition position =
        d->revealAt ? *d->revealAt : TextPosition{d->revealBase ? s.base : s.extent, s.affinity};
    // True means the view moved and may have measured new lines, so the position is checked again;
    // false ends the attempts early.
    if (tryRevealPosition(position)) {
      scheduleCaretReveal(attempts - 1);
    }
  });
}

// The margin fits only a view taller than the line with room on both sides.
double EditorTextField::revealMarginFor(double viewport, double lineHeight) const {
  const double margin = std::max(0.0, m_style.revealMargin);
  // With a margin of 48 and a line of 20, a view of 100 pixels is too small (116 needed) and gets
  // no margin, while one of 600 gets all 48.
  return viewport > lineHeight + 2 * margin ? margin : 0.0;
}

void EditorTextField::revealPosition(TextPosition position) {
  tryRevealPosition(position);
}

bool EditorTextField::tryRevealPosition(TextPosition position) {
  if (!m_layout->hasHeights()) {
    layoutViewport();
  }
  if (!m_layout->hasHeights() || layoutWidth() <= 0) {
    return false;
  }
  const double p = scrollOffset();
  const double vh = viewportHeight();
  // A caret at the end of the text goes to the end offset directly, without looking up its
  // rectangle. The margin is asked for a line height of 0, and the result is held to what can be
  // scrolled.
  if (position.offset >= m_value.text.size()) {
    const double end = std::min(m_layout->endScrollOffset(vh, revealMarginFor(vh, 0)), maxScrollOffset());
    if (std::abs(end - p) < 1e-10) {
      return false;
    }
    jumpTo(end);
    return true;
  }
  const qsizetype line = m_lines->lineOf(std::max<qsizetype>(position.offset, 0));
  // A caret in the first line scrolls right to the top, even if its row is already in view.
  if (line == 0) {
    if (p <= 0) {
      return false;
    }
    jumpTo(0);
    return true;
  }
  const std::optional<QRectF> caret = caretRectFor(position);
  const std::optional<QRectF> row = rowRectAt(position);
  if (!caret || !row) {
    return false;
  }
  QRectF rect = caret->united(*row).translated(0, -scrollOffset());
  rect.setLeft(caret->left());
  rect.setWidth(caret->width());
  const double margin = revealMarginFor(vh, rect.height());
  rect.adjust(0, -margin, 0, margin);
  std::optional<double> delta;
  // Taller than the view, the row is centred; otherwise the view moves just far enough. A row from
  // 590 to 610 with a margin of 20 reaches to 630, so a view of 600 scrolls by 30.
  if (vh <= rect.height()) {
    delta = rect.center().y() - vh / 2;
  } else if (rect.top() < 0) {
    delta = rect.top();
  } else if (rect.bottom() > vh) {
    delta = rect.bottom() - vh;
  }
  if (!delta) {
    return false;
  }
  const double now = scrollOffset();
  const double target = std::clamp(now + *delta, 0.0, maxScrollOffset());
  if (std::abs(target - now) < 1e-10) {
    return false;
  }
  jumpTo(target);
  return true;
}

// --- painting ---

// Lines far enough from the painted region that nothing of theirs reaches into it are
// skipped; a frame that shows a selection paints every line (table grids put its boxes
// away from their lines).
void EditorTextField::paintEvent(QPaintEvent *event) {
  // Heights and the visible range may be out of date since the last edit, and everything below
  // relies on them.
  layoutViewport();
  QPainter painter(viewport());
  painter.fillRect(viewport()->rect(), m_colours.background);
  const double offset = scrollOffset();
  const QRect region = event->region().boundingRect();
  const double margin = m_layout->singleRowHeight();
  const EditorSelection s = m_value.selection;
  const bool everyLine = !s.isValid() || !s.isCollapsed() || region.contains(viewport()->rect());
  const qsizetype caretLine =
      s.isValid() ? m_lines->lineOf(std::clamp<qsizetype>(s.extent, 0, m_value.text.size())) : -1;
  for (qsizetype line = m_visible.first; line <= m_visible.second; ++line) {
    const double top = m_layout->heights().prefixSum(line) - offset;
    const double bottom = top + m_layout->heights().heightAt(line);
    if (!everyLine && line != caretLine && (bottom + margin < region.top() || top - margin > region.bottom() + 1)) {
      continue;
    }
    paintLine(painter, line, top);
  }
  if (d->overlay) {
    d->overlay->update(QRectF(0, offset, viewport()->width(), viewportHeight()).adjusted(-0.5, -0.5, 0.5, 0.5));
  }
  // What this frame left out but differs from the last one (a change that did not mark
  // itself) is painted by the next frame.
  PaintedFrame frame = Private::frameOf(*this);
  // Only a partial repaint can leave something out. When the frames can't be compared, the whole
  // rest of the viewport counts as missed.
  if (d->painted && !event->region().contains(viewport()->rect())) {
    const std::optional<QRegion> changed = Private::changedRegion(*d->painted, frame, viewport()->width(), margin);
    const QRegion missed = changed ? *changed - event->region() : QRegion(viewport()->rect()) - event->region();
    if (!missed.isEmpty()) viewport()->update(missed);
  }
  d->painted = std::move(frame);
  if (m_value.text.size() >= markdown::kSpareTextFrom && hasFocus() && !d->readyTimer->isActive()) {
    d->readiedText = m_value.text.constData();
    d->readyTimer->start();
  }
}

// The rows are compared once the edit has settled (the styling of its lines comes back a
// turn of the event loop later): still before the frame, which the window paints after
// every ordinary event waiting.
void EditorTextField::scheduleChangedUpdate() {
  // Further changes before the queued call runs are covered by that one comparison.
  if (std::exchange(d->changePending, true)) return;
  QMetaObject::invokeMethod(
      this,
      [this] {
        d->changePending = false;
        updateChanged();
      },
      Qt::QueuedConnection);
}

void EditorTextField::updateChanged() {
  // Without an earlier frame there is nothing to compare with, so everything is repainted.
  if (!d->painted || !isVisible()) {
    viewport()->update();
    return;
  }
  layoutViewport();
  const PaintedFrame now = Private::frameOf(*this);
  const std::optional<QRegion> changed =
      Private::changedRegion(*d->painted, now, viewport()->width(), m_layout->singleRowHeight());
  if (!changed) {
    viewport()->update();
  } else if (!changed->isEmpty()) {
    viewport()->update(*changed);
  }
}

std::optional<QRectF> EditorTextField::paintedCaretRect() {
  const EditorSelection s = m_value.selection;
  if (!s.isValid() || !s.isCollapsed() || !m_caretOn || !QWidget::hasFocus() || m_readOnly) return std::nullopt;
  const qsizetype line = m_lines->lineOf(std::clamp<qsizetype>(s.extent, 0, m_value.text.size()));
  if (line < m_visible.first || line > m_visible.second || m_layout->lineInfo(line).hidden) return std::nullopt;
  // A table that places its own caret takes precedence and only gets the field's caret width;
  // other lines use the caret from the text layout.
  std::optional<QRectF> caret = m_tables.caret ? m_tables.caret(s.extent) : std::nullopt;
  if (caret) {
    caret->setWidth(m_style.caretWidth);
  } else {
    caret = caretRectFor({s.extent, s.affinity});
  }
  if (!caret) return std::nullopt;
  QRectF rect = caret->translated(0, -scrollOffset());
  const double ratio = devicePixelRatioF();
  rect.moveTo(snapToPixel(rect.left(), ratio), snapToPixel(rect.top(), ratio));
  return rect;
}

PaintedFrame EditorTextField::Private::frameOf(EditorTextField &field) {
  // A hidden line still adds a row, with its top and a height of 0 but no painter, so folding a
  // line shows up in the comparison.
  PaintedFrame frame;
  frame.scroll = field.scrollOffset();
  frame.viewport = field.viewport()->size();
  const EditorSelection s = field.m_value.selection;
  frame.selectionShown = field.QWidget::hasFocus() && s.isValid() && !s.isCollapsed();
  frame.caret = field.paintedCaretRect();
  const QList<TextRange> *ranges = field.m_find ? &field.m_find->ranges : nullptr;
  const markdown::TextRange composing = field.m_value.composing;
  for (qsizetype line = field.m_visible.first; line <= field.m_visible.second; ++line) {
    PaintedRow row;
    row.top = field.m_layout->heights().prefixSum(line) - frame.scroll;
    row.height = field.m_layout->heights().heightAt(line);
    if (field.m_layout->lineInfo(line).hidden) {
      frame.rows.append(std::move(row));
      continue;
    }
    row.painter = field.m_layout->sharedLinePainter(line);
    const qsizetype a = field.m_lines->lineStart(line);
    const qsizetype e = field.m_lines->lineEnd(line);
    if (ranges) {
      auto it = std::partition_point(ranges->begin(), ranges->end(), [a](const TextRange &r) { return r.end <= a; });
      for (; it != ranges->end() && it->start < e; ++it) {
        // Offsets count from the line's start: a match at 105 to 110 in a line starting at 100 is
        // kept as 5 to 10. An edit earlier in the text that shifts all offsets but not the row
        // leaves it equal.
        row.matches.append({std::max(it->start, a) - a, std::min(it->end, e) - a,
                            int(it - ranges->begin()) == field.m_find->currentIndex});
      }
    }
    if (field.m_value.hasComposing() && composing.start <= e && composing.end > a) {
      row.composing = {std::max(composing.start, a) - a, std::min(composing.end, e) - a};
    }
    field.forSpellMarks(a, e, [&](qsizetype from, qsizetype to) { row.spelling.append({from, to}); });
    frame.rows.append(std::move(row));
  }
  return frame;
}

std::optional<QRegion> EditorTextField::Private::changedRegion(const PaintedFrame &before, const PaintedFrame &now,
                                                               int width, double margin) {
  // After a scroll, a resize or with a selection on show, rows can't be compared one by one;
  // nullopt tells the caller to repaint everything.
  if (before.scroll != now.scroll || before.viewport != now.viewport || before.selectionShown || now.selectionShown) {
    return std::nullopt;
  }
  QRegion changed;
  const auto band = [&](double top, double height) {
    // The band is widened by a margin above and below, since parts of the glyphs or marks may
    // reach beyond the row.
    changed += QRectF(0, top - margin, width, height + 2 * margin).toAlignedRect();
  };
  // Rows are in order of their tops on both sides: walk them together.
  qsizetype i = 0, j = 0;
  while (i < before.rows.size() || j < now.rows.size()) {
    const PaintedRow *b = i < before.rows.size() ? &before.rows[i] : nullptr;
    const PaintedRow *n = j < now.rows.size() ? &now.rows[j] : nullptr;
    // Rows are paired by their top. With tops 0, 20, 40 before and 0, 40 now, the row at 20 has no
    // partner and only its old place is repainted. A pair that differs marks both bands, as the
    // heights may differ too.
    if (b && n && b->top == n->top) {
      if (!(*b == *n)) {
        band(b->top, b->height);
        band(n->top, n->height);
      }
      ++i;
      ++j;
    } else if (b && (!n || b->top < n->top)) {
      band(b->top, b->height);
      ++i;
    } else {
      band(n->top, n->height);
      ++j;
    }
  }
  if (before.caret != now.caret) {
    for (const std::optional<QRectF> &caret : {before.caret, now.caret}) {
      // Both the old and the new place are marked, with 2 pixels around them for the smoothed
      // edges.
      if (caret) changed += caret->adjusted(-2, -2, 2, 2).toAlignedRect();
    }
  }
  return changed;
}

void EditorTextField::forSpellMarks(qsizetype a, qsizetype e,
                                    const std::function<void(qsizetype, qsizetype)> &each) const {
  // For a line from 100 to 120, a mark from 95 to 104 is reported as 0 to 4: clipped to the line
  // and counted from its start.
  auto it = std::partition_point(m_spell.begin(), m_spell.end(), [a](const TextRange &r) { return r.end <= a; });
  for (; it != m_spell.end() && it->start < e; ++it) {
    each(std::max(it->start, a) - a, std::min(it->end, e) - a);
  }
}

namespace {

// A wave 2 pixels high along the bottom of a word's box, a crest every 4 pixels.
QPainterPath wavyLine(const QRectF &box) {
  constexpr double kHalf = 2;
  const double middle = box.bottom() - 1.5;
  QPainterPath path(QPointF(box.left(), middle));
  double sign = -1;
  // Each step draws one arc 2 pixels wide and flips the sign, so a box 10 pixels wide gets five
  // arcs, alternating above and below the middle.
  for (double x = box.left(); x < box.right(); x += kHalf, sign = -sign) {
    // A curve whose control point lies 2 off the middle peaks 1 off it.
    path.quadTo(QPointF(x + kHalf / 2, middle + 2 * sign), QPointF(x + kHalf, middle));
  }
  return path;
}

}  // namespace

// Later steps paint over earlier ones: selection and match boxes lie under the text, then come the
// tinted current match, the composition line, the spelling waves and the caret on top.
void EditorTextField::paintLine(QPainter &painter, qsizetype line, double top) {
  if (m_layout->lineInfo(line).hidden) {
    return;
  }
  const qsizetype a = m_lines->lineStart(line);
  const qsizetype e = m_lines->lineEnd(line);
  const EditorSelection s = m_value.selection;
  const double scroll = scrollOffset();
  if (QWidget::hasFocus() && s.isValid() && !s.isCollapsed() && s.start() <= e && s.end() > a) {
    const qsizetype from = std::max(s.start(), a);
    // One past the line's end takes in its newline, so a selection that runs on into the next line
    // covers the break as well.
    const qsizetype to = std::min(s.end(), e + 1);
    if (const auto table = m_tables.selection ? m_tables.selection(line, from - a, to - a) : std::nullopt) {
      for (const QRectF &box : *table) {
        painter.fillRect(box.translated(0, -scroll), m_colours.selection);
      }
    } else {
      for (const QRectF &box : textBoxesFor({from, to})) {
        // That extra unit ends at the start of the next line, so boxes starting below this line
        // are left out here.
        if (box.top() - scroll < top + m_layout->heights().heightAt(line)) {
          painter.fillRect(box.translated(0, -scroll), m_colours.selection);
        }
      }
    }
  }
  const LineLayout &layout = m_layout->linePainter(line);
  const QPointF origin(m_style.sidePadding, top);
  QList<QRectF> current;
  if (m_find) {
    const QList<TextRange> &ranges = m_find->ranges;
    // The first match that ends after the line's start, by bisection.
    auto it = std::partition_point(ranges.begin(), ranges.end(), [a](const TextRange &r) { return r.end <= a; });
    for (; it != ranges.end() && it->start < e; ++it) {
      const int from = int(std::max(it->start, a) - a);
      const int to = int(std::min(it->end, e) - a);
      const bool isCurrent = int(it - ranges.begin()) == m_find->currentIndex;
      // In a drawn table the match is marked where its cell shows the text.
      if (const auto table = m_tables.selection ? m_tables.selection(line, from, to) : std::nullopt) {
        for (const QRectF &box : *table) painter.fillRect(box.translated(0, -scroll), isCurrent ? m_find->current : m_find->match);
        continue;
      }
      for (const QRectF &box : layout.boxesFor(from, to)) {
        const QRectF placed = box.translated(origin);
        painter.fillRect(placed, isCurrent ? m_find->current : m_find->match);
        if (isCurrent) {
          current.append(placed);
        }
      }
    }
  }
  layout.draw(&painter, origin);
  if (!current.isEmpty()) {
    // The current match's characters in the find text colour: the text drawn on a layer,
    // tinted where it has ink, then put over the match.
    QRectF bounds;
    for (const QRectF &r : current) {
      bounds = bounds.united(r);
    }
    const double ratio = devicePixelRatioF();
    // The image is sized in device pixels to stay sharp on scaled screens, with one more each way
    // because the conversion to whole pixels may round down.
    QImage tinted((bounds.size() * ratio).toSize() + QSize(1, 1), QImage::Format_ARGB32_Premultiplied);
    tinted.setDevicePixelRatio(ratio);
    tinted.fill(Qt::transparent);
    {
      QPainter layer(&tinted);
      layout.draw(&layer, origin - bounds.topLeft());
      // SourceAtop colours only pixels that already have ink and keeps their coverage, so the
      // glyphs change colour while the gaps stay transparent.
      layer.setCompositionMode(QPainter::CompositionMode_SourceAtop);
      layer.fillRect(QRectF(QPointF(), bounds.size()), m_find->text);
    }
    QPainterPath clip;
    for (const QRectF &r : current) {
      clip.addRect(r);
    }
    painter.save();
    // The match box is filled again to cover the text drawn before in its normal colour, whose
    // smoothed edges would show around the tinted glyphs.
    painter.fillPath(clip, m_find->current);
    painter.setClipPath(clip);
    painter.drawImage(bounds.topLeft(), tinted);
    painter.restore();
  }
  const markdown::TextRange composing = m_value.composing;
  if (m_value.hasComposing() && composing.start <= e && composing.end > a) {
    const QColor colour = m_colours.composingUnderline.isValid() ? m_colours.composingUnderline : m_colours.text;
    for (QRectF box : layout.boxesFor(int(std::max(composing.start, a) - a), int(std::min(composing.end, e) - a))) {
      box.translate(m_style.sidePadding, top);
      painter.fillRect(QRectF(box.left(), box.bottom() - 2, box.width(), 1), colour);
    }
  }
  if (!m_spell.isEmpty()) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(m_colours.misspelled, 1));
    painter.setBrush(Qt::NoBrush);
    forSpellMarks(a, e, [&](qsizetype from, qsizetype to) {
      for (const QRectF &box : layout.boxesFor(int(from), int(to))) {
        painter.drawPath(wavyLine(box.translated(origin)));
      }
    });
    painter.restore();
  }
  // The end offset lies before the newline and the next line starts after it, so a caret offset
  // belongs to exactly one line and is drawn once.
  const bool caretHere = s.isValid() && s.isCollapsed() && s.extent >= a && s.extent <= e;
  if (caretHere && m_caretOn && QWidget::hasFocus() && !m_readOnly) {
    if (const std::optional<QRectF> rect = paintedCaretRect()) {
      painter.save();
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setPen(Qt::NoPen);
      painter.setBrush(m_colours.caret);
      painter.drawRoundedRect(*rect, m_style.caretRadius, m_style.caretRadius);
      painter.restore();
    }
  }
}

// --- caret blink ---

bool EditorTextField::caretBlinking() const {
  return m_blinkTimer->isActive();
}

void EditorTextField::updateCaretBlink() {
  const bool should =
      QWidget::hasFocus() && !m_readOnly && m_value.selection.isValid() && m_value.selection.isCollapsed();
  if (!should) {
    m_blinkTimer->stop();
    m_blinkStopTimer->stop();
    m_caretOn = true;
    return;
  }
  // A blink already running is left alone, so a call from a controller change does not upset its
  // rhythm.
  if (!m_blinkTimer->isActive() && !m_blinkStopTimer->isActive()) {
    restartCaretBlink();
  }
}

void EditorTextField::restartCaretBlink() {
  m_caretOn = true;
  const bool should =
      QWidget::hasFocus() && !m_readOnly && m_value.selection.isValid() && m_value.selection.isCollapsed();
  if (!should) {
    m_blinkTimer->stop();
    m_blinkStopTimer->stop();
    return;
  }
  // Starting a running timer begins its interval anew, so the caret stays on for a full 500 ms
  // after each move and the 10 seconds count from the last one.
  m_blinkTimer->start();
  m_blinkStopTimer->start();
}

// --- focus ---

void EditorTextField::focusInEvent(QFocusEvent *event) {
  QAbstractScrollArea::focusInEvent(event);
  if (!m_value.selection.isValid()) {
    Value next = m_value;
    next.selection = EditorSelection::caret(m_value.text.size());
    commitValue(next, SelectionCause::keyboard);
  }
  m_inputWindow = {-1, -1};
  refreshInputWindow();
  // A place left by an earlier pointer press no longer applies; the reveal follows the current
  // selection instead.
  d->revealAt.reset();
  scheduleCaretReveal(3);
  restartCaretBlink();
  viewport()->update();
  emit focusChanged(true);
}

void EditorTextField::focusOutEvent(QFocusEvent *event) {
  QAbstractScrollArea::focusOutEvent(event);
  // A toolbar popup takes the focus while it shows: keep the overlay for it.
  if (event->reason() != Qt::PopupFocusReason) {
    d->overlay.reset();
  }
  updateCaretBlink();
  viewport()->update();
  emit focusChanged(false);
}

// --- the context toolbar, through the selection overlay ---

bool EditorTextField::toolbarShown() const {
  return d->overlay && d->overlay->toolbarShown();
}

bool EditorTextField::showToolbar() {
  if (!d->overlay) {
    d->overlay = std::make_unique<SelectionOverlay>(this, *this, d->clipboard);
  }
  const QList<QPointF> anchors = d->gestures.contextMenuAnchors();
  // The menu opens where the gesture was, or below the caret when there was none, as when the
  // keyboard asked for it.
  const QPointF anchor = anchors.isEmpty() ? cursorRectangle().bottomLeft() : toViewport(anchors.first());
  if (m_menuBuilder) {
    d->overlay->setToolbarBuilder([this, anchor] {
      d->clipboard.refreshStatus();
      return m_menuBuilder(anchor);
    });
  }
  if (!d->overlay->showToolbar(anchor)) return false;
  if (EditorContextMenuBar *bar = d->overlay->toolbar()) {
    emit contextMenuOpened();
    // The bar can be hidden and destroyed later, and both end up in the same handler. The flag
    // they share makes contextMenuClosed() go out once for each opening.
    auto ended = std::make_shared<bool>(false);
    const auto closed = [this, ended] {
      if (std::exchange(*ended, true)) return;
      emit contextMenuClosed();
    };
    connect(bar, &EditorContextMenuBar::hidden, this, closed);
    connect(bar, &QObject::destroyed, this, closed);
  }
  return true;
}

QList<ContextMenuItem> EditorTextField::ownContextMenuItems() {
  return fieldToolbarItems(*this, d->clipboard);
}

FieldClipboard &EditorTextField::fieldClipboard() {
  return d->clipboard;
}

void EditorTextField::hideToolbar(bool hideHandles) {
  if (d->overlay) {
    d->overlay->hideToolbar(hideHandles);
  }
}

void EditorTextField::requestKeyboard() {
  // Without focus this only asks for it; the input method is shown directly only if the field has
  // the focus already.
  if (!QWidget::hasFocus()) {
    setFocus(Qt::OtherFocusReason);
    return;
  }
  QGuiApplication::inputMethod()->show();
}

}  // namespace tuvo
