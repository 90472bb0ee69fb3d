/*
 * Lays out the filter chip and the View button in one row and passes each new set of inputs to
 * both. The button is made once, while the chip comes and goes with the filter; the stretch
 * between them keeps the button at the right.
 */
#include "ui/home/views/view_menu_slot.h"
#include "kit/theme/views/interface_lengths.h"

#include "ui/home/views/notes_filter_chip.h"
#include "ui/home/views/view_menu_button.h"

#include <QHBoxLayout>

using namespace Qt::StringLiterals;

namespace tuvo {

ViewMenuSlot::ViewMenuSlot(QWidget *parent) : QWidget(parent) {
  setObjectName(u"notes-view-slot"_s);
  auto *row = new QHBoxLayout(this);
  setScaledMargins(*row, 10, 0, 10, 6);
  setScaledSpacing(*row, 6);
  row->addStretch(1);
  m_button = new ViewMenuButton(this);
  row->addWidget(m_button);
}

ActiveFiltersChip *ViewMenuSlot::chip() const {
  return m_chip.data();
}

void ViewMenuSlot::setInputs(ViewMenuInputs inputs) {
  const bool narrows = inputs.narrows();
  const QString text = narrows ? inputs.chipText() : QString();
  const bool drawings = !inputs.media.has_value();
  auto *row = static_cast<QHBoxLayout *>(layout());
  // The chip is made again only when what it says changes, so focus and hover stay.
  if (ActiveFiltersChip *chip = m_chip.data(); chip && (!narrows || text != m_chipText || drawings != m_chipDrawings)) {
    row->removeWidget(chip);
    // Deletion waits for the event loop, since this may run inside the chip's own click; hiding
    // takes it off the screen at once.
    chip->hide();
    chip->deleteLater();
    m_chip.clear();
  }
  if (narrows && !m_chip) {
    auto *chip = new ActiveFiltersChip(text, drawings, inputs.onClear, this);
    row->insertWidget(0, chip, 0);
    chip->show();
    m_chip = chip;
  }
  m_chipText = text;
  m_chipDrawings = drawings;
  // Comes last because the inputs are moved away here.
  m_button->setInputs(std::move(inputs));
}

}  // namespace tuvo
