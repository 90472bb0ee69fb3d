/*
 * Gives the home its day tabs, today's date and the day strip by filling in hooks on the shared
 * HomeBuild. The two ports are objects owned here and handed over as raw pointers, so this wiring
 * has to outlive the home that uses them. The list and strip hooks keep references into the
 * application context and ask its stores at the time of the call.
 */
#include "app/wiring/days_wiring.h"

#include "app/views/app_entry.h"
#include "core/time/clock.h"
#include "model/note_store.h"
#include "model/records/note_day_store.h"
#include "settings/app_settings.h"
#include "ui/home/store_home_ports.h"
#include "ui/home/views/day_strip_slot.h"
#include "editor/note/views/note_day_scope.h"

#include <QSet>

namespace tuvo {

// Today in the chosen time zone, for the day tabs.
class SettingsCalendar final : public HomeCalendar {
public:
  SettingsCalendar(const AppSettings &settings, const Scheduler &scheduler) : m_settings(settings), m_scheduler(scheduler) {}
  [[nodiscard]] qint64 today() const override {
    // Days are counted from 1 January 1970 as day 0: 2 January 1970 gives 1, and 31 December 1969
    // gives -1.
    return QDate(1970, 1, 1).daysTo(m_settings.dayOf(m_scheduler.clock().now()));
  }

private:
  const AppSettings &m_settings;
  const Scheduler &m_scheduler;
};

DaysWiring::DaysWiring(AppContext &context) : m_context(context) {}

DaysWiring::~DaysWiring() = default;

void DaysWiring::addPorts(HomeBuild &home) {
  m_days = std::make_unique<StoreHomeDays>(m_context.noteDays, m_context.dayTabs);
  m_calendar = std::make_unique<SettingsCalendar>(m_context.settings, m_context.scheduler);
  home.ports.days = m_days.get();
  home.ports.calendar = m_calendar.get();
}

void DaysWiring::addListServices(HomeBuild &home) {
  home.list.noteDay = [&days = m_context.noteDays](const QString &noteId) { return days.dayFor(noteId); };
}

void DaysWiring::addViewServices(HomeBuild &home) {
  home.view.makeDayStrip = [&c = m_context, workspace = home.workspace](QWidget *parent) -> QWidget * {
    DayStripSlotServices strip;
    strip.notes = [&notes = c.notes](const QStringList &ids) {
      const QSet<QString> wanted(ids.cbegin(), ids.cend());
      QList<Note> out;
      out.reserve(ids.size());
      // The result follows the store's order, not that of the ids; an id that is not live is left
      // out, and a repeated id adds no second note.
      for (const Note &note : notes.live()) {
        if (wanted.contains(note->id)) out.append(note);
      }
      return out;
    };
    strip.dayOf = [&settings = c.settings](Instant at) { return settings.dayOf(at); };
    return new DayStripSlot(*workspace, std::move(strip), parent);
  };
}

void DaysWiring::viewMade(HomeBuild &home) { NoteDayScope::install(*home.homeView, m_context.noteDays); }

}  // namespace tuvo
