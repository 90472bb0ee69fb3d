#pragma once

#include "model/note.h"

#include <QDate>
#include <QHash>
#include <QList>

#include <functional>
#include <optional>

namespace tuvo {

// The day strip's state and rules without widgets: which days are shown, the note counts
// under them and how far the strip has been moved from today.
class DayStripModel {
public:
  struct Inputs {
    QDate today;
    std::optional<QDate> selectedDay;
    QList<Note> notes;
    std::function<QDate(Instant)> dayOf;
    std::function<std::optional<QDate>(const Note &)> placedDayOf;
    std::function<void(QDate, const QList<Note> &)> onSelectDay;
  };

  explicit DayStripModel(Inputs inputs) : m_in(std::move(inputs)) {}
  // A rebuild by the host; a new, different selected day is brought into view.
  void setInputs(Inputs inputs);

  [[nodiscard]] int visibleCount() const { return m_visibleCount; }
  void setVisibleCount(int count) { m_visibleCount = count; }
  [[nodiscard]] int offset() const { return m_offset; }
  void stepWeeks(int weeks) { m_offset += 7 * weeks; }

  [[nodiscard]] QList<QDate> visibleDays(int count) const;
  [[nodiscard]] QList<QDate> visibleDays() const { return visibleDays(m_visibleCount); }
  [[nodiscard]] QHash<QDate, int> noteCounts(const QList<QDate> &days) const;
  [[nodiscard]] QList<Note> notesOf(QDate day) const;
  void selectDay(QDate day) const;
  void showDay(QDate day);
  [[nodiscard]] QDate dayOfNote(const Note &note) const;

  // The label of the compact date button.
  [[nodiscard]] QString compactButtonLabel() const;
  // The month label of the wide date button, and its long form for accessibility.
  [[nodiscard]] QString monthLabel(bool longNames = false) const;
  // The month the calendar opens on: its first day.
  [[nodiscard]] QDate calendarMonth() const;

private:
  Inputs m_in;
  int m_visibleCount = 0;
  int m_offset = 0;
};

// Chips that fit by the first rule: the largest of 7, 5, 3, 1 with 70 n + 50 <= width.
[[nodiscard]] int chipCountForWidth(double width);
// The next smaller chip count: 7 → 5 → 3 → 1 → 0.
[[nodiscard]] int smallerChipCount(int count);
// Width the strip needs for the given label widths (one per chip).
[[nodiscard]] double stripWidthFor(const QList<double> &labelWidths);
// Chips shown for a width, given a measure of a day's label: the first rule, then lowered
// while the labels do not fit.
[[nodiscard]] int fittingChipCount(double width, const std::function<QList<double>(int count)> &labelWidths);
// Dots under a chip.
[[nodiscard]] inline int chipDots(int noteCount) {
  return noteCount < 0 ? 0 : (noteCount > 3 ? 3 : noteCount);
}
// The accessibility hint of a chip.
[[nodiscard]] QString chipHint(bool isSelected, int noteCount);
// "day-strip-2026-6-5".
[[nodiscard]] QString dayChipKey(QDate day);

}  // namespace tuvo
