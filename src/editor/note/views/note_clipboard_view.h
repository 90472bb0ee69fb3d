#pragma once

// Paste and copy in the note editor: the keys, the context menu's entries, the rich copy's
// toasts, plain-text copies, and the paste options next to formatted pasted text.
#include "core/text/link_detection.h"
#include "editor/markdown/markdown_spans.h"
#include "editor/note/note_paste.h"
#include "editor/note/note_rich_clipboard.h"
#include "kit/context_menu_items.h"

#include <QObject>
#include <QPointer>
#include <QPointF>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

class QKeyEvent;
class QWidget;

namespace tuvo {

class EditorTextField;
class MediaAdding;
class NoteEditor;
class NoteEditorCore;
class PasteOptionsOverlay;
class PastedRangeHighlight;

class NoteClipboardView final : public QObject {
  Q_OBJECT

public:
  struct Parts {
    NoteEditor *editor = nullptr;
    NoteEditorCore *core = nullptr;
    EditorTextField *field = nullptr;
    QWidget *body = nullptr;  // the layer the paste options sit on
    MediaAdding *adding = nullptr;
    std::function<markdown::ParsedNotePtr(const QString &)> parse;
    // The links that meet [from, to].
    std::function<QList<LinkMatch>(qsizetype from, qsizetype to)> links;
    // The core's value to the field, and a new build of the body.
    std::function<void()> refresh;
  };
  explicit NoteClipboardView(Parts parts);
  ~NoteClipboardView() override;

  // Copy, cut, paste and paste plain text from the keyboard; true when handled here.
  bool handleKey(QKeyEvent &event);
  // The entries of the note's context menu at an anchor (the field's viewport coordinates).
  [[nodiscard]] QList<ContextMenuItem> contextMenu(QPointF anchor);

  void paste(SelectionCause cause);
  void pastePlainText(SelectionCause cause);
  // Copies [start, end) with images and attachments; a cut takes it out once copied.
  void copyRich(qsizetype start, qsizetype end, bool cut);
  // Whole note or the range, glyph lists as markdown.
  void copyPlainText(markdown::TextRange range);

  [[nodiscard]] NotePaste &notePaste() { return *m_paste; }
  [[nodiscard]] PasteOptionsOverlay *pasteOptions() const { return m_options.get(); }
  // The pasted range's mark while its offer stands (the card may be gone already).
  [[nodiscard]] PastedRangeHighlight *pastedHighlight() const;
  // The field's context menus now shown.
  [[nodiscard]] int openContextMenus() const { return m_openMenus; }
  // After a touch tap: a moment later, a caret with text on the clipboard gets the menu bar
  // with "Paste", unless a menu is already open.
  void offerPasteAfterTap();
  // After every build of the body: the offer ends when the text changed; the chip follows.
  void afterBuild();

private:
  [[nodiscard]] bool richSelection() const;
  [[nodiscard]] std::optional<QString> pastePlainShortcut() const;
  QCoro::Task<void> runPaste(bool plain, SelectionCause cause);
  QCoro::Task<void> runRichCopy(NoteClipSource note, qsizetype start, qsizetype end, bool cut);
  void choiceChanged();
  void syncHighlight();
  void closeMenu();
  void pasteBarAfterTap();

  Parts m_parts;
  std::unique_ptr<NotePaste> m_paste;
  std::unique_ptr<PasteOptionsOverlay> m_options;
  QPointer<PastedRangeHighlight> m_highlight;
  int m_highlightSerial = -1;
  int m_openMenus = 0;
  int m_optionsSerial = -1;
  int m_flashedSerial = -1;
  bool m_copying = false;
};

}  // namespace tuvo
