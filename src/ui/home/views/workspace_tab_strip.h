#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QScrollArea;

namespace tuvo {

class HomeLibrary;
class HomeWorkspace;
class MenuView;

struct WorkspaceTabEntry {
  QString id;  // the tab's numeric id as text
  QString label;
  bool folder = false;
  bool shared = false;
  bool active = false;
  // While a day is shown as tabs, for a tab holding just one of that day's notes: whether it
  // is pinned to the day. None: the tab cannot be pinned.
  std::optional<bool> dayPinned;
};

// The tabs of the editor workspace, in tab order; tabs whose note or folder is gone are
// left out.
[[nodiscard]] QList<WorkspaceTabEntry> workspaceTabEntries(const HomeWorkspace &home, const HomeLibrary &library);

// A row of tabs above the panes; shown while the collection "all" has two tabs or more.
class WorkspaceTabStrip final : public QWidget {
  Q_OBJECT

public:
  WorkspaceTabStrip(HomeWorkspace &home, HomeLibrary &library, QWidget *parent = nullptr);

  void rebuild();
  [[nodiscard]] const QList<WorkspaceTabEntry> &entries() const { return m_entries; }
  [[nodiscard]] static bool shownFor(const HomeWorkspace &home, int entryCount);
  // The tab's menu at a global position: "Pin tab" or "Unpin tab" for a tab of the shown
  // day, "Close tab", "Close other tabs".
  QPointer<MenuView> showTabMenu(const QString &tabId, QPoint globalPosition);
  // Never wider than nothing: the tabs scroll inside whatever width the window gives.
  [[nodiscard]] QSize minimumSizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  HomeWorkspace &m_home;
  HomeLibrary &m_library;
  void revealActiveTabLater();

  QScrollArea *m_scroller = nullptr;
  QPointer<QWidget> m_activeTab;
  QHBoxLayout *m_row = nullptr;
  QList<WorkspaceTabEntry> m_entries;
};

}  // namespace tuvo
