#pragma once

#include "ui/home/note_tab_layout.h"
#include "kit/menu_model.h"

#include <QFrame>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QToolButton;

namespace tuvo {

class MenuView;


// One shown tab: glyph, title cut at its measured width, close button.
class NoteTabView final : public QWidget {
  Q_OBJECT

public:
  struct Inputs {
    NoteTabItem item;
    double shownWidth = 0;
    bool titleCut = false;
    bool active = false;
    std::function<void()> onSelect;
    std::function<void()> onClose;
    std::function<void()> onCloseOthers;
    std::optional<QString> closeHint;
    std::function<void()> onTogglePin;  // empty: the tab cannot be pinned
  };

  NoteTabView(Inputs inputs, QWidget *parent);

  [[nodiscard]] const Inputs &inputs() const { return m_in; }
  [[nodiscard]] QToolButton *closeButton() const { return m_close; }
  // Primary on the active or hovered tab, secondary otherwise.
  [[nodiscard]] QColor titleColour() const;
  // The tab's menu: "Pin tab" or "Unpin tab" when it can be pinned, "Close tab", "Close other tabs".
  [[nodiscard]] static QList<MenuAction> menuActions(const Inputs &inputs);
  QPointer<MenuView> showTabMenu(QPoint globalPosition);
  // What assistive technology may do with a tab: press (select), "Pin tab" or "Unpin tab"
  // when it can be pinned, "Close tab".
  [[nodiscard]] static QStringList accessibleActions(const Inputs &inputs);
  static void runAccessibleAction(const Inputs &inputs, const QString &name);
  [[nodiscard]] QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void contextMenuEvent(QContextMenuEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void enterEvent(QEnterEvent *event) override;
  void leaveEvent(QEvent *event) override;

private:
  Inputs m_in;
  QToolButton *m_close = nullptr;
  bool m_hovered = false;
  bool m_pressed = false;
};

// The list of tabs that did not fit: one row each with its own close button, then
// "Close other tabs". Its result: "open:<id>", "close:<id>", "others" or nothing.
class MoreTabsList final : public QFrame {
  Q_OBJECT

public:
  MoreTabsList(const QList<NoteTabItem> &hidden, bool closeOthersEnabled, QWidget *parent);
  void finish(std::optional<QString> result);

signals:
  void finished(std::optional<QString> result);

protected:
  void hideEvent(QHideEvent *event) override;

private:
  bool m_done = false;
};

// The row of open tabs above the panes. It owns no data: the workspace hands it new inputs
// on every change, and it chooses the shown tabs again at every resize.
class NoteTabStrip final : public QWidget {
  Q_OBJECT

public:
  explicit NoteTabStrip(QWidget *parent = nullptr);

  void setInputs(NoteTabStripInputs inputs);
  // Text widths for the tab titles and the "more" label; the toolkit's by default.
  void setMeasurers(NoteTabMeasure title, NoteTabMeasure more);
  [[nodiscard]] const NoteTabStripInputs &inputs() const { return m_in; }
  [[nodiscard]] const NoteTabLayout &layoutChoice() const { return m_layout; }
  [[nodiscard]] QList<NoteTabView *> tabViews() const;
  [[nodiscard]] QWidget *moreButton() const;
  [[nodiscard]] QWidget *newTabButton() const;
  // Opens the "more" list below its button; none while nothing is hidden.
  QPointer<MoreTabsList> openMoreList();
  [[nodiscard]] QSize minimumSizeHint() const override;
  [[nodiscard]] QSize sizeHint() const override;

protected:
  void resizeEvent(QResizeEvent *event) override;
  void paintEvent(QPaintEvent *event) override;

private:
  void relayout();
  void clearChildren();

  NoteTabStripInputs m_in;
  NoteTabMeasure m_measureTitle;
  NoteTabMeasure m_measureMore;
  NoteTabLayout m_layout;
  QList<QPointer<NoteTabView>> m_tabs;
  QPointer<QWidget> m_more;
  QPointer<QWidget> m_new;
  double m_laidOutWidth = -1;
};

}  // namespace tuvo
