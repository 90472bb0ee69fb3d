/*
 * Keeps the state of the selection toolbar and its place in a PopupHost; m_host is set while the
 * panel is inserted there. show() stores the request and enters the host, openLinkEditor and
 * toggleTurnInto open a layer on top, and stepBack, which the host gets as its pop callback,
 * closes one layer per call.
 */
#include "editor/field/link_editor_panel.h"

#include "editor/field/popup_host.h"

namespace tuvo {

LinkEditorPanel::~LinkEditorPanel() {
  if (m_host) {
    m_host->unregisterPop(this);
    m_host->removeEntry(this);
  }
}

void LinkEditorPanel::show(PopupHost *host, SelectionToolbarRequest request) {
  if (!host) return;
  if (m_host && host != m_host) {
    m_host->unregisterPop(this);
    m_host->removeEntry(this);
    m_host = nullptr;
  }
  // Registered on each show, while insertEntry below runs once per stay in a host.
  host->registerPop(this, [this] { stepBack(); });
  m_request = std::move(request);
  m_parked = false;
  if (!m_host) {
    m_host = host;
    host->insertEntry(this);
  }
  notifyChanged();
}

void LinkEditorPanel::hide() {
  if (m_host) {
    m_host->unregisterPop(this);
    m_host->removeEntry(this);
  }
  m_host = nullptr;
  m_turnIntoOpen = false;
  m_linkEditorOpen = false;
  m_parked = false;
  m_linkFieldFocused = false;
  m_linkText.clear();
  m_linkCaret = 0;
  notifyChanged();
}

void LinkEditorPanel::dismiss() {
  hide();
  // hide() clears m_parked, so the flag must be set after it.
  m_parked = true;
}

void LinkEditorPanel::openLinkEditor() {
  if (!m_host) return;
  m_turnIntoOpen = false;
  m_linkEditorOpen = true;
  m_linkText.clear();
  m_linkCaret = 0;
  notifyChanged();
  m_host->afterFrame([this] {
    if (!m_linkEditorOpen) return;
    m_linkFieldFocused = true;
    notifyChanged();
  });
}

void LinkEditorPanel::closeLinkEditor() {
  if (!m_linkEditorOpen) return;
  m_linkEditorOpen = false;
  m_linkFieldFocused = false;
  m_linkText.clear();
  m_linkCaret = 0;
  notifyChanged();
  if (m_request.refocusEditor) m_request.refocusEditor();
}

void LinkEditorPanel::toggleTurnInto() {
  if (!m_host) return;
  m_turnIntoOpen = !m_turnIntoOpen;
  notifyChanged();
}

void LinkEditorPanel::applyLink() {
  // Copied because hide() clears m_linkText. The callback is copied too, since hide() notifies
  // listeners and one of them may replace m_request through show().
  const QString address = m_linkText;
  if (!m_linkEditorOpen || address.isEmpty()) return;
  const std::function<void(const QString &)> onLink = m_request.onLink;
  hide();
  if (onLink) onLink(address);
}

void LinkEditorPanel::stepBack() {
  if (m_linkEditorOpen) {
    closeLinkEditor();
  } else if (m_turnIntoOpen) {
    m_turnIntoOpen = false;
    notifyChanged();
  } else {
    hide();
  }
}

bool LinkEditorPanel::handleLinkFieldEscape() {
  if (!m_linkEditorOpen) return false;
  closeLinkEditor();
  return true;
}

void LinkEditorPanel::setLinkText(const QString &text) {
  m_linkText = text;
  // The caret goes to the end of the new text, and no change is announced.
  m_linkCaret = text.size();
}

}  // namespace tuvo
