#pragma once

// A picture of a note at its largest, on a black page over the whole window, with only a
// close button. It changes nothing; it closes by the button, Escape or a tap beside the picture.
#include "attachments/attachment.h"
#include "attachments/attachment_store.h"

#include <QHash>
#include <QImage>
#include <QPointF>
#include <QSet>
#include <QWidget>

#include <memory>
#include <optional>

class QAbstractButton;

namespace tuvo {

class StoredImageProvider;

class ImageViewer final : public QWidget {
  Q_OBJECT

public:
  enum class Load { loading, shown, failed };
  static constexpr double kTapSlop = 12.0;
  static constexpr int kCloseInset = 8;

  // `image` must be an image attachment. `transfer` fetches blobs that are only on another
  // device (none without an account).
  ImageViewer(Attachment image, AttachmentStore &store, CachedBytesSource transfer = {}, QWidget *parent = nullptr);
  ~ImageViewer() override;

  // Covers `window` with a viewer that fades in over 160 ms and takes the focus.
  static ImageViewer *open(QWidget *window, Attachment image, AttachmentStore &store, CachedBytesSource transfer = {});

  [[nodiscard]] Load loadState() const { return m_load; }
  [[nodiscard]] const QImage &picture() const { return m_picture; }
  // Where the picture is drawn: centred, fitted whole into the page.
  [[nodiscard]] QRectF pictureRect() const;
  [[nodiscard]] QAbstractButton *closeButton() const { return m_close; }

  // Pointers by id (the mouse is one of them), for touch and mouse alike.
  void pointerDown(int id, QPointF at);
  void pointerUp(int id, QPointF at);
  void pointerCancel(int id);

signals:
  // Emitted once; the viewer then deletes itself.
  void closed();

protected:
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  bool event(QEvent *event) override;

private:
  void startLoading();
  void finish();
  [[nodiscard]] bool onPictureOrButton(QPointF at) const;

  Attachment m_image;
  std::shared_ptr<const StoredImageProvider> m_provider;
  QAbstractButton *m_close = nullptr;
  QImage m_picture;
  Load m_load = Load::loading;
  QHash<int, QPointF> m_downPositions;
  QSet<int> m_activePointers;
  bool m_closing = false;
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace tuvo
