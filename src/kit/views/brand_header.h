#pragma once

#include <QImage>
#include <QWidget>

namespace tuvo {

// The application's logo, fitted into a square without cropping and decoded at the size it is
// drawn (the side times the display's pixel ratio, rounded up).
class BrandLogo final : public QWidget {
  Q_OBJECT

public:
  static constexpr QStringView kAsset = u":/assets/branding/tuvo_notes_logo.png";
  explicit BrandLogo(int px = 48, QWidget *parent = nullptr);
  [[nodiscard]] QSize sizeHint() const override { return size(); }
  // The decoded picture, decoded when first asked for (a logo made and replaced before any
  // frame costs nothing); null when the asset could not be read.
  [[nodiscard]] const QImage &image() const {
    decode();
    return m_image;
  }

protected:
  void paintEvent(QPaintEvent *event) override;
  void changeEvent(QEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

private:
  void decode() const;

  mutable qreal m_decodedRatio = 0;
  mutable QImage m_image;
};

// The logo and "Tuvo Notes" in one row, as narrow as its content; one element named
// "Tuvo Notes" for assistive technology.
class BrandHeader final : public QWidget {
  Q_OBJECT

public:
  explicit BrandHeader(int logoSize = 48, int titleSize = 32, int gap = 12, QWidget *parent = nullptr);
};

}  // namespace tuvo
