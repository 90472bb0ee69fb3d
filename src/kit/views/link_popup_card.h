#pragma once

#include <QPointer>
#include <QRectF>
#include <QWidget>
#include <chrono>
#include <functional>

#include "kit/popover_placement.h"

class QLabel;
class QPushButton;

namespace tuvo {

class AppIconButton;
class EntranceAnimation;

struct LinkPopupConfig {
  QRectF anchor;  // the link's rectangle in global coordinates
  QString url;
  std::function<void()> onOpen;
  std::function<void()> onCopy;
  std::function<void()> onDismiss;
};

// The small card above a link: its address, "Open link" and a copy button. A press anywhere
// outside the card hides it and still reaches what lies below.
class LinkPopupCard final : public QWidget {
  Q_OBJECT

public:
  static constexpr std::chrono::milliseconds kEntrance{120};

  LinkPopupCard(LinkPopupConfig config, QWidget *window);

  void setAnchor(const QRectF &globalAnchor);
  [[nodiscard]] QLabel *urlLabel() const { return m_url; }
  [[nodiscard]] QPushButton *openButton() const { return m_open; }
  [[nodiscard]] AppIconButton *copyButton() const { return m_copy; }
  [[nodiscard]] QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void place();
  void elideUrl();

  LinkPopupConfig m_config;
  QLabel *m_url;
  QPushButton *m_open;
  AppIconButton *m_copy;
  EntranceAnimation *m_entrance;
};

// Shows the popup over the window of `context`; null without one. The caller hides the
// previous popup first and deletes this one on dismiss.
QPointer<LinkPopupCard> showLinkPopup(QWidget *context, LinkPopupConfig config);

}  // namespace tuvo
