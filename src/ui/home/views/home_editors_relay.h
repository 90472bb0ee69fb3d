#pragma once

#include "ui/home/home_ports.h"

#include <QPointer>

#include <functional>

namespace tuvo {

class PanesArea;

// The editors port of the home workspace, made before the window exists (the workspace
// takes its ports when it is built) and pointed at the panes area once that is on screen.
// Until then, and after the area is gone, every call does nothing.
class HomeEditorsRelay final : public HomeEditors {
public:
  void setTarget(PanesArea *area);
  // Files dropped or picked for a note go to whoever attaches them (the editor wiring).
  std::function<void(const QString &noteId, const QStringList &paths)> onInsertFiles;
  std::function<void()> onShowNoteView;

  void activate(const QString &noteId) override;
  void releaseFocus(const QString &noteId) override;
  void readyToType(const QString &noteId) override;
  void insertFiles(const QString &noteId, const QStringList &paths) override;
  void showNoteView() override;

private:
  QPointer<PanesArea> m_area;
};

}  // namespace tuvo
