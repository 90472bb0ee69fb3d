#pragma once

// The window side of the editor's formatting, slash palette and links: the overlay the
// floating controllers register with, the Markdown prompt and the address confirmation, the
// system's opener, clipboard and toasts, the one link popup of the application, and the
// formatting keys.

#include "editor/field/popup_host.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>

#include <functional>
#include <optional>

class QKeyEvent;
class QWidget;

namespace tuvo {

class EditorTasks;
class LinkPopupCard;
class NoteEditorCore;
struct KeyCombo;
enum class ShortcutAction;

using ShortcutBinding = std::function<std::optional<KeyCombo>(ShortcutAction)>;

class NoteFormattingBridge final : public QObject, public PopupHost {
  Q_OBJECT

public:
  NoteFormattingBridge(QWidget &editor, EditorTasks &tasks);
  ~NoteFormattingBridge() override;

  // --- PopupHost: the palette's and the toolbar's views draw from these entries ---
  void insertEntry(const void *owner) override;
  void removeEntry(const void *owner) override;
  void registerPop(const void *owner, std::function<void()> onPop) override;
  void unregisterPop(const void *owner) override;
  void afterFrame(std::function<void()> task) override;
  [[nodiscard]] bool hasEntry(const void *owner) const { return m_entries.contains(owner); }
  // The view that draws an entry. Keys reach the slash palette only while it is drawn, so
  // that nobody picks a command from a list they cannot see.
  void setEntryView(const void *owner, QWidget *view);

  void askToTurnOnMarkdown(const QString &feature, std::function<void(bool)> answer);
  void confirmOpenAddress(const QString &address, std::function<void(bool)> answer);
  [[nodiscard]] static bool openExternally(const QString &address);
  static void copyPlainText(const QString &text);
  void showToast(const QString &text, bool error);

  // Closes any other link popup first, in any pane.
  void showLinkPopup(QRectF globalAnchor, const QString &address, std::function<void()> onCopy,
                     std::function<void()> onOpen);
  [[nodiscard]] static LinkPopupCard *currentLinkPopup();
  static void closeLinkPopup();

  // The formatting keys of the person's bindings; true when the key was taken.
  [[nodiscard]] static bool handleFormattingKey(NoteEditorCore &core, const QKeyEvent &event,
                                                const ShortcutBinding &binding);
  // Keys for the open slash palette; true when it took the key.
  [[nodiscard]] bool handleSlashKey(NoteEditorCore &core, const QKeyEvent &event) const;

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  QWidget &m_editor;
  EditorTasks &m_tasks;
  QList<const void *> m_entries;
  QHash<const void *, QPointer<QWidget>> m_views;
  QList<std::pair<const void *, std::function<void()>>> m_pops;
};

}  // namespace tuvo
