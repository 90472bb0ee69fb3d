/*
 * Presents a text field to assistive technology as editable text, exposing a window of the text
 * rather than the whole. Installing a field records its access data in a registry, which the
 * factory consults when Qt asks for an interface. Offsets exchanged with the client count from the
 * window's start, so methods add or subtract that start when they talk to the host. Changes to
 * text and selection go back through the host's applyEditingValue, as keyboard input.
 */
#include "editor/field/views/text_field_accessible.h"

#include "editor/field/field_clipboard.h"
#include "editor/field/input_window.h"

#include <QAbstractScrollArea>
#include <QHash>

namespace tuvo {
namespace {

// Created on first use, so it does not depend on the order in which static objects are
// initialised.
QHash<QObject *, FieldAccess> &registry() {
  static QHash<QObject *, FieldAccess> fields;
  return fields;
}

QAccessibleInterface *fieldFactory(const QString &, QObject *object) {
  const auto it = registry().constFind(object);
  // Null tells Qt that this factory does not serve the object, and it goes on to other factories.
  if (it == registry().constEnd()) return nullptr;
  // The cast holds because installFieldAccessibility, which fills the registry, takes only
  // widgets.
  return new TextFieldAccessible(static_cast<QWidget *>(object), *it);
}

// A scroll area draws its text in the viewport, so screen positions must be mapped through that
// and not the outer frame.
QWidget *surfaceOf(QWidget *field) {
  if (auto *area = qobject_cast<QAbstractScrollArea *>(field)) return area->viewport();
  return field;
}

const QString kCopyAction = QStringLiteral("copy");
const QString kCutAction = QStringLiteral("cut");
const QString kPasteAction = QStringLiteral("paste");

}  // namespace

// Call this before anything asks Qt for the field's interface: Qt caches the interface it creates,
// and one made earlier would stay in use. A second call for the same field replaces its registry
// entry.
void installFieldAccessibility(QWidget *field, FieldAccess access) {
  // The static initialiser runs once, so the factory is installed a single time however many
  // fields there are.
  static const bool installed = [] {
    QAccessible::installFactory(fieldFactory);
    return true;
  }();
  (void)installed;
  registry().insert(field, std::move(access));
  // Without this, a later object allocated at the same address would be taken for the field. The
  // pointer serves only as a key here and is not dereferenced.
  QObject::connect(field, &QObject::destroyed, [field](QObject *) { registry().remove(field); });
}

void notifyFieldAccessibility(QWidget *field, bool textChanged) {
  // Spares the work of building the window text when no assistive client is listening.
  if (!QAccessible::isActive()) return;
  QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(field);
  if (!iface || !iface->textInterface()) return;
  const int cursor = iface->textInterface()->cursorPosition();
  // The new value is announced before the cursor, so the cursor offset refers to text the client
  // has been told about.
  if (textChanged) {
    QAccessibleValueChangeEvent value(field, iface->text(QAccessible::Value));
    QAccessible::updateAccessibility(&value);
  }
  QAccessibleTextCursorEvent moved(field, cursor);
  QAccessible::updateAccessibility(&moved);
}

TextFieldAccessible::TextFieldAccessible(QWidget *field, FieldAccess access)
    : QAccessibleWidget(field, QAccessible::EditableText), m_access(std::move(access)) {}

void *TextFieldAccessible::interface_cast(QAccessible::InterfaceType type) {
  if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface *>(this);
  if (type == QAccessible::EditableTextInterface) return static_cast<QAccessibleEditableTextInterface *>(this);
  return QAccessibleWidget::interface_cast(type);
}

// Yields the range that all client offsets are relative to. It is worked out afresh on each call,
// so it follows edits and caret moves.
TextRange TextFieldAccessible::inputWindowRange() const {
  const EditorTextValue &value = m_access.host->value();
  if (m_access.inputWindow) {
    const TextRange w = m_access.inputWindow();
    // A supplied window is used only if it fits the current text: with 10 characters, 4..12 is
    // refused and the computed window serves instead.
    if (w.start >= 0 && w.start <= w.end && w.end <= value.text.size()) return w;
  }
  return computeInputWindow(value);
}

QString TextFieldAccessible::windowText() const {
  const TextRange w = inputWindowRange();
  return m_access.host->value().text.mid(w.start, w.end - w.start);
}

QAccessible::State TextFieldAccessible::state() const {
  QAccessible::State s = QAccessibleWidget::state();
  s.editable = !m_access.host->readOnly();
  s.readOnly = m_access.host->readOnly();
  s.multiLine = true;
  s.selectableText = true;
  s.focusable = true;
  s.focused = m_access.host->hasFocus();
  return s;
}

QString TextFieldAccessible::text(QAccessible::Text kind) const {
  // The value is the window's text, matching what the offsets of the text interface count.
  if (kind == QAccessible::Value) return windowText();
  return QAccessibleWidget::text(kind);
}

QStringList TextFieldAccessible::actionNames() const {
  QStringList names = {setFocusAction()};
  if (m_access.clipboard) {
    // Clipboard actions are listed only while they are enabled, so the list changes with the
    // field's state.
    if (m_access.clipboard->copyEnabled()) names << kCopyAction;
    if (m_access.clipboard->cutEnabled()) names << kCutAction;
    if (m_access.clipboard->pasteEnabled()) names << kPasteAction;
  }
  return names;
}

void TextFieldAccessible::doAction(const QString &actionName) {
  // Press is accepted as well as focus, though actionNames() does not list it.
  if (actionName == setFocusAction() || actionName == pressAction()) {
    m_access.host->requestKeyboard();
  } else if (m_access.clipboard && actionName == kCopyAction) {
    m_access.clipboard->copySelection(SelectionCause::keyboard);
  } else if (m_access.clipboard && actionName == kCutAction) {
    m_access.clipboard->cutSelection(SelectionCause::keyboard);
  } else if (m_access.clipboard && actionName == kPasteAction) {
    m_access.clipboard->paste(SelectionCause::keyboard);
  }
}

void TextFieldAccessible::selection(int selectionIndex, int *startOffset, int *endOffset) const {
  *startOffset = *endOffset = 0;
  const EditorSelection &s = m_access.host->value().selection;
  // Both offsets are already 0, which is the answer for another index or for no selection.
  if (selectionIndex != 0 || !s.isValid() || s.isCollapsed()) return;
  // The selection is cut to the window: with window 100..200 and selection 90..150 the client gets
  // 0..50.
  const TextRange w = inputWindowRange();
  const qsizetype length = w.end - w.start;
  *startOffset = int(std::clamp<qsizetype>(s.start() - w.start, 0, length));
  *endOffset = int(std::clamp<qsizetype>(s.end() - w.start, 0, length));
}

int TextFieldAccessible::selectionCount() const {
  const EditorSelection &s = m_access.host->value().selection;
  return s.isValid() && !s.isCollapsed() ? 1 : 0;
}

// The field has one selection, so adding one replaces it.
void TextFieldAccessible::addSelection(int startOffset, int endOffset) { setSelection(0, startOffset, endOffset); }

void TextFieldAccessible::removeSelection(int) {
  const EditorSelection &s = m_access.host->value().selection;
  if (!s.isValid()) return;
  const TextRange w = inputWindowRange();
  // Collapses the selection to its moving end, leaving the caret where the user last put it.
  setSelection(0, int(s.extent - w.start), int(s.extent - w.start));
}

void TextFieldAccessible::setSelection(int, int startOffset, int endOffset) {
  FieldHost &host = *m_access.host;
  // The client's offsets are handed over together with the window they count from, which is needed
  // to turn them into positions in the full text.
  host.applyEditingValue(accessibleSetSelection(host.value(), inputWindowRange(), startOffset, endOffset),
                         SelectionCause::keyboard);
}

int TextFieldAccessible::cursorPosition() const {
  const EditorSelection &s = m_access.host->value().selection;
  if (!s.isValid()) return 0;
  const TextRange w = inputWindowRange();
  // A caret outside the window is reported at the nearer edge.
  return int(std::clamp<qsizetype>(s.extent - w.start, 0, w.end - w.start));
}

void TextFieldAccessible::setCursorPosition(int position) { setSelection(0, position, position); }

QString TextFieldAccessible::text(int startOffset, int endOffset) const {
  const QString t = windowText();
  const qsizetype s = std::clamp<qsizetype>(startOffset, 0, t.size());
  // The end is held at or after the start, so reversed offsets give an empty string.
  const qsizetype e = std::clamp<qsizetype>(endOffset, s, t.size());
  return t.mid(s, e - s);
}

int TextFieldAccessible::characterCount() const {
  const TextRange w = inputWindowRange();
  return int(w.end - w.start);
}

// Answers with the caret's rectangle at the offset, in screen coordinates; an empty rectangle
// means the host has none for that position.
QRect TextFieldAccessible::characterRect(int offset) const {
  const TextRange w = inputWindowRange();
  const qsizetype at = std::clamp<qsizetype>(w.start + offset, w.start, w.end);
  const std::optional<QRectF> caret = m_access.host->caretRectFor({at, TextAffinity::Downstream});
  if (!caret) return {};
  QRectF local = *caret;
  // Caret rectangles are in content coordinates, so the scroll offset is taken off before mapping;
  // offsetAtPoint() adds it back for the opposite way.
  local.translate(0, -m_access.host->scrollOffset());
  const QPoint topLeft = surfaceOf(widget())->mapToGlobal(local.topLeft().toPoint());
  return {topLeft, local.size().toSize()};
}

int TextFieldAccessible::offsetAtPoint(const QPoint &point) const {
  const QPointF local = surfaceOf(widget())->mapFromGlobal(point);
  const TextPosition p = m_access.host->positionAt({local.x(), local.y() + m_access.host->scrollOffset()});
  const TextRange w = inputWindowRange();
  // A point over text outside the window has no offset the client could use, hence -1.
  if (p.offset < w.start || p.offset > w.end) return -1;
  return int(p.offset - w.start);
}

void TextFieldAccessible::scrollToSubstring(int startIndex, int) {
  m_access.host->revealPosition({inputWindowRange().start + std::max(startIndex, 0), TextAffinity::Downstream});
}

// Reports the whole window as a single run without attributes, whatever the offset.
QString TextFieldAccessible::attributes(int offset, int *startOffset, int *endOffset) const {
  (void)offset;
  *startOffset = 0;
  *endOffset = characterCount();
  return QString();
}

// Shared path of deleting, inserting and replacing. The edit is made on a copy of the window text,
// and accessibleSetText() then turns the difference into a new value for the full text.
void TextFieldAccessible::replaceInWindow(int startOffset, int endOffset, const QString &text) {
  FieldHost &host = *m_access.host;
  if (host.readOnly()) return;
  const TextRange w = inputWindowRange();
  const QString reported = windowText();
  const qsizetype s = std::clamp<qsizetype>(startOffset, 0, reported.size());
  const qsizetype e = std::clamp<qsizetype>(endOffset, s, reported.size());
  QString replaced = reported;
  replaced.replace(s, e - s, text);
  std::optional<EditorTextValue> next = accessibleSetText(host.value(), w, reported, replaced);
  // No value means there is nothing to apply, and the field stays untouched.
  if (!next) return;
  // The caret goes after the new text: with the window at 100, inserting two characters at 5 puts
  // it at 107.
  next->selection = EditorSelection::caret(w.start + s + text.size());
  host.applyEditingValue(*next, SelectionCause::keyboard);
}

void TextFieldAccessible::deleteText(int startOffset, int endOffset) { replaceInWindow(startOffset, endOffset, {}); }

void TextFieldAccessible::insertText(int offset, const QString &text) { replaceInWindow(offset, offset, text); }

void TextFieldAccessible::replaceText(int startOffset, int endOffset, const QString &text) {
  replaceInWindow(startOffset, endOffset, text);
}

}  // namespace tuvo
