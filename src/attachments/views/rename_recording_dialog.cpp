/*
 * Asks for a recording title in a dialog and hands the answer to a callback. Save, Enter and
 * Cancel become QDialog's accept or reject, and its finished signal then reads the field. The text
 * is passed on as typed, so trimming it and comparing it with the old title are left to the
 * caller.
 */
#include "attachments/views/rename_recording_dialog.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tuvo {

RenameRecordingDialog::RenameRecordingDialog(const QString &currentTitle, QWidget *parent)
    : QDialog(parent), m_field(new QLineEdit(this)) {
  setWindowTitle(u"Rename recording"_s);
  setObjectName(u"rename-recording"_s);
  m_field->setObjectName(u"rename-recording-field"_s);
  m_field->setMaxLength(kMaxTitleChars);
  m_field->setText(currentTitle.left(kMaxTitleChars));
  if (!m_field->text().isEmpty()) m_field->selectAll();
  auto *buttons = new QDialogButtonBox(this);
  QPushButton *cancel = buttons->addButton(u"Cancel"_s, QDialogButtonBox::RejectRole);
  QPushButton *save = buttons->addButton(u"Save"_s, QDialogButtonBox::AcceptRole);
  cancel->setObjectName(u"rename-recording-cancel"_s);
  save->setObjectName(u"rename-recording-save"_s);
  save->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(m_field, &QLineEdit::returnPressed, this, &QDialog::accept);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(m_field);
  layout->addWidget(buttons);
  m_field->setFocus();
}

void showRenameRecordingDialog(QWidget *parent, const QString &currentTitle,
                               std::function<void(std::optional<QString>)> done) {
  auto *dialog = new RenameRecordingDialog(currentTitle, parent);
  // The deletion is deferred, so the field can still be read while finished is being handled.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // The dialog is also the context object, so the connection and the callback stored in it end
  // with the dialog.
  QObject::connect(dialog, &QDialog::finished, dialog, [dialog, done = std::move(done)](int result) {
    done(result == QDialog::Accepted ? std::optional<QString>(dialog->field()->text()) : std::nullopt);
  });
  // Returns at once; the answer comes later through the callback.
  dialog->open();
}

}  // namespace tuvo
