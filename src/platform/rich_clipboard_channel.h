#pragma once

// "veverized/rich_clipboard": the flavours of a rich copy put on the system clipboard at once.
#include <QByteArray>
#include <QString>
#include <QVariant>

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

// The answer of "read": the map of flavours, or why there is none.
struct RichClipboardRead {
  enum class Status : quint8 { ok, notImplemented, platformError };
  Status status = Status::notImplemented;
  QVariant value;  // status ok: the answer, as the shell sent it
  QString error;   // status platformError
};

class RichClipboardChannel {
public:
  virtual ~RichClipboardChannel() = default;
  virtual void write(const RichClipboardMap &map) = 0;
  // A channel without a reader answers notImplemented and nothing for the fallbacks.
  [[nodiscard]] virtual RichClipboardRead read() { return {}; }
  [[nodiscard]] virtual std::optional<QString> readHtml() { return std::nullopt; }
  // The toolkit's own plain-text flavour, for the fallback.
  [[nodiscard]] virtual std::optional<QString> plainText() { return std::nullopt; }
};

// The channel over the application's own clipboard (the interface thread only).
class QtRichClipboardChannel final : public RichClipboardChannel {
public:
  explicit QtRichClipboardChannel(QClipboard *clipboard = nullptr);
  void write(const RichClipboardMap &map) override;
  // "text", "html", "image" (PNG first) with "imageMime", "files" from the uri-list,
  // "vscode", "tuvo", "sourceUrl" (the browsers' source-address flavour) and "types".
  [[nodiscard]] RichClipboardRead read() override;
  [[nodiscard]] std::optional<QString> readHtml() override;
  [[nodiscard]] std::optional<QString> plainText() override;

private:
  QClipboard *m_clipboard;
};

}  // namespace tuvo
