/*
 * Reads and writes plain text through the application's clipboard; without a clipboard a write
 * does nothing, and a read gives nullopt, as it does when no text is held.
 */
#include "editor/field/views/qt_plain_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace tuvo {

void QtPlainClipboard::writeText(const QString &text) {
  if (QClipboard *clipboard = QGuiApplication::clipboard()) clipboard->setText(text);
}

std::optional<QString> QtPlainClipboard::readText() const {
  const QClipboard *clipboard = QGuiApplication::clipboard();
  if (!clipboard) return std::nullopt;
  const QMimeData *data = clipboard->mimeData();
  if (!data || !data->hasText()) return std::nullopt;
  return data->text();
}

}  // namespace tuvo
