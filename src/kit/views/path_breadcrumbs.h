#pragma once

#include "kit/views/page_title.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace tuvo {

class GlyphIcon;
class MenuView;

// Opens a folder's page; `newTab` when Control was held or the middle button pressed.
using PathOpener = std::function<void(const QString &folderId, bool newTab)>;

// Lengths and text sizes before the window's zoom.
struct PathBreadcrumbsStyle {
  int height = 28;
  int titleSize = 14;
  int titleWeight = 600;
  int partSize = 14;
  int partWeight = 400;
  int iconSize = 16;
  int chevronSize = 12;
  int foldPadding = 6;
  int foldRadius = 6;
  int foldDrop = 2;  // how much lower the fold sits in the line form
};

struct PathBreadcrumbsConfig {
  PageTitle title;
  PathForm form = PathForm::full;
  PathOpener onOpen;  // none: nothing is clickable and the fold cannot open
  // Opens a note named by a part, beside the active one when asked; none: such parts are text.
  PathOpener onOpenNote = {};
};

// One level of the path: a folder link or plain text, cut with an ellipsis.
class PathCrumb final : public QAbstractButton {
  Q_OBJECT

public:
  PathCrumb(const PathItem &item, const QString &pathKey, PathOpener opener, QFont font, QColor colour,
            QWidget *parent);

  [[nodiscard]] const QString &name() const { return m_name; }
  [[nodiscard]] bool isLink() const { return bool(m_opener); }
  // Whether the name had to be cut at the current width.
  [[nodiscard]] bool isElided() const;
  [[nodiscard]] QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  bool hitButton(const QPoint &pos) const override;

private:
  QString m_name;
  QString m_placeId;
  PathOpener m_opener;
  QColor m_colour;
};

// The "…" of folded parts.
class PathFoldButton final : public QAbstractButton {
  Q_OBJECT

public:
  PathFoldButton(const PathBreadcrumbsStyle &style, QFont font, QWidget *parent);
  void setMenuOpen(bool open);
  [[nodiscard]] bool isMenuOpen() const { return m_menuOpen; }
  [[nodiscard]] QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  PathBreadcrumbsStyle m_style;
  bool m_menuOpen = false;
};

// The page's icon and title and the chain of folders to it, each folder opening its page.
// Too long a chain folds its middle into "…"; a row that does not fit or had to cut a
// name carries the whole path as its tooltip. It is built again at a new zoom.
class PathBreadcrumbs final : public QWidget {
  Q_OBJECT

public:
  explicit PathBreadcrumbs(PathBreadcrumbsConfig config, QWidget *parent = nullptr, PathBreadcrumbsStyle style = {});

  void setConfig(PathBreadcrumbsConfig config);
  void setForm(PathForm form);
  [[nodiscard]] const PathBreadcrumbsConfig &config() const { return m_config; }
  [[nodiscard]] const PathRowPlan &plan() const { return m_plan; }
  // Nothing, the row, or the row with the path's tooltip, at the current width.
  [[nodiscard]] PathRowPlan::Show shown() const { return m_shown; }
  [[nodiscard]] QList<PathCrumb *> crumbs() const;
  [[nodiscard]] PathFoldButton *foldButton() const { return m_fold; }
  [[nodiscard]] GlyphIcon *icon() const { return m_icon; }
  [[nodiscard]] bool foldMenuOpen() const { return m_fold && m_fold->isMenuOpen(); }
  [[nodiscard]] MenuView *foldMenu() const;
  void openFoldMenu();

  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override;

protected:
  void resizeEvent(QResizeEvent *event) override;
  void changeEvent(QEvent *event) override;

private:
  void rebuild();
  // Once, after the events in hand.
  void queueRebuild();
  void layoutRow();
  [[nodiscard]] QFont styleFont(bool title) const;

  PathBreadcrumbsConfig m_config;
  PathBreadcrumbsStyle m_style;
  PathRowPlan m_plan;
  PathRowPlan::Show m_shown = PathRowPlan::Show::row;
  QList<QWidget *> m_items;  // in plan order
  QList<double> m_natural;   // each item's width before any shrinking
  GlyphIcon *m_icon = nullptr;
  PathFoldButton *m_fold = nullptr;
  QPointer<MenuView> m_menu;
  bool m_rebuildQueued = false;
};

}  // namespace tuvo
