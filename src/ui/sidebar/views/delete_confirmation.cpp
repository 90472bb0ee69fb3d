/*
 * Builds a modal dialog that asks before a deletion. The builder runs with the route, makes the
 * panel and its two buttons, and returns the card that holds them. The buttons reach the route
 * through a weak pointer, so a click does not touch a route that has gone.
 */
#include "ui/sidebar/views/delete_confirmation.h"

#include "kit/theme/text_style.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"
#include "kit/views/popover.h"
#include "kit/views/popover_card.h"
#include "kit/theme/views/interface_lengths.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

QLabel *dialogText(const QString &text, double size, int weight, QWidget *parent) {
  auto *label = new QLabel(text, parent);
  // Titles and bodies can carry names the user typed, so characters that look like markup are
  // shown as they are.
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setFont(fontOf(makeTextStyle(currentUiTheme().text, std::nullopt, size, weight)));
  return label;
}

}  // namespace

QPointer<PopoverRoute> showDeleteConfirmation(QWidget *context, DeleteConfirmationConfig config) {
  AppModalConfig modal;
  // Built before config is moved into the builder below, which would leave the subject
  // unspecified.
  const QString named = u"delete-"_s + config.subject;
  modal.routeName = named;
  modal.builder = [config = std::move(config), named](PopoverRoute &route) {
    QPointer<PopoverRoute> weak(&route);
    auto *panel = new RoutePanel(weak);
    panel->setObjectName(named + u"-dialog"_s);
    auto *column = new QVBoxLayout(panel);
    setScaledMargins(*column, 20, 18, 20, 16);
    setScaledSpacing(*column, 10);
    QLabel *title = dialogText(config.title, 16, 600, panel);
    title->setObjectName(named + u"-title"_s);
    column->addWidget(title);
    QLabel *body = dialogText(config.body, 13, 400, panel);
    body->setObjectName(named + u"-body"_s);
    column->addWidget(body);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(u"Cancel"_s, panel);
    cancel->setObjectName(config.subject + u"-delete-cancel"_s);
    auto *remove = new QPushButton(u"Delete"_s, panel);
    remove->setObjectName(config.subject + u"-delete-confirm"_s);
    remove->setProperty("danger", true);
    remove->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(remove);
    column->addLayout(buttons);
    QObject::connect(cancel, &QPushButton::clicked, panel, [weak] {
      if (PopoverRoute *r = weak.data()) r->close();
    });
    QObject::connect(remove, &QPushButton::clicked, panel, [weak, onDelete = config.onDelete] {
      // The deletion runs first and may itself take the route down, so the weak pointer is read
      // only after it.
      if (onDelete) onDelete();
      if (PopoverRoute *r = weak.data()) r->close();
    });
    auto *card = new PopoverCard(panel, QMargins(), 360, nullptr, 360);
    card->setObjectName(named + u"-card"_s);
    // Focus given to the card passes on to the chosen button; Cancel is the choice unless
    // focusDelete is set.
    card->setFocusProxy(config.focusDelete ? remove : cancel);
    return static_cast<QWidget *>(card);
  };
  return showAppModal(context, std::move(modal));
}

}  // namespace tuvo
