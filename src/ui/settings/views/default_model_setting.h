#pragma once

// The "Default model" row's control: the default model's name with a chevron, opening the menu
// of the models a new chat can start with.
#include <QPointer>
#include <QWidget>

namespace tuvo {

class AssistantController;
class SettingsIconButton;
class MenuView;

class DefaultModelSetting final : public QWidget {
  Q_OBJECT
public:
  explicit DefaultModelSetting(AssistantController &controller, QWidget *parent = nullptr);

  [[nodiscard]] SettingsIconButton *button() const { return m_button; }
  // The menu of the choices 4 px under the button; nothing without choices or while hidden.
  QPointer<MenuView> openMenu();

private:
  void follow();

  QPointer<AssistantController> m_controller;
  SettingsIconButton *m_button = nullptr;
  QString m_label;
};

}  // namespace tuvo
