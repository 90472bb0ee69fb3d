// Build-time tool: renders the mascot's drawing into the WebP the application ships.
//   render_mascot <in.svg> <out.webp> <width> <height>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

// Exit code 2 means a bad command line, 1 a file that could not be read or written.
int main(int argc, char **argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: render_mascot <in.svg> <out.webp> <width> <height>\n");
    return 2;
  }
  // Qt's fonts need the application object, which matters if the drawing holds text.
  QGuiApplication app(argc, argv);
  const QString in = QString::fromLocal8Bit(argv[1]);
  const QString out = QString::fromLocal8Bit(argv[2]);
  bool okW = false;
  bool okH = false;
  const int width = QString::fromLocal8Bit(argv[3]).toInt(&okW);
  const int height = QString::fromLocal8Bit(argv[4]).toInt(&okH);
  // toInt rejects trailing letters such as "12x". The upper limit keeps the image at 64 MiB or
  // less, with four bytes a pixel.
  if (!okW || !okH || width < 1 || height < 1 || width > 4096 || height > 4096) {
    std::fprintf(stderr, "render_mascot: bad size\n");
    return 2;
  }
  QSvgRenderer svg(in);
  if (!svg.isValid()) {
    std::fprintf(stderr, "render_mascot: cannot read %s\n", argv[1]);
    return 1;
  }
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds uninitialised pixels, which would show wherever the drawing paints nothing.
  image.fill(Qt::transparent);
  {
    // The inner scope ends the painter before the image is written.
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    svg.render(&painter, QRectF(0, 0, width, height));
  }
  QImageWriter writer(out, "webp");
  writer.setQuality(100);  // lossless: the lids are painted over exact eye positions
  if (!writer.write(image)) {
    std::fprintf(stderr, "render_mascot: cannot write %s: %s\n", argv[2], qPrintable(writer.errorString()));
    return 1;
  }
  return 0;
}
