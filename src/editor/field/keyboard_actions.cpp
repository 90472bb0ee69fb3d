/*
 * Turns key presses into caret moves, deletions, typed text, clipboard commands and scrolling on a
 * FieldHost. handleKey asks keyOperation for an operation and gives it to invoke, where an
 * override goes first and otherwise a helper does the work; a key without an operation may type
 * its text. The helpers read the host's current value, build a new one and hand it back to the
 * host. Two things last from key to key: the column of vertical moves and the spare text that
 * readyNextKey prepares for the next edit.
 */
#include "editor/field/keyboard_actions.h"

#include "editor/field/field_clipboard.h"
#include "editor/field/text_boundaries.h"

namespace tuvo {
namespace {

using Kind = EditingOperationKind;

// `collapse` is false when Shift is held: the base then stays and only the extent moves.
EditingOperation directional(Kind kind, bool forward, bool collapse) {
  EditingOperation op;
  op.kind = kind;
  op.forward = forward;
  op.collapseSelection = collapse;
  return op;
}

EditingOperation plain(Kind kind) {
  EditingOperation op;
  op.kind = kind;
  return op;
}

// The affinity is carried over because an offset at a soft wrap belongs to two rows, and the
// affinity tells which one shows the caret.
EditorSelection caretAt(TextPosition p) {
  EditorSelection s = EditorSelection::caret(p.offset);
  s.affinity = p.affinity;
  return s;
}

// Grows the selection to reach `to`; with anchorOut the far end of the selection becomes
// the base.
EditorSelection expandTo(const EditorSelection &s, TextPosition to, bool anchorOut) {
  EditorSelection out = s;
  const bool forwardRunning = s.base <= s.extent;
  // A target inside the selection changes nothing, so expanding never shrinks.
  if (to.offset >= s.start() && to.offset <= s.end()) return s;
  if (to.offset < s.start()) {
    // With 5 to 8 selected and a target of 2, anchorOut gives base 8 and extent 2. Without it a
    // forward selection becomes base 2, extent 8: the end nearest the target moves and the
    // direction is kept.
    if (anchorOut) {
      out.base = s.end();
      out.extent = to.offset;
      out.affinity = to.affinity;
    } else if (forwardRunning) {
      out.base = to.offset;
    } else {
      out.extent = to.offset;
    }
    return out;
  }
  if (anchorOut) {
    out.base = s.start();
    out.extent = to.offset;
    out.affinity = to.affinity;
  } else if (forwardRunning) {
    out.extent = to.offset;
  } else {
    out.base = to.offset;
  }
  return out;
}

// One control character refuses the whole text. Keys such as Escape can arrive with a control
// character as their text, and it must not get into the note.
bool isTypedText(const QString &text) {
  if (text.isEmpty()) return false;
  for (QChar c : text) {
    if (c.category() == QChar::Other_Control) return false;
  }
  return true;
}

}  // namespace

KeyboardActions::KeyboardActions(FieldHost &host, FieldClipboard &clipboard) : m_host(host), m_clipboard(clipboard) {}

// The listed kinds always run their built-in action; setOverride drops an action for them without
// a sign.
bool KeyboardActions::overridable(EditingOperationKind kind) {
  switch (kind) {
    case Kind::passKeyThrough:
    case Kind::replaceRange:
    case Kind::changeSelection:
    case Kind::moveFocusDirectionally:
    case Kind::dismissMenus:
    case Kind::scrollByPage:
      return false;
    default:
      return true;
  }
}

void KeyboardActions::setOverride(EditingOperationKind kind, Override action) {
  if (overridable(kind)) m_overrides[size_t(kind)] = std::move(action);
}

// The column counts only while the selection is exactly the one the last vertical move asked for.
// Any other change of selection makes it stale by itself, so no other action has to clear it.
std::optional<double> KeyboardActions::verticalColumn() const {
  if (m_verticalColumn && m_verticalColumn->first == m_host.value().selection) return m_verticalColumn->second;
  return std::nullopt;
}

// True means the key is used up, even if nothing changed, for example at the text's edge or in a
// read-only note. False lets the caller pass the key on.
bool KeyboardActions::invoke(const EditingOperation &op) {
  // The override's answer is final: if it returns false, the built-in action still does not run.
  if (const Override &o = m_overrides[size_t(op.kind)]) return o(op);
  const EditorTextValue &value = m_host.value();
  const qsizetype length = value.text.size();
  switch (op.kind) {
    case Kind::passKeyThrough:
    case Kind::moveFocusDirectionally:
      return false;
    case Kind::replaceRange: {
      if (m_host.readOnly()) return true;
      // Built on the value carried by the operation, not on the host's current one;
      // changeSelection below does the same.
      const EditorTextValue next = op.value.replaceRange(op.range, op.replacement);
      m_host.applyEditingValue(next, op.cause);
      return true;
    }
    case Kind::changeSelection: {
      EditorTextValue next = op.value;
      next.selection = op.selection;
      m_host.applyEditingValue(next, SelectionCause::keyboard);
      return true;
    }
    case Kind::dismissMenus:
      // With no toolbar to close, the key is not used, so Escape can serve something else.
      if (!m_host.toolbarShown()) return false;
      // Only the toolbar goes; the selection handles stay.
      m_host.hideToolbar(false);
      return true;
    case Kind::deleteByCharacter:
      deleteAction(CharacterBoundary(value.text), false, op);
      return true;
    case Kind::deleteByWord:
      deleteAction(WordBoundary(value.text), false, op);
      return true;
    case Kind::deleteToLineEdge:
      deleteAction(LineEdgeBoundary(m_host, length), true, op);
      return true;
    case Kind::moveByCharacter:
      selectionAction(CharacterBoundary(value.text), false, false, false, false, op);
      return true;
    case Kind::moveByWord:
    case Kind::moveByWordOrCaret:
      selectionAction(WordBoundary(value.text), false, true, false, false, op);
      return true;
    case Kind::moveByParagraph:
    case Kind::moveByParagraphOrCaret:
      selectionAction(ParagraphBoundary(value.text), false, true, false, false, op);
      return true;
    case Kind::moveToLineEdge:
      selectionAction(LineEdgeBoundary(m_host, length), true, true, false, false, op);
      return true;
    case Kind::moveByLine:
      verticalAction(false, op);
      return true;
    case Kind::moveByPage:
      verticalAction(true, op);
      return true;
    case Kind::moveToDocumentEdge:
      selectionAction(DocumentBoundary(length), false, true, false, false, op);
      return true;
    case Kind::expandToLineEdge:
      selectionAction(LineEdgeBoundary(m_host, length), true, true, true, false, op);
      return true;
    // The one case with extentAtIndex set: the extent goes to the document's edge and the far end
    // becomes the base. From 3 to 5 in a text of 10, forward gives base 3, extent 10, and backward
    // gives base 5, extent 0.
    case Kind::expandToDocumentEdge:
      selectionAction(DocumentBoundary(length), true, true, true, true, op);
      return true;
    case Kind::scrollToDocumentEdge:
      m_host.revealPosition({op.forward ? length : 0, TextAffinity::Downstream});
      return true;
    case Kind::scrollByPage:
      scrollByPage(op.direction);
      return true;
    case Kind::selectAll:
      m_clipboard.selectAll(SelectionCause::keyboard);
      return true;
    case Kind::copySelection:
      // `collapse` on a copy means cut; keyOperation sets it for Ctrl+X and Shift+Delete.
      if (op.collapse) {
        m_clipboard.cutSelection(SelectionCause::keyboard);
      } else {
        m_clipboard.copySelection(SelectionCause::keyboard);
      }
      return true;
    case Kind::pasteText:
      m_clipboard.paste(SelectionCause::keyboard);
      return true;
    case Kind::swapAdjacentCharacters:
      swapAdjacentCharacters();
      return true;
  }
  return false;
}

// Deletes are edits like any other: a read-only note refuses them too, or the screen would
// show text that is never saved.
void KeyboardActions::deleteAction(const TextBoundary &boundary, bool stepToWay, const EditingOperation &op) {
  const EditorTextValue &value = m_host.value();
  const EditorSelection &s = value.selection;
  const qsizetype length = value.text.size();
  if (m_host.readOnly() || !s.isValid() || s.end() > length) return;
  const CharacterBoundary characters(value.text);
  qsizetype from = 0;
  qsizetype to = 0;
  if (!s.isCollapsed()) {
    // Both ends are taken to character boundaries, so a selection edge inside a character removes
    // it whole. The trailing side is asked about end - 1, the last selected unit, because the unit
    // at end is no longer part of the selection.
    from = characters.leadingAt(s.start()).value_or(length);
    to = characters.trailingAt(s.end() - 1).value_or(0);
  } else {
    const TextPosition caret{s.base, s.affinity};
    const TextPosition far = stepToWay ? stepTo(boundary, caret, op.forward, length)
                                       : stepBeyond(boundary, caret, op.forward, length);
    // The side at the caret is aligned to a character as well. The fallbacks cover the text's
    // edges: nothing follows the caret at the end, and nothing precedes it at 0.
    const qsizetype near = op.forward ? characters.leadingAt(s.base).value_or(length)
                                      : characters.trailingAt(s.base - 1).value_or(0);
    from = std::min(near, far.offset);
    to = std::max(near, far.offset);
  }
  // `to` is clamped against the already clamped `from`, so the range can't be inverted.
  from = std::clamp<qsizetype>(from, 0, length);
  to = std::clamp<qsizetype>(to, from, length);
  // Backspace at the start or Delete at the end: no edit reaches the host.
  if (from == to && s.isCollapsed()) return;
  keyDeleted(!op.forward);
  // The known change is start, old end and new end. Backspace over one unit at caret 5 gives {4,
  // 5, 4}.
  m_host.applyEdit(value.replaceRange({from, to}, QString(), std::nullopt, m_spareText), {from, to, from},
                   SelectionCause::keyboard);
}

void KeyboardActions::selectionAction(const TextBoundary &boundary, bool stepToWay, bool ignoreRange, bool expand,
                                      bool extentAtIndex, const EditingOperation &op) {
  const EditorTextValue &value = m_host.value();
  const EditorSelection &s = value.selection;
  const qsizetype length = value.text.size();
  if (!s.isValid() || s.end() > length) return;
  EditorSelection next;
  // A plain arrow on a range only drops the selection: from 2 to 7, Right goes to 7 and Left to 2.
  // Moves with ignoreRange set step on from the extent instead.
  if (!s.isCollapsed() && !ignoreRange && op.collapseSelection) {
    next = EditorSelection::caret(op.forward ? s.end() : s.start());
  } else {
    TextPosition from{s.extent, s.affinity};
    // Expanding starts from whichever end lies furthest in the direction of the move, which is the
    // base when the selection runs the other way.
    if (expand && (op.forward ? s.base > s.extent : s.base < s.extent)) from = {s.base, s.affinity};
    const TextPosition n =
        stepToWay ? stepTo(boundary, from, op.forward, length) : stepBeyond(boundary, from, op.forward, length);
    // Extending back onto the base takes the else branch and becomes a caret: with base 5 and
    // extent 6, Shift+Left ends as a caret at 5.
    if (!op.collapseSelection && (expand || n.offset != s.base)) {
      if (expand) {
        next = expandTo(s, n, extentAtIndex || s.isCollapsed());
      } else {
        next = s;
        // If the step did not move, the old affinity stays, so the caret does not jump between
        // rows.
        if (s.extent != n.offset) {
          next.extent = n.offset;
          next.affinity = n.affinity;
        }
      }
    } else {
      next = caretAt(n);
    }
    // The product is negative only if the old and new extents lie on opposite sides of the base.
    // Base 5 with the extent going from 8 to 2 gives -3 * 3 = -9, so the move stops as a caret at
    // 5. From a caret the product is 0.
    if (op.collapseAtReversal && (s.base - s.extent) * (s.base - next.extent) < 0) {
      next = EditorSelection::caret(s.base);
    }
  }
  EditorTextValue out = value;
  out.selection = next;
  m_host.applyEditingValue(out, SelectionCause::keyboard);
}

void KeyboardActions::verticalAction(bool byPage, const EditingOperation &op) {
  const EditorTextValue &value = m_host.value();
  const EditorSelection &s = value.selection;
  const qsizetype length = value.text.size();
  if (!s.isValid() || s.end() > length) return;
  const TextPosition extent{s.extent, s.affinity};
  const std::optional<QRectF> caret = m_host.caretRectFor(extent);
  const std::optional<QRectF> row = m_host.rowRectAt(extent);
  // Before layout there is no geometry to move by, so the key does nothing.
  if (!caret || !row) return;
  // Keeping the first column lets the caret cross a short line and return to its old x on a longer
  // one.
  const double x = verticalColumn().value_or(caret->center().x());
  const double total = m_host.contentHeight();
  TextPosition target;
  double y = 0;
  if (byPage) {
    // A page is measured from the caret's centre, a line from the edge of its row. Rows tile the
    // content, so half a unit past the edge already lies in the next row, whatever the row's
    // height.
    y = caret->center().y() + (op.forward ? m_host.viewportHeight() : -m_host.viewportHeight());
  } else {
    y = op.forward ? row->bottom() + 0.5 : row->top() - 0.5;
  }
  // Up from the first row goes to the start of the text, and down from the last row to its end.
  if (y < 0) {
    target = {0, TextAffinity::Downstream};
  } else if (y >= total) {
    target = {length, TextAffinity::Downstream};
  } else {
    target = m_host.positionAt(QPointF(x, y));
    target.offset = std::clamp<qsizetype>(target.offset, 0, length);
  }
  EditorSelection next = s;
  if (op.collapseSelection) {
    next = caretAt(target);
  } else {
    next.extent = target.offset;
    next.affinity = target.affinity;
  }
  EditorTextValue out = value;
  out.selection = next;
  m_host.applyEditingValue(out, SelectionCause::keyboard);
  // Stored with the selection that was requested. If the host settles on a different one,
  // verticalColumn finds no match and the next move takes its column from the caret.
  m_verticalColumn = std::make_pair(next, x);
}

void KeyboardActions::scrollByPage(ScrollDirection direction) {
  // Four fifths of the view, so some of the old content stays visible: a height of 500 scrolls by
  // 400.
  const double page = 0.8 * m_host.viewportHeight();
  // There is one scroll axis: right counts as down, and left as up.
  const bool ahead = direction == ScrollDirection::down || direction == ScrollDirection::right;
  const double target = std::clamp(m_host.scrollOffset() + (ahead ? page : -page), 0.0, m_host.maxScrollOffset());
  m_host.jumpTo(target);
}

void KeyboardActions::swapAdjacentCharacters() {
  const EditorTextValue &value = m_host.value();
  const EditorSelection &s = value.selection;
  const QString &text = value.text;
  if (m_host.readOnly() || !s.isValid() || !s.isCollapsed() || s.base <= 0 || s.base > text.size()) return;
  if (nextGrapheme(text, 0) >= text.size()) return;  // one grapheme at most
  qsizetype first = 0;
  qsizetype middle = 0;
  qsizetype last = 0;
  // At the end of the text the two graphemes before the caret change places, elsewhere the ones on
  // either side of it. "abc" with the caret at 3 becomes "acb", caret 3; with the caret at 1 it
  // becomes "bac", caret 2.
  if (s.base == text.size()) {
    middle = previousGrapheme(text, s.base);
    first = previousGrapheme(text, middle);
    last = s.base;
  } else {
    first = previousGrapheme(text, s.base);
    middle = s.base;
    last = nextGrapheme(text, s.base);
  }
  if (first == middle || middle == last) return;
  const QString swapped = text.mid(middle, last - middle) + text.mid(first, middle - first);
  EditorTextValue out = value.replaceRange({first, last}, swapped, EditorSelection::caret(last));
  // A swap keeps the length, so the old and new ends are both `last`.
  m_host.applyEdit(out, {first, last, last}, SelectionCause::keyboard);
}

void KeyboardActions::insertTypedText(const QString &text) {
  const EditorTextValue &value = m_host.value();
  const EditorSelection &s = value.selection;
  const qsizetype length = value.text.size();
  // Without a usable selection the text is added at the end of the note. Otherwise it replaces the
  // selection: one character typed over 6 to 11 reports {6, 11, 7}.
  const TextRange range = s.isValid() && s.end() <= length ? TextRange{s.start(), s.end()} : TextRange{length, length};
  keyDeleted(false);
  m_host.applyEdit(value.replaceRange(range, text, std::nullopt, m_spareText),
                   {range.start, range.end, range.start + text.size()}, SelectionCause::keyboard);
}

// Prepares the spare text for the edit the next key will probably make, one bounded step per call.
// It guesses a deletion or an insertion at the caret; for short texts, read-only notes and ranges
// it does nothing and returns false.
bool KeyboardActions::readyNextKey() {
  // A step copies this much at most: a few milliseconds, pages mapped as they are written.
  constexpr qsizetype kStepChars = 1 << 21;
  const EditorTextValue &value = m_host.value();
  const EditorSelection &s = value.selection;
  if (value.text.size() < m_spareText.from || m_host.readOnly() || !s.isValid() || !s.isCollapsed() ||
      s.extent > value.text.size())
    return false;
  const qsizetype caret = s.extent;
  if (nextKeyDeletes() && caret > 0) {
    // The likely Backspace takes two units if a surrogate pair ends at the caret, otherwise one.
    // At caret 5 that is 3 to 5 or 4 to 5.
    const qsizetype before = caret >= 2 && value.text[caret - 1].isLowSurrogate() ? caret - 2 : caret - 1;
    return readySpare(m_spareText, value.text, {before, caret}, 0, kStepChars);
  }
  // Typing at a caret removes nothing, so the replaced range is empty.
  return readySpare(m_spareText, value.text, {caret, caret}, 1, kStepChars);
}

bool KeyboardActions::handleKey(int key, Qt::KeyboardModifiers modifiers, const QString &text) {
  // Operations come first, so a key that has one never types its text, even when invoke returns
  // false.
  if (const std::optional<EditingOperation> op = keyOperation(key, modifiers)) return invoke(*op);
  // The keypad flag is dropped, so keypad Enter is judged by its real modifiers. Shift+Enter
  // passes the check below and also makes a line break.
  const Qt::KeyboardModifiers mods = modifiers & ~Qt::KeypadModifier;
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    if (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    if (m_host.readOnly()) return false;
    insertTypedText(QStringLiteral("\n"));
    return true;
  }
  if (key == Qt::Key_Tab || key == Qt::Key_Backtab) return false;
  // Ctrl, Alt or Meta make a shortcut; Ctrl+Alt is AltGr on some layouts and types text.
  const bool ctrl = mods & Qt::ControlModifier;
  const bool alt = mods & Qt::AltModifier;
  // Exactly one of Ctrl and Alt makes a shortcut; both together or neither let the text through,
  // unless Meta is held.
  const bool shortcut = (mods & Qt::MetaModifier) || ctrl != alt;
  if (shortcut || !isTypedText(text) || m_host.readOnly()) return false;
  insertTypedText(text);
  return true;
}

// Maps a key to an operation without touching any state. No value means the key is not a command
// here, and handleKey then decides whether it types something.
std::optional<EditingOperation> KeyboardActions::keyOperation(int key, Qt::KeyboardModifiers modifiers) {
  const Qt::KeyboardModifiers mods = modifiers & ~Qt::KeypadModifier;
  const bool shift = mods & Qt::ShiftModifier;
  const bool ctrl = mods & Qt::ControlModifier;
  // This also turns away Ctrl+Alt, so AltGr characters reach the typing path and are not taken for
  // Ctrl shortcuts.
  if (mods & (Qt::AltModifier | Qt::MetaModifier)) return std::nullopt;
  switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
      return directional(ctrl ? Kind::moveByWord : Kind::moveByCharacter, key == Qt::Key_Right, !shift);
    case Qt::Key_Up:
    case Qt::Key_Down:
      return directional(ctrl ? Kind::moveByParagraph : Kind::moveByLine, key == Qt::Key_Down, !shift);
    case Qt::Key_Home:
    case Qt::Key_End:
      return directional(ctrl ? Kind::moveToDocumentEdge : Kind::moveToLineEdge, key == Qt::Key_End, !shift);
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
      if (ctrl) return std::nullopt;
      return directional(Kind::moveByPage, key == Qt::Key_PageDown, !shift);
    case Qt::Key_Backspace:
      // Ctrl deletes a word and Ctrl+Shift deletes to the line's edge, here and for Delete below.
      if (ctrl) return directional(shift ? Kind::deleteToLineEdge : Kind::deleteByWord, false, true);
      return directional(Kind::deleteByCharacter, false, true);
    case Qt::Key_Delete:
      if (ctrl) return directional(shift ? Kind::deleteToLineEdge : Kind::deleteByWord, true, true);
      if (shift) {
        EditingOperation cut = plain(Kind::copySelection);
        cut.collapse = true;
        return cut;
      }
      return directional(Kind::deleteByCharacter, true, true);
    case Qt::Key_Insert:
      if (ctrl && !shift) return plain(Kind::copySelection);
      if (shift && !ctrl) return plain(Kind::pasteText);
      return std::nullopt;
    case Qt::Key_Escape:
      // Escape counts only on its own; with Shift or Ctrl it is left to others.
      return mods == Qt::NoModifier ? std::optional(plain(Kind::dismissMenus)) : std::nullopt;
    default:
      break;
  }
  // Below are only Ctrl with a letter. Shift rules them out, so Ctrl+Shift+V, for one, is not a
  // paste here.
  if (!ctrl || shift) return std::nullopt;
  switch (key) {
    case Qt::Key_A:
      return plain(Kind::selectAll);
    case Qt::Key_C:
      return plain(Kind::copySelection);
    case Qt::Key_X: {
      EditingOperation cut = plain(Kind::copySelection);
      cut.collapse = true;
      return cut;
    }
    case Qt::Key_V:
      return plain(Kind::pasteText);
    default:
      return std::nullopt;
  }
}

}  // namespace tuvo
