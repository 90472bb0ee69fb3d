#pragma once

// "veverized/rich_clipboard": the flavours of a rich copy put on the system clipboard at once.
#include <QByteArray>
#include <QString>

#include <optional>

class QClipboard;

namespace tuvo {

inline constexpr char16_t kRichClipboardChannel[] = u"veverized/rich_clipboard";
// The private flavour's type on the system clipboard.
inline constexpr char kRichClipboardMime[] = "application/x-tuvo-notes";

// The map of the "write" method.
struct RichClipboardMap {
  QString text;
  QString html;
  QString tuvo;
  std::optional<QByteArray> image;
  std::optional<QString> imageMime;
};

class RichClipboardChannel {
public:
  virtual ~RichClipboardChannel() = default;
  virtual void write(const RichClipboardMap &map) = 0;
};

// The channel over the application's own clipboard (the interface thread only).
class QtRichClipboardChannel final : public RichClipboardChannel {
public:
  explicit QtRichClipboardChannel(QClipboard *clipboard = nullptr);
  void write(const RichClipboardMap &map) override;

private:
  QClipboard *m_clipboard;
};

}  // namespace tuvo
