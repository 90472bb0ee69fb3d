/*
 * Draws the model menu and the chip that stands for the current model. ModelPicker reads the
 * controller once in its constructor, turns the resulting groups into headers, dividers and rows
 * inside a scroll area, and fixes its own size from the result. A click travels from a row through
 * its tap function to the caller's onSelect or onManageAccounts. Rows and chip paint themselves
 * with theme colours looked up at each paint.
 */
#include "ai/views/model_picker.h"

#include "ai/assistant/assistant_controller.h"
#include "ai/views/assistant_controls.h"
#include "kit/icon_set.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"
#include "kit/views/glyph_icon.h"
#include "kit/views/palette_text.h"
#include "kit/theme/views/interface_lengths.h"

#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tuvo {

namespace {

constexpr int kModelChipMinHeight = 26;
constexpr int kModelChipRadius = 7;
constexpr int kModelChipIcon = 14;
constexpr int kModelChipGap = 5;
constexpr int kModelChipChevron = 12;
constexpr int kModelChipPadding = 6;
constexpr double kModelChipTextSize = 12.5;


}  // namespace

// A row's tap function also decides whether it is live: with an empty one the row is disabled,
// gets no hand cursor and is painted in the muted colour.
ModelPickerRow::ModelPickerRow(ModelPickerRowModel row, std::function<void()> onTap, QWidget *parent,
                               ModelPickerStyle style)
    : QAbstractButton(parent), m_row(std::move(row)), m_style(style) {
  setObjectName(m_row.key);
  setText(m_row.title);
  setEnabled(bool(onTap));
  if (onTap) {
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, [onTap] { onTap(); });
  }
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The height depends only on the compact flag, not on whether there is a subtitle. With the fixed
// vertical policy, the layout can stretch a row in width but not in height.
QSize ModelPickerRow::sizeHint() const {
  return {m_style.width - 2 * m_style.padding, m_row.compact ? m_style.compactRowHeight : m_style.rowHeight};
}

