/*
 * Shows the filter text in a rounded pill and calls onClear when it is clicked. The whole pill is
 * a single button: the close glyph is only painted and has no hit area of its own. Mouse and
 * keyboard both end in the clicked signal, so the callback has one way in.
 */
#include "ui/home/views/notes_filter_chip.h"

#include "ui/home/notes_filter.h"
#include "kit/icon_set.h"
#include "kit/views/glyph_icon.h"
#include "kit/theme/text_style.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"
#include "kit/views/palette_text.h"
#include "kit/theme/views/interface_lengths.h"

#include <QKeyEvent>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {
constexpr int kChipHeight = 26;
constexpr int kChipPad = 10;
constexpr int kChipClose = 12;
}  // namespace

ActiveFiltersChip::ActiveFiltersChip(const QString &text, bool drawings, std::function<void()> onClear,
                                     QWidget *parent)
    : QAbstractButton(parent) {
  setObjectName(u"notes-filter-chip"_s);
  setText(text);
  setToolTip(text);
  setAccessibleName(activeFiltersChipAccessibleName(text, drawings));
  // Makes Qt repaint on enter and leave, which the outline in paintEvent() relies on.
  setAttribute(Qt::WA_Hover);
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  setFont(fontOf(makeTextStyle(currentUiTheme().text, std::nullopt, 12, 500)));
  setScaledFixedHeight(*this, kChipHeight);
  connect(this, &QAbstractButton::clicked, this, [onClear = std::move(onClear)] {
    if (onClear) onClear();
  });
}

QSize ActiveFiltersChip::sizeHint() const {
  // Three pads: left, right and before the glyph. A text of 100 px gives 142; painting then leaves
  // it 104 px, so it is not cut.
  return {int(textWidth(text(), font())) + 3 * kChipPad + kChipClose, kChipHeight};
}

QSize ActiveFiltersChip::minimumSizeHint() const {
  return {2 * kChipPad + kChipClose + 40, kChipHeight};
}

// QAbstractButton itself reacts to Space; Return and Enter are added here.
void ActiveFiltersChip::keyPressEvent(QKeyEvent *event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    click();
    return;
  }
  QAbstractButton::keyPressEvent(event);
}

void ActiveFiltersChip::paintEvent(QPaintEvent *) {
  const UiTheme &ui = currentUiTheme(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const bool highlighted = underMouse() || hasFocus();
  p.setPen(QPen((highlighted ? ui.focusOutline : ui.border).toQColor(), 1));
  p.setBrush(ui.fillSelected.toQColor());
  // Half a pixel inwards keeps the 1 px outline sharp and inside the widget.
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
  const double closeLeft = width() - kChipPad - kChipClose;
  paintGlyph(p, iconClose(), QRectF(closeLeft, (height() - kChipClose) / 2.0, kChipClose, kChipClose),
             ui.textSecondary.toQColor());
  p.setPen(ui.text.toQColor());
  const int room = int(closeLeft - 6 - kChipPad);
  p.drawText(QRectF(kChipPad, 0, room, height()), Qt::AlignVCenter,
             fontMetrics().elidedText(text(), Qt::ElideRight, room));
}

}  // namespace tuvo
