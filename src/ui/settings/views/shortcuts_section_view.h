#pragma once

#include "ui/settings/settings_item.h"
#include "ui/settings/shortcuts_section.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <functional>

class QLineEdit;
class QVBoxLayout;

namespace tuvo {

class SettingsSectionHost;

// What the section needs of the page: its shortcuts, the shell's hotkeys (none without a
// shell), the system shortcut's command, and where toasts go.
struct ShortcutsSectionContext {
  ShortcutSettings *shortcuts = nullptr;
  ShortcutHotkeys *hotkeys = nullptr;
  QString systemCommand;
  QWidget *toastContext = nullptr;
};

// The rows of the section as the search index reads them: every listed action (or, on
// Wayland, the system shortcut row in place of the "From anywhere" group).
[[nodiscard]] QList<SettingsItemGroup> shortcutsIndexGroups(const ShortcutsSectionContext &context);

// Applies changes as the section does: system-wide hotkeys first with a progress toast, the
// refusal kept as the section's error. True when everything was stored.
bool applyShortcutsWithProgress(const ShortcutsSectionContext &context, ShortcutSectionState &state,
                                const ShortcutChanges &changes);

// The key cap of one action's recorder. While recording it takes every key first.
class ShortcutKeyButton final : public QAbstractButton {
  Q_OBJECT
public:
  ShortcutKeyButton(ShortcutAction action, const QString &label, bool recording,
                    std::function<bool(QKeyEvent *)> onKey, QWidget *parent = nullptr);
  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] bool recording() const { return m_recording; }

protected:
  bool event(QEvent *event) override;
  void paintEvent(QPaintEvent *event) override;

private:
  bool m_recording;
  std::function<bool(QKeyEvent *)> m_onKey;
};

// The Shortcuts section: the search bar, the groups of rows with their recorders, the
// no-match line and the error line. Its state lives with the page, so a rebuilt page
// comes back with the search text and the open recorder.
class ShortcutsSectionView final : public QWidget {
  Q_OBJECT
public:
  ShortcutsSectionView(ShortcutsSectionContext context, ShortcutSectionState &state, QWidget *parent = nullptr);

  [[nodiscard]] QLineEdit *filterField() const { return m_filter; }
  // Applies changes through the section's flow: system-wide hotkeys first, with progress.
  bool apply(const ShortcutChanges &changes);

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void refresh();
  [[nodiscard]] QList<SettingsItemGroup> shownGroups();
  [[nodiscard]] SettingsItem actionItem(ShortcutAction action);
  void tapRecorder(ShortcutAction action);
  bool onRecorderKey(QKeyEvent *event);
  void focusRecorder();

  ShortcutsSectionContext m_context;
  ShortcutSectionState &m_state;
  QLineEdit *m_filter = nullptr;
  QAbstractButton *m_keysButton = nullptr;
  QVBoxLayout *m_body = nullptr;
  QPointer<QWidget> m_rows;
};

}  // namespace tuvo
