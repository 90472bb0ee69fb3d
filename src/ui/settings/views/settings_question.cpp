/*
 * Builds a modal question panel from a SettingsQuestion and reports the outcome through one
 * callback. A pressed button closes the route with its integer wrapped in a QVariant; the close
 * handler turns that back into an optional int and hands it to onAnswer. Buttons and dismissal
 * thus end on the same path, and no button calls onAnswer itself.
 */
#include "ui/settings/views/settings_question.h"

#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"
#include "kit/views/popover.h"
#include "kit/theme/views/interface_lengths.h"
#include "ui/settings/views/settings_font.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tuvo {

namespace {

QLabel *questionLabel(const QString &text, double px, const Colour &colour, QWidget *parent, int weight = 400) {
  auto *label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  setSettingsFont(*label, px, weight);
  label->setWordWrap(true);
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, colour.toQColor());
  label->setPalette(pal);
  return label;
}

}  // namespace

QPointer<PopoverRoute> showSettingsQuestion(QWidget *context, SettingsQuestion question,
                                            std::function<void(std::optional<int>)> onAnswer) {
  AppModalConfig config;
  // The builder holds its own copy of the question, so it does not depend on the caller's
  // arguments still being alive when it runs.
  config.builder = [question](PopoverRoute &route) -> QWidget * {
    auto *panel = new QWidget;
    panel->setObjectName(question.key);
    panel->setAutoFillBackground(true);
    const UiTheme &t = currentUiTheme(panel);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, t.card.toQColor());
    panel->setPalette(pal);
    auto *column = new QVBoxLayout(panel);
    setScaledMargins(*column, 22, 20, 22, 16);
    setScaledSpacing(*column, 10);
    column->addWidget(questionLabel(question.title, 17, t.titleText, panel, 600));
    QLabel *text = questionLabel(question.text, question.textPx, question.mutedText ? t.textMuted : t.text, panel);
    text->setObjectName(question.key + QStringLiteral("-text"));
    column->addWidget(text);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // The click handlers hold a QPointer, so a click that comes after the route is gone does
    // nothing instead of reaching a dead object.
    QPointer<PopoverRoute> handle(&route);
    for (const SettingsQuestionButton &b : question.buttons) {
      auto *button = new QPushButton(b.label, panel);
      button->setObjectName(b.key);
      button->setProperty("buttonKind", b.filled ? QStringLiteral("filled") : QStringLiteral("text"));
      QObject::connect(button, &QPushButton::clicked, panel, [handle, answer = b.answer] {
        if (PopoverRoute *r = handle.data()) r->close(QVariant(answer));
      });
      buttons->addWidget(button);
    }
    column->addLayout(buttons);
    // Wrapped labels make the height depend on the width, so it is asked for at question.width. A
    // result of zero or less means there is no such height, and the size hint's is taken.
    panel->resize(question.width, panel->heightForWidth(question.width) > 0 ? panel->heightForWidth(question.width)
                                                                            : panel->sizeHint().height());
    return panel;
  };
  config.onClosed = [onAnswer = std::move(onAnswer)](std::optional<QVariant> answer) {
    if (!onAnswer) return;
    // A dismissal brings no value; that and a value that cannot become an int both count as no
    // answer.
    if (!answer || !answer->canConvert<int>())
      onAnswer(std::nullopt);
    else
      onAnswer(answer->toInt());
  };
  return showAppModal(context, std::move(config));
}

}  // namespace tuvo
