#pragma once

#include <QWidget>

namespace tuvo {

struct TextStyle;
struct Colour;

inline constexpr double kShortcutHintFontSize = 11;
// The text style of shortcut hints; `tall` gives the 14 px line.
[[nodiscard]] TextStyle shortcutHintStyle(const Colour &colour, bool tall = false);

// One key or key text, at the window's zoom. Plain: only the text, muted, at most two lines. Otherwise the text
// in a small rounded key cap.
class KeyCapLabel final : public QWidget {
  Q_OBJECT

public:
  KeyCapLabel(QString text, bool plain, QWidget *parent = nullptr);

  [[nodiscard]] const QString &text() const { return m_text; }
  void setText(const QString &text);
  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  QString m_text;
  bool m_plain;
};

}  // namespace tuvo
