/*
 * Hosts the day strip bar and keeps it in step with the workspace. Each changed signal runs
 * rebuild, which fetches the inputs, compares them with what the bar shows, and then updates the
 * bar or makes a new one. A picked day goes the other way, through the config's onSelectDay to
 * pickDayInTabs.
 */
#include "ui/home/views/day_strip_slot.h"

#include "model/note.h"
#include "ui/days/views/day_strip_bar.h"
#include "ui/home/home_workspace.h"

#include <QHBoxLayout>

namespace tuvo {

DayStripSlot::DayStripSlot(HomeWorkspace &home, DayStripSlotServices services, QWidget *parent)
    : QWidget(parent), m_home(home), m_services(std::move(services)) {
  setObjectName(QStringLiteral("day-strip-slot"));
  auto *row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  connect(&m_home, &HomeWorkspace::changed, this, [this] { rebuild(); });
  rebuild();
}

QSize DayStripSlot::minimumSizeHint() const {
  const QSize base = QWidget::minimumSizeHint();
  const DayStripDateButton *date = m_bar ? m_bar->dateButton() : nullptr;
  // Rounded up, since a width of 100.2 cut to 100 would clip the button.
  return {date ? int(std::ceil(date->neededWidth())) : std::max(0, base.width()), base.height()};
}

void DayStripSlot::setCompact(bool compact) {
  if (compact == m_compact) return;
  m_compact = compact;
  rebuild();
}

void DayStripSlot::rebuild() {
  // Where no strip is shown the header shows the page title and leaves this slot hidden.
  const std::optional<HomeWorkspace::DayStripInputs> in = m_home.dayStripBar(m_compact);
  if (!in) return;
  const Shown shown{in->notesRevision, in->today, in->shownDay, in->compact};
  // Returning here saves the walk through the notes. The ids and placed days are not compared, so
  // a change in them reaches the bar only along with a new revision, day or form.
  if (m_bar && m_shown == shown) return;
  m_shown = shown;
  DayStripBarConfig config;
  config.today = in->today;
  config.selectedDay = in->shownDay;
  config.firstWeekday = m_services.firstWeekday;
  config.compact = in->compact;
  config.dayOf = m_services.dayOf;
  if (m_services.notes) config.notes = m_services.notes(in->noteIds);
  // A copy for the lambda below, which outlives `in`.
  const QHash<QString, QDate> placed = in->placedDays;
  config.placedDayOf = [placed](const Note &note) -> std::optional<QDate> {
    const auto it = placed.constFind(note->id);
    if (it == placed.cend()) return std::nullopt;
    return *it;
  };
  config.onSelectDay = [this](QDate day, const QList<Note> &notes) {
    QStringList ids;
    ids.reserve(notes.size());
    for (const Note &note : notes) ids.append(note->id);
    // Read before the switch rebuilds the strip under the focus.
    const bool focusInStrip = isFocusInDayStrip();
    m_home.pickDayInTabs(day, ids, focusInStrip);
  };
  // The compact form is fixed when the bar is made.
  if (m_bar && (m_bar->strip() == nullptr) != config.compact) {
    // The old bar leaves the layout at once but is deleted later, because a rebuild may be reached
    // from inside that bar's own onSelectDay.
    DayStripBar *old = std::exchange(m_bar, nullptr);
    old->hide();
    old->setParent(nullptr);
    old->deleteLater();
  }
  if (m_bar) {
    m_bar->setConfig(std::move(config));
    return;
  }
  m_bar = new DayStripBar(std::move(config), this);
  m_bar->setObjectName(QStringLiteral("day-strip-bar"));
  layout()->addWidget(m_bar);
}

}  // namespace tuvo
