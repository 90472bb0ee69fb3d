#include "platform/rich_clipboard_channel.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace tuvo {

QtRichClipboardChannel::QtRichClipboardChannel(QClipboard *clipboard)
    : m_clipboard(clipboard ? clipboard : QGuiApplication::clipboard()) {}

void QtRichClipboardChannel::write(const RichClipboardMap &map) {
  auto data = new QMimeData;
  data->setText(map.text);
  data->setHtml(map.html);
  data->setData(QString::fromLatin1(kRichClipboardMime), map.tuvo.toUtf8());
  if (map.image && map.imageMime) data->setData(*map.imageMime, *map.image);
  m_clipboard->setMimeData(data);  // the clipboard takes it
}

}  // namespace tuvo
