#pragma once

#include <QFrame>

class QLabel;

namespace tuvo {

// A snippet of configuration in a rounded box, in the monospaced face so commands keep their
// shape. It shows what it is given: the caller masks the token.
class SnippetBox final : public QFrame {
  Q_OBJECT

public:
  explicit SnippetBox(const QString &text, QWidget *parent = nullptr);
  void setText(const QString &text);
  [[nodiscard]] QString text() const;

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  QLabel *m_label;
  QString m_text;
};

}  // namespace tuvo
