// Making and watching a recap: a person who wrote ten notes in January signs in, presses the
// recap icon of January in the notes list and "Create recap" in its sheet. The service is busy
// once and says when to try again; the sheet shows the making, then the recap is made and kept
// as January's recap chat. "Watch recap" opens the story over the whole window; the arrows step
// through its cards and Space pauses and resumes the running card. On the closing card "Save as
// note" keeps the recap as a note and "Share as image" saves its picture where the person types
// in the save dialog; Escape closes the story.
#include "testing/journeys/journey.h"
#include "testing/journeys/keyring_session.h"
#include "testing/journeys/recap_steps.h"
#include "testing/journeys/service_session.h"
#include "testing/journeys/sharing_steps.h"
#include "testing/journeys/sign_in_steps.h"

#include "ai/chats/chat_store.h"
#include "ai/recaps/recap_note_text.h"
#include "ai/recaps/recap_record.h"
#include "ai/recaps/recap_rows.h"
#include "ai/recaps/recap_store.h"
#include "ai/recaps/recap_story.h"
#include "core/time/clock.h"
#include "model/note_store.h"
#include "store/json_file_store.h"
#include "testing/wait_for.h"

#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

using namespace tuvo;
using namespace tuvo::journeys;

namespace recaps_journey {

const QSize kWindow(1200, 800);

// The note text of the stored recap's story, as the closing card's "Save as note" writes it.
QString storedRecapNoteText(Journey &j) {
  QString text;
  j.readStores([&](JsonFileStore &store) {
    NoteStore notes(store);
    waitFor(notes.load());
    ChatStore chats(
        store, [] { return true; }, SystemClock::instance());
    const RecapPeriod period = recapMonthPeriod();
    const std::optional<Chat> chat = findRecapChat(chats.chats(), period);
    if (!chat) return;
    const RecapMaterial material =
        RecapMaterial::gather(period, noteStoreRecapInputs(notes, QTimeZone::systemTimeZone()));
    if (const std::optional<RecapStory> story = buildRecapStory(*chat, material)) text = buildRecapNoteText(*story).text;
  });
  return text;
}

// The story's card as assistive technology reads it ("Card 2 of 5"): its number and count.
struct ShownCard {
  int number = 0;
  int of = 0;
  QRect rect;  // in the window
};

std::optional<ShownCard> shownCard(Journey &j) {
  static const QRegularExpression card(QStringLiteral("^Card (\\d+) of (\\d+)$"));
  const QPoint origin = j.windowRect().topLeft();
  for (const AccessibleNode &n : j.accessible()) {
    const QRegularExpressionMatch m = card.match(n.name);
    if (m.hasMatch() && !n.screenRect.isEmpty())
      return ShownCard{m.captured(1).toInt(), m.captured(2).toInt(), n.screenRect.translated(-origin)};
  }
  return std::nullopt;
}

// Waits until the story shows card `number`.
bool showsCard(Journey &j, int number, std::optional<ShownCard> &card, int ms = 3000) {
  return j.waitUntil([&] { return (card = shownCard(j)) && card->number == number; }, ms);
}

// The band of the story frame above its header, where the progress marks run.
QRect marksBand(const ShownCard &card) {
  return QRect(card.rect.left(), card.rect.top(), card.rect.width(), std::max(8, card.rect.height() * 22 / 740));
}

// Waits until the story's card is drawn still: the running mark above it never is.
void storySettles(Journey &j, const std::optional<ShownCard> &card) {
  if (!card) return;
  const QRect band = marksBand(*card);
  j.waitPixelsSettle(card->rect.adjusted(0, band.height(), 0, 0), 3000);
}


TEST(Recaps, MakeAMonthsRecapWatchItAndKeepIt) {
  Journey j(QStringLiteral("recaps"), {.session = true}, 70);
  ServiceSession service(j);
  ASSERT_TRUE(j.start() && service.start());
  service.pointAt(j);
  ASSERT_TRUE(j.step(QStringLiteral("recaps.month-written"), writeTheMonth(j, kGardenMonth),
                     QStringLiteral("the notes of the month could not be written")));
  ASSERT_TRUE(j.startApp());
  QString passphrase;
  ASSERT_TRUE(signInFromSettings(j, service, kAnnEmail, true, passphrase));
  ASSERT_TRUE(j.step(QStringLiteral("recaps.wide-window"), j.resizeWindow(kWindow),
                     QStringLiteral("the window is %1 x %2").arg(j.windowRect().width()).arg(j.windowRect().height())));
  const RecapPeriod period = recapMonthPeriod();
  const QString month = recapPeriodSpokenLabel(period);

  // The month's icon in the notes list: ready, as ten notes are enough for a month.
  const QString ready = QStringLiteral("Make a recap of ") + month;
  const std::optional<QRect> icon = findMonthIcon(j, ready);
  j.waitPixelsSettle();
  j.shot(QStringLiteral("timeline"));
  ASSERT_TRUE(j.step(QStringLiteral("recaps.icon-ready"), icon.has_value(),
                     QStringLiteral("no \"%1\" in the notes list; showing: %2").arg(ready, shownNames(j))));

  // The service: busy once, asking for a second's wait, then the digests and the recap.
  ASSERT_TRUE(service.answerBusy(1, 1) && queueGardenMonthAnswers(service));
  j.click(icon->center());
  const bool sheet = j.find(QStringLiteral("Create recap"), 5000).has_value();
  j.waitPixelsSettle();
  j.shot(QStringLiteral("sheet"));
  ASSERT_TRUE(j.step(QStringLiteral("recaps.sheet-opens"), sheet,
                     QStringLiteral("no Create recap after a click on the icon; showing: ") + shownNames(j)));

  j.clickOn(QStringLiteral("Create recap"));
  bool making = false;
  const bool made = j.waitUntil(
      [&] {
        making = making || j.find(QStringLiteral("Making your recap"), 0).has_value();
        return j.find(QStringLiteral("Watch recap"), 0).has_value();
      },
      20000);
  j.step(QStringLiteral("recaps.progress-shown"), making, QStringLiteral("the sheet never showed the making"));
  j.waitPixelsSettle();
  j.shot(QStringLiteral("made"));
  ASSERT_TRUE(j.step(QStringLiteral("recaps.made"), made,
                     QStringLiteral("no Watch recap in the sheet; showing: ") + shownNames(j)));
  const std::pair<int, int> asked = service.answersAsked();
  j.step(QStringLiteral("recaps.requests"), asked == std::make_pair(4, 1),
         QStringLiteral("the service was asked %1 times, %2 of them busy (want 4 and 1)").arg(asked.first).arg(asked.second));
  j.step(QStringLiteral("recaps.icon-made"),
         j.find(QStringLiteral("Watch the recap of ") + month, 5000).has_value(),
         QStringLiteral("the icon did not turn made; showing: ") + shownNames(j));
  j.waitStoreQuiet();
  const std::optional<Chat> chat = storedRecapChat(j);
  j.step(QStringLiteral("recaps.chat-stored"),
         chat && chat->recap && !chat->messages.isEmpty() && chat->messages.last().text.contains(kGardenMonthTitle),
         chat && !chat->messages.isEmpty()
             ? QStringLiteral("the recap chat ends with: ") + chat->messages.last().text.left(300)
             : QStringLiteral("no recap chat of %1 stored").arg(month));

  // The story, over the whole window.
  j.clickOn(QStringLiteral("Watch recap"));
  std::optional<ShownCard> card;
  const bool watching = showsCard(j, 1, card, 5000);
  storySettles(j, card);
  j.shot(QStringLiteral("story"));
  ASSERT_TRUE(j.step(QStringLiteral("recaps.story-opens"), watching,
                     QStringLiteral("no Card 1 of the story; showing: ") + shownNames(j)));
  const int cards = card->of;
  const QRect client = j.windowRect();
  const bool overAll =
      j.find(QStringLiteral("Close recap"), 2000,
             [&](const AccessibleNode &n) { return n.screenRect == client; })
          .has_value();
  j.step(QStringLiteral("recaps.over-the-window"), overAll && cards >= 3,
         QStringLiteral("%1 cards; no barrier over the whole window").arg(cards));

  // The arrows move a card on and back.
  j.key(QStringLiteral("Right"));
  const bool forward = showsCard(j, 2, card);
  storySettles(j, card);
  j.shot(QStringLiteral("card-2"));
  j.step(QStringLiteral("recaps.right-arrow"), forward,
         QStringLiteral("shows card %1").arg(card ? card->number : 0));
  j.key(QStringLiteral("Left"));
  j.step(QStringLiteral("recaps.left-arrow"), showsCard(j, 1, card),
         QStringLiteral("shows card %1").arg(card ? card->number : 0));

  // Space pauses the running mark and a second Space lets it run on.
  const QRect band = marksBand(*card);
  const bool running = j.waitPixelsChange(j.grab(band), band, 2000);
  j.key(QStringLiteral("space"));
  QThread::msleep(150);
  const QImage paused = j.grab(band);
  QThread::msleep(1200);
  const QImage later = j.grab(band);
  const std::optional<ShownCard> pausedOn = shownCard(j);
  j.shot(QStringLiteral("paused"));
  j.step(QStringLiteral("recaps.space-pauses"), running && later == paused && pausedOn && pausedOn->number == 1,
         !running ? QStringLiteral("the mark did not run before")
                  : QStringLiteral("on card %1, the mark %2").arg(pausedOn ? pausedOn->number : 0)
                        .arg(later == paused ? QStringLiteral("stayed") : QStringLiteral("ran on")));
  j.key(QStringLiteral("space"));
  j.step(QStringLiteral("recaps.space-resumes"), j.waitPixelsChange(paused, band, 2000),
         QStringLiteral("the mark stayed after the second Space"));

  // On to the closing card.
  const bool closing = j.waitUntil(
      [&] {
        if (showsCard(j, cards, card, 0)) return true;
        const int before = card ? card->number : 0;
        j.key(QStringLiteral("Right"));
        return showsCard(j, before + 1, card, 2000) && card->number == cards;
      },
      4000 + cards * 2000);
  storySettles(j, card);
  j.shot(QStringLiteral("closing"));
  ASSERT_TRUE(j.step(QStringLiteral("recaps.closing-card"), closing,
                     QStringLiteral("shows card %1 of %2").arg(card ? card->number : 0).arg(cards)));

  // "Save as note": the recap as a note, the story still open.
  const QString expected = storedRecapNoteText(j);
  const qsizetype notesBefore = j.stored().live().size();
  j.clickOn(QStringLiteral("Save as note"));
  const bool saved = j.waitStored(
      [&](const Stored &s) {
        const QList<Note> live = s.live();
        return live.size() == notesBefore + 1 &&
               std::any_of(live.cbegin(), live.cend(), [&](const Note &n) { return n->body == expected; });
      },
      5000);
  j.shot(QStringLiteral("saved-as-note"));
  j.step(QStringLiteral("recaps.saved-as-note"), saved && !expected.isEmpty() && expected.startsWith(period.title()),
         QStringLiteral("no note holding the recap's text:\n") + expected.left(400));
  j.step(QStringLiteral("recaps.story-stays"), shownCard(j).has_value(), QStringLiteral("the story closed"));

  // "Share as image": the save dialog, a path typed into it, the picture written there.
  const QString picture = j.homeFolder("home") + QStringLiteral("/recap.png");
  j.clickOn(QStringLiteral("Share as image"));
  const bool dialog = j.find(QStringLiteral("Save image"), 5000).has_value() ||
                      j.find(QStringLiteral("File name:"), 2000).has_value();
  j.waitPixelsSettle();
  j.shot(QStringLiteral("save-dialog"));
  ASSERT_TRUE(j.step(QStringLiteral("recaps.save-dialog"), dialog, QStringLiteral("no save dialog; showing: ") + shownNames(j)));
  j.key(QStringLiteral("ctrl+a"));
  j.type(picture);
  j.key(QStringLiteral("Return"));
  QImage image;
  const bool written = j.waitUntil(
      [&] {
        if (!QFile::exists(picture)) return false;
        image = QImage(picture);
        return !image.isNull();
      },
      8000);
  j.shot(QStringLiteral("shared"));
  j.step(QStringLiteral("recaps.picture-saved"), written && image.width() >= 786 && image.height() >= 1480,
         written ? QStringLiteral("the picture is %1 x %2").arg(image.width()).arg(image.height())
                 : QStringLiteral("no picture at ") + picture);

  // Escape closes the story.
  j.activateWindow();
  j.key(QStringLiteral("Escape"));
  const bool closed = j.waitUntil([&] { return !shownCard(j).has_value(); }, 5000);
  j.waitPixelsSettle();
  j.shot(QStringLiteral("closed"));
  j.step(QStringLiteral("recaps.escape-closes"), closed, QStringLiteral("the story is still open"));
  EXPECT_EQ(j.endApp(), 0) << j.endDescription().toStdString();
}

}  // namespace recaps_journey
