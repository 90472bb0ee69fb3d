#pragma once

#include "core/observable.h"
#include "core/time/scheduler.h"

#include <QFuture>
#include <QPromise>
#include <QString>

#include <array>
#include <memory>
#include <optional>

namespace tuvo {

// The panel's native side, here a frameless tool window of this process.
class PanelHost {
public:
  virtual ~PanelHost() = default;
  [[nodiscard]] virtual bool isSupported() = 0;
  // The identifier of the panel's view, or none when it could not be opened.
  [[nodiscard]] virtual std::optional<int> show(double height, bool key) = 0;
  [[nodiscard]] virtual bool hasView(int viewId) = 0;
  virtual void reveal() = 0;
  virtual void hide() = 0;
  virtual void resize(double height) = 0;
};

enum class PanelMiss { noFrame, noView, notRevealed };

// "veverized/menubar_panel": opens, reveals, sizes and hides the menu-bar panel; three
// reveals in a row that fail disable it for the run.
class MenuBarPanelChannel : public Observable {
  Q_OBJECT

public:
  static constexpr double kMaxHeight = 600;

  MenuBarPanelChannel(PanelHost &host, Scheduler &scheduler, QObject *parent = nullptr);

  [[nodiscard]] bool isSupported();
  QFuture<bool> show();
  void hide();
  void toggle();
  void resize(double height);
  // From the native side.
  void dismissed();
  void viewsChanged();
  void frameDrawn();

  [[nodiscard]] bool isShown() const { return m_shown; }
  [[nodiscard]] double height() const { return m_height; }
  [[nodiscard]] int failures() const { return m_failures; }
  [[nodiscard]] PanelMiss miss() const { return m_miss; }
  [[nodiscard]] int showCount() const { return m_showCount; }

  // The panel's two drafts (0: Notes, 1: Tasks): they outlive the content of one showing.
  [[nodiscard]] const QString &text(int which) const { return m_texts.at(std::size_t(which)); }
  void setText(int which, const QString &text) { m_texts.at(std::size_t(which)) = text; }
  // The note the Tasks tab adds to, as the person picked it.
  [[nodiscard]] const std::optional<QString> &taskNoteId() const { return m_taskNoteId; }
  void setTaskNoteId(std::optional<QString> id) { m_taskNoteId = std::move(id); }

private:
  void revealStep();
  void finishReveal(bool ok);

  PanelHost &m_host;
  Scheduler &m_scheduler;
  std::optional<bool> m_supported;
  std::optional<int> m_viewId;
  bool m_shown = false;
  bool m_sized = false;
  double m_height = 420.0;
  int m_showCount = 0;
  int m_failures = 0;
  int m_framesWaited = 0;
  PanelMiss m_miss = PanelMiss::noView;
  std::array<QString, 2> m_texts;
  std::optional<QString> m_taskNoteId;
  std::shared_ptr<QPromise<bool>> m_revealing;
  TimerHandle m_limit;
};

}  // namespace tuvo
