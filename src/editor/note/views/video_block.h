#pragma once

// A video of a note at its tile: black, a glyph and a short status, the duration. The
// system's video player plays it: a click hands it the file once it is on this device.
// While another device still makes a smaller copy, the waiting tile stands in its place.

#include "attachments/attachment.h"
#include "attachments/attachment_store.h"
#include "editor/note/media_tiles.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QAbstractButton;

namespace tuvo {

template <typename T>
class ObservableValue;

struct VideoBlockConfig {
  Attachment attachment{0, {}, {}, {}, 0, std::nullopt, VideoAttachment{}};
  MediaTileSize size;
  AttachmentStore *store = nullptr;
  CachedBytesSource fetch;  // empty while nobody is signed in
  ObservableValue<std::optional<double>> *uploadProgress = nullptr;
  std::function<void()> remove;  // none in a read-only note
  // Presses go to the tile frame around the block, which drags its line or runs the tap.
  bool framed = false;
  double scale = 1;  // the note text's zoom: the block's own controls are drawn at it
};

class VideoBlock final : public QWidget {
  Q_OBJECT

public:
  explicit VideoBlock(VideoBlockConfig config, QWidget *parent = nullptr);
  ~VideoBlock() override;
  // Another hash or store starts over; anything else keeps the state.
  void setConfig(VideoBlockConfig config);

  [[nodiscard]] bool ready() const { return m_ready; }
  [[nodiscard]] bool unavailable() const { return m_unavailable; }
  [[nodiscard]] QString statusText() const;
  [[nodiscard]] QString durationText() const;
  [[nodiscard]] QAbstractButton *removeButton() const { return m_remove; }
  // Resolves the file again and hands it to the system's player; ignored unless ready.
  QCoro::Task<void> open();

protected:
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;

private:
  QCoro::Task<void> resolve();
  void refresh();
  [[nodiscard]] double scale() const;

  VideoBlockConfig m_config;
  QAbstractButton *m_remove = nullptr;
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
  quint64 m_generation = 0;
  bool m_ready = false;
  bool m_unavailable = false;
  bool m_pressed = false;
};

// In place of a video whose smaller copy another device has not made yet.
class VideoCopyWaitingTile final : public QWidget {
  Q_OBJECT

public:
  VideoCopyWaitingTile(MediaTileSize size, std::function<void()> remove, QWidget *parent = nullptr);
  void setRemove(std::function<void()> remove);
  [[nodiscard]] QAbstractButton *removeButton() const { return m_remove; }
  [[nodiscard]] static QString title();
  [[nodiscard]] static QString body();

protected:
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

private:
  MediaTileSize m_size;
  std::function<void()> m_onRemove;
  QAbstractButton *m_remove;
};

}  // namespace tuvo
