/*
 * Holds a fixed set of stroke icons as SVG path strings and turns such strings into QPainterPath.
 * iconPath parses a glyph's path data and adds its circle if it has one; parseSvgPath exposes the
 * parser for other path strings. The parser walks the text once, keeping the current point, the
 * start of the subpath and the last command letter. It handles M, L, H, V, C, Q and Z in absolute
 * and relative form, and on anything else it stops and returns what it has drawn so far.
 */
#include "ui/kit/icon_glyph.h"

#include <QChar>

namespace tuvo {

namespace {

// Drawn for this set on the 24 x 24 grid, round caps and joins.
const IconGlyph kTick{0xE001, u"tick", u"M5 12.5L10 17.5L19 7"};
// The path draws the exclamation mark; its lower stroke is only 0.1 long, which round caps turn
// into a dot. The ring around it is a circle with centre 12, 12 and radius 9, as the parser has no
// arc command.
const IconGlyph kAlertCircle{0xE002, u"alert-circle", u"M12 7.5V13M12 16.5V16.6", 12, 12, 9};
const IconGlyph kHourglass{0xE003, u"hourglass",
                           u"M7 3.5H17M7 20.5H17M8 3.5C8 8 12 9.5 12 12C12 14.5 8 16 8 20.5M16 3.5C16 8 12 9.5 12 "
                           u"12C12 14.5 16 16 16 20.5"};
const IconGlyph kCloud{0xE004, u"cloud",
                       u"M7 18.5H17C19.5 18.5 21 16.8 21 14.8C21 12.8 19.4 11.2 17.4 11.1C16.9 8 14.6 5.5 11.5 "
                       u"5.5C8.4 5.5 6.2 7.8 6 10.8C4.2 11.2 3 12.8 3 14.6C3 16.8 4.8 18.5 7 18.5Z"};
const IconGlyph kCloudOff{0xE005, u"cloud-off",
                          u"M3 3L21 21M9 5.9C9.8 5.6 10.6 5.5 11.5 5.5C14.6 5.5 16.9 8 17.4 11.1C19.4 11.2 21 "
                          u"12.8 21 14.8C21 15.9 20.6 16.8 19.9 17.5M16 18.5H7C4.8 18.5 3 16.8 3 14.6C3 12.8 4.2 "
                          u"11.2 6 10.8C6.1 9.9 6.3 9.1 6.7 8.4"};
const IconGlyph kPencil{0xE006, u"pencil",
                        u"M4 20L4.8 16.2L16 5C16.8 4.2 18 4.2 18.8 5L19 5.2C19.8 6 19.8 7.2 19 "
                        u"8L7.8 19.2L4 20ZM14.5 6.5L17.5 9.5"};
const IconGlyph kFolderAdd{0xE007, u"folder-add",
                           u"M3.5 7V17.5C3.5 18.6 4.4 19.5 5.5 19.5H18.5C19.6 19.5 20.5 18.6 20.5 17.5V9.5C20.5 8.4 "
                           u"19.6 7.5 18.5 7.5H12L10 4.5H5.5C4.4 4.5 3.5 5.4 3.5 6.5ZM12 10.5V16.5M9 13.5H15"};
const IconGlyph kFolderMove{0xE008, u"folder-move",
                            u"M3.5 7V17.5C3.5 18.6 4.4 19.5 5.5 19.5H18.5C19.6 19.5 20.5 18.6 20.5 17.5V9.5C20.5 "
                            u"8.4 19.6 7.5 18.5 7.5H12L10 4.5H5.5C4.4 4.5 3.5 5.4 3.5 6.5ZM9 13.5H15M12.5 11L15 "
                            u"13.5L12.5 16"};
const IconGlyph kTrash{0xE009, u"trash",
                       u"M4 6.5H20M9.5 6.5V4.5H14.5V6.5M6 6.5L7 19C7.1 19.9 7.8 20.5 8.7 20.5H15.3C16.2 20.5 16.9 "
                       u"19.9 17 19L18 6.5M10 10.5V16.5M14 10.5V16.5"};
const IconGlyph kClose{0xE00A, u"close", u"M6 6L18 18M18 6L6 18"};
// Three strokes of length 0.1, visible as dots only with round caps.
const IconGlyph kMore{0xE00B, u"more", u"M6 12H6.1M12 12H12.1M18 12H18.1"};
const IconGlyph kLink{0xE00C, u"link",
                      u"M10 14C11.4 15.4 13.6 15.4 15 14L18.5 10.5C19.9 9.1 19.9 6.9 18.5 5.5C17.1 4.1 14.9 4.1 "
                      u"13.5 5.5L12.5 6.5M14 10C12.6 8.6 10.4 8.6 9 10L5.5 13.5C4.1 14.9 4.1 17.1 5.5 18.5C6.9 "
                      u"19.9 9.1 19.9 10.5 18.5L11.5 17.5"};
const IconGlyph kCopy{0xE00D, u"copy",
                      u"M9 9.5C9 8.7 9.7 8 10.5 8H18.5C19.3 8 20 8.7 20 9.5V18.5C20 19.3 19.3 20 18.5 20H10.5C9.7 "
                      u"20 9 19.3 9 18.5ZM15 8V5.5C15 4.7 14.3 4 13.5 4H5.5C4.7 4 4 4.7 4 5.5V14.5C4 15.3 4.7 16 "
                      u"5.5 16H9"};

// Keeps a view, so the text must outlive the reader, and read() moves m_pos without rewinding, so
// a reader serves one pass.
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
        // A number with no command to belong to: at the start of the data or right after Z.
        break;
      }
      const bool relative = command.isLower();
      // Relative numbers add to the point where the command began, so all three points of a c
      // share one base.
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
          // H changes x alone and keeps y: from (5, 12), h3 gives (8, 12) and H3 gives (3, 12).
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
          // Z returns to the start of the subpath, where a following relative command counts from.
          current = start;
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

