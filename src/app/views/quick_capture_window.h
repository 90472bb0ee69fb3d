#pragma once

#include <QWidget>

class QTextEdit;

namespace tuvo {

// The whole window while the notes load: a plain editor, so that what is typed in the first
// moment is kept. It fills its parent, outside the parent's layout. Everything typed lands in the capture text the app entry owns; the window
// takes no callbacks and reports nothing.
class QuickCaptureWindow final : public QWidget {
  Q_OBJECT

public:
  static constexpr int kTextPx = 16;
  static constexpr double kLineHeight = 1.55;

  // `text` outlives the window. `dark`: the platform's brightness, since the person's theme
  // is not loaded yet.
  QuickCaptureWindow(QString &text, bool dark, QWidget *parent = nullptr);

  [[nodiscard]] QTextEdit *editor() const { return m_editor; }

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  // After the next frame, while the window still exists.
  void focusEditorSoon();

  QString &m_text;
  QTextEdit *m_editor = nullptr;
};

}  // namespace tuvo
