/*
 * Drives tiles in a real window with synthetic mouse and hover events, then checks which callbacks
 * ran, which menu opened and where the parts lie. The fixture's make() builds a tile from one
 * fixed recording and counts opens, removals, plays and seeks, so a test can tell which gesture
 * won. Tests that change the interface scale set it back to 1.0 at their end, because it is shared
 * beyond the tile. The last test saves a picture of four tiles.
 */
#include "voice/views/voice_note_tile.h"

#include "testing/kit/menu_probe.h"
#include "testing/test_environment.h"
#include "kit/views/glyph_icon.h"
#include "kit/views/menu_view.h"
#include "kit/theme/interface_scale.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"
#include "voice/views/voice_note_card.h"
#include "testing/wait_for.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QTest>
#include <QVBoxLayout>

#include <array>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

using testing::lastMenuIn;
using testing::menuLabels;

// A note of 2:05 with 90 peaks. As 37 and 100 share no factor, the peaks are 90 different values
// from 0 to 0.99: 0, 0.37, 0.74, 0.11 and so on.
VoiceNoteTileData recording() {
  VoiceNoteTileData d;
  d.durationMs = 125'000;
  d.chipState = VoiceChipState::done;
  d.summaryTitle = u"Standup notes"_s;
  d.hasTranscript = true;
  for (int i = 0; i < 90; ++i) d.peaks.append((i * 37 % 100) / 100.0);
  return d;
}

class VoiceNoteTileTest : public ::testing::Test {
protected:
  void SetUp() override {
    installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
    window.resize(560, 200);
  }
  void TearDown() override {
    // Menus a test left open are closed while the window and the counters their callbacks use
    // still exist.
    for (MenuView *m : window.findChildren<MenuView *>()) m->dismiss();
  }

  // The window owns the tile. At 500 px the tile is wider than the card's maximum of 460, and its
  // height is 60+8 = 68. The window is shown because visibility checks in the tile and in the
  // tests depend on it.
  VoiceNoteTile *make(bool withRemove, std::optional<MediaMenuActions> actions = std::nullopt) {
    VoiceNoteTileConfig c;
    c.data = recording();
    c.onOpen = [this] { ++opened; };
    // This decides more than the button: with onRemove the tile also has its own menu for a long
    // press or right click.
    if (withRemove) c.onRemove = [this] { ++removed; };
    c.actions = std::move(actions);
    c.onPlayPause = [this] { ++played; };
    c.onSeek = [this](double f) { seeks.append(f); };
    auto *tile = new VoiceNoteTile(std::move(c), &window);
    tile->setGeometry(20, 20, 500, tile->heightForWidth(500));
    window.show();
    return tile;
  }
  // A point on the card's title, away from every control.
  static QPoint onTitle() { return {80, 16}; }
  [[nodiscard]] MenuView *openMenu() const { return lastMenuIn(window); }
  static QStringList labels(const MenuView *menu) { return menuLabels(menu); }

  QWidget window;
  int opened = 0;
  int removed = 0;
  int played = 0;
  QList<double> seeks;
};

