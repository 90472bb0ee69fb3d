#pragma once

#include <QStaticText>
#include <QWidget>

#include <functional>

namespace tuvo {

class UiTheme;

// The bar over a fenced code block's opening line: its language word and a "Copy" control.
class CodeBlockHeaderBar final : public QWidget {
  Q_OBJECT

public:
  CodeBlockHeaderBar(double insetX, QString language, std::function<void()> copy, const UiTheme &theme,
                     QWidget *parent = nullptr);

  [[nodiscard]] const QString &language() const { return m_language; }
  // The horizontal inset of the language word and the copy control, which scale with the line.
  void setInset(double insetX);
  [[nodiscard]] double inset() const { return m_inset; }
  // The note's zoom, read off the fence line: the word, the glyph and "Copy" are drawn at it.
  void setScale(double scale);
  [[nodiscard]] double scale() const { return m_scale; }
  [[nodiscard]] QWidget *copyControl() const { return m_copy; }

protected:
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

private:
  double m_inset;
  double m_scale = 1;
  QString m_language;
  QColor m_muted;
  QWidget *m_copy = nullptr;
  QStaticText m_label;
  double m_labelWidth = -1;
};

}  // namespace tuvo
