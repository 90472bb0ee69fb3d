#pragma once

#include <QLineEdit>

#include <functional>

namespace tuvo {

// Renames a tag in place: Enter submits, and a refused name keeps the field open and marked;
// Escape or leaving the field ends without a change.
class TagRenameField final : public QLineEdit {
  Q_OBJECT

public:
  using Submit = std::function<bool(const QString &name)>;

  TagRenameField(const QString &name, Submit submit, std::function<void()> done, QWidget *parent = nullptr);

  [[nodiscard]] bool refused() const { return m_refused; }

protected:
  void keyPressEvent(QKeyEvent *event) override;
  void focusOutEvent(QFocusEvent *event) override;

private:
  void finish();

  Submit m_submit;
  std::function<void()> m_done;
  bool m_refused = false;
  bool m_finished = false;
};

}  // namespace tuvo
