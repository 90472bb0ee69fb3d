#pragma once

#include "kit/menu_placement.h"
#include "ui/sidebar/selection_bar.h"

#include <QWidget>

#include <functional>

class QHBoxLayout;

namespace tuvo {

// What the bar's buttons do.
struct SelectionBarActions {
  std::function<void(PickedAction, const QStringList &ids)> runPicked;
  std::function<void(const MenuGeometry &anchor)> tags;    // the picked notes' tags
  std::function<void(const MenuGeometry &anchor)> folder;  // the picked notes' folder
  std::function<void()> selectAll;
  std::function<void()> done;
  std::function<void()> startSelecting;
  std::function<void()> emptyCollection;
};

// The strip between the search box and the list through which the picked notes are acted on;
// at rest in Archive and Recently deleted it starts selecting and empties the collection.
// It keeps no state: each plan replaces its buttons.
class SelectionBarView final : public QWidget {
  Q_OBJECT

public:
  explicit SelectionBarView(QWidget *parent = nullptr);

  void setPlan(SelectionBarPlan plan, SelectionBarActions actions);
  [[nodiscard]] const SelectionBarPlan &plan() const { return m_plan; }
  // Measures texts as the bar sets them.
  [[nodiscard]] static SelectionBarMeasure measure();

private:
  void rebuild();

  SelectionBarPlan m_plan;
  SelectionBarActions m_actions;
  QHBoxLayout *m_row = nullptr;
};

}  // namespace tuvo
