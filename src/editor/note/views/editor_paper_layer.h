#pragma once

#include "settings/settings_enums.h"

#include <QColor>
#include <QWidget>

namespace tuvo {

class UiTheme;

// The page behind the note text: the editor background and, for ruled paper, lines every
// `spacing` from `firstLine` down, moving with the scroll position.
class EditorPaperLayer final : public QWidget {
  Q_OBJECT

public:
  explicit EditorPaperLayer(QWidget *parent = nullptr);

  void setTheme(const UiTheme &theme);
  void setPaper(PaperStyle style, double spacing, double firstLine, double leftMargin);
  void setScrollOffset(double offset);
  [[nodiscard]] PaperStyle style() const { return m_style; }
  [[nodiscard]] double firstLine() const { return m_firstLine; }
  [[nodiscard]] QColor background() const { return m_background; }

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  PaperStyle m_style = PaperStyle::plain;
  double m_spacing = 24;
  double m_firstLine = 0;
  double m_leftMargin = 0;
  double m_scroll = 0;
  QColor m_background;
  QColor m_wash;
  QColor m_line;
};

}  // namespace tuvo
