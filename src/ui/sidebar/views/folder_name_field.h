#pragma once

#include "model/records/folder_refusal.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;

namespace tuvo {

// The one-line folder name field: the folder icon and the text, with a refusal under it.
// Enter submits; a refusal keeps the field, its text and the focus. Escape and a press
// anywhere outside cancel.
class FolderNameDialog final : public QWidget {
  Q_OBJECT

public:
  using Submit = std::function<std::optional<FolderRefusal>(const QString &name)>;

  FolderNameDialog(double indent, const QString &initialName, Submit onSubmit, std::function<void()> onCancel,
                   double textScale = 1.0, QWidget *parent = nullptr);
  ~FolderNameDialog() override;

  [[nodiscard]] QLineEdit *edit() const { return m_edit; }
  [[nodiscard]] std::optional<FolderRefusal> refusal() const { return m_refusal; }
  [[nodiscard]] QSize sizeHint() const override;
  // Enter's work, for the keyboard and for tests.
  void submit();

  static constexpr int kMaxTypedLength = 64;
  // The outlined box that is the field on screen, this far in from the widget's sides.
  static constexpr double kBoxInset = 2;
  [[nodiscard]] QRectF boxRect() const;

protected:
  void paintEvent(QPaintEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

private:
  void showRefusal(std::optional<FolderRefusal> refusal);
  void cancel();
  [[nodiscard]] int boxHeight() const;

  double m_indent;
  double m_textScale;
  Submit m_onSubmit;
  std::function<void()> m_onCancel;
  QLineEdit *m_edit;
  QLabel *m_message;
  std::optional<FolderRefusal> m_refusal;
  bool m_cancelled = false;
};

}  // namespace tuvo
