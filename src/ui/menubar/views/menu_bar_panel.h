#pragma once

#include "ui/menubar/menu_bar_panel_state.h"

#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QScrollArea;
class QVBoxLayout;

namespace tuvo {

class PanelTabSwitcher;

// The menu-bar panel's content for one showing: the tab switcher, the capture field, the
// outcome line, the chosen tab's list and the footer. It reports its height to the channel
// after every layout, so the window fits its content.
class MenuBarPanel final : public QWidget {
  Q_OBJECT

public:
  static constexpr int kRowHeight = 32;

  explicit MenuBarPanel(MenuBarPanelInputs inputs, QWidget *parent = nullptr);

  [[nodiscard]] MenuBarPanelState &state() { return *m_state; }
  [[nodiscard]] QPlainTextEdit *field() const { return m_field; }
  [[nodiscard]] QSize sizeHint() const override;

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void paintEvent(QPaintEvent *event) override;

private:
  void rebuild();
  void rebuildOutcome();
  void rebuildList();
  void buildNotes(QVBoxLayout *list);
  void buildTasks(QVBoxLayout *list);
  void applyFocus();
  void syncPicker();
  void fillPicker();
  void fitField();
  void reportHeight();

  MenuBarPanelInputs m_inputs;
  MenuBarPanelState *m_state = nullptr;
  PanelTabSwitcher *m_tabs = nullptr;
  QWidget *m_captureBox = nullptr;
  QPlainTextEdit *m_field = nullptr;
  QAbstractButton *m_chip = nullptr;
  QAbstractButton *m_mic = nullptr;
  QWidget *m_recordingBar = nullptr;
  QLabel *m_recordingTime = nullptr;
  QLabel *m_recordingSilent = nullptr;
  QPointer<QWidget> m_picker;
  QLineEdit *m_pickerFind = nullptr;
  QWidget *m_pickerRows = nullptr;
  QWidget *m_outcome = nullptr;
  QScrollArea *m_scroll = nullptr;
  QPointer<QWidget> m_list;
  bool m_rebuildQueued = false;
  bool m_wasRecording = false;
};

}  // namespace tuvo
