#pragma once

#include <QWidget>

class QVariantAnimation;

namespace tuvo {

struct CompactSwitchStyle {
  int width = 30;
  int height = 18;
  int knob = 14;
  int inset = 2;
  double disabledOpacity = 0.5;
  int moveMs = 140;  // 0: no movement
};

// The small switch: a track with a knob, the theme's switched-on colours when on. It shows a
// state; the row or area around it takes the input.
class CompactSwitch final : public QWidget {
  Q_OBJECT
public:
  explicit CompactSwitch(bool value, QWidget *parent = nullptr, CompactSwitchStyle style = {});
  [[nodiscard]] bool value() const { return m_value; }
  void setValue(bool value);
  // 0 off … 1 on, moving after setValue.
  [[nodiscard]] double position() const { return m_position; }
  [[nodiscard]] const CompactSwitchStyle &style() const { return m_style; }
  [[nodiscard]] QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  bool m_value;
  double m_position;
  CompactSwitchStyle m_style;
  QVariantAnimation *m_move = nullptr;
};

}  // namespace tuvo
