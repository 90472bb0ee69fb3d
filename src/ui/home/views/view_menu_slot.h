#pragma once

#include "ui/home/notes_filter_menu_model.h"

#include <QPointer>
#include <QWidget>

namespace tuvo {

class ActiveFiltersChip;
class ViewMenuButton;

// The strip over the notes list that holds the active-filter chip, while a filter narrows
// the list, and the View button. The button lives as long as the strip, so an open menu
// survives the workspace's rebuilds.
class ViewMenuSlot final : public QWidget {
  Q_OBJECT

public:
  explicit ViewMenuSlot(QWidget *parent = nullptr);

  void setInputs(ViewMenuInputs inputs);
  [[nodiscard]] ViewMenuButton *button() const { return m_button; }
  [[nodiscard]] ActiveFiltersChip *chip() const;

private:
  ViewMenuButton *m_button;
  QPointer<ActiveFiltersChip> m_chip;
  QString m_chipText;
  bool m_chipDrawings = false;
};

}  // namespace tuvo
