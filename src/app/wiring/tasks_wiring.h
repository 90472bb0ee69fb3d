#pragma once

#include "app/wiring/app_context.h"
#include "app/wiring/wiring_unit.h"

#include <QObject>

#include <memory>

namespace tuvo {

class AttachmentImageBlobs;
class NoteTaskImages;

// Tasks: the task lists over the tracker, the Tasks screen's pictures and hints, and the
// comparison keys and Ctrl+Return of the Tasks screen.
class TasksWiring final : public QObject, public WiringUnit {
public:
  explicit TasksWiring(AppContext &context);
  ~TasksWiring() override;

  void addPorts(HomeBuild &home) override;
  void addViewServices(HomeBuild &home) override;

private:
  AppContext &m_context;
  // The task screens' pictures from the attachment store; they outlive the window.
  std::unique_ptr<AttachmentImageBlobs> m_imageBlobs;
  std::unique_ptr<NoteTaskImages> m_images;
};

}  // namespace tuvo
