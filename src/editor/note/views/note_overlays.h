#pragma once

// The overlays of one note editor over its window, driven by the core's controllers: the
// slash menu's card, the selection toolbar, the line command buttons and the flash band.

#include "editor/field/views/flash_highlight.h"
#include "editor/field/views/selection_toolbar_overlay.h"
#include "editor/field/views/slash_menu_frame.h"
#include "editor/note/views/line_command_buttons.h"

#include <QObject>
#include <QPointer>

#include <memory>

namespace tuvo {

class EditorTextField;
class NoteEditorCore;
class NoteFormattingBridge;

class NoteOverlays final : public QObject {
  Q_OBJECT

public:
  NoteOverlays(QWidget &editor, NoteEditorCore &core, NoteFormattingBridge &bridge, EditorTextField &field,
               LineCommandInputs lineInputs, std::function<void()> requestFrame);
  ~NoteOverlays() override;

  [[nodiscard]] SlashMenuFrame *slashFrame() const { return m_slashFrame.data(); }
  [[nodiscard]] SelectionToolbarOverlay *toolbar() const { return m_toolbar.data(); }
  [[nodiscard]] LineCommandButtons &lineCommands() { return *m_lineCommands; }
  [[nodiscard]] FlashHighlight *flash() const { return m_flash.data(); }

  void showFlash(const FlashTarget &target, QColor colour);
  // The note lost the focus: a typed menu closes; one with its own search field stays.
  void noteFocusLost();
  [[nodiscard]] bool slashMenuOpenedByButton() const;
  // The toolbar goes unless its link field holds the editing.
  void hideToolbar();
  // Escape in the note while the toolbar shows: closes its menu, else the toolbar.
  [[nodiscard]] bool escapeToolbar();

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void syncSlash();
  void syncToolbar();

  QWidget &m_editor;
  NoteEditorCore &m_core;
  NoteFormattingBridge &m_bridge;
  EditorTextField &m_field;
  std::function<void()> m_requestFrame;
  QPointer<SlashMenuFrame> m_slashFrame;
  QPointer<SelectionToolbarOverlay> m_toolbar;
  std::unique_ptr<LineCommandButtons> m_lineCommands;
  QPointer<FlashHighlight> m_flash;
};

}  // namespace tuvo
