/*
 * Shares a note day store through the widget tree by parenting a small scope object to a root
 * widget, which views below find by walking up.
 */
#include "editor/note/views/note_day_scope.h"

#include "model/records/note_day_store.h"

#include <QWidget>

namespace tuvo {

NoteDayScope::NoteDayScope(QWidget &root, NoteDayStore &store) : QObject(&root), m_store(&store) {
  setObjectName(QStringLiteral("note-day-scope"));
}

NoteDayScope *NoteDayScope::install(QWidget &root, NoteDayStore &store) {
  // Installing again on the same widget swaps the store instead of adding a second scope.
  if (NoteDayScope *existing = root.findChild<NoteDayScope *>(QString(), Qt::FindDirectChildrenOnly)) {
    existing->m_store = &store;
    return existing;
  }
  return new NoteDayScope(root, store);
}

NoteDayScope *NoteDayScope::of(const QWidget *view) {
  for (const QWidget *w = view; w; w = w->parentWidget()) {
    // The nearest scope wins, the view's own included.
    if (auto *scope = w->findChild<NoteDayScope *>(QString(), Qt::FindDirectChildrenOnly)) return scope;
  }
  return nullptr;
}

const NoteDayStore *NoteDayScope::storeOf(const QWidget *view) {
  const NoteDayScope *scope = of(view);
  return scope ? scope->store() : nullptr;
}

void NoteDayScope::watch(QWidget &view, std::function<void()> rebuild) {
  NoteDayStore *store = m_store.data();
  if (!store || !rebuild) return;
  // With the view as context, Qt ends the connection when it is destroyed.
  connect(store, &Observable::changed, &view, [rebuild = std::move(rebuild)] { rebuild(); });
}

}  // namespace tuvo
