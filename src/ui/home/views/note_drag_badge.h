#pragma once

#include <QWidget>

namespace tuvo {

struct NoteDragBadgeStyle {
  int maxWidth = 220;
  int padding = 8;
  int glyphSize = 14;
  int gap = 6;
  int textSize = 12;
  int radius = 8;
  int stackOffset = 4;
};

// The card under the pointer while notes are dragged; a stack of two when several go.
class NoteDragBadge final : public QWidget {
  Q_OBJECT

public:
  NoteDragBadge(QString label, int count, NoteDragBadgeStyle style = {}, QWidget *parent = nullptr);

  // The label for one note, "N notes" for several.
  [[nodiscard]] static QString badgeText(const QString &label, int count);
  [[nodiscard]] QString text() const { return badgeText(m_label, m_count); }
  [[nodiscard]] bool isStacked() const { return m_count != 1; }
  [[nodiscard]] QSize sizeHint() const override;
  // The badge as the drag's pixmap.
  [[nodiscard]] QPixmap render();

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  [[nodiscard]] QFont textFont() const;
  [[nodiscard]] QRect textRect(const QRect &card) const;

  QString m_label;
  int m_count = 1;
  NoteDragBadgeStyle m_style;
};

}  // namespace tuvo
