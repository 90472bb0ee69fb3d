/*
 * Builds the entries of a text field's context menu. textFieldMenuItems() rewrites the default
 * items for an editable field, and visibleContextMenuItems() then drops entries whose shown label
 * is empty.
 */
#include "kit/context_menu_items.h"

namespace tuvo {

QString contextMenuLabel(ContextMenuItem::Kind kind) {
  using K = ContextMenuItem::Kind;
  switch (kind) {
    case K::cut: return QStringLiteral("Cut");
    case K::copy: return QStringLiteral("Copy");
    case K::paste: return QStringLiteral("Paste");
    case K::selectAll: return QStringLiteral("Select all");
    case K::lookUp: return QStringLiteral("Look Up");
    case K::searchWeb: return QStringLiteral("Search Web");
    case K::share: return QStringLiteral("Share");
    case K::liveText: return QStringLiteral("Scan text");
    // Custom has no standard label and falls through to the empty string; shownLabel() uses the
    // item's own instead.
    case K::custom: break;
  }
  return {};
}

QString ContextMenuItem::shownLabel() const {
  return kind == Kind::custom ? label : contextMenuLabel(kind);
}

QList<ContextMenuItem> textFieldMenuItems(QList<ContextMenuItem> defaults, bool readOnly,
                                          const std::function<void()> &plainPaste) {
  using K = ContextMenuItem::Kind;
  if (readOnly) return defaults;
  // Removed before the position is searched, so the index stays valid and paste never appears
  // twice.
  defaults.removeIf([](const ContextMenuItem &item) { return item.kind == K::paste; });
  qsizetype at = defaults.size();
  for (qsizetype i = 0; i < defaults.size(); ++i) {
    if (defaults[i].kind == K::selectAll) {
      at = i;
      break;
    }
  }
  defaults.insert(at, {K::custom, QStringLiteral("Paste plain text"), plainPaste});
  // Goes in at the same index as the line above, which pushes "Paste plain text" one place right
  // and leaves paste first.
  defaults.insert(at, {K::paste, {}, plainPaste});
  return defaults;
}

QList<ContextMenuItem> visibleContextMenuItems(const QList<ContextMenuItem> &items) {
  QList<ContextMenuItem> shown;
  for (const ContextMenuItem &item : items)
    if (!item.shownLabel().isEmpty()) shown.append(item);
  return shown;
}

}  // namespace tuvo
