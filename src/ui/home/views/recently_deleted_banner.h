#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace tuvo {

struct RecentlyDeletedBannerStyle {
  int height = 32;
  int iconSize = 16;
  int spacing = 6;
  int textSize = 13;
};

// The bar across the top of a trashed note's pane (key "trashed-note-bar"): "In Recently
// deleted" and, only when the person may change the note, " · " and the link "Put back".
class RecentlyDeletedBanner final : public QWidget {
  Q_OBJECT

public:
  explicit RecentlyDeletedBanner(std::function<void()> onPutBack, QWidget *parent = nullptr,
                                 RecentlyDeletedBannerStyle style = {});

  // Without a callback the link and its separator go.
  void setOnPutBack(std::function<void()> onPutBack);
  [[nodiscard]] bool offersPutBack() const { return bool(m_onPutBack); }
  [[nodiscard]] QPushButton *putBackLink() const { return m_link; }
  [[nodiscard]] QString text() const;
  [[nodiscard]] QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

private:
  void elide();

  std::function<void()> m_onPutBack;
  RecentlyDeletedBannerStyle m_style;
  QLabel *m_label = nullptr;
  QLabel *m_dot = nullptr;
  QPushButton *m_link = nullptr;
};

}  // namespace tuvo
