/*
 * Builds a question with its buttons, shows it in a modal card and reports one answer through the
 * caller's callback. The dialog itself only emits answered; showConfirmDialog turns that into
 * closing the route, and the route's onClosed calls `done`. Two shared values link these steps:
 * the callback, which is emptied when taken, and the box's tick, which is saved before the route
 * closes.
 */
#include "ui/home/views/confirm_dialog.h"

#include "ui/home/views/home_view_helpers.h"
#include "kit/theme/interface_scale.h"
#include "kit/views/popover.h"
#include "kit/views/popover_card.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace tuvo {

namespace {

constexpr int kCardPadding = 20;
constexpr int kCardMinWidth = 280;

// Starts from the widget's own palette, so its other colours are kept, and sets both text roles,
// so that the colour holds whichever of the two the style draws with.
void setTextColour(QWidget *widget, const QColor &colour) {
  QPalette p = widget->palette();
  p.setColor(QPalette::WindowText, colour);
  p.setColor(QPalette::Text, colour);
  widget->setPalette(p);
}

}  // namespace

// `style` is a copy, so scaling its lengths in place leaves the caller's values alone. This has to
// come before the layout code below reads them.
ConfirmDialog::ConfirmDialog(const HomeConfirm &question, QWidget *parent, ConfirmDialogStyle style) : QWidget(parent) {
  // Asked each time anew: made at the window's zoom of the moment (its text through setTextSize).
  interfaceScale().scaleLengths({&style.maxBodyWidth, &style.boxGap, &style.buttonGap});
  setObjectName(QStringLiteral("confirm-dialog"));
  setAccessibleName(question.title);
  const UiTheme &ui = currentUiTheme(this);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(interfaceScale().lengthPx(12));

  auto *title = new QLabel(question.title, this);
  title->setObjectName(QStringLiteral("confirm-title"));
  title->setWordWrap(true);
  setTextSize(title, style.titleSize, false, 600);
  setTextColour(title, ui.text.toQColor());
  column->addWidget(title);

  auto *body = new QLabel(this);
  body->setObjectName(QStringLiteral("confirm-body"));
  body->setTextFormat(Qt::RichText);
  // Rich text only for the line height; the words themselves are never markup.
  body->setText(QStringLiteral("<div style=\"line-height:140%\">%1</div>").arg(question.body.toHtmlEscaped()));
  body->setWordWrap(true);
  body->setMaximumWidth(style.maxBodyWidth);
  body->setTextInteractionFlags(Qt::NoTextInteraction);
  setTextSize(body, style.bodySize);
  setTextColour(body, ui.textMuted.toQColor());
  column->addWidget(body);

  if (question.offerStopAsking) {
    column->addSpacing(style.boxGap - column->spacing());
    m_box = new QCheckBox(QStringLiteral("Don’t ask again"), this);
    m_box->setObjectName(QStringLiteral("delete-stop-asking"));
    setTextSize(m_box, style.bodySize);
    setTextColour(m_box, ui.textMuted.toQColor());
    column->addWidget(m_box);
  }

  auto *buttons = new QHBoxLayout;
  buttons->setSpacing(style.buttonGap);
  buttons->addStretch(1);
  m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
  m_cancel->setObjectName(QStringLiteral("confirm-cancel"));
  m_cancel->setProperty("buttonKind", QStringLiteral("text"));
  buttons->addWidget(m_cancel);
  m_action = new QPushButton(question.actionLabel, this);
  m_action->setObjectName(QStringLiteral("confirm-delete"));
  m_action->setProperty("buttonKind", QStringLiteral("filled"));
  m_action->setDefault(true);
  buttons->addWidget(m_action);
  column->addLayout(buttons);

  connect(m_cancel, &QPushButton::clicked, this, [this] { emit answered(false); });
  connect(m_action, &QPushButton::clicked, this, [this] { emit answered(true); });
}

bool ConfirmDialog::stopAsking() const {
  // Without the offer there is no box, and the answer is false.
  return m_box && m_box->isChecked();
}

QPointer<PopoverRoute> showConfirmDialog(QWidget *context, const HomeConfirm &question,
                                         std::function<void(bool confirmed, bool stopAsking)> done) {
  // Every way of closing reaches `done` once; only the action button answers true.
  auto finish = std::make_shared<std::function<void(bool, bool)>>(std::move(done));
  // Shared by the answer handler, which writes it, and onClosed, which reads it, so that onClosed
  // need not touch the dialog's widgets.
  auto ticked = std::make_shared<bool>(false);
  AppModalConfig modal;
  modal.routeName = QStringLiteral("confirm-delete");
  // The question is captured by value, so the builder does not depend on the caller's reference.
  modal.builder = [question, ticked](PopoverRoute &route) -> QWidget * {
    auto *dialog = new ConfirmDialog(question);
    // A weak pointer, so an answer that comes after the route is gone closes nothing.
    QPointer<PopoverRoute> weak(&route);
    auto *panel = new RoutePanel(weak);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    const int padding = kCardPadding;
    // The last argument is the default body width plus the padding on both sides, 380 + 2 × 20 =
    // 420, so it follows a change to that default.
    layout->addWidget(new PopoverCard(dialog, QMargins(padding, padding, padding, padding), kCardMinWidth, nullptr,
                                      int(ConfirmDialogStyle{}.maxBodyWidth) + 2 * padding));
    // The tick is stored before the close, because onClosed reads it.
    QObject::connect(dialog, &ConfirmDialog::answered, dialog, [weak, dialog, ticked](bool confirmed) {
      *ticked = dialog->stopAsking();
      if (PopoverRoute *open = weak.data()) open->close(QVariant(confirmed));
    });
    panel->setFocusPolicy(Qt::StrongFocus);
    return panel;
  };
  modal.onClosed = [finish, ticked](std::optional<QVariant> result) {
    // Taking the callback out before running it means that a second close, even one made from
    // inside `done`, finds nothing to run.
    const auto run = std::exchange(*finish, nullptr);
    if (!run) return;
    // Closing without a result counts as no, the same as Cancel.
    const bool confirmed = result && result->toBool();
    // A tick counts only together with the action: box ticked and then Cancel reports false,
    // false.
    run(confirmed, confirmed && *ticked);
  };
  // With no context or no route, the question is answered false here. If onClosed has already run
  // by then, the callback is empty and is not called again.
  QPointer<PopoverRoute> route = context ? showAppModal(context, std::move(modal)) : nullptr;
  if (!route) {
    if (const auto run = std::exchange(*finish, nullptr)) run(false, false);
    return nullptr;
  }
  if (QWidget *panel = route->panel()) {
    // The dialog is made inside the builder, so its button is looked up by object name; this name
    // must match the one set in the constructor.
    if (auto *button = panel->findChild<QPushButton *>(QStringLiteral("confirm-delete"))) button->setFocus();
  }
  return route;
}

}  // namespace tuvo
