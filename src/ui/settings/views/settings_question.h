#pragma once

// A small modal question of the settings page: a title, a text and its buttons, each giving
// its own answer.
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace tuvo {

class PopoverRoute;

struct SettingsQuestionButton {
  QString label;
  QString key;
  bool filled = false;
  int answer = 0;
};

struct SettingsQuestion {
  QString key;  // the dialog's object name
  QString title;
  QString text;
  double textPx = 13;
  bool mutedText = false;
  int width = 360;
  QList<SettingsQuestionButton> buttons;  // left to right
};

// Over the window of `context`; `onAnswer` gets the pressed button's answer, none when the
// dialog was dismissed.
QPointer<PopoverRoute> showSettingsQuestion(QWidget *context, SettingsQuestion question,
                                            std::function<void(std::optional<int>)> onAnswer);

}  // namespace tuvo
