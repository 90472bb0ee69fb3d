/*
 * Turns SVG path text into a QPainterPath and caches the result per glyph. iconPath() looks up the
 * calling thread's cache and, on a miss or a change, lets parseSvgPath() read the text and then
 * adds the circle. The cache is thread-local, so no lock is needed.
 */
#include "kit/icon_glyph.h"

#include <QChar>
#include <QHash>

namespace tuvo {

namespace {

// Reads one path from left to right, once; m_pos only moves forward, so a reader is not reused.
class PathReader {
public:
  explicit PathReader(QStringView data) : m_data(data) {}

  QPainterPath read() {
    QPainterPath path;
    QChar command;
    QPointF current;
    QPointF start;
    while (true) {
      skipSeparators();
      if (m_pos >= m_data.size()) break;
      const QChar c = m_data[m_pos];
      if (c.isLetter()) {
        command = c;
        ++m_pos;
      } else if (command.isNull()) {
        break;
      }
      const bool relative = command.isLower();
      // Relative coordinates count from the end of the previous segment; absolute ones from 0,0.
      const QPointF base = relative ? current : QPointF();
      double v[6];
      switch (command.toUpper().unicode()) {
        case 'M':
          if (!numbers(v, 2)) return path;
          current = base + QPointF(v[0], v[1]);
          start = current;
          path.moveTo(current);
          command = relative ? QChar(u'l') : QChar(u'L');  // further pairs are line-tos
          break;
        case 'L':
          if (!numbers(v, 2)) return path;
          current = base + QPointF(v[0], v[1]);
          path.lineTo(current);
          break;
        case 'H':
          if (!numbers(v, 1)) return path;
          current.setX((relative ? current.x() : 0) + v[0]);
          path.lineTo(current);
          break;
        case 'V':
          if (!numbers(v, 1)) return path;
          current.setY((relative ? current.y() : 0) + v[0]);
          path.lineTo(current);
          break;
        case 'C':
          if (!numbers(v, 6)) return path;
          // All three points use the base from before the segment, so `current` moves only
          // afterwards.
          path.cubicTo(base + QPointF(v[0], v[1]), base + QPointF(v[2], v[3]), base + QPointF(v[4], v[5]));
          current = base + QPointF(v[4], v[5]);
          break;
        case 'Q':
          if (!numbers(v, 4)) return path;
          path.quadTo(base + QPointF(v[0], v[1]), base + QPointF(v[2], v[3]));
          current = base + QPointF(v[2], v[3]);
          break;
        case 'Z':
          path.closeSubpath();
          current = start;
          // Z takes no numbers. If it stayed the current command, a number after it would close
          // the path forever without moving on.
          command = QChar();
          break;
        default:
          return path;
      }
    }
    return path;
  }

private:
  void skipSeparators() {
    while (m_pos < m_data.size() && (m_data[m_pos].isSpace() || m_data[m_pos] == u',')) ++m_pos;
  }

  // Reads `count` numbers into `out`, or returns false at the first that is missing or malformed.
  // A second dot or a sign starts the next number, so "1.5.5-2" reads as 1.5, 0.5 and -2.
  bool numbers(double *out, int count) {
    for (int i = 0; i < count; ++i) {
      skipSeparators();
      const qsizetype begin = m_pos;
      if (m_pos < m_data.size() && (m_data[m_pos] == u'-' || m_data[m_pos] == u'+')) ++m_pos;
      bool dot = false;
      while (m_pos < m_data.size() && (m_data[m_pos].isDigit() || (m_data[m_pos] == u'.' && !dot))) {
        if (m_data[m_pos] == u'.') dot = true;
        ++m_pos;
      }
      bool ok = false;
      out[i] = m_data.mid(begin, m_pos - begin).toDouble(&ok);
      if (!ok) return false;
    }
    return true;
  }

  QStringView m_data;
  qsizetype m_pos = 0;
};

}  // namespace

QPainterPath parseSvgPath(QStringView data) {
  return PathReader(data).read();
}

QPainterPath iconPath(const IconGlyph &glyph) {
  // Glyphs are painted on every frame: each is parsed once per thread. The key is the path
  // data's storage; the entry keeps the text it was parsed from, so storage reused for other
  // data is parsed again.
  struct Parsed {
    QString data;
    double circleX = 0;
    double circleY = 0;
    double circleR = 0;
    QPainterPath path;
  };
  constexpr qsizetype kMaxEntries = 512;  // the set has fewer glyphs; transient data may not
  thread_local QHash<const QChar *, Parsed> parsed;
  auto it = parsed.find(glyph.pathData.data());
  if (it == parsed.end()) {
    // Emptied as a whole when full; done before the insert, so the iterator below stays valid.
    if (parsed.size() >= kMaxEntries) parsed.clear();
    // Radius -1 differs from any real glyph's, so a new entry falls into the parse below.
    it = parsed.insert(glyph.pathData.data(), Parsed{QString(), 0, 0, -1, {}});
  }
  Parsed &entry = *it;
  // The circle is compared as well, since glyphs with equal path text may share its storage.
  if (entry.data != glyph.pathData || entry.circleX != glyph.circleX || entry.circleY != glyph.circleY ||
      entry.circleR != glyph.circleR) {
    entry.data = glyph.pathData.toString();
    entry.circleX = glyph.circleX;
    entry.circleY = glyph.circleY;
    entry.circleR = glyph.circleR;
    entry.path = parseSvgPath(glyph.pathData);
    if (glyph.circleR > 0) entry.path.addEllipse(QPointF(glyph.circleX, glyph.circleY), glyph.circleR, glyph.circleR);
  }
  // The copy is cheap, because QPainterPath shares its data until one side changes.
  return entry.path;
}

}  // namespace tuvo
