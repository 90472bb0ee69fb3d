// Settings: a person opens the settings page with its key and types at once into its search
// field; changes the mode and a switch of the Appearance section with the pointer, each stored
// while the page stays open (and drawn in one set of colours) until its close button; the
// paper chosen there shows on the note once the page is closed.
#include "core/json/json.h"
#include "testing/journeys/journey.h"

#include <gtest/gtest.h>

using namespace tuvo;
using namespace tuvo::journeys;

namespace {

// Places on the page in the window at its first size (600 by 720); the Appearance section opens
// first.
const QRect kSearchField(31, 36, 150, 28);
const QRect kPageTitle(204, 35, 150, 30);
const QRect kSectionList(36, 80, 140, 200);
const QPoint kDarkMode(367, 128);
const QPoint kSystemMode(270, 128);
const int kContrastRowY = 254;
const QPoint kNotepadPaper(338, 608);
const QPoint kCloseButton(549, 50);

// Where a picture has ink: pixels far from its background's brightness. The same title in
// light and dark mode has the same ink.
QList<bool> ink(const QImage &image) {
  QList<bool> out;
  if (image.isNull()) return out;
  const int background = qGray(image.pixel(1, 1));
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) out.append(std::abs(qGray(image.pixel(x, y)) - background) > 60);
  return out;
}

bool sameInk(const QImage &a, const QImage &b) {
  const QList<bool> x = ink(a), y = ink(b);
  if (x.size() != y.size() || x.isEmpty()) return false;
  int differ = 0, inked = 0;
  for (qsizetype i = 0; i < x.size(); ++i) {
    differ += x[i] != y[i];
    inked += x[i];
  }
  return inked > 0 && differ * 5 < inked;
}

}  // namespace

TEST(Settings, AppearanceChangesAreStoredShownAndKeepThePageOpen) {
  Journey j(QStringLiteral("settings"), {}, 80);
  ASSERT_TRUE(j.start());
  ASSERT_TRUE(j.startApp());
  ASSERT_TRUE(j.waitStored([](const Stored &s) { return s.selected().has_value(); }, 15000));
  const QImage notePlain = j.grab();
  const std::map<ShortcutAction, KeyCombo> table = j.shortcutTable();
  ASSERT_EQ(table.count(ShortcutAction::openSettings), 1u);

  j.chord(table.at(ShortcutAction::openSettings));
  const bool opened = j.waitPixelsChange(notePlain, {}, 3000, 2000);
  j.waitPixelsSettle();
  j.shot(QStringLiteral("settings-open"));
  ASSERT_TRUE(j.step(QStringLiteral("settings.opens"), opened, QStringLiteral("Ctrl+, showed no page")));
  const QImage pageTitle = j.grab(kPageTitle);
  const QImage sectionList = j.grab(kSectionList);

  // The search field has the focus: what is typed shows there at once.
  const QImage searchBefore = j.grab(kSearchField);
  j.type(QStringLiteral("zz"));
  if (j.step(QStringLiteral("settings.search-focused"), j.waitPixelsChange(searchBefore, kSearchField, 2000, 20),
             QStringLiteral("typing showed nothing in the search field"))) {
    j.key(QStringLiteral("BackSpace BackSpace"));
    j.waitPixelsSettle();
  }
  // The page's list of sections and its title keep their ink whatever the colours.
  auto pageStaysOpen = [&] {
    j.waitPixelsSettle({}, 1500);
    return sameInk(j.grab(kSectionList), sectionList);
  };
  auto titleReadable = [&] { return sameInk(j.grab(kPageTitle), pageTitle); };

  // The row's switch sits at its right end: the first pixels off the page's colour from the right.
  QPoint contrastSwitch(530, kContrastRowY);
  {
    const QImage w = j.grab();
    const QRgb page = w.pixel(575, kContrastRowY);
    for (int x = 574; x > 400; --x) {
      if (w.pixel(x, kContrastRowY) != page) {
        contrastSwitch.setX(x - 12);
        break;
      }
    }
  }
  struct Change {
    const char *id;
    QPoint at;
    std::function<bool(const Stored &)> stored;
  };
  const Change changes[] = {
      {"settings.mode-dark", kDarkMode, [](const Stored &s) { return s.settings.value(u"appearance.v1").toString() == u"dark"; }},
      {"settings.mode-system", kSystemMode,
       [](const Stored &s) { return s.settings.value(u"appearance.v1").toString() == u"system"; }},
      {"settings.contrast-switch", contrastSwitch,
       [](const Stored &s) { return s.settings.value(u"increaseContrast.v1").toBool(); }},
  };
  for (const Change &c : changes) {
    const QString id = QString::fromUtf8(c.id);
    j.waitPixelsSettle({}, 3000);  // a change of mode repaints the whole page first
    j.click(c.at);
    const bool stored = j.waitStored(c.stored, 3000);
    j.waitPixelsSettle();
    j.shot(id);
    j.step(id, stored, QStringLiteral("not stored"));
    if (!j.step(id + QStringLiteral(".page-stays"), pageStaysOpen(), QStringLiteral("the settings page closed"))) {
      j.chord(table.at(ShortcutAction::openSettings));  // the next change needs the page
      j.waitPixelsSettle();
      continue;
    }
    j.step(id + QStringLiteral(".one-colour-set"), titleReadable(),
           QStringLiteral("the page's title is drawn in colours of another mode than the rest"));
  }

  // The paper, judged on the note against the note as it looked just before in the same colours.
  j.click(kCloseButton);
  j.waitPixelsSettle();
  const QRect page(100, 120, 480, 560);
  const QImage plain = j.grab(page);
  j.chord(table.at(ShortcutAction::openSettings));
  j.waitPixelsSettle();
  j.click(kNotepadPaper);
  j.step(QStringLiteral("settings.paper-notepad"),
         j.waitStored([](const Stored &s) { return s.settings.value(u"paper.v1").toString() == u"notepad"; }, 3000),
         QStringLiteral("not stored"));
  j.click(kCloseButton);
  j.waitPixelsSettle();
  j.shot(QStringLiteral("note-after"));
  j.step(QStringLiteral("settings.paper-shown"), j.waitPixelsChange(plain, page, 2000, 500),
         QStringLiteral("the note looks as it did on plain paper"));
  EXPECT_EQ(j.endApp(), 0);
}
