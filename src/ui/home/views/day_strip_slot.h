#pragma once

#include "core/time/instant.h"

#include <QDate>
#include <QList>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

namespace tuvo {

class DayStripBar;
class HomeWorkspace;
class Note;

struct DayStripSlotServices {
  // The store's notes of these ids, leaving out those that are gone. One call per rebuild,
  // so that a store of thousands of notes is walked once.
  std::function<QList<Note>(const QStringList &ids)> notes;
  // The calendar day of a time in the chosen time zone.
  std::function<QDate(Instant)> dayOf;
  int firstWeekday = 7;  // weeks start on Sunday
};

// The day strip that the page header shows in place of its title: built from the home
// workspace's inputs and rebuilt whenever the workspace changes. A chosen day goes back to
// the workspace as day tabs.
class DayStripSlot final : public QWidget {
  Q_OBJECT

public:
  DayStripSlot(HomeWorkspace &home, DayStripSlotServices services, QWidget *parent = nullptr);

  // Null until the workspace first shows a strip.
  [[nodiscard]] DayStripBar *bar() const { return m_bar; }
  void setCompact(bool compact);
  void rebuild();
  // The header's least room for it: the month button whole, so the header gives way around
  // it before it is cut.
  [[nodiscard]] QSize minimumSizeHint() const override;

private:
  HomeWorkspace &m_home;
  DayStripSlotServices m_services;
  DayStripBar *m_bar = nullptr;  // a child; replaced when the compact form changes
  bool m_compact = false;
  // What the bar shows, so a change elsewhere in the workspace leaves it be.
  struct Shown {
    quint64 notesRevision = 0;
    QDate today;
    std::optional<QDate> day;
    bool compact = false;
    friend bool operator==(const Shown &, const Shown &) = default;
  };
  std::optional<Shown> m_shown;
};

}  // namespace tuvo
