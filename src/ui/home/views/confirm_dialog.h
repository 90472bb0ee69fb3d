#pragma once

#include "ui/home/home_ports.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QCheckBox;
class QPushButton;

namespace tuvo {

class PopoverRoute;

struct ConfirmDialogStyle {
  int maxBodyWidth = 380;
  int titleSize = 16;
  int bodySize = 13;
  int boxGap = 10;
  int buttonGap = 8;
};

// The question asked before a deletion: title, body, an optional "Don’t ask again" box,
// "Cancel" and the action.
class ConfirmDialog final : public QWidget {
  Q_OBJECT

public:
  ConfirmDialog(const HomeConfirm &question, QWidget *parent = nullptr, ConfirmDialogStyle style = {});

  [[nodiscard]] QCheckBox *stopAskingBox() const { return m_box; }
  [[nodiscard]] QPushButton *actionButton() const { return m_action; }
  [[nodiscard]] QPushButton *cancelButton() const { return m_cancel; }
  [[nodiscard]] bool stopAsking() const;

signals:
  void answered(bool confirmed);

private:
  QCheckBox *m_box = nullptr;
  QPushButton *m_action = nullptr;
  QPushButton *m_cancel = nullptr;
};

// Shows the question as a modal over the window of `context`. `done` runs once: with true
// only when the action was chosen, and the box's tick. Without a window it answers false.
QPointer<PopoverRoute> showConfirmDialog(QWidget *context, const HomeConfirm &question,
                                         std::function<void(bool confirmed, bool stopAsking)> done);

}  // namespace tuvo
