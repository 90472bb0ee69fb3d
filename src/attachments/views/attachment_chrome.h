#pragma once

#include "attachments/transfer_status.h"

#include <QImage>
#include <QPointer>
#include <QRect>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class QGraphicsOpacityEffect;
class QTimer;

namespace tuvo {

// The second line of a file tile: size and transfer state, one line, cut with an ellipsis.
class TransferStatusRow final : public QWidget {
  Q_OBJECT

public:
  explicit TransferStatusRow(TransferStatus status, QWidget *parent = nullptr);
  void setStatus(const TransferStatus &status);
  // The tile's upload progress changed (none: waiting).
  void setProgress(std::optional<double> progress);
  [[nodiscard]] QString text() const { return m_status.text(); }
  [[nodiscard]] QString shownText() const;
  [[nodiscard]] QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  TransferStatus m_status;
};

// The hint over the note while files hover above it.
class FileDropHintCard final : public QWidget {
  Q_OBJECT

public:
  explicit FileDropHintCard(QWidget *parent = nullptr);

protected:
  void paintEvent(QPaintEvent *event) override;
};

// Makes the editor's body a drop region for files from the desktop. Disabled (a read-only
// note), it takes no drops and shows no hint.
class FileDropTarget final : public QWidget {
  Q_OBJECT

public:
  using OnFiles = std::function<void(const QList<QUrl> &files)>;

  FileDropTarget(QWidget *child, OnFiles onFiles, bool enabled, QWidget *parent = nullptr);
  void setEnabledTarget(bool enabled);
  [[nodiscard]] bool hovering() const { return m_hovering; }
  [[nodiscard]] FileDropHintCard *hintCard() const { return m_hint; }
  [[nodiscard]] QWidget *child() const { return m_child; }

protected:
  void dragEnterEvent(QDragEnterEvent *event) override;
  void dragMoveEvent(QDragMoveEvent *event) override;
  void dragLeaveEvent(QDragLeaveEvent *event) override;
  void dropEvent(QDropEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

private:
  void setHovering(bool hovering);

  QWidget *m_child;
  FileDropHintCard *m_hint;
  OnFiles m_onFiles;
  bool m_enabled;
  bool m_hovering = false;
};

struct MediaMenuRequest {
  bool byMouse = false;
  std::function<void(QPoint)> fallbackMenu;
  QImage picture;  // the tile at the device pixel ratio
  int pointer = 0;
  QPoint position;  // global
  QRect rect;       // global
  std::function<void()> onClosed;
};

struct MediaMenuActions {
  std::function<void(const MediaMenuRequest &)> open;
  std::function<void()> moveUp;    // none at the top
  std::function<void()> moveDown;  // none at the end
};

// Gives an attachment tile its context menu: a right click (with the note's media actions)
// or a long press opens it; with media actions the tile is lifted while the menu shows.
class MediaContextTarget final : public QWidget {
  Q_OBJECT

public:
  static constexpr int kLongPressMs = 500;

  MediaContextTarget(QWidget *child, std::optional<MediaMenuActions> actions,
                     std::function<void(QPoint)> fallbackMenu, QWidget *parent = nullptr);

  [[nodiscard]] bool lifted() const { return m_lifted; }
  [[nodiscard]] std::optional<int> lastPointer() const { return m_lastPointer; }
  // The current press turned into a long press: a tap under it must not count.
  [[nodiscard]] bool longPressFired() const { return m_longPressFired; }
  [[nodiscard]] QWidget *child() const { return m_child; }
  void requestMenu(QPoint globalPosition, bool byMouse);

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

private:
  void setLifted(bool lifted);

  QWidget *m_child;
  std::optional<MediaMenuActions> m_actions;
  std::function<void(QPoint)> m_fallbackMenu;
  QGraphicsOpacityEffect *m_opacity;
  QTimer *m_longPress;
  QPoint m_pressGlobal;
  std::optional<int> m_lastPointer;
  bool m_lifted = false;
  bool m_longPressFired = false;
};

// Every pointer that goes down gets a number no earlier pointer had.
[[nodiscard]] int nextPointerNumber();

}  // namespace tuvo
