// Co-editing: Ann shares a note with Bo, each on a computer of their own. Bo accepts the
// invitation, opens the note and types at the end of its second line. While Bo types, Ann's
// open note says so in its status line ("Bo is typing…", as assistive technology reads it)
// and draws Bo's caret in Bo's colour where Bo types; Bo's app hears Ann typing in turn. When
// Bo leaves the note, the sentence and the caret go from Ann's.
#include "kit/colours.h"
#include "testing/journeys/journey.h"
#include "testing/journeys/keyring_session.h"
#include "testing/journeys/service_session.h"
#include "testing/journeys/sharing_steps.h"

#include <QColor>

#include <gtest/gtest.h>

using namespace tuvo;
using namespace tuvo::journeys;

namespace coediting_journey {

const QString kTitle = QStringLiteral("Picnic");
const QString kLine = QStringLiteral("bring snacks");
const QString kTyping = QStringLiteral("Bo is typing…");
// Right of the note's title in the window at its first size, with a presence line above it.
const QPoint kAfterTitle(400, 183);

// The showing node whose name holds `text`, such as the status line with its joined segments.
std::optional<AccessibleNode> nodeHolding(Journey &j, const QString &text) {
  for (const AccessibleNode &n : j.accessible())
    if (n.name.contains(text) && !n.screenRect.isEmpty()) return n;
  return std::nullopt;
}

QString nameHolding(Journey &j, const QString &text) {
  const std::optional<AccessibleNode> node = nodeHolding(j, text);
  return node ? node->name : QString();
}

bool near(QRgb pixel, const QColor &colour) {
  return std::abs(qRed(pixel) - colour.red()) <= 12 && std::abs(qGreen(pixel) - colour.green()) <= 12 &&
         std::abs(qBlue(pixel) - colour.blue()) <= 12;
}

// What of a person's colour the window shows: how many pixels, and the lowest one's row with
// the leftmost pixel in the rows just above it (a caret's foot, below its name label).
struct ColourSeen {
  QColor colour;
  int pixels = 0;
  QPoint foot{-1, -1};
};

// The palette colour the window shows most of, with where it reaches lowest.
ColourSeen personColourShown(const QImage &image) {
  ColourSeen best;
  for (int index = 0; index < kPersonPaletteSize; ++index) {
    ColourSeen seen{personPaletteColour(index, false)};
    int bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
      const QRgb *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
      for (int x = 0; x < image.width(); ++x)
        if (near(row[x], seen.colour)) {
          ++seen.pixels;
          bottom = y;
        }
    }
    if (seen.pixels <= best.pixels) continue;
    int left = image.width();
    for (int y = std::max(0, bottom - 6); y <= bottom; ++y) {
      const QRgb *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
      for (int x = 0; x < left; ++x)
        if (near(row[x], seen.colour)) left = x;
    }
    seen.foot = QPoint(left, bottom);
    best = seen;
  }
  return best;
}

int pixelsOf(const QImage &image, const QColor &colour, const QRect &within) {
  int count = 0;
  const QRect area = within & image.rect();
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) count += near(image.pixel(x, y), colour) ? 1 : 0;
  return count;
}

// Dark ink (the note's text) within `reach` pixels left of `at`, in the rows just above it.
bool inkLeftOf(const QImage &image, QPoint at, int reach) {
  for (int y = std::max(0, at.y() - 10); y <= at.y() - 2; ++y)
    for (int x = std::max(0, at.x() - reach); x < at.x() - 1; ++x)
      if (qGray(image.pixel(x, y)) < 110) return true;
  return false;
}


