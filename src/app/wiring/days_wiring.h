#pragma once

#include "app/wiring/app_context.h"
#include "app/wiring/wiring_unit.h"

#include <memory>

namespace tuvo {

class StoreHomeDays;
class SettingsCalendar;

// Days and day tabs: the notes' days and the saved day tabs, today in the chosen time zone,
// the day strip over the notes page and the day store handed to the views.
class DaysWiring final : public WiringUnit {
public:
  explicit DaysWiring(AppContext &context);
  ~DaysWiring() override;

  void addPorts(HomeBuild &home) override;
  void addListServices(HomeBuild &home) override;
  void addViewServices(HomeBuild &home) override;
  void viewMade(HomeBuild &home) override;

private:
  AppContext &m_context;
  std::unique_ptr<StoreHomeDays> m_days;
  std::unique_ptr<SettingsCalendar> m_calendar;
};

}  // namespace tuvo
