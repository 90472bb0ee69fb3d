#pragma once

#include "core/observable.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace tuvo {

// The notes picked in the sidebar for an action on several at once. Ranges grow from a fixed
// anchor and replace only what the previous range added; every change notifies.
class WorkspaceSelection final : public Observable {
  Q_OBJECT

public:
  using Observable::Observable;

  // Ctrl+click, and click in selection mode; the seed (the active note) joins first when
  // selection mode was off.
  void toggle(const QString &id, const std::optional<QString> &seed = std::nullopt);
  // Shift+click and Shift+arrows, over the list's visible order.
  void selectRange(const QStringList &list, const QString &target, const std::optional<QString> &anchorCandidate);
  void extendSelection(const QStringList &list, int step, const std::optional<QString> &activeId);
  void selectAll(const QStringList &ids);
  // Selection mode with nothing picked; it then outlives a toggle that empties it.
  void startExplicit();
  // A mouse drag over rows: where it began, and each new row it reaches.
  void setAnchor(const QString &id);
  void dragTo(const QStringList &list, const QString &id);
  // Deleted notes leave the selection.
  void remove(const QStringList &ids);
  void clear();

  [[nodiscard]] bool contains(const QString &id) const { return m_set.contains(id); }
  [[nodiscard]] const QStringList &selected() const { return m_selected; }  // in the order picked
  [[nodiscard]] QSet<QString> selectedSet() const { return m_set; }
  [[nodiscard]] bool isEmpty() const { return m_selected.isEmpty(); }
  [[nodiscard]] qsizetype count() const { return m_selected.size(); }
  [[nodiscard]] bool active() const { return m_active; }
  [[nodiscard]] bool isExplicit() const { return m_explicit; }
  [[nodiscard]] const std::optional<QString> &anchor() const { return m_anchor; }
  [[nodiscard]] const std::optional<QString> &last() const { return m_last; }

private:
  void add(const QString &id);
  void rangeStep(const QStringList &list, const QString &target);
  void reset();

  QStringList m_selected;
  QSet<QString> m_set;
  QSet<QString> m_base;
  bool m_active = false;
  bool m_explicit = false;
  std::optional<QString> m_anchor;
  std::optional<QString> m_last;
};

}  // namespace tuvo
