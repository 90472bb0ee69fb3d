#pragma once

#include "ai/recaps/recap_actions.h"
#include "ai/recaps/recap_schedule.h"
#include "app/wiring/app_context.h"
#include "app/wiring/wiring_unit.h"
#include "model/records/tag.h"

#include <QDate>
#include <QHash>

#include <memory>

namespace tuvo {

class HomeWorkspace;
class RecapStore;
class RecapStoreLookup;
struct RecapStoryActions;

// The note days and the notes' tags as they were at a count of their changes.
struct RecapSourcesCopy {
  quint64 at = 0;
  QHash<QString, QDate> days;
  QHash<QString, QList<Tag>> tags;
};

// The recaps: the one recap store of the run, built with the root's services so that recaps
// whose notes went away while the application was closed are put right at start; the
// workspace's task list feeds it once the home is made.
class RecapsWiring final : public WiringUnit {
public:
  explicit RecapsWiring(AppContext &context);
  ~RecapsWiring() override;

  void beforeRoot() override;
  void workspaceMade(HomeBuild &home) override;
  // The notes list's recap timeline, built from the recap schedule on every list build.
  void addListServices(HomeBuild &home) override;
  void dispose() override;

  [[nodiscard]] RecapStore *store() const { return m_store.get(); }
  // The recap sheet's Watch recap: the period's story over the whole window.
  void openStory(const RecapPeriod &period);

private:
  // What the story asks of the workspace: notes, the voice player, new notes and saved files.
  [[nodiscard]] RecapStoryActions workspaceActions();

  AppContext &m_context;
  HomeWorkspace *m_workspace = nullptr;
  std::unique_ptr<RecapStore> m_store;
  std::unique_ptr<RecapStoreLookup> m_lookup;
  RecapExpansion m_expansion;
  RecapActions m_actions;
  std::shared_ptr<RecapScheduleCache> m_scheduleCache = std::make_shared<RecapScheduleCache>();
  // Changes of the tags and the note days the gatherings read: while none comes, and the
  // notes stay the same, a period's job worked out once is given again.
  quint64 m_sourceChanges = 0;
  [[nodiscard]] std::shared_ptr<const RecapSourcesCopy> sourcesCopy();
  std::shared_ptr<const RecapSourcesCopy> m_sourcesCopy;
};

}  // namespace tuvo
