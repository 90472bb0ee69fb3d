#pragma once

#include "calc/notes/calc_line_outcome.h"

#include <QColor>
#include <QWidget>

#include <functional>

#include <memory>

class QVariantAnimation;

namespace tuvo {

class UiTheme;

enum class ResultChipLook { pill };

// One line's calculation result at the end of the line: a pill that grows under the pointer
// to show more of a long result, explains itself in a tooltip and copies on click.
class CalcResultChip final : public QWidget {
  Q_OBJECT

public:
  // Lengths before the window's zoom, which the chip follows.
  static constexpr double kHoverGrowth = 340;
  static constexpr int kCopiedMs = 900;
  static constexpr double kPaddingX = 10;
  // Geist 13 px, line height 16, tabular figures, at `zoom`.
  [[nodiscard]] static QFont chipFont(double zoom = 1);

  explicit CalcResultChip(QWidget *parent = nullptr);
  ~CalcResultChip() override;

  void setResult(const CalcLineResult &result, double maxWidth, ResultChipLook look, const UiTheme &theme);
  [[nodiscard]] const CalcLineResult &result() const { return m_result; }
  // The box's width at rest: the text's room, limited to the maximum width.
  [[nodiscard]] double restingWidth() const;
  [[nodiscard]] double fullHeight() const;
  [[nodiscard]] bool hovered() const { return m_hovered; }
  [[nodiscard]] bool copied() const { return m_copied; }
  // Places the box with its right end at `right`, centred on `centreY` (parent coordinates),
  // no taller than `maxHeight` so that the pills of neighbouring lines stay apart.
  void placeAt(double right, double centreY, double maxHeight);

  void copy();
  // Puts text on the clipboard and tells whether it is there; the system clipboard, read
  // back, when none is set.
  void setClipboardWriter(std::function<bool(const QString &)> writer) { m_clipboardWriter = std::move(writer); }

  [[nodiscard]] QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;
  void enterEvent(QEnterEvent *event) override;
  void leaveEvent(QEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;

private:
  [[nodiscard]] double naturalWidth() const;
  [[nodiscard]] double targetWidth() const;
  void animateWidth();
  void clearCopied(int generation);
  void applyGeometry();

  CalcLineResult m_result;
  double m_maxWidth = 0;
  QColor m_text;
  QColor m_fill;
  QFont m_font;
  double m_zoom = 1;
  bool m_hovered = false;
  bool m_copied = false;
  int m_copyGeneration = 0;
  double m_width = 0;
  double m_right = 0;
  double m_centreY = 0;
  double m_height = 0;
  QVariantAnimation *m_animation;
  std::function<bool(const QString &)> m_clipboardWriter;
};

// The faint line between a line's text and its result; takes no pointer input.
class ResultLeader final : public QWidget {
public:
  explicit ResultLeader(QWidget *parent = nullptr);
  void setColour(const QColor &colour);

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  QColor m_colour;
};

}  // namespace tuvo
