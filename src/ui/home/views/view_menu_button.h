#pragma once

#include "ui/home/notes_filter_menu_model.h"
#include "ui/home/view_menu_layout.h"
#include "kit/views/app_icon_button.h"

#include <QPointer>

namespace tuvo {

class NotesFilterMenu;
class PopoverRoute;
class TagFilterMenuView;

// The "View" button over the notes list and its popover: the filter menu, with the When and
// Tags submenus beside it, or in its place when the window is too narrow. The popover and
// the open submenu survive new inputs; the panels are rebuilt from them.
class ViewMenuButton final : public AppIconButton {
  Q_OBJECT

public:
  explicit ViewMenuButton(QWidget *parent = nullptr);
  ~ViewMenuButton() override;

  void setInputs(ViewMenuInputs inputs);
  [[nodiscard]] const ViewMenuInputs &inputs() const { return m_in; }

  void togglePopover();
  void closePopover();
  [[nodiscard]] bool isOpen() const;
  [[nodiscard]] double maxHeight() const { return m_maxHeight; }
  [[nodiscard]] const ViewMenuNavigation &navigation() const { return m_nav; }
  [[nodiscard]] bool submenuReplacesMenu() const { return m_replaces; }
  // The main panel (the menu, or a submenu in its place) and a submenu beside it.
  [[nodiscard]] QWidget *menuPanel() const;
  [[nodiscard]] QWidget *submenuPanel() const;
  [[nodiscard]] NotesFilterMenu *filterMenu() const;

  void toggleSubmenu(FilterSubmenu submenu);
  // The pointer's back and forward buttons; true when handled.
  bool pointerBack();
  bool pointerForward();

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void rebuildPanels();
  void fitHeight();
  void chooseShow(NotesShow show);
  void chooseWhen(NotesWhen when);
  void chooseGrouping(NotesGrouping grouping);
  void chooseMedia(std::optional<NoteMedia> kind);
  [[nodiscard]] QWidget *makeSubmenu(FilterSubmenu submenu, bool withBackRow);
  void placeMenuPanel();

  ViewMenuInputs m_in;
  QPointer<PopoverRoute> m_route;
  QPointer<QWidget> m_card;     // the main panel's card
  QPointer<QWidget> m_side;     // a submenu beside the menu
  QPointer<TagFilterMenuView> m_tagMenu;
  ViewMenuNavigation m_nav;
  bool m_replaces = false;
  QPointF m_offset;
  double m_maxHeight = QWIDGETSIZE_MAX;
};

}  // namespace tuvo
