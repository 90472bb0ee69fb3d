#pragma once

// The card of one file attachment in a note: name, size and transfer state; a click opens
// the file in the system (or saves a copy of a program), a right click offers the file's menu.

#include "attachments/attachment.h"
#include "attachments/file_handoff.h"
#include "attachments/transfer_status.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QAbstractButton;

namespace tuvo {

class TransferStatusRow;
template <typename T>
class ObservableValue;

struct FileBlockConfig {
  Attachment attachment{0, {}, {}, {}, 0, std::nullopt, FileAttachment{}};
  // The handoff as it stands when an attempt begins; its fetch is there only while a person
  // is signed in.
  std::function<FileHandoff()> handoff;
  // Given only while the file waits for its first upload.
  ObservableValue<std::optional<double>> *uploadProgress = nullptr;
  std::function<void()> remove;  // none in a read-only note
  // Presses go to the tile frame around the block, which drags its line or runs the tap.
  bool framed = false;
  double scale = 1;  // the note text's zoom: the card is laid out at it
  std::function<void()> moveUp;
  std::function<void()> moveDown;
};

class FileBlock final : public QWidget {
  Q_OBJECT

public:
  // Before the note's zoom.
  static constexpr int kBodyHeight = 48;
  static constexpr int kBottomGap = 8;

  explicit FileBlock(FileBlockConfig config, QWidget *parent = nullptr);
  ~FileBlock() override;
  void setConfig(FileBlockConfig config);
  [[nodiscard]] const FileBlockConfig &config() const { return m_config; }

  [[nodiscard]] bool openable() const;
  [[nodiscard]] bool busy() const { return m_busy; }
  [[nodiscard]] bool notDownloaded() const { return m_notDownloaded; }
  [[nodiscard]] QString name() const;
  [[nodiscard]] QString sizeLine() const;
  [[nodiscard]] QString tooltipText() const;
  // "Open " or "Save a copy of " with the name.
  [[nodiscard]] QString actionHint() const;
  [[nodiscard]] QList<FileMenuEntry> menuEntries() const;
  [[nodiscard]] QAbstractButton *removeButton() const { return m_remove; }
  [[nodiscard]] TransferStatusRow *statusRow() const { return m_status; }

  // The click on the card: opens, or saves a copy when the file must not run; nothing while busy.
  QCoro::Task<void> primaryAction();
  // Opening (or saving when `save`) with the block's busy and not-downloaded state.
  QCoro::Task<void> openOrSave(bool save);
  // A menu entry's id, as the menu runs it.
  void choose(const QString &id);

  [[nodiscard]] QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void enterEvent(QEnterEvent *event) override;
  void leaveEvent(QEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void contextMenuEvent(QContextMenuEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;

private:
  void refresh();
  [[nodiscard]] TransferStatus transferStatus() const;
  [[nodiscard]] QRectF bodyRect() const;
  // A length of the card at the note's zoom.
  [[nodiscard]] int px(double length) const;

  FileBlockConfig m_config;
  TransferStatusRow *m_status;
  QAbstractButton *m_remove = nullptr;
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
  bool m_hovered = false;
  bool m_busy = false;
  bool m_notDownloaded = false;
  bool m_pressed = false;
};

}  // namespace tuvo
