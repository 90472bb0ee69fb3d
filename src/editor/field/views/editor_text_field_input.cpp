// The text field's input: keys, pointer, input method and the input window.

#include "editor/field/input_window.h"
#include "editor/field/line_index.h"
#include "editor/field/views/editor_line_layout.h"
#include "editor/field/views/editor_text_field.h"
#include "editor/field/views/editor_text_field_private.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QContextMenuEvent>

#include <algorithm>

namespace tuvo {

using markdown::EditorSelection;
using markdown::TextAffinity;

namespace {

constexpr qsizetype kWindowMargin = 511;
constexpr qsizetype kWindowSlack = 12288;

}  // namespace

// --- input window ---

void EditorTextField::refreshInputWindow() {
  const Value &v = m_value;
  const TextRange w = m_inputWindow;
  const qsizetype length = v.text.size();
  if (v.hasComposing() && w.start >= 0) {
    return;
  }
  const EditorSelection s = v.selection;
  if (!s.isValid()) {
    if (w.start < 0) {
      m_inputWindow = {0, length};
    }
    return;
  }
  const bool inside = w.start >= 0 && s.start() >= w.start && s.end() <= w.end && w.end <= length;
  const bool roomBefore = inside && (s.start() - w.start > kWindowMargin || w.start == 0);
  const bool roomAfter = inside && (w.end - s.end() > kWindowMargin || w.end == length);
  const bool notTooWide = inside && w.end - w.start <= s.end() - s.start() + kWindowSlack;
  if (inside && roomBefore && roomAfter && notTooWide) {
    return;
  }
  m_inputWindow = computeInputWindow(v);
}

QVariant EditorTextField::inputMethodQuery(Qt::InputMethodQuery query) const {
  const TextRange w = m_inputWindow.start >= 0 ? m_inputWindow : computeInputWindow(m_value);
  const EditorSelection s = m_value.selection;
  const auto inWindow = [&](qsizetype offset) {
    return int(std::clamp<qsizetype>(offset, w.start, w.end) - w.start);
  };
  switch (query) {
  case Qt::ImEnabled:
    return !m_readOnly;
  case Qt::ImHints:
    return int(Qt::ImhMultiLine | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
  case Qt::ImCursorRectangle:
    return cursorRectangle().translated(viewport()->pos());
  case Qt::ImFont:
    return m_style.font;
  case Qt::ImSurroundingText:
    return m_value.text.mid(w.start, w.end - w.start);
  case Qt::ImCursorPosition:
    return inWindow(s.isValid() ? s.extent : m_value.text.size());
  case Qt::ImAnchorPosition:
    return inWindow(s.isValid() ? s.base : m_value.text.size());
  case Qt::ImAbsolutePosition:
    return int(s.isValid() ? s.extent : m_value.text.size());
  case Qt::ImCurrentSelection:
    return s.isValid() ? m_value.text.mid(s.start(), s.end() - s.start()) : QString();
  case Qt::ImTextBeforeCursor:
    return s.isValid() ? m_value.text.mid(w.start, std::max<qsizetype>(s.extent - w.start, 0)) : QString();
  case Qt::ImTextAfterCursor:
    return s.isValid() ? m_value.text.mid(s.extent, std::max<qsizetype>(w.end - s.extent, 0)) : QString();
  case Qt::ImMaximumTextLength:
    return QVariant();
  default:
    return QAbstractScrollArea::inputMethodQuery(query);
  }
}

// The composition lives in the text as the composing range: a commit replaces it (and any
// range the event names around the caret), the new preedit goes where it was.
void EditorTextField::inputMethodEvent(QInputMethodEvent *event) {
  if (m_readOnly) {
    event->ignore();
    return;
  }
  Value next = m_value;
  QString &text = next.text;
  const QString commit = event->commitString();
  const QString preedit = event->preeditString();
  qsizetype at = 0;
  if (m_value.hasComposing()) {
    const TextRange c = m_value.composing;
    const qsizetype from = std::clamp<qsizetype>(c.start, 0, text.size());
    const qsizetype to = std::clamp<qsizetype>(c.end, from, text.size());
    text.remove(from, to - from);
    at = from;
  } else if (next.selection.isValid()) {
    at = next.selection.start();
    if (!commit.isEmpty() || !preedit.isEmpty()) {
      text.remove(at, next.selection.end() - at);
    }
  } else {
    at = text.size();
  }
  if (event->replacementLength() > 0) {
    const qsizetype from = std::clamp<qsizetype>(at + event->replacementStart(), 0, text.size());
    const qsizetype to = std::clamp<qsizetype>(from + event->replacementLength(), from, text.size());
    text.remove(from, to - from);
    at = from <= at ? std::max(from, at - (to - from)) : at;
  }
  text.insert(at, commit);
  at += commit.size();
  text.insert(at, preedit);
  qsizetype caret = at + preedit.size();
  std::optional<EditorSelection> explicitSelection;
  for (const QInputMethodEvent::Attribute &attribute : event->attributes()) {
    if (attribute.type == QInputMethodEvent::Cursor && !preedit.isEmpty()) {
      caret = at + std::clamp<qsizetype>(attribute.start, 0, preedit.size());
    } else if (attribute.type == QInputMethodEvent::Selection && preedit.isEmpty() && commit.isEmpty()) {
      // Positions count in the surrounding text the field reported: the input window.
      const qsizetype base = std::max<qsizetype>(m_inputWindow.start, 0);
      explicitSelection = EditorSelection::range(std::clamp<qsizetype>(base + attribute.start, 0, text.size()),
                                                 std::clamp<qsizetype>(base + attribute.start + attribute.length, 0,
                                                                       text.size()));
    }
  }
  next.composing = preedit.isEmpty() ? markdown::TextRange{-1, -1} : markdown::TextRange{at, at + preedit.size()};
  next.selection = explicitSelection ? *explicitSelection : EditorSelection::caret(caret);
  event->accept();
  applyEditingValue(next, SelectionCause::keyboard);
}

// --- keys and pointer: the field's editing logic, after the editor's own hooks ---

namespace {

bool isUndoOrRedoKey(const QKeyEvent &event) {
  return event.matches(QKeySequence::Undo) || event.matches(QKeySequence::Redo) ||
         (event.key() == Qt::Key_Y && event.modifiers() == Qt::ControlModifier);
}

}  // namespace

bool EditorTextField::event(QEvent *event) {
  // The field's own editing keys (Shift+Delete cuts, Ctrl+Z undoes) stay with it even where
  // the window binds them; Shift+Delete with nothing selected cuts nothing and is the window's.
  if (event->type() == QEvent::ShortcutOverride) {
    auto *key = static_cast<QKeyEvent *>(event);
    const bool cutsNothing = key->key() == Qt::Key_Delete &&
                             (key->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier &&
                             m_value.selection.isCollapsed();
    if (!cutsNothing && (isUndoOrRedoKey(*key) || KeyboardActions::keyOperation(key->key(), key->modifiers()))) {
      key->accept();
      return true;
    }
  }
  return QAbstractScrollArea::event(event);
}

void EditorTextField::keyPressEvent(QKeyEvent *event) {
  if (event == QKeySequence::Undo) {
    undo();
    event->accept();
    return;
  }
  if (isUndoOrRedoKey(*event)) {
    redo();
    event->accept();
    return;
  }
  if (d->actions.handleKey(event->key(), event->modifiers(), event->text())) {
    event->accept();
    return;
  }
  QAbstractScrollArea::keyPressEvent(event);
}

void EditorTextField::mousePressEvent(QMouseEvent *event) {
  if (m_hooks.mousePress && m_hooks.mousePress(*this, event)) {
    return;
  }
  if (event->button() == Qt::LeftButton) {
    setFocus(Qt::MouseFocusReason);
  }
  d->gestures.press(event->position(), event->button(), event->modifiers(), qint64(event->timestamp()));
}

void EditorTextField::mouseMoveEvent(QMouseEvent *event) {
  if (m_hooks.mouseMove && m_hooks.mouseMove(*this, event)) {
    return;
  }
  if (event->buttons() != Qt::NoButton) {
    d->gestures.move(event->position(), event->modifiers());
  }
}

void EditorTextField::mouseReleaseEvent(QMouseEvent *event) {
  if (m_hooks.mouseRelease && m_hooks.mouseRelease(*this, event)) {
    return;
  }
  d->gestures.release(event->position(), event->button());
}

void EditorTextField::mouseDoubleClickEvent(QMouseEvent *event) {
  if (m_hooks.mouseDoubleClick && m_hooks.mouseDoubleClick(*this, event)) {
    return;
  }
  // The gesture handler counts clicks itself: a double click is one more press.
  d->gestures.press(event->position(), event->button(), event->modifiers(), qint64(event->timestamp()));
}

void EditorTextField::contextMenuEvent(QContextMenuEvent *event) {
  if (m_hooks.contextMenu && m_hooks.contextMenu(*this, event)) {
    return;
  }
  // The secondary press already toggled the toolbar; the keyboard's menu key shows it.
  if (event->reason() == QContextMenuEvent::Keyboard) {
    showToolbar();
  }
  event->accept();
}

}  // namespace tuvo