  // Fills out with count numbers and fails at the first one missing; the caller then returns the
  // path without the half-read command.
  bool numbers(double *out, int count) {
    for (int i = 0; i < count; ++i) {
      skipSeparators();
      const qsizetype begin = m_pos;
      if (m_pos < m_data.size() && (m_data[m_pos] == u'-' || m_data[m_pos] == u'+')) ++m_pos;
      bool dot = false;
      // A second dot ends the number, so 1.5.5 reads as 1.5 and .5, and a sign does too, so 3-4 is
      // 3 and -4. Exponents are not read.
      while (m_pos < m_data.size() && (m_data[m_pos].isDigit() || (m_data[m_pos] == u'.' && !dot))) {
        if (m_data[m_pos] == u'.') dot = true;
        ++m_pos;
      }
      bool ok = false;
      // An empty or sign-only slice fails to convert, which is how missing numbers are noticed.
      out[i] = m_data.mid(begin, m_pos - begin).toDouble(&ok);
      if (!ok) return false;
    }
    return true;
  }

  QStringView m_data;
  qsizetype m_pos = 0;
};

}  // namespace

const IconGlyph &iconTick() {
  return kTick;
}
const IconGlyph &iconAlertCircle() {
  return kAlertCircle;
}
const IconGlyph &iconHourglass() {
  return kHourglass;
}
const IconGlyph &iconCloud() {
  return kCloud;
}
const IconGlyph &iconCloudOff() {
  return kCloudOff;
}
const IconGlyph &iconPencil() {
  return kPencil;
}
const IconGlyph &iconFolderAdd() {
  return kFolderAdd;
}
const IconGlyph &iconFolderMove() {
  return kFolderMove;
}
const IconGlyph &iconTrash() {
  return kTrash;
}
const IconGlyph &iconClose() {
  return kClose;
}
const IconGlyph &iconMore() {
  return kMore;
}
const IconGlyph &iconLink() {
  return kLink;
}
const IconGlyph &iconCopy() {
  return kCopy;
}

QPainterPath parseSvgPath(QStringView data) {
  return PathReader(data).read();
}

QPainterPath iconPath(const IconGlyph &glyph) {
  QPainterPath path = parseSvgPath(glyph.pathData);
  // A radius of 0 means no circle.
  if (glyph.circleR > 0) path.addEllipse(QPointF(glyph.circleX, glyph.circleY), glyph.circleR, glyph.circleR);
  return path;
}

}  // namespace tuvo
