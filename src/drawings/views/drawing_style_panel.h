#pragma once

#include <QAbstractButton>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace tuvo {

struct DrawingSwatch {
  QString name;
  std::optional<quint32> colour;  // none: the ink, the theme's text colour
};
struct DrawingWidthOption {
  QString name;
  double width;
};

[[nodiscard]] const QList<DrawingSwatch> &drawingPalette();
[[nodiscard]] const QList<DrawingWidthOption> &drawingWidths();
// "draw-color-ink", "draw-color-4291847739", …
[[nodiscard]] QString drawingSwatchKey(const std::optional<quint32> &colour);
[[nodiscard]] QString drawingWidthKey(double width);

// A round swatch target; the current one carries a ring in the accent colour.
class DrawingSwatchButton final : public QAbstractButton {
  Q_OBJECT

public:
  DrawingSwatchButton(DrawingSwatch swatch, bool current, QWidget *parent = nullptr);
  [[nodiscard]] bool isCurrent() const { return m_current; }
  [[nodiscard]] QSize sizeHint() const override { return {34, 34}; }

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  DrawingSwatch m_swatch;
  bool m_current;
};

// One option of the size control: a dot of width + 3 pixels and the name.
class DrawingWidthButton final : public QAbstractButton {
  Q_OBJECT

public:
  DrawingWidthButton(DrawingWidthOption option, bool current, QWidget *parent = nullptr);
  [[nodiscard]] bool isCurrent() const { return m_current; }
  [[nodiscard]] QSize sizeHint() const override { return {70, 30}; }

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  DrawingWidthOption m_option;
  bool m_current;
};

// The colour and size panel of the drawing toolbar.
class DrawingStylePanel final : public QWidget {
  Q_OBJECT

public:
  static constexpr int kWidth = 262;

  DrawingStylePanel(std::optional<quint32> colour, double width,
                    std::function<void(std::optional<quint32>)> onColour, std::function<void(double)> onWidth,
                    QWidget *parent = nullptr);
};

}  // namespace tuvo