TEST_F(VoiceNoteTileTest, HoverAndPressChangeTheCardAndATapOpensOnce) {
  VoiceNoteTile *tile = make(true);
  VoiceNoteCard *card = tile->card();
  EXPECT_EQ(card->objectName(), u"voice-chip-card"_s);
  EXPECT_EQ(card->size(), QSize(460, 60)) << "at most 460 wide";
  const QColor rest = card->fillColour();

  // Sent straight to the target, the one object whose Enter and Leave set the hover state.
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  QApplication::sendEvent(tile->mediaTarget(), &enter);
  EXPECT_TRUE(tile->hovered());
  const QColor hover = card->fillColour();
  EXPECT_NE(hover, rest);
  EXPECT_EQ(tile->mediaTarget()->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_EQ(tile->mediaTarget()->toolTip(), u"Open the summary and transcript"_s);

  QTest::mousePress(card, Qt::LeftButton, {}, onTitle());
  EXPECT_TRUE(tile->pressed());
  EXPECT_FALSE(tile->pressOnControl());
  EXPECT_NE(card->fillColour(), hover);
  QTest::mouseRelease(card, Qt::LeftButton, {}, onTitle());
  EXPECT_FALSE(tile->pressed());
  EXPECT_EQ(opened, 1);

  // A press dragged away is a cancelled tap.
  QTest::mousePress(card, Qt::LeftButton, {}, onTitle());
  // 60 px is meant to exceed the drag distance but is still on the card. The release below is
  // therefore inside, and the cancelled press alone keeps the count at 1.
  QTest::mouseMove(card, onTitle() + QPoint(60, 0));
  EXPECT_FALSE(tile->pressed());
  QTest::mouseRelease(card, Qt::LeftButton, {}, onTitle() + QPoint(60, 0));
  EXPECT_EQ(opened, 1);

  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(tile->mediaTarget(), &leave);
  EXPECT_FALSE(tile->hovered());
  EXPECT_EQ(card->fillColour(), rest);
}

TEST_F(VoiceNoteTileTest, PressOnAControlNeitherShowsPressedNorOpens) {
  VoiceNoteTile *tile = make(true);
  ASSERT_TRUE(tile->removeButton());
  EXPECT_EQ(tile->removeButton()->toolTip(), u"Remove voice note"_s);
  EXPECT_EQ(tile->removeButton()->objectName(), u"remove-voice-note"_s);
  EXPECT_EQ(tile->playButton()->toolTip(), u"Play"_s);
  ASSERT_TRUE(tile->waveform()->isVisible());

  QWidget *controls[] = {tile->playButton(), tile->waveform(), tile->removeButton()};
  // The controls each get one full click, so their own callbacks run once while onOpen stays at 0.
  for (QWidget *control : controls) {
    const QPoint at = control->rect().center();
    QTest::mousePress(control, Qt::LeftButton, {}, at);
    EXPECT_TRUE(tile->pressOnControl()) << control->objectName().toStdString();
    EXPECT_TRUE(tile->controlPointer());
    EXPECT_FALSE(tile->pressed()) << control->objectName().toStdString();
    QTest::mouseRelease(control, Qt::LeftButton, {}, at);
  }
  EXPECT_EQ(opened, 0);
  EXPECT_EQ(played, 1);
  EXPECT_EQ(removed, 1);
  ASSERT_EQ(seeks.size(), 1);
  // The click was at the middle of the waveform; the slack allows for a centre given in whole
  // pixels.
  EXPECT_NEAR(seeks[0], 0.5, 0.05);

  // The next press elsewhere on the card is the tile's again.
  QTest::mousePress(tile->card(), Qt::LeftButton, {}, onTitle());
  // The stored control pointer belongs to the earlier press on the remove button, so this press
  // with a new number clears the flag.
  EXPECT_FALSE(tile->pressOnControl());
  EXPECT_TRUE(tile->pressed());
  QTest::mouseRelease(tile->card(), Qt::LeftButton, {}, onTitle());
  EXPECT_EQ(opened, 1);
}

TEST_F(VoiceNoteTileTest, WithoutActionsOrRemoveOnlyATapAnswers) {
  VoiceNoteTile *tile = make(false);
  EXPECT_FALSE(tile->removeButton());
  QTest::mouseClick(tile->card(), Qt::RightButton, {}, onTitle());
  EXPECT_FALSE(openMenu());
  QTest::mousePress(tile->card(), Qt::LeftButton, {}, onTitle());
  // Holds the press past the long-press time, with 150 ms to spare.
  QTest::qWait(MediaContextTarget::kLongPressMs + 150);
  EXPECT_FALSE(openMenu());
  QTest::mouseRelease(tile->card(), Qt::LeftButton, {}, onTitle());
  EXPECT_EQ(opened, 1) << "no long press competes, so the hold is a tap";
}

TEST_F(VoiceNoteTileTest, RemoveWithoutActionsOpensItsOwnMenu) {
  VoiceNoteTile *tile = make(true);
  QTest::mousePress(tile->card(), Qt::LeftButton, {}, onTitle());
  // The menu appears after the long-press time, while the button is still held.
  waitUntil([&] { return openMenu() != nullptr; });
  MenuView *menu = openMenu();
  EXPECT_EQ(labels(menu), (QStringList{u"Open"_s, u"Remove"_s}));
  EXPECT_EQ(menu->mapToGlobal(QPoint(0, 0)), tile->card()->mapToGlobal(onTitle())) << "at the press position";
  QTest::mouseRelease(tile->card(), Qt::LeftButton, {}, onTitle());
  EXPECT_EQ(opened, 0) << "the long press took the gesture";
  EXPECT_FALSE(tile->pressed());
  // Entry 1 is Remove here, as there are no move rows.
  QTest::mouseClick(menu, Qt::LeftButton, {}, menu->entryRect(1).center());
  EXPECT_EQ(removed, 1);
  // Carries out the pending deletion of the closed menu now, so that openMenu() cannot find it.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(openMenu());

  // A right click opens the same menu; dismissing it runs nothing.
  QTest::mouseClick(tile->card(), Qt::RightButton, {}, onTitle());
  menu = openMenu();
  ASSERT_TRUE(menu);
  QTest::keyClick(menu, Qt::Key_Escape);
  // The 1 is the earlier Remove; Escape adds nothing to it.
  EXPECT_EQ(opened + removed, 1);
}

TEST_F(VoiceNoteTileTest, MediaActionsLiftTheTileAndOfferMoves) {
  std::optional<MediaMenuRequest> request;
  int ups = 0;
  MediaMenuActions actions;
  // Keeps the request so that the test can play the part of the lifted menu: it calls onClosed and
  // asks for the fallback menu itself.
  actions.open = [&](const MediaMenuRequest &r) { request = r; };
  actions.moveUp = [&] { ++ups; };
  VoiceNoteTile *tile = make(true, actions);
  QTest::mouseClick(tile->card(), Qt::RightButton, {}, onTitle());
  ASSERT_TRUE(request);
  EXPECT_TRUE(request->byMouse);
  EXPECT_TRUE(tile->mediaTarget()->lifted());
  EXPECT_FALSE(openMenu()) << "the lifted menu answers the right click alone";
  ASSERT_TRUE(request->fallbackMenu);
  request->onClosed();
  EXPECT_FALSE(tile->mediaTarget()->lifted());

  request->fallbackMenu(tile->card()->mapToGlobal(onTitle()));
  MenuView *menu = openMenu();
  ASSERT_TRUE(menu);
  // moveDown is unset, so its row is missing and entry 1 is Move up.
  EXPECT_EQ(labels(menu), (QStringList{u"Open"_s, u"Move up"_s, u"Remove"_s}));
  QTest::mouseClick(menu, Qt::LeftButton, {}, menu->entryRect(1).center());
  EXPECT_EQ(ups, 1);
  EXPECT_EQ(opened + removed, 0);
}

TEST_F(VoiceNoteTileTest, NarrowCardDropsTheWaveformBeforeTheTime) {
  VoiceNoteTile *tile = make(true);
  // After the time text and the gap, 400 px leaves more than the maximum, so the result is capped
  // at waveformMaxWidth.
  const int wide = tile->card()->waveformWidth(400);
  EXPECT_EQ(wide, 160);
  // The column is 190-62-46 = 82 px here, too little for the time text and a waveform beside it.
  tile->setGeometry(20, 20, 190, tile->heightForWidth(190));
  EXPECT_FALSE(tile->waveform()->isVisible());
  EXPECT_EQ(tile->card()->waveformWidth(10), 0);

  VoiceNoteTileData d = recording();
  d.chipState = VoiceChipState::summarising;
  d.position = 0.5;
  tile->setData(d);
  // Half of 125 s is 62.5 s, shown as 1:02.
  EXPECT_EQ(tile->card()->metaLine(), u"1:02 / 2:05 · Summarising…"_s);
  EXPECT_EQ(tile->accessibleName(), u"Voice note, 2:05, Summarising…"_s);
}

// The noise sign grows with a later zoom: it stays centred on the time line, clear of the
// waveform, and the time starts after it.
TEST_F(VoiceNoteTileTest, TheNoiseSignStaysInPlaceAfterAZoomChange) {
  VoiceNoteTile *tile = make(false);
  VoiceNoteTileData d = recording();
  d.noise = VoiceTileNoise{VoiceTileNoise::Stage::on, 1};
  tile->setData(d);
  // Delivers posted layout requests, so the sign is settled at the old zoom and the change below
  // really has to move it.
  QApplication::processEvents();
  setInterfaceScale({1.5, 1.0});
  QApplication::processEvents();
  // Refers to the tile's live style, here already at 1.5: the sign is 12*1.5 = 18, and the time
  // line starts at 15+26+8 = 49 with its middle at 61.
  const VoiceNoteTileStyle &s = tile->style();
  const GlyphIcon *sign = tile->card()->noiseSign();
  ASSERT_TRUE(sign->isVisible());
  EXPECT_EQ(sign->width(), 18);
  const int metaTop = s.columnTop + s.titleHeight + s.waveformTop;
  EXPECT_NEAR(sign->geometry().center().y(), metaTop + s.metaLineHeight / 2, 1);
  EXPECT_GE(sign->x(), tile->waveform()->geometry().right() + s.waveformGap);
  EXPECT_LE(sign->geometry().right() + s.noiseSignGap, tile->card()->width() - s.paddingRight);
  setInterfaceScale({1.0, 1.0});
}

// In a note the tile is laid out at the note text's zoom, which a later change of the window's
// zoom does not undo: the card, its controls and the noise sign keep the note's scale.
TEST_F(VoiceNoteTileTest, ATileAtTheNotesScaleKeepsItThroughAWindowZoomChange) {
  VoiceNoteTile *tile = make(true);
  VoiceNoteTileData d = recording();
  d.noise = VoiceTileNoise{VoiceTileNoise::Stage::on, 1};
  tile->setData(d);
  // Set before the geometry, because heightForWidth reads the scaled style: 90+12 = 102.
  tile->setScale(1.5);
  tile->setGeometry(20, 20, 700, tile->heightForWidth(700));
  QApplication::processEvents();
  const auto sizes = [tile] {
    return std::array<int, 5>{tile->card()->height(), tile->playButton()->width(), tile->waveform()->height(),
                              tile->removeButton()->width(), tile->card()->noiseSign()->width()};
  };
  // Card 60, play button 40, waveform 31, remove button 28 and sign 12, all times 1.5; 46.5 rounds
  // up to 47.
  const std::array<int, 5> atNoteScale{90, 60, 47, 42, 18};
  EXPECT_EQ(tile->heightForWidth(700), 102);
  EXPECT_EQ(sizes(), atNoteScale);
  setInterfaceScale({1.25, 1.0});
  QApplication::processEvents();
  EXPECT_EQ(sizes(), atNoteScale);
  // Without a scale of its own it follows the window again.
  tile->setScale(std::nullopt);
  QApplication::processEvents();
  // Back at the window's 1.25, 60 becomes 75 and 40 becomes 50.
  EXPECT_EQ(tile->card()->height(), 75);
  EXPECT_EQ(tile->playButton()->width(), 50);
  setInterfaceScale({1.0, 1.0});
}

// The tiles copy the config, so changes to it add up for the tiles built later: the third still
// has no summary title and keeps position 0.4. The check covers the saving of the image, not its
// look.
TEST_F(VoiceNoteTileTest, ScreenshotArtefact) {
  const QString dir = QStringLiteral(TUVO_ARTEFACT_DIR);
  QDir().mkpath(dir);
  QWidget sheet;
  sheet.setAutoFillBackground(true);
  auto *column = new QVBoxLayout(&sheet);
  VoiceNoteTileConfig c;
  c.data = recording();
  c.onRemove = [] {};
  column->addWidget(new VoiceNoteTile(c));
  c.data.chipState = VoiceChipState::transcribing;
  c.data.summaryTitle.reset();
  c.data.position = 0.4;
  c.data.playing = true;
  c.data.noise = VoiceTileNoise{VoiceTileNoise::Stage::none, 0};
  column->addWidget(new VoiceNoteTile(c));
  c.data.chipState = VoiceChipState::done;
  c.data.playing = false;
  c.data.noise = VoiceTileNoise{VoiceTileNoise::Stage::on, 1};
  // Without onRemove the last two tiles have no remove button, which gives their text the wider
  // column.
  c.onRemove = {};
  auto *hovered = new VoiceNoteTile(c);
  // Set before the sheet is shown; the flag is kept and appears in the first paint.
  hovered->setHovered(true);
  column->addWidget(hovered);
  c.data.failure = VoiceTilePlaybackFailure::notDownloaded;
  c.data.noise = VoiceTileNoise{VoiceTileNoise::Stage::removing, 0.427};
  column->addWidget(new VoiceNoteTile(c));
  sheet.resize(500, 320);
  sheet.show();
  EXPECT_TRUE(sheet.grab().toImage().save(dir + "/voice-note-tiles-light.png"));
}

}  // namespace
}  // namespace tuvo
