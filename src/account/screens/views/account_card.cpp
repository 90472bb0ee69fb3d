/*
 * Builds the widgets and dialog rows that account screens share, and supplies the system's own
 * services where the environment holds no replacement. Colours are taken from the current theme
 * while a widget is being built. Parents and layouts own what is created here, so the returned
 * button pointers are for use and not for deletion.
 */
#include "account/screens/views/account_card.h"

#include "account/session/keyring_warning.h"
#include "kit/views/toast_view.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include "kit/file_save.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tuvo::accountui {

namespace {

// Labels draw their text with the `WindowText` role. Changing a copy of the widget's own palette
// leaves its other roles as they were.
void tintLabel(QWidget *widget, const QColor &colour) {
  QPalette p = widget->palette();
  p.setColor(QPalette::WindowText, colour);
  widget->setPalette(p);
}

void sizeLabel(QWidget *widget, int pixels, bool bold = false) {
  QFont font = widget->font();
  font.setPixelSize(pixels);
  if (bold) font.setWeight(QFont::DemiBold);
  widget->setFont(font);
}

}  // namespace

namespace {

// The system's save dialog over the active window, starting in the home folder.
class SystemSaveChooser final : public SaveFileChooser {
public:
  std::optional<QString> chooseSavePath(const QString &suggestedName, const QList<SaveFileType> &types) override {
    // One type with the extension "txt" becomes "Text file (*.txt)". Further extensions are added
    // inside the brackets, and further types follow after ";;", the separator Qt expects.
    QStringList filters;
    for (const SaveFileType &type : types)
      filters.append(type.label + u" (*."_s + type.extensions.join(u" *."_s) + u")"_s);
    const QString path = QFileDialog::getSaveFileName(QApplication::activeWindow(), QString(),
                                                      QDir::home().filePath(suggestedName), filters.join(u";;"_s));
    // The dialog returns an empty path when it is cancelled, which is passed on as no choice.
    return path.isEmpty() ? std::nullopt : std::optional<QString>(path);
  }
};

}  // namespace

SaveFileChooser &AccountScreenEnv::saveDialog() const {
  // Created on first use and kept until the program ends, so the returned reference stays valid
  // after the call. A replacement saver is not owned and must live as long as its user needs it.
  static SystemSaveChooser system;
  return saver ? *saver : system;
}

bool AccountScreenEnv::keyring() const {
  // An empty function object tests as false, so a set replacement is asked first and the
  // process-wide flag only without one.
  return keyringRunning ? keyringRunning() : KeyringWarning::instance().available();
}

QDateTime AccountScreenEnv::currentTime() const { return now ? now() : QDateTime::currentDateTime(); }

AccountCard::AccountCard(const QString &title, const QString &description, QWidget *parent) : QWidget(parent) {
  setObjectName(u"account-card"_s);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 8, 0, 8);
  column->setSpacing(6);
  m_title = new QLabel(title, this);
  m_title->setObjectName(u"account-card-title"_s);
  m_title->setWordWrap(true);
  sizeLabel(m_title, 18, true);
  m_description = new QLabel(description, this);
  m_description->setObjectName(u"account-card-description"_s);
  m_description->setWordWrap(true);
  sizeLabel(m_description, 13);
  tintLabel(m_description, currentUiTheme(this).textSecondary.toQColor());
  column->addWidget(m_title);
  column->addWidget(m_description);
  column->addSpacing(8);
  // Created without a parent; adding it to the column hands over ownership. Children added later
  // land here, below the description and its extra gap.
  m_body = new QVBoxLayout;
  m_body->setSpacing(10);
  column->addLayout(m_body);
}

void AccountCard::setTitle(const QString &title) { m_title->setText(title); }
void AccountCard::setDescription(const QString &description) { m_description->setText(description); }
QString AccountCard::title() const { return m_title->text(); }
QString AccountCard::description() const { return m_description->text(); }
void AccountCard::addChild(QWidget *child) { m_body->addWidget(child); }

