#pragma once

#include "editor/field/field_host.h"

#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <utility>

namespace tuvo {

class FieldClipboard;
class TextBoundary;

enum class EditingOperationKind : quint8 {
  passKeyThrough,
  replaceRange,
  changeSelection,
  moveFocusDirectionally,
  dismissMenus,
  deleteByCharacter,
  deleteByWord,
  deleteToLineEdge,
  moveByCharacter,
  moveByWord,
  moveByParagraph,
  moveToLineEdge,
  moveByLine,
  moveByPage,
  moveByParagraphOrCaret,
  moveToDocumentEdge,
  moveByWordOrCaret,
  expandToLineEdge,
  expandToDocumentEdge,
  scrollToDocumentEdge,
  scrollByPage,
  selectAll,
  copySelection,
  pasteText,
  swapAdjacentCharacters,
};
inline constexpr int kEditingOperationKinds = int(EditingOperationKind::swapAdjacentCharacters) + 1;

enum class ScrollDirection : quint8 { up, down, left, right };

// One editing operation. Directional ones use forward / collapseSelection /
// collapseAtReversal; copySelection uses collapse (true: cut); the rest carry a value.
struct EditingOperation {
  EditingOperationKind kind = EditingOperationKind::passKeyThrough;
  bool forward = true;
  bool collapseSelection = true;
  bool collapseAtReversal = false;
  bool collapse = false;  // copySelection: cut
  ScrollDirection direction = ScrollDirection::down;
  EditorTextValue value{};    // replaceRange, changeSelection
  QString replacement{};      // replaceRange
  TextRange range{};          // replaceRange
  EditorSelection selection{};  // changeSelection
  SelectionCause cause = SelectionCause::keyboard;
};

// The field's operation map (keyboard edits and caret movement). The field binds keys
// through keyOperation(); everything else raises operations directly.
class KeyboardActions {
public:
  using Override = std::function<bool(const EditingOperation &)>;

  KeyboardActions(FieldHost &host, FieldClipboard &clipboard);

  // Carries out an operation; false when it was not handled (passKeyThrough, a dismissal
  // with nothing to dismiss, focus moves). An override of an overridable kind wins.
  bool invoke(const EditingOperation &operation);
  // The note editor replaces copy and paste this way; kinds that are not overridable ignore it.
  void setOverride(EditingOperationKind kind, Override action);
  [[nodiscard]] static bool overridable(EditingOperationKind kind);

  // For keyPressEvent: maps the key to an operation and runs it, else inserts typed text
  // (Enter gives "\n"). False when the key is not the field's.
  bool handleKey(int key, Qt::KeyboardModifiers modifiers, const QString &text);
  // The Linux desktop bindings; none for keys the field does not take.
  [[nodiscard]] static std::optional<EditingOperation> keyOperation(int key, Qt::KeyboardModifiers modifiers);

  // Between keys: readies a long text for the next key at the caret, a bounded step at a
  // time; true while further steps are wanted.
  bool readyNextKey();
  // How far that key most likely moves the text after the caret.
  [[nodiscard]] qsizetype nextKeyShift() const { return nextKeyDeletes() ? -1 : 1; }

  // The column remembered by up/down movement while it still holds the current selection.
  [[nodiscard]] std::optional<double> verticalColumn() const;

private:
  void deleteAction(const TextBoundary &boundary, bool stepToWay, const EditingOperation &op);
  void selectionAction(const TextBoundary &boundary, bool stepToWay, bool ignoreRange, bool expand,
                       bool extentAtIndex, const EditingOperation &op);
  void verticalAction(bool byPage, const EditingOperation &op);
  void scrollByPage(ScrollDirection direction);
  void swapAdjacentCharacters();
  void insertTypedText(const QString &text);

  FieldHost &m_host;
  FieldClipboard &m_clipboard;
  std::array<Override, kEditingOperationKinds> m_overrides{};
  std::optional<std::pair<EditorSelection, double>> m_verticalColumn;
  // A long text's buffer from an earlier key, for the next key's copy.
  markdown::SpareText m_spareText;
  // Whether the last key, and the one before it, took a character back. The next key most
  // likely does what the last did, unless the two went back and forth.
  [[nodiscard]] bool nextKeyDeletes() const { return m_lastKeyDeleted != (m_lastKeyDeleted != m_keyBeforeDeleted); }
  void keyDeleted(bool deleted) { m_keyBeforeDeleted = std::exchange(m_lastKeyDeleted, deleted); }
  bool m_lastKeyDeleted = false;
  bool m_keyBeforeDeleted = false;
};

}  // namespace tuvo
