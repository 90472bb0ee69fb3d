/*
 * Shows one month as a grid of day buttons under a row with the title and the back and forward
 * buttons. Those buttons and the pointer's back and forward steps go through stepMonth, which
 * moves m_shown and calls rebuild; setConfig calls rebuild too but keeps m_shown. A rebuild works
 * from m_config and m_shown alone, replaces the cells and resizes the view, so title, days and
 * height change together. A click on a day only calls m_config.onPick: the new selection shows
 * once setConfig brings it back.
 */
#include "ui/days/views/month_calendar_view.h"

#include "ui/days/day_labels.h"
#include "kit/icon_set.h"
#include "kit/views/app_icon_button.h"
#include "kit/views/palette_text.h"
#include "kit/views/pointer_scope_binding.h"
#include "kit/views/popover_card.h"
#include "kit/views/step_slide.h"
#include "kit/theme/text_style.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"
#include "kit/theme/views/interface_lengths.h"

#include <QLabel>
#include <QPainter>

namespace tuvo {

namespace {

constexpr int kHeaderHeight = 24;
constexpr int kHeaderGap = 8;
constexpr int kWeekdayHeight = 12;
constexpr double kCellRadius = 8;
constexpr double kSurfaceRadius = 7;

// The gap belongs to the cell on its left, so column 0 starts at 0 and column 3 after three cells
// and three gaps. The weekday letters and the days both use this, which keeps them in line.
int columnX(int column) {
  return column * (kCalendarCell + kCalendarGap);
}

}  // namespace

CalendarDayCell::CalendarDayCell(QDate day, CalendarDayLook look, QWidget *parent)
    : QAbstractButton(parent), m_day(day), m_look(look) {
  // MonthCalendarView::cell finds the button by this name, so both must use the same key.
  setObjectName(calendarDayKey(day));
  setScaledFixedSize(*this, kCalendarCell, kCalendarCell);
  // Makes Qt repaint the cell as the pointer enters and leaves; paintEvent reads underMouse() and
  // would otherwise show a stale fill.
  setAttribute(Qt::WA_Hover);
  // Tab reaches the cell, but a click does not move the focus to it.
  setFocusPolicy(Qt::TabFocus);
  setCheckable(false);
}

// A day with notes takes the plain text colour after the switch; the muted colour is for days
// without them.
QColor CalendarDayCell::textColour() const {
  const UiTheme &ui = currentUiTheme(this);
  switch (m_look) {
    case CalendarDayLook::selected: return ui.textSelected.toQColor();
    case CalendarDayLook::today: return ui.accent.toQColor();  // the toolkit's primary colour
    case CalendarDayLook::empty: return ui.textMuted.toQColor();
    case CalendarDayLook::withNotes: break;
  }
  return ui.text.toQColor();
}

int CalendarDayCell::textWeight() const {
  return m_look == CalendarDayLook::selected || m_look == CalendarDayLook::today ? 500 : 400;
}

void CalendarDayCell::paintEvent(QPaintEvent *) {
  const UiTheme &ui = currentUiTheme(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The selected fill wins over the hover fill, so a selected day looks the same under the
  // pointer. Today gets no fill of its own and stands out by text colour and weight.
  std::optional<QColor> fill;
  if (m_look == CalendarDayLook::selected)
    fill = ui.fillSelected.toQColor();
  else if (underMouse())
    fill = ui.fill.toQColor();
  if (fill) {
    p.setPen(Qt::NoPen);
    p.setBrush(*fill);
    p.drawRoundedRect(QRectF(rect()), kCellRadius, kCellRadius);
  }
  p.setFont(fontOf(makeTextStyleForWeightPlain(textWeight(), ui.text, 13, 16)));
  p.setPen(textColour());
  p.drawText(rect(), Qt::AlignCenter, QString::number(m_day.day()));
}

MonthCalendarView::MonthCalendarView(MonthCalendarConfig config, QWidget *parent)
    : QWidget(parent), m_config(std::move(config)) {
  // A step of zero sends the starting month through the same function as later steps, so m_shown
  // has one form from the start. The namespace is needed because the member stepMonth hides the
  // free function.
  m_shown = tuvo::stepMonth(m_config.month, 0);
  const UiTheme &ui = currentUiTheme(this);
  m_column = new QWidget;
  m_column->setObjectName(QStringLiteral("day-month"));
  setScaledFixedWidth(*m_column, kCalendarGridWidth);
  m_title = new QLabel(m_column);
  m_title->setFont(fontOf(makeTextStyleForWeightPlain(400, ui.text, 13, 16)));
  QPalette pal = m_title->palette();
  pal.setColor(QPalette::WindowText, ui.text.toQColor());
  m_title->setPalette(pal);
  IconButtonStyle buttonStyle;
  buttonStyle.height = 24;
  buttonStyle.radius = 6;
  buttonStyle.iconSize = 16;
  auto *back = new AppIconButton({iconChevronLeft(), QStringLiteral("Previous month"), [this] { stepMonth(-1); },
                                  std::nullopt, false, std::nullopt, buttonStyle, std::nullopt, false},
                                 m_column);
  back->setObjectName(QStringLiteral("day-month-back"));
  auto *forward = new AppIconButton({iconChevronRight(), QStringLiteral("Next month"), [this] { stepMonth(1); },
                                     std::nullopt, false, std::nullopt, buttonStyle, std::nullopt, false},
                                    m_column);
  forward->setObjectName(QStringLiteral("day-month-forward"));
  forward->move(kCalendarGridWidth - 24, 0);
  back->move(kCalendarGridWidth - 24 - 4 - 24, 0);
  // The 56 taken off the width is two buttons of 24 and two gaps of 4, so a long title ends before
  // the back button.
  m_title->setGeometry(0, 0, kCalendarGridWidth - 56, kHeaderHeight);
  const QFont letterFont = fontOf(makeTextStyle(ui.textMuted, 12, 11, 400));
  const QList<QString> letters = weekdayLetters(m_config.firstWeekday);
  for (int j = 0; j < 7; ++j) {
    auto *l = new QLabel(letters[j], m_column);
    l->setFont(letterFont);
    QPalette lp = l->palette();
    lp.setColor(QPalette::WindowText, ui.textMuted.toQColor());
    l->setPalette(lp);
    l->setAlignment(Qt::AlignCenter);
    l->setGeometry(columnX(j), kHeaderHeight + kHeaderGap, kCalendarCell, kWeekdayHeight);
  }
  m_slide = new StepSlide(m_column, this);
  m_slide->move(kPadding, kPadding);
  m_scope = new PointerScopeBinding(this, [this](BackForwardStep step) {
    stepMonth(step == BackForwardStep::back ? -1 : 1);
    return true;
  });
  m_slide->listenTo(m_scope);
  // Comes last because rebuild writes to m_title and resizes m_slide, which must exist by then.
  rebuild();
}

// The config is stored before the rebuild, which reads the days, the first weekday and the note
// counts from it. Calling this again is also how changed counts reach the cells.
void MonthCalendarView::setConfig(MonthCalendarConfig config) {
  m_config = std::move(config);
  rebuild();
}

void MonthCalendarView::stepMonth(int k) {
  m_shown = tuvo::stepMonth(m_shown, k);
  rebuild();
}

QString MonthCalendarView::title() const {
  return m_title->text();
}

// Null when the shown grid has no such day. The search starts at m_cells, not at the view, since
// cells of an earlier month may still be waiting for deletion under m_column.
CalendarDayCell *MonthCalendarView::cell(QDate day) const {
  return m_cells ? m_cells->findChild<CalendarDayCell *>(calendarDayKey(day)) : nullptr;
}

void MonthCalendarView::rebuild() {
  m_grid = monthGrid(m_shown, m_config.firstWeekday);
  m_title->setText(monthTitle(m_shown));
  // Asks once for the whole grid, so m_grid must be set first. A day missing from the answer
  // counts as 0, as does every day when there is no countNotes.
  const QHash<QDate, int> counts = m_config.countNotes ? m_config.countNotes(m_grid.days) : QHash<QDate, int>();
  // A pick or a step can rebuild from inside a cell's own click: the old cells go later.
  if (m_cells) {
    // Deletion waits for the event loop, so the old grid is hidden at once and cannot show beside
    // the new one.
    m_cells->hide();
    m_cells->deleteLater();
  }
  m_cells = new QWidget(m_column);
  const int top = kHeaderHeight + kHeaderGap + kWeekdayHeight;
  // Counts on a grid of whole weeks: 35 cells give 5 rows, while a remainder would get no height.
  const int weeks = m_grid.cellCount() / 7;
  m_cells->setGeometry(0, top, kCalendarGridWidth, weeks * (kCalendarGap + kCalendarCell));
  for (int i = 0; i < m_grid.cellCount(); ++i) {
    const auto day = m_grid.dayAt(i);
    // A place without a day stays blank but still uses up its index, so the days after it keep
    // their weekday column.
    if (!day) continue;
    const int count = counts.value(*day, 0);
    auto *c = new CalendarDayCell(*day, calendarDayLook(*day, m_config.today, m_config.selected, count), m_cells);
    c->setAccessibleName(daySemanticLabel(*day, count, *day == m_config.today));
    // Index 9 lands in column 2 of row 1. The gap sits above each row, so the last row ends
    // exactly at the height given to m_cells.
    c->move(columnX(i % 7), (i / 7) * (kCalendarGap + kCalendarCell) + kCalendarGap);
    const QDate picked = *day;
    connect(c, &QAbstractButton::clicked, this, [this, picked] {
      if (m_config.onPick) m_config.onPick(picked);
    });
  }
  // A child made under a parent that is already visible stays hidden until it is shown.
  m_cells->show();
  // The order matters: the column takes its height from the cells, the slide its size from the
  // column, and sizeHint reads the column's height. Months with more weeks make the view taller.
  m_column->setFixedHeight(top + m_cells->height());
  m_slide->resize(m_column->size());
  resize(sizeHint());
  updateGeometry();
}

QSize MonthCalendarView::sizeHint() const {
  return {kCalendarGridWidth + 2 * kPadding, m_column->height() + 2 * kPadding};
}

void MonthCalendarView::paintEvent(QPaintEvent *) {
  const UiTheme &ui = currentUiTheme(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double hair = hairlineWidth(this);
  // A pen is centred on its path, so moving the edge in by half the line keeps the whole border
  // inside the widget.
  const QRectF r = QRectF(rect()).adjusted(hair / 2, hair / 2, -hair / 2, -hair / 2);
  p.setPen(QPen(ui.divider.toQColor(), hair));
  p.setBrush(ui.panel.toQColor());
  p.drawRoundedRect(r, kSurfaceRadius, kSurfaceRadius);
}

}  // namespace tuvo
