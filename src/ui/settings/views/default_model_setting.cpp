/*
 * Keeps one menu button in step with the controller's default model and hands a menu pick back to
 * the controller. Every change notice runs follow(), which swaps the button when its label
 * differs; openMenu() builds the menu anew from the choices of that moment. The pick does not
 * touch the button itself: that stays the work of follow().
 */
#include "ui/settings/views/default_model_setting.h"

#include "ai/assistant/assistant_controller.h"
#include "kit/icon_set.h"
#include "kit/views/menu_view.h"
#include "ui/settings/views/settings_rows.h"

#include <QHBoxLayout>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

// Names a menu row and is computed again when the result comes back, so both sides must build it
// the same way.
QString choiceKey(const ModelOption &option) {
  return u"tuvo-default-"_s + tuvoModelKindName(option.kind) + u'-' + option.id;
}

}  // namespace

DefaultModelSetting::DefaultModelSetting(AssistantController &controller, QWidget *parent)
    : QWidget(parent), m_controller(&controller) {
  auto *line = new QHBoxLayout(this);
  line->setContentsMargins(0, 0, 0, 0);
  follow();
  connect(&controller, &Observable::changed, this, &DefaultModelSetting::follow);
}

void DefaultModelSetting::follow() {
  AssistantController *controller = m_controller.data();
  if (!controller) return;
  const QString label = modelLabel(controller->defaultOption());
  // The notice can come for other changes too; with an unchanged label the present button stays,
  // along with its focus.
  if (m_button && label == m_label) return;
  m_label = label;
  // Later: the press that changed the default may still be on its way out of the old button.
  if (m_button) {
    m_button->hide();
    m_button->deleteLater();
  }
  m_button = new SettingsIconButton(u"tuvo-default-model-menu"_s, label, nullptr, nullptr, true, this);
  connect(m_button, &QAbstractButton::clicked, this, [this] { (void)openMenu(); });
  layout()->addWidget(m_button);
}

QPointer<MenuView> DefaultModelSetting::openMenu() {
  AssistantController *controller = m_controller.data();
  if (!controller || !m_button || !m_button->isVisible()) return nullptr;
  const QList<ModelOption> choices = controller->defaultModelChoices();
  if (choices.isEmpty()) return nullptr;
  const ModelOption current = controller->defaultOption();
  ContextMenuConfig config;
  config.globalPosition = m_button->mapToGlobal(QPoint(0, m_button->height() + 4));
  for (const ModelOption &option : choices) {
    MenuEntry entry;
    entry.key = choiceKey(option);
    entry.action.id = entry.key;
    entry.action.label = modelLabel(option);
    entry.action.icon = modelKindIcon(option.kind);
    if (option.sameAs(current)) entry.action.checked = true;
    config.entries.append(entry);
  }
  // The result may come after the controller is gone, hence the weak pointer. The list is captured
  // as well, so the id is matched against the choices the menu showed.
  QPointer<AssistantController> live(controller);
  config.onResult = [live, choices](std::optional<QString> id) {
    AssistantController *c = live.data();
    if (!c || !id) return;
    for (const ModelOption &option : choices) {
      if (choiceKey(option) == *id) {
        c->setDefaultModel(option);
        return;
      }
    }
  };
  return showContextMenu(this, std::move(config));
}

}  // namespace tuvo
