#pragma once

#include "ui/days/month_grid.h"

#include <QAbstractButton>
#include <QDate>
#include <QHash>
#include <QWidget>

#include <functional>

class QLabel;

namespace tuvo {

class PointerScopeBinding;
class StepSlide;

struct MonthCalendarConfig {
  QDate month;  // its first day is shown first
  QDate today;
  QDate selected;
  std::function<QHash<QDate, int>(const QList<QDate> &)> countNotes;
  int firstWeekday = 7;  // 1 = Monday … 7 = Sunday
  std::function<void(QDate)> onPick;
};

// One day of the grid: 32 × 32, its look from calendarDayLook.
class CalendarDayCell final : public QAbstractButton {
  Q_OBJECT

public:
  CalendarDayCell(QDate day, CalendarDayLook look, QWidget *parent);
  [[nodiscard]] QDate day() const { return m_day; }
  [[nodiscard]] CalendarDayLook look() const { return m_look; }
  [[nodiscard]] QColor textColour() const;
  [[nodiscard]] int textWeight() const;

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  QDate m_day;
  CalendarDayLook m_look;
};

// The month grid the day strip's date button opens: one month with steps to its neighbours.
class MonthCalendarView final : public QWidget {
  Q_OBJECT

public:
  static constexpr int kPadding = 12;

  explicit MonthCalendarView(MonthCalendarConfig config, QWidget *parent = nullptr);

  [[nodiscard]] QDate shownMonth() const { return m_shown; }
  [[nodiscard]] const MonthGrid &grid() const { return m_grid; }
  void stepMonth(int k);
  // A later build with another month leaves the shown month alone.
  void setConfig(MonthCalendarConfig config);
  [[nodiscard]] CalendarDayCell *cell(QDate day) const;
  [[nodiscard]] QString title() const;
  [[nodiscard]] StepSlide *slide() const { return m_slide; }

  [[nodiscard]] QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  void rebuild();

  MonthCalendarConfig m_config;
  QDate m_shown;
  MonthGrid m_grid;
  QWidget *m_column;
  StepSlide *m_slide;
  QLabel *m_title;
  QWidget *m_cells = nullptr;
  PointerScopeBinding *m_scope;
};

}  // namespace tuvo
