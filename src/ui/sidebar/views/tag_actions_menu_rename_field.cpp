/*
 * Edits a tag's name in a line edit and reports back through two callbacks. Enter passes the text
 * to m_submit, whose result decides between ending and staying open with a danger-coloured border
 * that the next edit clears. Escape and focus loss end without submitting. These endings all go
 * through finish(), so m_done runs at most once.
 */
#include "ui/sidebar/views/tag_actions_menu_rename_field.h"

#include "model/records/tag.h"
#include "ui/theme/ui_theme.h"
#include "ui/theme/views/toolkit_style.h"

#include <QKeyEvent>
#include <QPointer>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace tuvo {

TagRenameField::TagRenameField(const QString &name, Submit submit, std::function<void()> done, QWidget *parent)
    : QLineEdit(name, parent), m_submit(std::move(submit)), m_done(std::move(done)) {
  setObjectName(u"tag-name-field"_s);
  setAccessibleName(u"Tag name"_s);
  // Counted in UTF-16 units, of which a code point takes at most two, so a full-length name of
  // two-unit characters still fits.
  setMaxLength(2 * int(Tag::kMaxNameCodePoints));
  selectAll();
  connect(this, &QLineEdit::textEdited, this, [this] {
    if (!m_refused) return;
    m_refused = false;
    setStyleSheet(QString());
  });
  QTimer::singleShot(0, this, [self = QPointer<TagRenameField>(this)] {
    if (TagRenameField *field = self.data()) field->setFocus(Qt::OtherFocusReason);
  });
}

void TagRenameField::finish() {
  if (m_finished) return;
  // Set before the callback: if m_done hides the field, the focus loss leads back here and must
  // not run it twice.
  m_finished = true;
  if (m_done) m_done();
}

void TagRenameField::keyPressEvent(QKeyEvent *event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    if (m_submit && m_submit(text())) {
      finish();
    } else {
      m_refused = true;
      setStyleSheet(u"QLineEdit { border: 1px solid %1; }"_s.arg(currentUiTheme(this).dangerColour().toQColor().name()));
    }
    event->accept();
    return;
  }
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    finish();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void TagRenameField::focusOutEvent(QFocusEvent *event) {
  QLineEdit::focusOutEvent(event);
  // A press elsewhere ends the rename; a popup taking the keys for a moment does not.
  if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason) finish();
}

}  // namespace tuvo