// The icon takes room from the left, then chevron and tick take theirs from the right, and the
// text gets what remains. In a row 260 wide with both marks and no icon, end goes from 250 to 231
// to 211, which leaves 201 for the text from x 10.
void ModelPickerRow::paintEvent(QPaintEvent *) {
  const UiTheme &theme = currentUiTheme(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const bool live = isEnabled();
  // A selected row is tinted even when disabled, but hovering tints only a live one.
  if (m_row.selected || (live && underMouse())) {
    p.setPen(Qt::NoPen);
    p.setBrush(theme.hoverTint().toQColor());
    p.drawRoundedRect(rect(), m_style.rowRadius, m_style.rowRadius);
  }
  const QColor main = (live ? theme.text : theme.textMuted).toQColor();
  const QColor muted = theme.textMuted.toQColor();
  double x = 10;
  const double right = width() - 10;
  if (m_row.icon) {
    paintGlyph(p, *m_row.icon, QRectF(x, (height() - m_style.iconSize) / 2.0, m_style.iconSize, m_style.iconSize), main);
    x += m_style.iconSize + m_style.iconGap;
  }
  double end = right;
  if (m_row.chevron) {
    paintGlyph(p, iconChevronRight(), QRectF(end - 13, (height() - 13) / 2.0, 13, 13), muted);
    end -= 13 + 6;
  }
  if (m_row.selected) {
    paintGlyph(p, iconTick(), QRectF(end - 14, (height() - 14) / 2.0, 14, 14), theme.accent.toQColor());
    end -= 14 + 6;
  }
  const QFont title = fontOf(makeGeistTextStyle(theme.text, m_style.titleSize, 16));
  const QFont sub = fontOf(makeGeistTextStyle(theme.textMuted, m_style.subtitleSize, 15));
  // In a very narrow row the marks can pass the text's start, so the width is held at 0 or more.
  const double width = std::max(0.0, end - x);
  // Title and subtitle are centred as one block of 16 + 15 = 31. In a row 44 high the title starts
  // at 6.5 and the subtitle at 22.5; a lone title in a row 30 high starts at 7.
  const double titleTop = m_row.subtitle ? (height() - 31) / 2.0 : (height() - 16) / 2.0;
  p.setFont(title);
  p.setPen(main);
  p.drawText(QRectF(x, titleTop, width, 16), Qt::AlignLeft | Qt::AlignVCenter,
             QFontMetricsF(title).elidedText(m_row.title, Qt::ElideRight, width));
  if (m_row.subtitle) {
    p.setFont(sub);
    p.setPen(muted);
    p.drawText(QRectF(x, titleTop + 16, width, 15), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(sub).elidedText(*m_row.subtitle, Qt::ElideRight, width));
  }
}

// The controller's state is copied into the inputs here, so the rows show the options and statuses
// of this moment and do not follow later changes.
ModelPicker::ModelPicker(AssistantController &controller, std::function<void(const ModelOption &)> onSelect,
                         std::function<void()> onManageAccounts, QWidget *parent, ModelPickerStyle style)
    : QFrame(parent), m_style(style) {
  setObjectName(QStringLiteral("tuvo-ai-picker"));
  const UiTheme &theme = currentUiTheme(parent);
  ModelPickerInputs in{controller.effectiveOption(), controller.deviceAvailability(), controller.statuses(),
                       controller.isSignedIn()};
  auto *outer = new QVBoxLayout(this);
  setScaledMargins(*outer, 1, 1, 1, 1);
  auto *scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->viewport()->setAutoFillBackground(false);
  auto *column = new QWidget(scroll);
  column->setAutoFillBackground(false);
  auto *layout = new QVBoxLayout(column);
  layout->setContentsMargins(m_style.padding, m_style.padding, m_style.padding, m_style.padding);
  layout->setSpacing(0);
  bool first = true;
  for (const ModelPickerGroup &group : modelPickerContent(in)) {
    // Dividers go between groups, so the first group gets none above it.
    if (!first) {
      auto *divider = new QFrame(column);
      setScaledFixedHeight(*divider, 1);
      divider->setAutoFillBackground(true);
      QPalette pal = divider->palette();
      pal.setColor(QPalette::Window, theme.border.toQColor());
      divider->setPalette(pal);
      addScaledSpacing(*layout, 4);
      layout->addWidget(divider);
      addScaledSpacing(*layout, 4);
    }
    first = false;
    if (group.header) {
      auto *header = new QLabel(*group.header, column);
      header->setFont(fontOf(makeGeistTextStyle(theme.textSecondary, m_style.headerSize, 16)));
      QPalette pal = header->palette();
      pal.setColor(QPalette::WindowText, theme.textSecondary.toQColor());
      header->setPalette(pal);
      setScaledMargins(*header, 10, 4, 10, 4);
      layout->addWidget(header);
    }
    for (const ModelPickerRowModel &row : group.rows) {
      std::function<void()> tap;
      // A select row without an option keeps an empty tap and so ends up disabled, as does a row
      // with neither kind of tap.
      if (row.tap == ModelPickerRowModel::Tap::select && row.option) {
        // The option is captured by value because the groups live only as long as this loop, while
        // the click comes later. An empty onSelect leaves the row enabled, but clicking it does
        // nothing.
        tap = [onSelect, option = *row.option] {
          if (onSelect) onSelect(option);
        };
      } else if (row.tap == ModelPickerRowModel::Tap::manageAccounts) {
        tap = [onManageAccounts] {
          if (onManageAccounts) onManageAccounts();
        };
      }
      layout->addWidget(new ModelPickerRow(row, std::move(tap), column, m_style));
    }
  }
  scroll->setWidget(column);
  outer->addWidget(scroll);
  // The 2 stands for the outer layout's margins of 1 above and below. With a column 300 high and a
  // maxHeight of 280, the picker is 280 high and its rows scroll.
  const int wanted = column->sizeHint().height() + 2;
  setFixedSize(m_style.width, std::min(wanted, m_style.maxHeight));
}

// The search is recursive, which it has to be, as the rows are children of the column inside the
// scroll area and not of the picker itself. Disabled rows are included.
QList<ModelPickerRow *> ModelPicker::rows() const { return findChildren<ModelPickerRow *>(); }

void ModelPicker::paintEvent(QPaintEvent *) {
  const UiTheme &theme = currentUiTheme(this);
  QPainter p(this);
  paintOutlinedBox(p, rect(), theme.card, theme.border, m_style.radius);
}

// The controller is kept by reference and read again at each paint, so it must outlive the chip.
ModelChip::ModelChip(AssistantController &controller, bool open, std::function<void()> onTap, QWidget *parent)
    : QAbstractButton(parent), m_controller(controller), m_open(open) {
  setObjectName(QStringLiteral("tuvo-ai-model-button"));
  setText(modelLabel(m_controller.effectiveOption()));
  setFont(fontOf(makeGeistTextStyle(currentUiTheme(parent).text, kModelChipTextSize, 16)));
  setCursor(Qt::PointingHandCursor);
  // Clicking the chip leaves the keyboard focus where it was.
  setFocusPolicy(Qt::NoFocus);
  if (onTap) connect(this, &QAbstractButton::clicked, this, [onTap] { onTap(); });
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize ModelChip::sizeHint() const {
  // Rounding up keeps a fraction of a pixel from eliding the label at its preferred size. The
  // fixed parts add up to 48, so text 70.3 wide counts as 71 and gives a chip 119 wide.
  const int text = int(std::ceil(textWidth(this->text(), font())));
  return {kModelChipPadding + kModelChipIcon + kModelChipGap + text + kModelChipGap + kModelChipChevron + kModelChipPadding, kModelChipMinHeight};
}

void ModelChip::paintEvent(QPaintEvent *) {
  const UiTheme &theme = currentUiTheme(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  if (m_open || underMouse()) {
    p.setPen(Qt::NoPen);
    p.setBrush(theme.hoverTint().toQColor());
    p.drawRoundedRect(rect(), kModelChipRadius, kModelChipRadius);
  }
  const QColor text = theme.text.toQColor();
  double x = kModelChipPadding;
  paintGlyph(p, modelKindIcon(m_controller.effectiveOption().kind),
             QRectF(x, (height() - kModelChipIcon) / 2.0, kModelChipIcon, kModelChipIcon), text);
  x += kModelChipIcon + kModelChipGap;
  // This mirrors the sum in sizeHint: at a width of 119, x is 25 and the room is 119 - 25 - 5 - 12
  // - 6 = 71, just enough for the label. A narrower chip elides the text, while icon and chevron
  // keep their size.
  const double room = std::max(0.0, width() - x - kModelChipGap - kModelChipChevron - kModelChipPadding);
  p.setFont(font());
  p.setPen(text);
  p.drawText(QRectF(x, 0, room, height()), Qt::AlignLeft | Qt::AlignVCenter,
             QFontMetricsF(font()).elidedText(this->text(), Qt::ElideRight, room));
  paintGlyph(p, iconChevronDown(),
             QRectF(width() - kModelChipPadding - kModelChipChevron, (height() - kModelChipChevron) / 2.0, kModelChipChevron, kModelChipChevron),
             theme.textMuted.toQColor());
}

}  // namespace tuvo
