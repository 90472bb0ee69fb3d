#pragma once

// The mascot of the assistant's empty view, and the peeking mascot's image shared by the peeks.
#include "ai/views/anchor_avoiding_box.h"

#include <QImage>

namespace tuvo {

// "assets/mascot/tuvo_cursor_peek.webp", read once; null (and logged) when unreadable.
[[nodiscard]] const QImage &loadCaretPeekMascot();

// The image in a box of the given size, fitted to its width and aligned to its top centre.
class MascotImage final : public QWidget {
  Q_OBJECT

public:
  MascotImage(QImage image, QSize box, QWidget *parent = nullptr);
  [[nodiscard]] bool hasImage() const { return !m_image.isNull(); }

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  QImage m_image;
};

// Holds the panel's anchor key (the open model picker, or none); made without a child, the
// mascot's image becomes its child. A new key reaches the same box and repaints it.
class MascotPeek final : public AnchorAvoidingBox {
  Q_OBJECT

public:
  explicit MascotPeek(QWidget *anchor = nullptr, QWidget *parent = nullptr);
};

}  // namespace tuvo
