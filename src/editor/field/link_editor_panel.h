#pragma once

#include "core/observable.h"

#include <QList>
#include <QRectF>
#include <QString>

#include <functional>
#include <optional>

namespace tuvo {

class PopupHost;

// One button of the selection toolbar.
struct ToolbarButton {
  QString id;
  QString label;
  char16_t icon = 0;
  bool active = false;
  std::optional<QString> hint;
  std::function<void()> action;
};

// One entry of the "Turn into" menu.
struct TurnIntoEntry {
  QString label;
  char16_t icon = 0;
  std::optional<QString> hint;
  bool requiresMarkdown = false;
  std::function<void()> action;
};

struct SelectionToolbarRequest {
  QRectF firstLineRect;
  QRectF lastLineRect;
  QRectF visibleRect;
  QString blockLabel;
  QList<TurnIntoEntry> turnIntoEntries;
  QList<ToolbarButton> buttons;
  bool markdownOn = true;
  std::function<void(const QString &address)> onLink;
  std::function<void()> refocusEditor;
};

// The floating selection toolbar's state: what the editor handed over, the open "Turn into"
// menu or link editor, the link field's text and whether the toolbar is only parked.
class LinkEditorPanel final : public Observable {
  Q_OBJECT

public:
  using Observable::Observable;
  ~LinkEditorPanel() override;

  void show(PopupHost *host, SelectionToolbarRequest request);
  void hide();
  // Hidden for the moment: the selection left the view, or the note scrolls.
  void dismiss();
  void openLinkEditor();
  void closeLinkEditor();
  void toggleTurnInto();
  // The link field's submit: the editor links the selection, the toolbar goes.
  void applyLink();
  // Back: the link editor, else the menu, else the toolbar.
  void stepBack();
  // The link field's keys: Escape closes the link editor.
  [[nodiscard]] bool handleLinkFieldEscape();
  void setLinkText(const QString &text);

  [[nodiscard]] bool isShown() const { return m_host != nullptr; }
  [[nodiscard]] bool parked() const { return m_parked; }
  [[nodiscard]] bool turnIntoOpen() const { return m_turnIntoOpen; }
  [[nodiscard]] bool linkEditorOpen() const { return m_linkEditorOpen; }
  [[nodiscard]] bool linkFieldFocused() const { return m_linkFieldFocused; }
  [[nodiscard]] const QString &linkText() const { return m_linkText; }
  [[nodiscard]] qsizetype linkCaret() const { return m_linkCaret; }
  [[nodiscard]] const SelectionToolbarRequest &request() const { return m_request; }

private:
  PopupHost *m_host = nullptr;
  SelectionToolbarRequest m_request;
  bool m_turnIntoOpen = false;
  bool m_linkEditorOpen = false;
  bool m_parked = false;
  bool m_linkFieldFocused = false;
  QString m_linkText;
  qsizetype m_linkCaret = 0;
};

}  // namespace tuvo
