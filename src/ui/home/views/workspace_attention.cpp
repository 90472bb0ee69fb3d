/*
 * Answers both questions from the current focus, visibility and overlays at each call, keeping no
 * state.
 */
#include "ui/home/views/workspace_attention.h"

#include "kit/views/overlay_layer.h"

#include <QApplication>
#include <QLineEdit>

namespace tuvo {

bool typingInPlainTextInput() {
  return qobject_cast<QLineEdit *>(QApplication::focusWidget()) != nullptr;
}

bool workspaceCovered(QWidget *workspace) {
  // A null or hidden workspace counts as covered, and is never passed on to the overlay lookup.
  if (!workspace || !workspace->isVisible()) return true;
  if (QApplication::activeModalWidget()) return true;
  const OverlayLayer *layer = OverlayLayer::of(workspace);
  return layer && layer->depth() > 0;
}

}  // namespace tuvo
