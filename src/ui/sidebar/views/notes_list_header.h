#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;

namespace tuvo {

class AppIconButton;

struct NotesListHeaderConfig {
  QString title;
  int count = 0;
  QString noun = QStringLiteral("note");  // "note", "drawing" or "task"
  QString qualifier;                      // after the count in the tooltip ("open")
  std::function<void()> onBack;           // only in the view of pinned notes
  std::function<void()> onNew;
  std::function<void()> onHide;
  std::function<void()> onAsk;  // none: no assistant button
  // Labels of the bound key combinations ("Ctrl + N"); empty when unbound.
  QString newShortcut;
  QString hideShortcut;
  QString askShortcut;
};

// The strip at the top of the sidebar: what the list shows, its count on hover, and the
// buttons that ask the assistant, create an item and hide the sidebar. In the view of
// pinned notes it also leads back to all notes, by button and by Escape.
class NotesListHeader final : public QWidget {
  Q_OBJECT

public:
  static constexpr int kHeight = 52;

  explicit NotesListHeader(NotesListHeaderConfig config, QWidget *parent = nullptr);

  void setConfig(NotesListHeaderConfig config);
  [[nodiscard]] const NotesListHeaderConfig &config() const { return m_config; }
  [[nodiscard]] QLabel *titleLabel() const { return m_title; }
  [[nodiscard]] QWidget *titleBlock() const { return m_block; }
  [[nodiscard]] AppIconButton *newButton() const { return m_new; }
  [[nodiscard]] AppIconButton *hideButton() const { return m_hide; }
  [[nodiscard]] AppIconButton *askButton() const { return m_ask; }
  [[nodiscard]] AppIconButton *backButton() const { return m_back; }

protected:
  void keyPressEvent(QKeyEvent *event) override;
  void showEvent(QShowEvent *event) override;

private:
  void rebuild();

  NotesListHeaderConfig m_config;
  QWidget *m_block = nullptr;
  QLabel *m_title = nullptr;
  QLabel *m_count = nullptr;
  AppIconButton *m_back = nullptr;
  AppIconButton *m_ask = nullptr;
  AppIconButton *m_new = nullptr;
  AppIconButton *m_hide = nullptr;
  bool m_focusAsked = false;
};

}  // namespace tuvo
