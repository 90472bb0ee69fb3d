#pragma once

#include "kit/icon_glyph.h"

#include <QAbstractButton>
#include <QColor>

#include <functional>

namespace tuvo {

// A compact toolbar button of a glyph and a short label, outlined or filled in one colour.
class HeaderPillButton : public QAbstractButton {
  Q_OBJECT

public:
  enum class Fill { outlined, filled };
  HeaderPillButton(IconGlyph glyph, const QString &label, Fill fill, QWidget *parent = nullptr);

  void setLabel(const QString &label);
  // None: the colour follows the theme's accent.
  void setColour(std::function<QColor()> colour) { m_colour = std::move(colour); }
  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

protected:
  void paintEvent(QPaintEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;

private:
  IconGlyph m_glyph;
  Fill m_fill;
  std::function<QColor()> m_colour;
};

// The header's notice about pictures of the open note that did not load; pressing it is the
// host's: it brings the first of them into view.
class PicturesNotLoadedNotice final : public HeaderPillButton {
  Q_OBJECT

public:
  PicturesNotLoadedNotice(int count, std::function<void()> onPress, QWidget *parent = nullptr);
  void setCount(int count);
  void setOnPress(std::function<void()> onPress) { m_onPress = std::move(onPress); }

private:
  std::function<void()> m_onPress;
};

[[nodiscard]] QColor headerWarningColour(const QWidget *context);

}  // namespace tuvo
