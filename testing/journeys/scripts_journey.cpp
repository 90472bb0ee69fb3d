// Scripts: a note in Chinese, Arabic and with an emoji shows real glyphs, not boxes. A font
// missing from the machine draws every character of its script as the same box, so each
// line's drawing is cut into glyph shapes at its blank columns and judged: Chinese characters
// that differ from one another, Arabic letters joined into words, an emoji in colour.
#include "testing/journeys/journey.h"
#include "testing/journeys/sign_in_steps.h"

#include <QProcess>

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include <gtest/gtest.h>

using namespace tuvo;
using namespace tuvo::journeys;

namespace scripts_journey {

// Whether fontconfig has a font with the character (and colour glyphs, when asked).
bool machineHasFontFor(const QString &pattern) {
  QProcess list;
  list.start(QStringLiteral("fc-list"), {pattern, QStringLiteral("family")});
  return list.waitForFinished(10000) && !list.readAllStandardOutput().trimmed().isEmpty();
}

// The part of `after` that one pasted line changed: its bounding box, cut into shapes at
// blank columns.
struct Drawn {
  QImage image;
  QList<QRect> shapes;  // left to right, cut at columns without ink
};

Drawn drawnBetween(const QImage &before, const QImage &after) {
  if (before.size() != after.size() || after.isNull()) return {};
  // The typed line is the lowest stretch of changed rows: the status line above it may change
  // meanwhile ("Saving…", "Saved"); a few still rows inside it (above a dot) do not end it.
  QRect box;
  int stillRows = 0;
  for (int y = after.height() - 1; y >= 0 && stillRows <= 6; --y) {
    QRect row;
    for (int x = 0; x < after.width(); ++x) {
      if (before.pixel(x, y) != after.pixel(x, y)) row |= QRect(x, y, 1, 1);
    }
    box |= row;
    stillRows = row.isEmpty() && !box.isEmpty() ? stillRows + 1 : 0;
  }
  if (box.isEmpty()) return {};
  Drawn drawn{after.copy(box), {}};
  const QRgb page = drawn.image.pixel(drawn.image.width() - 1, 0);
  auto inked = [&](int x) {
    for (int y = 0; y < drawn.image.height(); ++y) {
      if (drawn.image.pixel(x, y) != page) return true;
    }
    return false;
  };
  int start = -1;
  for (int x = 0; x <= drawn.image.width(); ++x) {
    const bool ink = x < drawn.image.width() && inked(x);
    if (ink && start < 0) start = x;
    if (!ink && start >= 0) {
      if (x - start > 2) drawn.shapes.append(QRect(start, 0, x - start, drawn.image.height()));
      start = -1;
    }
  }
  return drawn;
}

// A shape's ink as a mask cut to its bounds: two missing characters give the same box, but for
// where the box falls between pixels.
QImage inkOf(const QImage &shape) {
  const QRgb page = shape.pixel(0, 0);
  QRect bounds;
  for (int y = 0; y < shape.height(); ++y) {
    for (int x = 0; x < shape.width(); ++x) {
      if (qGray(shape.pixel(x, y)) < qGray(page) - 64) bounds |= QRect(x, y, 1, 1);
    }
  }
  QImage ink(bounds.size(), QImage::Format_Mono);
  ink.fill(0);
  for (int y = 0; y < bounds.height(); ++y) {
    for (int x = 0; x < bounds.width(); ++x) {
      if (qGray(shape.pixel(bounds.x() + x, bounds.y() + y)) < qGray(page) - 64) ink.setPixel(x, y, 1);
    }
  }
  return ink;
}

bool alike(const QImage &a, const QImage &b) {
  if (std::abs(a.width() - b.width()) > 1 || std::abs(a.height() - b.height()) > 1) return false;
  const QImage other = b.scaled(a.size());
  int differing = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) differing += a.pixelIndex(x, y) != other.pixelIndex(x, y);
  }
  return differing * 4 < a.width() * a.height();
}

// Text is drawn in one grey; a colour emoji has strong colours of several hues. The answer is
// how many of six hue bands hold a few such pixels.
int huesDrawn(const Drawn &drawn) {
  int bands[6] = {};
  for (const QRect &shape : drawn.shapes) {
    for (int y = shape.top(); y <= shape.bottom(); ++y) {
      for (int x = shape.left(); x <= shape.right(); ++x) {
        const QColor c = QColor::fromRgb(drawn.image.pixel(x, y));
        if (c.hsvSaturation() > 120 && c.value() > 120) ++bands[c.hsvHue() / 60 % 6];
      }
    }
  }
  return int(std::count_if(std::begin(bands), std::end(bands), [](int n) { return n >= 4; }));
}

