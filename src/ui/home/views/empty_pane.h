#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace tuvo {

struct EmptyPaneConfig {
  bool active = false;
  std::function<void()> onNewNote;
  // Given only while the notes list is hidden.
  std::function<void()> onShowList;
};

// A pane without a note in a split tab: an invitation to pick or drop a note.
class EmptyPane final : public QWidget {
  Q_OBJECT

public:
  explicit EmptyPane(EmptyPaneConfig config, QWidget *parent = nullptr);

  // A pane that has just become active takes the keyboard focus after the frame.
  void setConfig(EmptyPaneConfig config);
  [[nodiscard]] QWidget *focusArea() const { return m_focus; }
  [[nodiscard]] QString hintText() const;
  [[nodiscard]] QList<QPushButton *> buttons() const;

protected:
  void resizeEvent(QResizeEvent *event) override;

private:
  void build();
  void fitButtons();

  EmptyPaneConfig m_config;
  QWidget *m_focus = nullptr;
  QLabel *m_hint = nullptr;
  QWidget *m_buttons = nullptr;
};

}  // namespace tuvo
