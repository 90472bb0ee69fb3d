#pragma once

#include <QList>
#include <QString>
#include <functional>

namespace tuvo {

// One entry of a text field's context menu.
struct ContextMenuItem {
  enum class Kind { cut, copy, paste, selectAll, lookUp, searchWeb, share, liveText, custom };
  Kind kind = Kind::custom;
  QString label;  // custom items only; standard ones show their kind's label
  std::function<void()> action;

  [[nodiscard]] QString shownLabel() const;
};

// The toolkit's label of a standard kind; empty for custom.
[[nodiscard]] QString contextMenuLabel(ContextMenuItem::Kind kind);

// Editable fields trade the standard paste for a paste and "Paste plain text", both running
// `plainPaste`, just before select-all (or at the end); read-only fields keep their items.
[[nodiscard]] QList<ContextMenuItem> textFieldMenuItems(QList<ContextMenuItem> defaults, bool readOnly,
                                                        const std::function<void()> &plainPaste);

// What the bar shows: the items with a label, in order.
[[nodiscard]] QList<ContextMenuItem> visibleContextMenuItems(const QList<ContextMenuItem> &items);

}  // namespace tuvo