AccountNotice::AccountNotice(const QString &text, QWidget *parent, Tone tone) : QLabel(text, parent) {
  setWordWrap(true);
  setContentsMargins(0, 4, 0, 0);
  setTextInteractionFlags(Qt::TextSelectableByMouse);
  sizeLabel(this, 12);
  const UiTheme theme = currentUiTheme(this);
  tintLabel(this, (tone == Tone::error ? theme.dangerColour() : theme.textMuted).toQColor());
  // An empty notice is hidden so that it takes no room in the layout.
  setVisible(!text.isEmpty());
}

// Visibility follows the presence of a text, not its length. The tone stays as chosen at
// construction.
void AccountNotice::setNotice(const std::optional<QString> &text) {
  setText(text.value_or(QString()));
  setVisible(text.has_value());
}

AccountTextField::AccountTextField(const QString &label, bool obscured, Keyboard keyboard, QWidget *parent)
    : QWidget(parent) {
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(3);
  m_label = new QLabel(label, this);
  sizeLabel(m_label, 12);
  tintLabel(m_label, currentUiTheme(this).textSecondary.toQColor());
  m_input = new QLineEdit(this);
  m_input->setAccessibleName(label);
  m_input->setMinimumHeight(30);
  // Ties the label to the input, so a shortcut in the label's text would move the focus there.
  m_label->setBuddy(m_input);
  switch (keyboard) {
    case Keyboard::email: m_input->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase); break;
    case Keyboard::number: m_input->setInputMethodHints(Qt::ImhDigitsOnly); break;
    case Keyboard::plain: break;
  }
  // Comes after the switch because `setInputMethodHints` replaces the whole set: the other way
  // round, the keyboard kind would wipe out the hints that mark the input as sensitive.
  setObscured(obscured);
  column->addWidget(m_label);
  column->addWidget(m_input);
  // Focus given to the whole field goes on to the input inside it.
  setFocusProxy(m_input);
  // The action is looked up at each press, so it may be set or replaced after construction; with
  // none set, Enter does nothing here.
  connect(m_input, &QLineEdit::returnPressed, this, [this] {
    if (m_submit) m_submit();
  });
}

// Changes the accessible name too, so that screen readers announce the same label that is seen.
void AccountTextField::setLabel(const QString &label) {
  m_label->setText(label);
  m_input->setAccessibleName(label);
}

QString AccountTextField::label() const { return m_label->text(); }

void AccountTextField::setObscured(bool obscured) {
  m_input->setEchoMode(obscured ? QLineEdit::Password : QLineEdit::Normal);
  if (obscured) {
    // 8226 is the decimal code of the bullet "•".
    m_input->setStyleSheet(u"lineedit-password-character: 8226;"_s);
    // Adds to the present hints, so an e-mail or number field keeps its kind of keyboard.
    m_input->setInputMethodHints(m_input->inputMethodHints() | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
  }
}

QPushButton *accountButton(const QString &text, const QString &key, bool filled, QWidget *parent) {
  auto *button = new QPushButton(text, parent);
  button->setObjectName(key);
  button->setProperty("buttonKind", filled ? u"filled"_s : u"text"_s);
  button->setMinimumHeight(32);
  return button;
}

QPushButton *accountLink(const QString &text, const QString &key, QWidget *parent) {
  auto *link = new QPushButton(text, parent);
  link->setObjectName(key);
  link->setProperty("buttonKind", u"text"_s);
  link->setFlat(true);
  link->setCursor(Qt::PointingHandCursor);
  return link;
}

AccountDialogActions addAccountDialogActions(QBoxLayout *column, const QString &dismissText, const QString &dismissKey,
                                             const QString &confirmText, const QString &confirmKey, QWidget *parent) {
  auto *row = new QHBoxLayout;
  // The stretch takes up all spare width and so pushes both buttons to the right.
  row->addStretch(1);
  const AccountDialogActions actions{accountLink(dismissText, dismissKey, parent),
                                     accountButton(confirmText, confirmKey, true, parent)};
  row->addWidget(actions.dismiss);
  row->addWidget(actions.confirm);
  column->addLayout(row);
  return actions;
}

ToastHandle startAccountToast(QWidget *context, const QString &message) {
  // The toast is tied to the window instead of the view, which may be gone before the action ends.
  // Without a context, a null window is passed on.
  return showProgressToast(context ? context->window() : nullptr, message);
}

}  // namespace tuvo::accountui
