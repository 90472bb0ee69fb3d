#pragma once

// The pieces of the invite composer: the role picker, the chips of chosen addresses, a
// suggested contact's row, a scope option, the e-mail field and the dialog head's More button.
// Stateless: the dialog holds the state and hands in what a press does.
#include "sharing/known_people.h"
#include "sharing/sharing_records.h"

#include <QAbstractButton>
#include <QStringList>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;

namespace tuvo {

class AppIconButton;

// Two segments, "Can edit" and "Can view", the current one marked; without an action both
// are disabled and the current stays marked.
class RolePicker final : public QWidget {
  Q_OBJECT

public:
  RolePicker(sharing::SpaceRole role, std::function<void(sharing::SpaceRole)> onChanged, QWidget *parent = nullptr);
  [[nodiscard]] sharing::SpaceRole role() const { return m_role; }

private:
  sharing::SpaceRole m_role;
};

// A radio row: a ring, with a centre dot when selected, and the label.
class ShareScopeOption final : public QAbstractButton {
  Q_OBJECT

public:
  ShareScopeOption(const QString &label, bool selected, QWidget *parent = nullptr);
  [[nodiscard]] bool isSelected() const { return isChecked(); }
  [[nodiscard]] QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;
  void nextCheckState() override {}  // the dialog says what is selected
};

// The chosen addresses as chips that wrap onto more rows; without an action the × does nothing.
class ShareEmailChips final : public QWidget {
  Q_OBJECT

public:
  ShareEmailChips(const QStringList &addresses, std::function<void(const QString &)> onRemove,
                  QWidget *parent = nullptr);
};

// A known person offered under the field: face, name over address. Takes no focus, so the
// field keeps it.
class ContactSuggestionRow final : public QAbstractButton {
  Q_OBJECT

public:
  ContactSuggestionRow(const sharing::KnownPerson &contact, QWidget *parent = nullptr);
  [[nodiscard]] QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

private:
  void cutTexts();
  sharing::KnownPerson m_contact;
  QLabel *m_name;
  QLabel *m_email;
};

// A filled field with a leading mail glyph, bordered only while it has the focus.
class ShareEmailField final : public QWidget {
  Q_OBJECT

public:
  explicit ShareEmailField(const QString &hint, QWidget *parent = nullptr);
  [[nodiscard]] QLineEdit *lineEdit() const { return m_edit; }
  [[nodiscard]] bool showsFocusBorder() const;

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void paintEvent(QPaintEvent *event) override;

private:
  QLineEdit *m_edit;
};

// The dialog head's "More": vertical dots in a 28 px box.
[[nodiscard]] AppIconButton *makeShareMoreButton(std::function<void()> onPressed, QWidget *parent);

}  // namespace tuvo
