// "read": prints what readRichClipboard gives, as JSON. "write": puts text, HTML, a PNG and
// the private flavour on the clipboard and keeps them there until it is ended.
#include "formats/clipboard/clipboard_payload.h"
#include "platform/rich_clipboard_channel.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv) {
  QGuiApplication app(argc, argv);
  const QStringList args = app.arguments();
  tuvo::QtRichClipboardChannel channel;
  if (args.value(1) == QLatin1String("write")) {
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    channel.write({QStringLiteral("plain words"), QStringLiteral("<p><b>rich</b> words</p>"),
                   QStringLiteral("{\"v\":1}"), png, QStringLiteral("image/png")});
    std::puts("ready");
    std::fflush(stdout);
    return app.exec();
  }
  // Let the connection to the display settle before asking for the selection.
  QTimer::singleShot(50, &app, [&] {
    const tuvo::ClipboardPayload p = tuvo::readRichClipboard(channel);
    QJsonObject out;
    const auto put = [&](const char *key, const std::optional<QString> &value) {
      if (value) out.insert(QLatin1String(key), *value);
    };
    put("text", p.text);
    put("html", p.html);
    put("sourceUrl", p.sourceUrl);
    put("vscode", p.vscode);
    put("tuvo", p.tuvo);
    put("imageMime", p.imageMime);
    if (p.image) out.insert(QStringLiteral("imageBytes"), p.image->size());
    out.insert(QStringLiteral("files"), QJsonArray::fromStringList(p.files));
    std::puts(QJsonDocument(out).toJson(QJsonDocument::Compact).constData());
    std::fflush(stdout);
    app.quit();
  });
  return app.exec();
}
