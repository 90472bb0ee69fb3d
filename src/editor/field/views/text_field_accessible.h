#pragma once

#include "editor/field/field_host.h"

#include <QAccessibleWidget>

#include <functional>

namespace tuvo {

class FieldClipboard;
class KeyboardActions;

// What the accessibility node of a text field reads and drives.
struct FieldAccess {
  FieldHost *host = nullptr;
  FieldClipboard *clipboard = nullptr;
  KeyboardActions *actions = nullptr;
  // The field's current input window; computeInputWindow of the value when not given.
  std::function<TextRange()> inputWindow = {};
};

// Registers `field` (a widget implementing the field) so that QAccessible builds a
// TextFieldAccessible for it. Call from the field's constructor; the entry goes with it.
void installFieldAccessibility(QWidget *field, FieldAccess access);
// Tells assistive technology that the field's text or selection changed (only while it
// listens). Call after every change of the value.
void notifyFieldAccessibility(QWidget *field, bool textChanged);

// The field to assistive technology: a multi-line editable text whose value is the input
// window of the note, never the whole note, with offsets relative to that window.
class TextFieldAccessible final : public QAccessibleWidget,
                                  public QAccessibleTextInterface,
                                  public QAccessibleEditableTextInterface {
public:
  TextFieldAccessible(QWidget *field, FieldAccess access);

  void *interface_cast(QAccessible::InterfaceType type) override;
  [[nodiscard]] QAccessible::State state() const override;
  [[nodiscard]] QString text(QAccessible::Text kind) const override;
  [[nodiscard]] QStringList actionNames() const override;
  void doAction(const QString &actionName) override;

  // QAccessibleTextInterface (window offsets)
  void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
  [[nodiscard]] int selectionCount() const override;
  void addSelection(int startOffset, int endOffset) override;
  void removeSelection(int selectionIndex) override;
  void setSelection(int selectionIndex, int startOffset, int endOffset) override;
  [[nodiscard]] int cursorPosition() const override;
  void setCursorPosition(int position) override;
  [[nodiscard]] QString text(int startOffset, int endOffset) const override;
  [[nodiscard]] int characterCount() const override;
  [[nodiscard]] QRect characterRect(int offset) const override;
  [[nodiscard]] int offsetAtPoint(const QPoint &point) const override;
  void scrollToSubstring(int startIndex, int endIndex) override;
  [[nodiscard]] QString attributes(int offset, int *startOffset, int *endOffset) const override;

  // QAccessibleEditableTextInterface (window offsets)
  void deleteText(int startOffset, int endOffset) override;
  void insertText(int offset, const QString &text) override;
  void replaceText(int startOffset, int endOffset, const QString &text) override;

private:
  [[nodiscard]] TextRange inputWindowRange() const;
  [[nodiscard]] QString windowText() const;
  void replaceInWindow(int startOffset, int endOffset, const QString &text);

  FieldAccess m_access;
};

}  // namespace tuvo
