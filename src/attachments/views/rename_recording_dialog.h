#pragma once

// "Rename recording": one line holding the current title, all of it selected; Enter or
// "Save" give the text, "Cancel" gives nothing.
#include <QDialog>
#include <QString>

#include <functional>
#include <optional>

class QLineEdit;

namespace tuvo {

class RenameRecordingDialog final : public QDialog {
public:
  static constexpr int kMaxTitleChars = 80;

  RenameRecordingDialog(const QString &currentTitle, QWidget *parent = nullptr);
  [[nodiscard]] QLineEdit *field() const { return m_field; }

private:
  QLineEdit *m_field;
};

// Shows the dialog over `parent` and calls `done` once with what the person confirmed.
void showRenameRecordingDialog(QWidget *parent, const QString &currentTitle,
                               std::function<void(std::optional<QString>)> done);

}  // namespace tuvo
