#pragma once

#include "app/wiring/app_context.h"
#include "app/wiring/wiring_unit.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

namespace tuvo {

class AppSettingsHomeSettings;
class HomeEditorsRelay;
class HomeWiring;
class JsonFileWorkspaceStorage;
class NoteStoreHomeLibrary;
class SaveIndicator;
struct HomeToast;

// The home workspace in the window: its library over the note store, its storage, the note
// editors and the view, made phase by phase with what each unit adds.
class HomeAssembly final : public QObject {
public:
  HomeAssembly(AppContext &context, std::vector<WiringUnit *> units);
  ~HomeAssembly() override;

  // Makes the home and starts it; the units' phases run in their order.
  void build();
  // The window is about to go: the workspace lets go before the units do.
  void dispose();

  [[nodiscard]] HomeWorkspace *workspace() const { return m_workspace.get(); }
  [[nodiscard]] HomeWorkspaceView *view() const { return m_view.data(); }
  [[nodiscard]] NotePaneEditors *paneEditors() const { return m_paneEditors.get(); }
  [[nodiscard]] SaveIndicator *saveIndicator() const { return m_saveIndicator.get(); }

protected:
  // The window's width decides the workspace's layout rule.
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  template <typename Phase>
  void run(Phase phase) {
    for (WiringUnit *unit : m_units) phase(*unit);
  }
  void makeLibrary(HomeBuild &home);
  void makeEditors(HomeBuild &home);
  void tellKeptAside();
  void tellDocsKeptAside();
  void showKeptAside(HomeToast toast);

  AppContext &m_context;
  std::vector<WiringUnit *> m_units;
  std::unique_ptr<NoteStoreHomeLibrary> m_library;
  std::unique_ptr<AppSettingsHomeSettings> m_settings;
  std::unique_ptr<JsonFileWorkspaceStorage> m_storage;
  std::unique_ptr<HomeEditorsRelay> m_editorsRelay;
  std::unique_ptr<SaveIndicator> m_saveIndicator;
  std::unique_ptr<NotePaneEditors> m_paneEditors;
  std::unique_ptr<HomeWorkspace> m_workspace;
  QPointer<HomeWorkspaceView> m_view;
  std::unique_ptr<HomeWiring> m_wiring;
};

}  // namespace tuvo
