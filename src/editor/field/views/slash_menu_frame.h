#pragma once

// The slash menu's card over the window: placed by the caret, eased in, closed by a press
// anywhere outside it (the press still reaches what lies below). It never takes the focus
// from the note unless the menu has its own search field.

#include <QPointer>
#include <QWidget>

class QGraphicsEffect;
class QVariantAnimation;

namespace tuvo {

class OverlayTapRegion;
class SlashCommandMenu;
class SlashCommandPanel;

class SlashMenuFrame final : public QWidget {
  Q_OBJECT

public:
  static constexpr int kMargin = 6;

  // A child of `window`, following `menu` while it shows.
  SlashMenuFrame(SlashCommandMenu &menu, QWidget *window);
  ~SlashMenuFrame() override;

  [[nodiscard]] SlashCommandPanel *panel() const { return m_panel; }
  // Rebuilds from the model, places the card and, after the frame, scrolls to the highlight.
  void sync();

protected:
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;

private:
  void place();

  SlashCommandMenu &m_menu;
  SlashCommandPanel *m_panel = nullptr;
  OverlayTapRegion *m_tap = nullptr;
  QVariantAnimation *m_entrance = nullptr;
  QGraphicsEffect *m_entranceEffect = nullptr;
  bool m_searchFocused = false;
};

}  // namespace tuvo
