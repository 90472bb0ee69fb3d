#pragma once

#include "ui/days/day_strip_model.h"
#include "kit/views/popover.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace tuvo {

class AppIconButton;
class PointerScopeBinding;

class StepSlide;

// Width of a label in the strip's 13 px text, one line, without a limit.
[[nodiscard]] double measureLabel(const QWidget *context, const QString &text, bool tabular = false);
// Whether the widget holding the keyboard focus lies inside a day strip.
[[nodiscard]] bool isFocusInDayStrip();

struct DayStripBarConfig {
  QDate today;
  std::optional<QDate> selectedDay;
  std::function<void(QDate, const QList<Note> &)> onSelectDay;
  QList<Note> notes;
  std::function<QDate(Instant)> dayOf;
  std::function<std::optional<QDate>(const Note &)> placedDayOf;
  int firstWeekday = 7;
  // The host's arrangement of the date button and the strip (null when compact); a row
  // of the two when none.
  std::function<QWidget *(QWidget *dateButton, QWidget *strip)> layout;
  bool compact = false;
};

// One day of the strip: the weekday and day, up to three dots for its notes.
class DayChip final : public QAbstractButton {
  Q_OBJECT

public:
  struct Data {
    QDate day;
    bool isToday = false;
    bool isSelected = false;
    bool isCurrent = false;
    int noteCount = 0;
  };
  DayChip(Data data, QWidget *parent);
  [[nodiscard]] const Data &data() const { return m_data; }
  [[nodiscard]] bool hovered() const { return m_hovered; }
  [[nodiscard]] QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;
  void enterEvent(QEnterEvent *event) override;
  void leaveEvent(QEvent *event) override;

private:
  Data m_data;
  bool m_hovered = false;
};

// The date button: the month range of the strip (or the chosen day when compact); it opens
// the month calendar. Narrower than its label, it shows nothing.
class DayStripDateButton final : public QAbstractButton {
  Q_OBJECT

public:
  explicit DayStripDateButton(QWidget *parent);
  void setState(const QString &label, const QString &accessibleLabel, bool compact, bool calendarOpen);
  [[nodiscard]] bool isCompact() const { return m_compact; }
  [[nodiscard]] bool isCalendarOpen() const { return m_open; }
  [[nodiscard]] double neededWidth() const;
  [[nodiscard]] bool isEmptyPart() const { return width() < neededWidth(); }
  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override { return {0, 0}; }

protected:
  void paintEvent(QPaintEvent *event) override;
  bool hitButton(const QPoint &pos) const override;

private:
  bool m_compact = false;
  bool m_open = false;
};

// The bar of day chips around today, with week steps and the calendar's date button.
class DayStripBar final : public QWidget {
  Q_OBJECT

public:
  explicit DayStripBar(DayStripBarConfig config, QWidget *parent = nullptr);
  ~DayStripBar() override;

  // A rebuild by the host; a different chosen day is brought into view.
  void setConfig(DayStripBarConfig config);
  [[nodiscard]] const DayStripModel &model() const { return m_model; }
  [[nodiscard]] DayStripDateButton *dateButton() const { return m_dateButton; }
  // Null when compact.
  [[nodiscard]] QWidget *strip() const { return m_strip; }
  [[nodiscard]] QList<DayChip *> chips() const;
  [[nodiscard]] bool calendarOpen() const { return m_calendar != nullptr; }
  [[nodiscard]] PopoverRoute *calendarRoute() const { return m_calendar; }
  void stepWeeks(int weeks);
  void openCalendar();
  // The strip part laid out at a width: picks the chip count.
  void fitStrip(int width);

private:
  void rebuildChips();
  void calendarClosed(std::optional<QVariant> result);
  void refreshDateButton();
  [[nodiscard]] QList<double> labelWidths(int count) const;

  DayStripBarConfig m_config;
  DayStripModel m_model;
  DayStripDateButton *m_dateButton;
  QWidget *m_strip = nullptr;
  QWidget *m_chipRow = nullptr;
  StepSlide *m_slide = nullptr;
  PointerScopeBinding *m_scope = nullptr;
  // Cleared by the popover's close, which always runs.
  PopoverRoute *m_calendar = nullptr;
  bool m_closing = false;
  bool m_refreshQueued = false;
};

}  // namespace tuvo
