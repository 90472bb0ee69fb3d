#pragma once

#include "app/wiring/app_context.h"
#include "app/wiring/wiring_unit.h"
#include "ui/sidebar/views/folder_actions_view.h"

namespace tuvo {

// Folders: the tree in the notes list with its actions, the folder pages and their cards,
// the folder picker of the dialogs, and the location over a note.
class FoldersWiring final : public WiringUnit {
public:
  explicit FoldersWiring(AppContext &context);

  void addPorts(HomeBuild &home) override;
  void addEditorOptions(HomeBuild &home) override;
  void addListServices(HomeBuild &home) override;
  void addViewServices(HomeBuild &home) override;

private:
  // Runs a folder action on `node` over the view, with the notes that may be filed.
  void runAction(const QString &actionId, const MenuGeometry &anchor, const FolderNode &node) const;

  AppContext &m_context;
  FolderActionServices m_actions;
};

}  // namespace tuvo
