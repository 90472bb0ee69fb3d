#pragma once

#include "app/wiring/app_context.h"
#include "app/wiring/wiring_unit.h"
#include "ui/home/store_home_ports.h"

#include <QObject>

#include <memory>

namespace tuvo {

class InvitationsController;
class JoinRequestWatcher;
class SharingNoticeRelay;
namespace session {
class SessionController;
}

// Sharing: what the workspace, the notes list, the rail and the invitations ask of the
// session's sharing controller, each answer following the controller of the moment (none
// while no account is ready).
class SharingWiring final : public QObject, public WiringUnit {
public:
  explicit SharingWiring(AppContext &context);
  ~SharingWiring() override;

  void addPorts(HomeBuild &home) override;
  // The editors' view of other people in shared notes, and what they tell of their own.
  void addEditorOptions(HomeBuild &home) override;
  void workspaceMade(HomeBuild &home) override;
  void addListServices(HomeBuild &home) override;
  void addViewServices(HomeBuild &home) override;
  // The join request watcher and the notices, for the whole run: links handed over at start
  // open once the window shows.
  void started() override;
  void dispose() override;

  // Tells of every change of the session's sharing controller, and of its coming and going.
  [[nodiscard]] Observable *changes() const;
  [[nodiscard]] InvitationsController *invitations() const;
  [[nodiscard]] JoinRequestWatcher *joinRequestWatcher() const { return m_watcher.get(); }

private:
  class Parts;
  AppContext &m_context;
  std::unique_ptr<Parts> m_parts;
  std::unique_ptr<JoinRequestWatcher> m_watcher;
  std::unique_ptr<SharingNoticeRelay> m_notices;
};

// The library's answers about notes of spaces, over the session's sharing controller.
void addSharingExtras(NoteStoreHomeLibrary::Extras &extras, session::SessionController *session);

}  // namespace tuvo