TEST(Coediting, AnnSeesBoTypingInTheSharedNoteUntilHeLeavesIt) {
  Journey ann(QStringLiteral("coediting.ann"), {.session = true}, 60);
  Journey bo(QStringLiteral("coediting.bo"), {.session = true}, 60);
  ServiceSession service(ann);
  ASSERT_TRUE(startAnnAndBo(ann, bo, service));

  // Ann writes the note and shares it.
  const QString noteId = writeNote(ann, kTitle, kLine, QStringLiteral("coediting"));
  ASSERT_FALSE(noteId.isEmpty());
  const QString written = kTitle + u'\n' + kLine;
  ASSERT_TRUE(shareOpenNote(ann, kBoEmail, QStringLiteral("coediting")));
  ASSERT_TRUE(acceptAndOpen(bo, QStringLiteral("Ann Lee"), kTitle, noteId,
                            [&](const Stored &s) { return s.bodyOf(kTitle).startsWith(written); },
                            QStringLiteral("coediting")));

  // Bo types at the end of the second line, a word at a time, while Ann's status line is read.
  bo.key(QStringLiteral("ctrl+Home Down End"));
  std::optional<AccessibleNode> row;
  const QStringList words{QStringLiteral(" and"), QStringLiteral(" lemonade"), QStringLiteral(" for"),
                          QStringLiteral(" all"), QStringLiteral(" of"), QStringLiteral(" us")};
  QElapsedTimer typing;
  typing.start();
  for (int i = 0; !row && typing.elapsed() < 12000; ++i) {
    bo.type(words[i % words.size()], 40);
    row = nodeHolding(ann, kTyping);
  }
  const QImage seen = ann.grab();
  ann.shot(QStringLiteral("bo-typing"));
  ASSERT_TRUE(ann.step(QStringLiteral("coediting.typing-said"), row.has_value(),
                       QStringLiteral("Ann's app says nobody types: ") + shownNames(ann)));
  ann.note(QStringLiteral("the status line reads \"%1\"").arg(row->name));
  ann.step(QStringLiteral("coediting.present-named"), ann.find(QStringLiteral("Bo"), 3000).has_value(),
           QStringLiteral("no line above the text names Bo: ") + shownNames(ann));

  // Bo's caret: his colour over the text, its foot just right of the line he types on.
  const ColourSeen caret = personColourShown(seen);
  ann.step(QStringLiteral("coediting.caret-drawn"), caret.pixels >= 40,
           QStringLiteral("%1 pixels of a person's colour").arg(caret.pixels));
  const QRect footer = row->screenRect.translated(-ann.windowRect().topLeft());
  ann.step(QStringLiteral("coediting.dot-in-his-colour"), pixelsOf(seen, caret.colour, footer) >= 12,
           QStringLiteral("%1 pixels of his colour in the status line").arg(pixelsOf(seen, caret.colour, footer)));
  // Below the status line, where the text is: not the dots of the status or presence lines.
  const bool inText = caret.foot.y() > footer.bottom() + 10;
  ann.step(QStringLiteral("coediting.caret-after-text"), caret.pixels >= 40 && inText && inkLeftOf(seen, caret.foot, 16),
           QStringLiteral("the lowest of his colour at (%1, %2): no text just left of it, or not in the text")
               .arg(caret.foot.x())
               .arg(caret.foot.y()));

  // Ann clicks after the title, which the presence line has moved down, and types; Bo's app
  // hears her.
  ann.click(kAfterTitle);
  std::optional<AccessibleNode> heard;
  const QStringList more{QStringLiteral(" at"), QStringLiteral(" noon"), QStringLiteral(" by"), QStringLiteral(" the"),
                         QStringLiteral(" lake")};
  typing.restart();
  for (int i = 0; !heard && typing.elapsed() < 10000; ++i) {
    ann.type(more[i % more.size()], 40);
    heard = nodeHolding(bo, QStringLiteral("Ann is typing…"));
  }
  bo.shot(QStringLiteral("ann-typing"));
  ann.step(QStringLiteral("coediting.bo-hears-ann"), heard.has_value(),
           QStringLiteral("Bo's app says nobody types: ") + shownNames(bo));

  // Bo leaves the note for his own notes: the sentence goes at once, the caret after fading.
  bo.chord(bo.shortcutTable().at(ShortcutAction::showNotes));
  bo.waitPixelsSettle();
  bo.shot(QStringLiteral("closed"));
  const bool quiet = ann.waitUntil([&] { return nameHolding(ann, QStringLiteral("typing…")).isEmpty(); }, 8000);
  ASSERT_TRUE(ann.step(QStringLiteral("coediting.sentence-gone"), quiet,
                       QStringLiteral("Ann's app still reads \"%1\"").arg(nameHolding(ann, QStringLiteral("typing…")))));
  const bool gone = ann.waitUntil([&] { return pixelsOf(ann.grab(), caret.colour, QRect(QPoint(), seen.size())) < 10; },
                                   8000);
  ann.shot(QStringLiteral("bo-gone"));
  ann.step(QStringLiteral("coediting.caret-gone"), gone, QStringLiteral("Bo's colour is still drawn"));
  ann.step(QStringLiteral("coediting.present-gone"), !ann.find(QStringLiteral("Bo"), 0).has_value(),
           QStringLiteral("a line above the text still names Bo"));
  EXPECT_EQ(bo.endApp(), 0);
  EXPECT_EQ(ann.endApp(), 0);
}

}  // namespace coediting_journey
