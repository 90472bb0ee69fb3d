#pragma once

// Pictures and clips made for the media tests: videos by the ffmpeg program, boxes by hand
// (header only).
#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <initializer_list>

namespace tuvo::testing {

// Runs ffmpeg quietly with `arguments` ahead of the output path; true when it wrote the file.
inline bool runFfmpeg(const QStringList &arguments, const QString &output) {
  QProcess ffmpeg;
  ffmpeg.start(QStringLiteral("ffmpeg"), QStringList{QStringLiteral("-v"), QStringLiteral("error"),
                                                      QStringLiteral("-nostdin"), QStringLiteral("-y")} +
                                             arguments + QStringList{output});
  if (!ffmpeg.waitForFinished(60000)) return false;
  return ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0 && QFile::exists(output);
}

// A test-pattern clip of `seconds` at `size` ("320x240"), H.264 in MP4.
inline bool makeClip(const QString &output, const QString &size = QStringLiteral("320x240"), double seconds = 2) {
  return runFfmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                    QStringLiteral("testsrc=size=%1:rate=10").arg(size), QStringLiteral("-t"),
                    QString::number(seconds), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
                    QStringLiteral("-c:v"), QStringLiteral("libx264")},
                   output);
}

// Big-endian box building for hand-made files.
inline QByteArray be32(quint32 v) {
  QByteArray b(4, Qt::Uninitialized);
  for (int i = 0; i < 4; ++i) b[i] = char((v >> (24 - 8 * i)) & 0xff);
  return b;
}
inline QByteArray be64(quint64 v) { return be32(quint32(v >> 32)) + be32(quint32(v)); }
inline QByteArray be16(quint16 v) {
  QByteArray b(2, Qt::Uninitialized);
  b[0] = char(v >> 8);
  b[1] = char(v & 0xff);
  return b;
}

inline QByteArray box(const char (&type)[5], const QByteArray &content) {
  return be32(quint32(content.size() + 8)) + QByteArray(type, 4) + content;
}
inline QByteArray boxes(std::initializer_list<QByteArray> parts) {
  QByteArray out;
  for (const QByteArray &p : parts) out += p;
  return out;
}

// A movie header of version 0.
inline QByteArray mvhd(quint32 timescale, quint32 duration) {
  return box("mvhd", QByteArray(12, '\0') + be32(timescale) + be32(duration) + QByteArray(80, '\0'));
}
inline QByteArray hdlr(const char (&handler)[5]) {
  return box("hdlr", QByteArray(8, '\0') + QByteArray(handler, 4) + QByteArray(12, '\0'));
}
// A track header with the matrix elements a and d and the integer parts of width and height.
inline QByteArray tkhd(int version, quint32 a, quint32 d, quint16 width, quint16 height) {
  const int m = version == 0 ? 40 : 52;
  QByteArray content(m + 44, '\0');
  content[0] = char(version);
  content.replace(m, 4, be32(a));
  content.replace(m + 16, 4, be32(d));
  content.replace(m + 36, 2, be16(width));
  content.replace(m + 40, 2, be16(height));
  return box("tkhd", content);
}
inline QByteArray trak(const QByteArray &tkhdBox, const char (&handler)[5]) {
  return box("trak", tkhdBox + box("mdia", hdlr(handler)));
}

}  // namespace tuvo::testing