// Puts `text` on the display's clipboard and pastes it: typing these scripts goes through an
// input method, which the display has not; xdotool's borrowed key codes lose letters when the
// app is slow to read its key map.
bool paste(Journey &j, const QString &text) {
  QProcess *xclip = j.startHelper(
      QStringLiteral("xclip"),
      {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-i"), QStringLiteral("-quiet")},
      false);
  if (!xclip) return false;
  xclip->write(text.toUtf8());
  xclip->waitForBytesWritten(5000);  // nothing runs this process's event loop meanwhile
  xclip->closeWriteChannel();
  const bool offered = j.waitUntil([&] { return clipboardText(j) == text; }, 5000);
  if (offered) j.key(QStringLiteral("ctrl+v"));
  return offered;
}


TEST(Scripts, ChineseArabicAndEmojiShowRealGlyphs) {
  Journey j(QStringLiteral("scripts"), {}, 60);
  ASSERT_TRUE(j.start());
  j.step(QStringLiteral("scripts.fonts"),
         machineHasFontFor(QStringLiteral(":charset=4e2d")) && machineHasFontFor(QStringLiteral(":charset=0639")) &&
             machineHasFontFor(QStringLiteral(":charset=1f389:color=true")),
         QStringLiteral("the machine lacks a font for Chinese, Arabic or colour emoji (scripts/packages.txt)"));
  ASSERT_TRUE(j.startApp());
  ASSERT_TRUE(j.waitStored([](const Stored &s) { return s.selected().has_value(); }, 15000));
  const QString first = (*j.stored().selected())->id;
  j.key(QStringLiteral("ctrl+n"));
  ASSERT_TRUE(j.waitStored([&](const Stored &s) { return s.selected() && (*s.selected())->id != first; }, 5000));
  j.write(QStringLiteral("Scripts{Return}"));
  j.waitStored([](const Stored &s) { return s.selectedBody().startsWith(QStringLiteral("Scripts\n")); }, 3000);

  struct Line {
    const char *id;
    QString text;
  };
  const Line lines[] = {{"scripts.chinese", QStringLiteral("中 文 字")},
                        {"scripts.arabic", QStringLiteral("العربية")},
                        {"scripts.emoji", QString::fromUcs4(U"\U0001F389")}};
  QStringList pastedLines;
  bool firstLine = true;
  for (const Line &line : lines) {
    // The caret waits in the title while each picture is taken, away from the line judged.
    j.key(QStringLiteral("ctrl+Home"));
    j.waitPixelsSettle();
    const QImage before = j.grab();
    j.key(firstLine ? QStringLiteral("ctrl+End") : QStringLiteral("ctrl+End Return"));
    firstLine = false;
    const bool pasted = paste(j, line.text);
    pastedLines << line.text;
    j.waitStored([&](const Stored &s) { return s.selectedBody().contains(line.text); }, 5000);
    j.key(QStringLiteral("ctrl+Home"));
    j.waitPixelsSettle();
    const Drawn drawn = drawnBetween(before, j.grab());
    const QString id = QString::fromUtf8(line.id);
    bool real = false;
    QString detail = pasted ? QStringLiteral("%1 shapes drawn").arg(drawn.shapes.size())
                            : QStringLiteral("the clipboard never held the text");
    if (id == u"scripts.chinese") {
      // Three characters set apart, three shapes, no two alike (boxes would be).
      real = drawn.shapes.size() == 3;
      for (int a = 0; real && a < 3; ++a) {
        for (int b = a + 1; real && b < 3; ++b)
          real = !alike(inkOf(drawn.image.copy(drawn.shapes[a])), inkOf(drawn.image.copy(drawn.shapes[b])));
      }
    } else if (id == u"scripts.arabic") {
      // Seven letters joined into one word (and the alef standing apart), never seven boxes.
      real = !drawn.shapes.isEmpty() && drawn.shapes.size() <= 4;
    } else {
      const int hues = huesDrawn(drawn);
      real = hues >= 2;
      detail = QStringLiteral("%1 hues drawn").arg(hues);
    }
    j.shot(id);
    j.step(id, real, detail);
  }
  // Every line kept, in order, after the title.
  const auto inOrder = [&](const Stored &s) {
    const QString body = s.selectedBody();
    qsizetype at = body.startsWith(QStringLiteral("Scripts\n")) ? 0 : -1;
    for (const QString &text : pastedLines) {
      if (at >= 0) at = body.indexOf(text, at);
      if (at >= 0) at += text.size();
    }
    return at >= 0;
  };
  j.step(QStringLiteral("scripts.stored"), j.waitStored(inOrder, 3000),
         QStringLiteral("stored %1").arg(j.stored().selectedBody()));
  EXPECT_EQ(j.endApp(), 0);
}

}  // namespace scripts_journey
