#pragma once

// A question in the thread: a bubble at the right edge that hugs its text; and the line the
// thread ends with while an answer is on its way.
#include <QFont>
#include <QLabel>
#include <QWidget>

namespace tuvo {

class UserMessageBubble final : public QWidget {
  Q_OBJECT

public:
  explicit UserMessageBubble(const QString &text, QWidget *parent = nullptr);

  [[nodiscard]] const QString &text() const { return m_text; }
  // Where the bubble stands at the current width.
  [[nodiscard]] QRect bubbleRect() const;
  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override;
  [[nodiscard]] QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  [[nodiscard]] QRect textBox(int width) const;

  QString m_text;
  QFont m_font;
};

// "Reading your notes…"
class ReadingNotesIndicator final : public QLabel {
  Q_OBJECT

public:
  explicit ReadingNotesIndicator(QWidget *parent = nullptr);
};

}  // namespace tuvo
