#pragma once

#include "ui/sidebar/tag_picker_controller.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace tuvo {

// The tag picker as a popover panel: a search field that also names new tags, the tags with
// their note counts and whether all, some or none of the notes carry them, and the problem.
class TagPickerList final : public QWidget {
  Q_OBJECT

public:
  static constexpr int kWidth = 248;
  static constexpr int kListMaxHeight = 248;
  static constexpr int kRowHeight = 30;

  TagPickerList(TagPickerScope scope, QStringList noteIds, std::function<void()> onClose, QWidget *parent = nullptr);
  ~TagPickerList() override;

  [[nodiscard]] TagPickerController &controller() const { return *m_controller; }
  [[nodiscard]] QLineEdit *field() const { return m_field; }
  [[nodiscard]] QSize sizeHint() const override;

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void showEvent(QShowEvent *event) override;

private:
  void rebuild();

  TagPickerController *m_controller;
  std::function<void()> m_onClose;
  QVBoxLayout *m_layout;
  QLabel *m_info;
  QLineEdit *m_field;
  QScrollArea *m_scroll;
  QWidget *m_rows = nullptr;
  QLabel *m_problem;
};

// What a TagsScope builds: the picker in a card, closed by `done`.
[[nodiscard]] QWidget *makeTagPickerPanel(const TagPickerScope &scope, const QStringList &noteIds,
                                          std::function<void()> done);

}  // namespace tuvo
