#pragma once

#include "kit/menu_model.h"
#include "kit/views/path_breadcrumbs.h"
#include "ui/sidebar/member_avatars.h"
#include "ui/sidebar/notes_page_header_rules.h"
#include "ui/sidebar/page_header_layout.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace tuvo {

class AppIconButton;
class MemberAvatars;
class PicturesNotLoadedNotice;
class UpdateButton;
class UpdateButtonState;

struct NotesPageHeaderConfig {
  std::optional<PageTitle> pageTitle;
  // Shown instead of the page path (the day strip). The header becomes its parent and
  // only hides it when a later config leaves it out, so a host can hand it in again.
  QWidget *dayTitle = nullptr;
  PathOpener onPathChosen;
  // Opens a note named in the path (a drawing's title), beside the active note when asked.
  PathOpener onNoteChosen;
  bool sidebarShown = false;
  std::function<void()> onShowNotes;
  QString showNotesHint;
  std::optional<NewItemAction> newAction;
  bool hideNew = false;
  // Pictures of the open note that did not load, and what pressing their notice does.
  bool picturesNoticeOn = false;
  int failedPictures = 0;
  std::function<void()> onFailedPictures;
  // The home workspace's sync status notice; parented like dayTitle.
  QWidget *syncNotice = nullptr;
  // The people in the open note now, the person's own id and the note's space members.
  QList<CoEditor> members;
  QString myUserId;
  QList<sharing::SpaceMember> spaceMembers;
  std::function<void()> onAvatars;
  UpdateButtonState *updateState = nullptr;
  // Views that stand in for the faces and the notice; parented like dayTitle.
  std::optional<QList<QWidget *>> customActions;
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
  // Only the plus, when the header has no room for the label; the label stays its name.
  void setCompact(bool compact);
  [[nodiscard]] bool compact() const { return m_compact; }

protected:
  void paintEvent(QPaintEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;

private:
  void applyScale();

  bool m_compact = false;
};

// The toolbar at the top of a page: where the person is, "Show notes" and the new-item
// button while the sidebar is hidden, and the page's actions at the right. It is also the
// window's drag area.
class NotesPageHeader final : public QWidget {
  Q_OBJECT

public:
  // Without a window the header moves and maximises the Qt window it sits in.
  explicit NotesPageHeader(NotesPageHeaderConfig config, QWidget *parent = nullptr,
                           std::shared_ptr<HeaderWindow> window = nullptr);
  ~NotesPageHeader() override;

  void setConfig(NotesPageHeaderConfig config);
  [[nodiscard]] const NotesPageHeaderConfig &config() const { return m_config; }
  [[nodiscard]] bool newButtonShown() const;
  [[nodiscard]] PathBreadcrumbs *breadcrumbs() const { return m_path; }
  [[nodiscard]] AppIconButton *showNotesButton() const { return m_showNotes; }
  [[nodiscard]] PageNewButton *newButton() const { return m_new; }
  [[nodiscard]] AppIconButton *moreButton() const { return m_more; }
  [[nodiscard]] QWidget *titleView() const;
  [[nodiscard]] QWidget *actionsView() const { return m_actions; }
  [[nodiscard]] MemberAvatars *avatars() const { return m_avatars; }
  [[nodiscard]] UpdateButton *updateButton() const { return m_update; }
  [[nodiscard]] PicturesNotLoadedNotice *picturesNotice() const { return m_pictures; }
  // The notice the header shows now.
  [[nodiscard]] HeaderNotice shownNotice() const { return m_notice; }
  [[nodiscard]] QSize sizeHint() const override;

protected:
  void resizeEvent(QResizeEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
  void rebuild();
  void layoutSlots();
  void openMore();
  void placeWidthDependent(double decisionWidth);

  NotesPageHeaderConfig m_config;
  QWidget *m_actions = nullptr;
  AppIconButton *m_showNotes = nullptr;
  PageNewButton *m_new = nullptr;
  AppIconButton *m_more = nullptr;
  PathBreadcrumbs *m_path = nullptr;
  QPointer<QWidget> m_dayTitle;
  QPointer<QWidget> m_trailing;
  QPointer<QWidget> m_syncNotice;
  QList<QPointer<QWidget>> m_custom;
  MemberAvatars *m_avatars = nullptr;
  UpdateButton *m_update = nullptr;
  PicturesNotLoadedNotice *m_pictures = nullptr;
  HeaderNotice m_notice = HeaderNotice::none;
  std::shared_ptr<HeaderWindow> m_window;
};

}  // namespace tuvo
