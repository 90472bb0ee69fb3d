/*
 * Shows a row of day chips with week-step buttons, beside a date button that opens a month
 * calendar in a popover. DayStripBar hands its inputs to a DayStripModel and reads days, note
 * counts and labels back from it after a change. Width decides how many chips there are: a resize
 * of the strip leads to fitStrip, which updates the model and rebuilds the row, since chips are
 * replaced rather than changed. Days chosen on a chip or in the calendar both end in the model's
 * selectDay. In compact form there is no strip, and the row code returns early.
 */
#include "ui/days/views/day_strip_bar.h"

#include "ui/days/day_labels.h"
#include "ui/days/views/month_calendar_view.h"
#include "kit/icon_set.h"
#include "kit/views/app_icon_button.h"
#include "kit/views/glyph_icon.h"
#include "kit/views/palette_text.h"
#include "kit/views/pointer_scope_binding.h"
#include "kit/views/popover.h"
#include "kit/views/step_slide.h"
#include "kit/theme/text_style.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"
#include "kit/theme/interface_scale.h"
#include "kit/theme/views/interface_lengths.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QTimer>

#include <cmath>
#include <utility>

namespace tuvo {

namespace {

constexpr int kBarHeight = 32;
constexpr int kChipHeight = 26;
constexpr int kChipPadding = 10;
constexpr int kChipGap = 4;
constexpr int kStepButtonWidth = 22;
constexpr double kChipRadius = 7;
constexpr double kDateRadius = 8;
constexpr double kDotSize = 3;
constexpr double kDotGap = 2;
constexpr double kDotInset = 2;

// The strip's lengths at the window's zoom; the chips are fitted in lengths before it.
int px(int length) {
  return interfaceScale().lengthPx(length);
}
// Keeps the fraction, for painting and fonts; px gives the whole pixels that widget geometry
// needs.
double len(double length) {
  return interfaceScale().length(length);
}

QFont labelFont(int weight = 400, double lineHeight = 16) {
  return fontOf(makeTextStyleForWeightPlain(weight, currentUiTheme().text, len(13), len(lineHeight)));
}

// The strip part reports the width its host gives it.
class StripPart final : public QWidget {
public:
  StripPart(DayStripBar *bar, QWidget *parent) : QWidget(parent), m_bar(bar) {
    setObjectName(QStringLiteral("day-strip"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setScaledFixedHeight(*this, kBarHeight);
  }
  // The width is only a preference. With a minimum of 0 and an expanding policy the host may
  // squeeze the strip until no chip fits.
  [[nodiscard]] QSize sizeHint() const override { return {560, px(kBarHeight)}; }
  [[nodiscard]] QSize minimumSizeHint() const override { return {0, px(kBarHeight)}; }

protected:
  void resizeEvent(QResizeEvent *) override { m_bar->fitStrip(width()); }

private:
  DayStripBar *m_bar;
};

}  // namespace

double measureLabel(const QWidget *, const QString &text, bool) {
  // Qt 6.4 cannot switch on tabular figures; the interface font's digits are even already.
  return textWidth(text, labelFont());
}

bool isFocusInDayStrip() {
  // Without a focus widget the loop does not run and the answer is false. The bar itself counts as
  // inside, because the walk starts at the focused widget and goes up through its parents.
  for (const QWidget *w = QApplication::focusWidget(); w; w = w->parentWidget())
    if (qobject_cast<const DayStripBar *>(w)) return true;
  return false;
}

// The data is fixed for the chip's life, and so is the pixel size taken here. A new selection,
// note count or zoom therefore needs new chips, which the bar makes in rebuildChips.
DayChip::DayChip(Data data, QWidget *parent) : QAbstractButton(parent), m_data(data) {
  setObjectName(dayChipKey(m_data.day));
  setAttribute(Qt::WA_Hover);
  setFocusPolicy(Qt::TabFocus);
  setAccessibleName(daySemanticLabel(m_data.day, m_data.noteCount, m_data.isToday));
  setAccessibleDescription(chipHint(m_data.isSelected, m_data.noteCount));
  if (m_data.isSelected) setToolTip(chipHint(true, m_data.noteCount));
  setFixedSize(sizeHint());
}

QSize DayChip::sizeHint() const {
  // Rounded up so that the label is not cut by a fraction of a pixel. At zoom 1 a label of 41.2
  // becomes 42, plus 10 on each side, so 62.
  return {int(std::ceil(measureLabel(this, shortDayLabel(m_data.day), true))) + 2 * px(kChipPadding), px(kChipHeight)};
}

void DayChip::enterEvent(QEnterEvent *event) {
  m_hovered = true;
  update();
  QAbstractButton::enterEvent(event);
}

void DayChip::leaveEvent(QEvent *event) {
  m_hovered = false;
  update();
  QAbstractButton::leaveEvent(event);
}

void DayChip::paintEvent(QPaintEvent *) {
  const UiTheme &ui = currentUiTheme(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  std::optional<QColor> fill;
  // The current chip keeps its fill under the pointer; hover shows only on the others. Current
  // means the selected day, or today when none is selected.
  if (m_data.isCurrent)
    fill = ui.fillSelected.toQColor();
  else if (m_hovered)
    fill = ui.fill.toQColor();
  if (fill) {
    p.setPen(Qt::NoPen);
    p.setBrush(*fill);
    p.drawRoundedRect(QRectF(rect()), len(kChipRadius), len(kChipRadius));
  }
  p.setFont(labelFont(400, 15));
  p.setPen((m_data.isCurrent ? ui.textSelected : ui.textSecondary).toQColor());
  // Taking 3 off the bottom of the rectangle lifts the centred label to leave room for the dots
  // below it.
  p.drawText(rect().adjusted(0, 0, 0, -px(3)), Qt::AlignCenter, shortDayLabel(m_data.day));
  const int dots = chipDots(m_data.noteCount);
  if (dots > 0) {
    p.setPen(Qt::NoPen);
    p.setBrush((m_data.isCurrent ? ui.textSecondary : ui.textFaint).toQColor());
    const double dot = len(kDotSize);
    const double gap = len(kDotGap);
    // There is one gap fewer than there are dots: at zoom 1 three dots take 3 * 3 + 2 * 2 = 13,
    // and the row is centred by its full width.
    const double total = dots * dot + (dots - 1) * gap;
    double x = (width() - total) / 2;
    const double y = height() - len(kDotInset) - dot;
    for (int i = 0; i < dots; ++i, x += dot + gap) p.drawEllipse(QRectF(x, y, dot, dot));
  }
}

DayStripDateButton::DayStripDateButton(QWidget *parent) : QAbstractButton(parent) {
  setToolTip(QStringLiteral("Pick a day"));
  setAttribute(Qt::WA_Hover);
  setFocusPolicy(Qt::TabFocus);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  setScaledFixedHeight(*this, kBarHeight);
}

void DayStripDateButton::setState(const QString &label, const QString &accessibleLabel, bool compact,
                                  bool calendarOpen) {
  setText(label);
  setAccessibleName(accessibleLabel);
  // The object name follows the form, so a lookup by name must know whether the bar is compact.
  setObjectName(compact ? QStringLiteral("day-strip-date") : QStringLiteral("day-strip-month"));
  m_compact = compact;
  m_open = calendarOpen;
  // The size hint depends on the text and on the compact flag, so the layout has to ask for it
  // again.
  updateGeometry();
  update();
}

double DayStripDateButton::neededWidth() const {
  // The constants are the sums of what paintEvent places around the label. Wide: 8 before it, 4
  // and a 12 chevron after it, 8 at the end, so 32. Compact: 12, a 16 icon and 4, then 4, 12 and
  // 12, so 60. Change them together with the painting.
  return px(m_compact ? 60 : 32) + measureLabel(this, text());
}

QSize DayStripDateButton::sizeHint() const {
  return {int(std::ceil(neededWidth())), px(kBarHeight)};
}

bool DayStripDateButton::hitButton(const QPoint &pos) const {
  // A button too narrow to paint its label also takes no clicks, so no invisible area reacts to
  // the mouse.
  return !isEmptyPart() && QAbstractButton::hitButton(pos);
}

void DayStripDateButton::paintEvent(QPaintEvent *) {
  if (isEmptyPart()) return;
  const UiTheme &ui = currentUiTheme(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QColor textColour = ui.text.toQColor();
  QColor iconColour = ui.textSecondary.toQColor();
  // The half-pixel inset puts the 1 px outline on pixel centres, which keeps it sharp and inside
  // the widget.
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  // The open state wins over the compact outline. A closed wide button has no background at all.
  if (m_open) {
    textColour = iconColour = ui.textSelected.toQColor();
    p.setPen(Qt::NoPen);
    p.setBrush(ui.fillSelected.toQColor());
    p.drawRoundedRect(box, len(kDateRadius), len(kDateRadius));
  } else if (m_compact) {
    p.setPen(QPen(ui.divider.toQColor(), 1));
    p.setBrush(ui.fill.toQColor());
    p.drawRoundedRect(box, len(kDateRadius), len(kDateRadius));
  }
  double x = len(m_compact ? 12 : 8);
  const double mid = height() / 2.0;
  if (m_compact) {
    paintGlyph(p, iconCalendar(), QRectF(x, mid - len(8), len(16), len(16)), iconColour);
    x += len(16 + 4);
  }
  const double w = measureLabel(this, text());
  p.setFont(labelFont(400, 15));
  p.setPen(textColour);
  // The extra pixel leaves room for rounding in the measured width.
  p.drawText(QRectF(x, 0, w + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
  x += w + len(4);
  paintGlyph(p, iconChevronDown(), QRectF(x, mid - len(6), len(12), len(12)), iconColour);
}

// m_config is declared before m_model, so it already holds the moved config when the model is
// built from it. Reading the parameter there instead would find moved-from members.
DayStripBar::DayStripBar(DayStripBarConfig config, QWidget *parent)
    : QWidget(parent),
      m_config(std::move(config)),
      m_model({m_config.today, m_config.selectedDay, m_config.notes, m_config.dayOf, m_config.placedDayOf,
               m_config.onSelectDay}) {
  m_dateButton = new DayStripDateButton(this);
  connect(m_dateButton, &QAbstractButton::clicked, this, [this] { openCalendar(); });
  // Whether the bar is compact is settled here once: setConfig takes over neither this flag nor
  // the layout function.
  if (!m_config.compact) {
    m_strip = new StripPart(this, this);
    m_chipRow = new QWidget;
    m_slide = new StepSlide(m_chipRow);
    // The slide becomes a direct child of the strip, where rebuildChips recognises it and leaves
    // it in place while it clears the rest.
    m_slide->setParent(m_strip);
    m_scope = new PointerScopeBinding(m_strip, [this](BackForwardStep step) {
      stepWeeks(step == BackForwardStep::back ? -1 : 1);
      return true;
    });
    m_slide->listenTo(m_scope);
  }
  // The strip is null here in compact form, so a layout function has to accept that. If it returns
  // null, the plain row below is used.
  QWidget *arranged = m_config.layout ? m_config.layout(m_dateButton, m_strip) : nullptr;
  auto *outer = new QHBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  setScaledSpacing(*outer, 8);
  if (arranged) {
    arranged->setParent(this);
    outer->addWidget(arranged);
  } else {
    outer->addWidget(m_dateButton);
    if (m_strip) outer->addWidget(m_strip, 1);
    outer->addStretch(0);
  }
  refreshDateButton();
  connect(&interfaceScaleNotifier(), &InterfaceScaleNotifier::changed, this, [this] {
    m_dateButton->updateGeometry();
    m_dateButton->update();
    if (!m_strip) return;
    // Chips hold fixed pixel sizes, so they are rebuilt even if the count stays the same; fitStrip
    // alone rebuilds only when the count changes.
    rebuildChips();
    fitStrip(m_strip->width());
  });
}

DayStripBar::~DayStripBar() {
  // Set before the close, because closing the popover calls back into calendarClosed, which must
  // not refresh widgets or report a day while the bar is being destroyed.
  m_closing = true;
  if (PopoverRoute *route = std::exchange(m_calendar, nullptr)) route->close();
}

void DayStripBar::calendarClosed(std::optional<QVariant> result) {
  // Cleared first, since refreshDateButton reads calendarOpen() to choose the button's look. The
  // day is passed on last, when the bar already counts as closed. A close without a pick brings no
  // result and selects nothing.
  m_calendar = nullptr;
  if (m_closing) return;
  refreshDateButton();
  if (result && result->canConvert<QDate>()) m_model.selectDay(result->toDate());
}

void DayStripBar::setConfig(DayStripBarConfig config) {
  // Only the data is taken over. A calendar that is already open keeps the month, today and
  // selection it was opened with.
  m_config.today = config.today;
  m_config.selectedDay = config.selectedDay;
  m_config.onSelectDay = config.onSelectDay;
  m_config.notes = config.notes;
  m_config.dayOf = config.dayOf;
  m_config.placedDayOf = config.placedDayOf;
  m_config.firstWeekday = config.firstWeekday;
  m_model.setInputs({m_config.today, m_config.selectedDay, m_config.notes, m_config.dayOf, m_config.placedDayOf,
                     m_config.onSelectDay});
  rebuildChips();
  refreshDateButton();
}

QList<DayChip *> DayStripBar::chips() const {
  // Children come back in creation order, which is day order from left to right. Dropped chips
  // have already left the row, so they do not appear.
  return m_chipRow ? m_chipRow->findChildren<DayChip *>(QString(), Qt::FindDirectChildrenOnly) : QList<DayChip *>();
}

void DayStripBar::stepWeeks(int weeks) {
  m_model.stepWeeks(weeks);
  rebuildChips();
  refreshDateButton();
}

QList<double> DayStripBar::labelWidths(int count) const {
  QList<double> out;
  const double zoom = interfaceScale().zoom;
  // Text is measured at the zoomed font size, while fittingChipCount works in lengths before zoom,
  // so both this and the strip width are divided. At zoom 1.25 a label of 50 px counts as 40.
  for (const QDate &d : m_model.visibleDays(count)) out.append(measureLabel(this, shortDayLabel(d), true) / zoom);
  return out;
}

void DayStripBar::fitStrip(int width) {
  if (!m_strip) return;
  const int n = fittingChipCount(width / interfaceScale().zoom, [this](int count) { return labelWidths(count); });
  if (n != m_model.visibleCount()) {
    m_model.setVisibleCount(n);
    rebuildChips();
    // The month label follows after this layout pass.
    if (!m_refreshQueued) {
      // The flag folds several fits into one refresh, which reads the model when the timer fires
      // rather than now.
      m_refreshQueued = true;
      QTimer::singleShot(0, this, [this] {
        m_refreshQueued = false;
        refreshDateButton();
      });
    }
  }
}

void DayStripBar::rebuildChips() {
  if (!m_strip) return;
  // Out of the tree at once, deleted later: a chip or button may be the one being pressed.
  auto drop = [](QWidget *w) {
    w->hide();
    // Once it has no parent, nothing but deleteLater frees the widget.
    w->setParent(nullptr);
    w->deleteLater();
  };
  // Clears the old step buttons, which would otherwise pile up with each rebuild. Chips sit one
  // level deeper, in the row, and need their own pass.
  for (QWidget *child : m_strip->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
    if (child != m_slide) drop(child);
  for (DayChip *chip : chips()) drop(chip);
  const int n = m_model.visibleCount();
  m_slide->setVisible(n > 0);
  // With no chips the week buttons are left out too, so the strip is empty.
  if (n == 0) return;
  const QList<QDate> days = m_model.visibleDays();
  const QHash<QDate, int> counts = m_model.noteCounts(days);
  const std::optional<QDate> selected = m_config.selectedDay;
  const QDate current = selected.value_or(m_config.today);
  int x = 0;
  for (const QDate &day : days) {
    auto *chip = new DayChip({day, day == m_config.today, selected && *selected == day, day == current,
                              counts.value(day, 0)},
                             m_chipRow);
    chip->move(x, (px(kBarHeight) - px(kChipHeight)) / 2);
    connect(chip, &QAbstractButton::clicked, this, [this, day] { m_model.selectDay(day); });
    chip->show();
    x += chip->width() + px(kChipGap);
  }
  // x ends one gap past the last chip. The early return above guarantees a chip, so this does not
  // go negative.
  const int chipsWidth = x - px(kChipGap);
  IconButtonStyle style;
  style.height = kBarHeight;
  style.width = kStepButtonWidth;
  style.radius = 8;
  style.iconSize = 14;
  auto *back = new AppIconButton(
      {iconChevronLeft(), QStringLiteral("The week before"), [this] { stepWeeks(-1); }, std::nullopt, false,
       std::nullopt, style, std::nullopt, false},
      m_strip);
  back->setObjectName(QStringLiteral("day-strip-back"));
  auto *forward = new AppIconButton(
      {iconChevronRight(), QStringLiteral("The week after"), [this] { stepWeeks(1); }, std::nullopt, false,
       std::nullopt, style, std::nullopt, false},
      m_strip);
  forward->setObjectName(QStringLiteral("day-strip-forward"));
  back->move(0, 0);
  // Placed by hand from left to right: back button, slide, forward button. At zoom 1 with 450 of
  // chips the slide starts at 22 and the forward button at 472.
  m_slide->setGeometry(px(kStepButtonWidth), 0, chipsWidth, px(kBarHeight));
  m_chipRow->resize(chipsWidth, px(kBarHeight));
  forward->move(px(kStepButtonWidth) + chipsWidth, 0);
  back->show();
  forward->show();
}

void DayStripBar::refreshDateButton() {
  const bool compact = m_config.compact;
  const QString label = compact ? m_model.compactButtonLabel() : m_model.monthLabel();
  const QString accessible = compact ? label : m_model.monthLabel(true);
  // Passes on whether the calendar is open, so m_calendar must be up to date before this is
  // called.
  m_dateButton->setState(label, accessible, compact, calendarOpen());
}

void DayStripBar::openCalendar() {
  // Refuses a second calendar while one is open, and any opening from a button that is hidden or
  // too narrow to show its label.
  if (m_calendar || !m_dateButton->isVisible() || m_dateButton->isEmptyPart()) return;
  const QPoint anchor = m_dateButton->mapToGlobal(QPoint(0, m_dateButton->height() + 4));
  MonthCalendarConfig config;
  config.month = m_model.calendarMonth();
  config.today = m_config.today;
  config.selected = m_config.selectedDay.value_or(m_config.today);
  // Reads the bar's model directly, so the calendar must not ask for counts once the bar is gone.
  config.countNotes = [this](const QList<QDate> &days) { return m_model.noteCounts(days); };
  config.firstWeekday = m_config.firstWeekday;
  PopoverConfig popover;
  popover.barrierLabel = QStringLiteral("Close the calendar");
  // The lambda owns a copy of the config and is mutable because onPick can be filled in only here,
  // where the route is known.
  popover.builder = [config](PopoverRoute &route) mutable -> QWidget * {
    QPointer<PopoverRoute> weak(&route);
    // The picked day travels as the route's result to onClosed and from there to calendarClosed.
    // The weak pointer makes a pick after the route is gone do nothing.
    config.onPick = [weak](QDate day) {
      if (auto *r = weak.data()) r->close(QVariant(day));
    };
    return new MonthCalendarView(config);
  };
  QPointer<DayStripBar> self(this);
  popover.onClosed = [self](std::optional<QVariant> result) {
    if (DayStripBar *bar = self.data()) bar->calendarClosed(std::move(result));
  };
  m_calendar = showPopover(this, std::move(popover)).data();
  if (PopoverRoute *route = m_calendar) {
    if (QWidget *panel = route->panel()) placeAtPoint(panel, anchor);
  }
  // Comes after m_calendar is set, so that the button paints itself open.
  refreshDateButton();
}

}  // namespace tuvo
