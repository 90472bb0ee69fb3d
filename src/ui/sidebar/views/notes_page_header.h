#pragma once

#include "ui/kit/menu_model.h"
#include "ui/kit/views/path_breadcrumbs.h"
#include "ui/sidebar/page_header_layout.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace tuvo {

class AppIconButton;

struct NotesPageHeaderConfig {
  std::optional<PageTitle> pageTitle;
  // Shown instead of the page path (the day strip). The header becomes its parent and
  // only hides it when a later config leaves it out, so a host can hand it in again.
  QWidget *dayTitle = nullptr;
  PathOpener onPathChosen;
  bool sidebarShown = false;
  std::function<void()> onShowNotes;
  QString showNotesHint;
  std::optional<NewItemAction> newAction;
  bool hideNew = false;
  // One more view at the right end (the assistant's toggle); parented like dayTitle.
  QWidget *trailing = nullptr;
  QList<MenuAction> moreActions;  // an entry with an empty id is drawn as a separator
  // The chosen entry's id and where the menu stood; none: no "More" button.
  std::function<void(const QString &, QRectF)> onMore;
};

// The new-item button: a plus and the action's label.
class PageNewButton final : public QAbstractButton {
  Q_OBJECT

public:
  PageNewButton(const NewItemAction &action, QWidget *parent);
  [[nodiscard]] QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
};

// The toolbar at the top of a page: where the person is, "Show notes" and the new-item
// button while the sidebar is hidden, and the page's actions at the right. It is also the
// window's drag area.
class NotesPageHeader final : public QWidget {
  Q_OBJECT

public:
  explicit NotesPageHeader(NotesPageHeaderConfig config, QWidget *parent = nullptr);
  ~NotesPageHeader() override;

  void setConfig(NotesPageHeaderConfig config);
  [[nodiscard]] const NotesPageHeaderConfig &config() const { return m_config; }
  [[nodiscard]] bool newButtonShown() const;
  [[nodiscard]] PathBreadcrumbs *breadcrumbs() const { return m_path; }
  [[nodiscard]] AppIconButton *showNotesButton() const { return m_showNotes; }
  [[nodiscard]] PageNewButton *newButton() const { return m_new; }
  [[nodiscard]] AppIconButton *moreButton() const { return m_more; }
  [[nodiscard]] QWidget *titleView() const;
  [[nodiscard]] QSize sizeHint() const override;

protected:
  void resizeEvent(QResizeEvent *event) override;
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
  void rebuild();
  void layoutSlots();
  void openMore();

  NotesPageHeaderConfig m_config;
  QWidget *m_actions = nullptr;
  AppIconButton *m_showNotes = nullptr;
  PageNewButton *m_new = nullptr;
  AppIconButton *m_more = nullptr;
  PathBreadcrumbs *m_path = nullptr;
  QPointer<QWidget> m_dayTitle;
  QPointer<QWidget> m_trailing;
};

}  // namespace tuvo
