#pragma once

// The pieces every account screen is made of, and what the screens take from outside: the
// keyring flag, the clock, the save dialog and the image picker, each replaceable in tests.
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QBoxLayout;
class QVBoxLayout;

namespace tuvo {

class SaveFileChooser;
class ToastHandle;

namespace accountui {

struct AccountScreenEnv {
  // Whether the system keyring runs; the process-wide keyring flag when empty.
  std::function<bool()> keyringRunning;
  std::function<QDateTime()> now;  // the system clock when empty
  // The save dialog for secret files; the system's when none.
  SaveFileChooser *saver = nullptr;
  // The picked image files' paths; throws when the chooser fails. None: the file chooser.
  std::function<QStringList(QWidget *over)> pickImage;

  [[nodiscard]] bool keyring() const;
  [[nodiscard]] SaveFileChooser &saveDialog() const;
  [[nodiscard]] QDateTime currentTime() const;
};

// The title, the muted description under it, then the children at full width.
class AccountCard final : public QWidget {
  Q_OBJECT

public:
  AccountCard(const QString &title, const QString &description, QWidget *parent = nullptr);
  void setTitle(const QString &title);
  void setDescription(const QString &description);
  [[nodiscard]] QString title() const;
  [[nodiscard]] QString description() const;
  [[nodiscard]] QVBoxLayout *body() const { return m_body; }
  void addChild(QWidget *child);

private:
  QLabel *m_title;
  QLabel *m_description;
  QVBoxLayout *m_body;
};

// A small paragraph with a little space above: hints and keyring warnings muted, errors in
// the error colour.
class AccountNotice final : public QLabel {
  Q_OBJECT

public:
  enum class Tone { muted, error };
  explicit AccountNotice(const QString &text = {}, QWidget *parent = nullptr, Tone tone = Tone::muted);
  // Shown with the text, hidden without one.
  void setNotice(const std::optional<QString> &text);
};

// A one-line field with its label above; obscured shows "•" per character. Enter runs the
// submit action while one is set.
class AccountTextField final : public QWidget {
  Q_OBJECT

public:
  enum class Keyboard { plain, email, number };
  AccountTextField(const QString &label, bool obscured, Keyboard keyboard = Keyboard::plain, QWidget *parent = nullptr);
  [[nodiscard]] QLineEdit *input() const { return m_input; }
  [[nodiscard]] QString text() const { return m_input->text(); }
  void setText(const QString &text) { m_input->setText(text); }
  void setLabel(const QString &label);
  [[nodiscard]] QString label() const;
  void setObscured(bool obscured);
  void setOnSubmit(std::function<void()> submit) { m_submit = std::move(submit); }

private:
  QLabel *m_label;
  QLineEdit *m_input;
  std::function<void()> m_submit;
};

// The filled, full-width button of a card, and the text links under it.
[[nodiscard]] QPushButton *accountButton(const QString &text, const QString &key, bool filled, QWidget *parent);
[[nodiscard]] QPushButton *accountLink(const QString &text, const QString &key, QWidget *parent);

// The closing row of an account dialog, right-aligned under `column`: the dismissing link, then
// the filled action.
struct AccountDialogActions {
  QPushButton *dismiss = nullptr;
  QPushButton *confirm = nullptr;
};
AccountDialogActions addAccountDialogActions(QBoxLayout *column, const QString &dismissText, const QString &dismissKey,
                                             const QString &confirmText, const QString &confirmKey, QWidget *parent);

// The window's toasts for an account action; the result goes to the window even when the view
// that started it is gone.
[[nodiscard]] ToastHandle startAccountToast(QWidget *context, const QString &message);

}  // namespace accountui
}  // namespace tuvo
