#pragma once

// One image of a note at its tile: the picture (or the notice that it is not here), the
// upload badge over it, a linked image's download badge, the remove button and the handle
// that resizes a single image.

#include "attachments/attachment_store.h"
#include "editor/note/media_tiles.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QAbstractButton;

namespace tuvo {

template <typename T>
class ObservableValue;
class SpinnerClock;

// Over a picture while it is prepared or uploaded.
class ImageUploadBadge final : public QWidget {
  Q_OBJECT

public:
  explicit ImageUploadBadge(QWidget *parent = nullptr);
  void setState(bool preparing, std::optional<double> progress);
  // The note's zoom, which its pill is drawn at.
  void setScale(double scale);
  [[nodiscard]] QString text() const { return uploadBadgeText(m_preparing, m_progress); }
  // Whether its ring turns at this moment.
  [[nodiscard]] bool spinning() const;

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  bool m_preparing = false;
  std::optional<double> m_progress;
  double m_scale = 1;
  SpinnerClock *m_spin;
};

// In place of a picture whose bytes are not on this device.
class MissingFileNotice final : public QWidget {
  Q_OBJECT

public:
  explicit MissingFileNotice(bool compact, QWidget *parent = nullptr);
  [[nodiscard]] bool compact() const { return m_compact; }
  // The note's zoom, which its glyph and line are drawn at.
  void setScale(double scale);
  [[nodiscard]] QString text() const;

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  bool m_compact;
  double m_scale = 1;
};

// In place of a linked image while it is fetched or after the fetch failed.
class AttachmentDownloadBadge final : public QWidget {
  Q_OBJECT

public:
  AttachmentDownloadBadge(QString address, bool fetching, double radius, bool compact, std::function<void()> retry,
                          QWidget *parent = nullptr);
  [[nodiscard]] QString text() const;
  [[nodiscard]] bool fetching() const { return m_fetching; }
  // The note's zoom, which its glyph, line, gaps and buttons are drawn at, and the tile's corner
  // radius at it.
  void setScale(double scale, double radius);
  [[nodiscard]] QAbstractButton *retryButton() const { return m_retry; }
  [[nodiscard]] QAbstractButton *openButton() const { return m_open; }

protected:
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

private:
  void sizeButtons();

  QString m_address;
  bool m_fetching;
  double m_radius;
  bool m_compact;
  double m_scale = 1;
  QAbstractButton *m_retry = nullptr;
  QAbstractButton *m_open = nullptr;
};

struct ImageBlockConfig {
  Attachment attachment{0, {}, {}, {}, 0, std::nullopt, ImageAttachment{}};
  MediaTileSize size;  // the tile, without its gaps
  double scale = 1;    // the note text's zoom: the block's own controls are drawn at it
  AttachmentStore *store = nullptr;
  CachedBytesSource transfer;
  double availableWidth = 0;
  bool resizable = false;
  bool selected = false;
  ObservableValue<std::optional<double>> *uploadProgress = nullptr;
  std::function<void(const QImage &shown)> open;
  std::function<void()> select;
  std::function<void()> copy;
  std::function<void(double)> setWidthFactor;  // none when read-only
  std::function<void()> commitWidth;
  std::function<void()> remove;
  std::function<void()> retryFetch;
  std::function<void()> moveUp;
  std::function<void()> moveDown;
};

class ImageBlock final : public QWidget {
  Q_OBJECT

public:
  enum class Load { loading, shown, missing };

  explicit ImageBlock(ImageBlockConfig config, QWidget *parent = nullptr);
  ~ImageBlock() override;
  // A rebuild: a new hash or size loads the picture again; the old one shows meanwhile.
  void setConfig(ImageBlockConfig config);
  // The attachment's character moved: only the names that carry its place change.
  void moveTo(qsizetype offset);
  [[nodiscard]] const ImageBlockConfig &config() const { return m_config; }

  [[nodiscard]] Load loadState() const { return m_load; }
  // Loads the picture again (its bytes may be had now); the notice shows until it arrives.
  void reload();
  [[nodiscard]] const QImage &picture() const { return m_picture; }
  [[nodiscard]] bool showsThumbnail() const;
  [[nodiscard]] double cornerRadius() const { return imageCornerRadius(m_config.size.inGrid) * m_config.scale; }
  [[nodiscard]] std::optional<double> blurSigma() const;
  [[nodiscard]] bool uploadBadgeShown() const;
  [[nodiscard]] std::optional<double> shownProgress() const;
  [[nodiscard]] bool handleShown() const;
  [[nodiscard]] QAbstractButton *removeButton() const { return m_remove; }
  [[nodiscard]] QWidget *widthHandle() const { return m_handle; }
  [[nodiscard]] ImageUploadBadge *uploadBadge() const { return m_badge; }
  [[nodiscard]] QWidget *notice() const { return m_notice; }
  // The primary click: select, then open.
  void tap();
  // The secondary click: select, then the menu one frame later if still shown.
  void requestMenu(QPoint globalPosition);

  // The width handle's drag, in the handle's horizontal movement.
  void handlePressed();
  void handleMoved(double dx);
  void handleReleased();

signals:
  void loaded();

protected:
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void enterEvent(QEnterEvent *event) override;
  void leaveEvent(QEvent *event) override;
  void contextMenuEvent(QContextMenuEvent *event) override;

private:
  void startLoading();
  void refreshChrome();
  void applyPlaceNames();
  void progressChanged();

  ImageBlockConfig m_config;
  QImage m_picture;
  QImage m_blurred;
  double m_blurredSigma = 0;
  Load m_load = Load::loading;
  QString m_loadedFor;
  bool m_hovered = false;
  bool m_dragging = false;
  std::optional<double> m_progress;
  ImageUploadBadge *m_badge = nullptr;
  QWidget *m_notice = nullptr;
  AttachmentDownloadBadge *m_download = nullptr;
  QAbstractButton *m_remove = nullptr;
  QWidget *m_handle = nullptr;
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
  quint64 m_generation = 0;
};

}  // namespace tuvo
