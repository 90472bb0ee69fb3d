#pragma once

#include "kit/menu_placement.h"
#include "kit/views/popover.h"
#include "ui/sidebar/folder_picker.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace tuvo {

// The folder picker's panel: the search field that also names new folders, at most nine
// rows before the list scrolls, and the problem line. Names are drawn as plain text.
class FolderPicker final : public QWidget {
  Q_OBJECT

public:
  static constexpr int kWidth = 248;

  explicit FolderPicker(FolderPickerInputs inputs, QWidget *parent = nullptr);

  [[nodiscard]] FolderPickerController &controller() const { return *m_controller; }
  [[nodiscard]] QLineEdit *field() const { return m_field; }
  [[nodiscard]] QScrollArea *list() const { return m_scroll; }
  [[nodiscard]] QSize sizeHint() const override;

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void showEvent(QShowEvent *event) override;

private:
  void rebuild();

  FolderPickerController *m_controller;
  QVBoxLayout *m_layout;
  QLineEdit *m_field;
  QScrollArea *m_scroll;
  QLabel *m_problem;
  int m_scrollOffset = 0;
  bool m_followActive = false;
  bool m_rebuilding = false;  // an arrow moved the highlight: bring it into view
};

// Shows the picker in the folders popover at `geometry`. The inputs' own onPicked and
// onClose are not used: a choice closes the popover, and `done` runs once, with the choice
// ("My notes" as no folder id) or with nothing when closed without one.
QPointer<PopoverRoute> showFolderPicker(QWidget *context, const MenuGeometry &geometry, FolderPickerInputs inputs,
                                        std::function<void(std::optional<FolderChoice>)> done);

}  // namespace tuvo
