#include "platform/desktop/typed_key_buffer.h"

#include <algorithm>

namespace tuvo {

namespace {

bool commandHeld(Qt::KeyboardModifiers modifiers) {
  return modifiers & (Qt::ControlModifier | Qt::MetaModifier);
}

bool swallowedWithCommand(int key) {
  return key == Qt::Key_V || key == Qt::Key_X || key == Qt::Key_Z || key == Qt::Key_Y || key == Qt::Key_Delete;
}

bool hasControlCharacter(const QString &text) {
  return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 32 || c.unicode() == 127; });
}

}  // namespace

bool TypedKeyBuffer::takes(const TypedKey &key) {
  if (key.key == Qt::Key_Backspace) return true;
  if (commandHeld(key.modifiers)) return swallowedWithCommand(key.key);
  return true;
}

void TypedKeyBuffer::removeLastUnit() {
  if (m_items.empty()) return;
  Item &last = m_items.back();
  if (last.kind == Item::Kind::text && last.text.size() > 1) {
    // A character outside the basic plane is one unit of typing, two of UTF-16.
    const qsizetype cut = last.text.size() >= 2 && last.text.back().isLowSurrogate() ? 2 : 1;
    last.text.chop(cut);
    if (!last.text.isEmpty()) return;
  }
  m_items.pop_back();
}

bool TypedKeyBuffer::press(const TypedKey &key) {
  if (key.key == Qt::Key_Backspace) {
    removeLastUnit();
    return true;
  }
  if (commandHeld(key.modifiers)) {
    if (key.key == Qt::Key_V) m_items.push_back({Item::Kind::paste, {}});
    return swallowedWithCommand(key.key);
  }
  if (key.key == Qt::Key_Escape) {
    m_items.push_back({Item::Kind::escape, {}});
    return true;
  }
  if (key.key == Qt::Key_Return || key.key == Qt::Key_Enter) {
    m_items.push_back({Item::Kind::text, QStringLiteral("\n")});
    return true;
  }
  // Keys without characters (arrows, function keys) are dropped: they would act on a field
  // the person did not mean.
  if (!key.text.isEmpty() && !hasControlCharacter(key.text)) m_items.push_back({Item::Kind::text, key.text});
  return true;
}

std::vector<TypedKeyBuffer::Step> TypedKeyBuffer::replaySteps() const {
  std::vector<Step> steps;
  for (const Item &item : m_items) {
    if (item.kind == Item::Kind::text) {
      if (item.text.isEmpty()) continue;
      if (!steps.empty() && steps.back().kind == Item::Kind::text) {
        steps.back().text += item.text;
      } else {
        steps.push_back(item);
      }
      continue;
    }
    steps.push_back(item);
    // What was typed after Escape is meant for what Escape leaves.
    if (item.kind == Item::Kind::escape) break;
  }
  return steps;
}

}  // namespace tuvo
