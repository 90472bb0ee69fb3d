// Asking about a recording: a person records a voice note, signs in, and once the service has
// written its transcript opens the recording's page from its tile. They press the first
// suggested question (giving leave to send the recording through the cloud when asked) and read
// the answer under the recording. They fold the conversation away and translate the transcript
// into German, picked from the translate chip's languages (the row of chips turned across with
// the wheel to reach it); the progress line shows while the service translates, then the
// translated lines, each with a chip that plays the recording from its time. While the
// recording plays on, they press a line's chip and the player goes back to that time and plays
// on from there. They close the page; the question with its answer and the translation are
// kept as the recording's two chats.
#include "testing/journeys/audio_session.h"
#include "testing/journeys/journey.h"
#include "testing/journeys/keyring_session.h"
#include "testing/journeys/service_session.h"
#include "testing/journeys/sharing_steps.h"
#include "testing/journeys/voice_steps.h"

#include "ai/chats/chat_store.h"
#include "core/time/clock.h"
#include "store/json_file_store.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace tuvo;
using namespace tuvo::journeys;

namespace voice_ai_journey {

// The recording's tile in the window at its first size (600 by 720), the welcome note open;
// a click two thirds along it opens its page.
const QPoint kIntoTile(411, 482);
// Where the page's row of starter chips ends on the right, the window at its first size.
constexpr int kStarterRowEnd = 560;

const QString kQuestion = QStringLiteral("What did we decide?");
// What the stand-in service answers a question with, and how it marks a translated line.
const QString kAnswered = QStringLiteral("The stand-in read ");
const QString kTranslated = QStringLiteral("(translated)");

// The stored chats' texts, as the app's chat store reads them.
QString storedChats(Journey &j) {
  QStringList texts;
  j.readStores([&](JsonFileStore &store) {
    ChatStore chats(
        store, [] { return true; }, SystemClock::instance());
    for (const Chat &chat : chats.chats())
      for (const ChatMessage &m : chat.messages) texts.append(m.text);
  });
  return texts.join(u'\n');
}

// The stored chats about `recording`, each as its messages' texts.
QStringList recordingChats(Journey &j, const QString &noteId, const Recording &recording) {
  QStringList found;
  j.readStores([&](JsonFileStore &store) {
    ChatStore chats(
        store, [] { return true; }, SystemClock::instance());
    for (const Chat &chat : chats.chats()) {
      if (!chat.recording || chat.recording->noteId != noteId || chat.recording->hash != recording.hash) continue;
      QStringList texts;
      for (const ChatMessage &m : chat.messages) texts.append(m.text);
      found.append(texts.join(u'\n'));
    }
  });
  return found;
}

// Gives the leave an answer waits for ("Go ahead"), as often as it is asked, until `done`.
bool answeredGivingLeave(Journey &j, const std::function<bool()> &done, int ms) {
  return j.waitUntil(
      [&] {
        if (done()) return true;
        if (j.find(QStringLiteral("Go ahead"), 0).has_value()) j.clickOn(QStringLiteral("Go ahead"), 0);
        return false;
      },
      ms);
}

// The player bar's position, "0:01 / 0:05", as assistive technology reads it.
std::optional<qint64> shownPositionSeconds(Journey &j) {
  static const QRegularExpression position(QStringLiteral("^(\\d+):(\\d\\d) / \\d+:\\d\\d$"));
  for (const AccessibleNode &n : j.accessible()) {
    const QRegularExpressionMatch m = position.match(n.name);
    if (m.hasMatch()) return m.captured(1).toLongLong() * 60 + m.captured(2).toLongLong();
  }
  return std::nullopt;
}

// The place in the window of the last showing control called `name`: the picker's over the
// page's when both have one.
std::optional<QRect> lastNamed(Journey &j, const QString &name) {
  std::optional<QRect> found;
  const QRect client = j.windowRect();
  for (const AccessibleNode &n : j.accessible())
    if (n.name == name && !n.screenRect.isEmpty()) found = n.screenRect.translated(-client.topLeft());
  return found;
}


TEST(VoiceAi, AskAboutARecordingPlayItsMomentsAndTranslateIt) {
  Journey j(QStringLiteral("voice_ai"), {.session = true}, 80);
  AudioSession audio(j);
  ServiceSession service(j);
  ASSERT_TRUE(startSpeakingToTheApp(j, audio, service));
  ASSERT_TRUE(recordFiveSeconds(j, audio).has_value());
  Recording done;
  ASSERT_TRUE(signInAndHear(j, service, done));
  j.waitStoreQuiet();

  // The page, from the recording's tile, with its suggested questions.
  j.click(kIntoTile);
  const bool opened = j.find(kQuestion, 8000).has_value();
  j.waitPixelsSettle();
  j.shot(QStringLiteral("page"));
  ASSERT_TRUE(j.step(QStringLiteral("voice_ai.page-opens"), opened,
                     QStringLiteral("no suggested question after a click into the tile; showing: ") + shownNames(j)));

  // A suggested question, answered under the recording.
  j.clickOn(kQuestion);
  const bool answered = answeredGivingLeave(
      j, [&] { return j.find(kAnswered + u'*', 0).has_value(); }, 20000);
  j.waitPixelsSettle();
  j.shot(QStringLiteral("answered"));
  ASSERT_TRUE(j.step(QStringLiteral("voice_ai.question-answered"), answered,
                     QStringLiteral("no answer shown; showing: ") + shownNames(j)));

  // The conversation folded away, into German; the progress line, then the translated lines.
  j.clickOn(QStringLiteral("Hide"), 3000);
  // Without a language to suggest the chip is "Translate to…" alone, with one its arrow half;
  // the row of chips scrolls across under the wheel to bring it into sight.
  const bool toPicker = j.waitUntil(
      [&] {
        std::optional<QRect> chip = j.find(QStringLiteral("Translate to…"), 0);
        if (!chip) chip = j.find(QStringLiteral("Other languages"), 0);
        if (!chip) return false;
        if (chip->right() < kStarterRowEnd) {
          j.click(chip->center());
          return true;
        }
        j.click(QPoint(kStarterRowEnd - 60, chip->center().y()), 5);
        return false;
      },
      5000);
  ASSERT_TRUE(j.step(QStringLiteral("voice_ai.translate-chip"), toPicker,
                     QStringLiteral("no translate chip; showing: ") + shownNames(j)));
  const bool picker = j.find(QStringLiteral("Search every language"), 5000).has_value();
  j.shot(QStringLiteral("picker"));
  ASSERT_TRUE(j.step(QStringLiteral("voice_ai.picker-opens"), picker, QStringLiteral("no language picker")));
  // With a summary the picker starts on it; the transcript is what is translated here.
  const std::optional<QRect> transcript = lastNamed(j, QStringLiteral("Transcript"));
  ASSERT_TRUE(j.step(QStringLiteral("voice_ai.transcript-scope"), transcript.has_value(),
                     QStringLiteral("no Transcript in the picker")));
  j.click(transcript->center());
  // The search box does not take the focus by itself: a person clicks into it.
  j.clickOn(QStringLiteral("Search every language"), 3000);
  j.type(QStringLiteral("German"));
  const std::optional<QRect> german = j.find(QStringLiteral("Deutsch · German"), 5000);
  ASSERT_TRUE(j.step(QStringLiteral("voice_ai.german-offered"), german.has_value(),
                     QStringLiteral("no German in the picker; showing: ") + shownNames(j)));
  j.click(german->center());
  bool progress = false;
  const bool translated = answeredGivingLeave(
      j,
      [&] {
        progress = progress || j.find(QStringLiteral("Translating*"), 0).has_value();
        return j.find(QStringLiteral("Play from 0:00"), 0).has_value() && storedChats(j).contains(kTranslated);
      },
      20000);
  j.waitPixelsSettle();
  j.shot(QStringLiteral("translated"));
  ASSERT_TRUE(j.step(QStringLiteral("voice_ai.translated"), translated,
                     QStringLiteral("no translated lines with their moments; showing: ") + shownNames(j)));
  // A short transcript from a service on this machine is back within a look or two: the line
  // is told, not required.
  j.note(progress ? QStringLiteral("the progress line was seen")
                  : QStringLiteral("the translation ended between two looks"));

  // While the recording plays on past its first seconds, the translated line's moment plays it
  // again from its time. (A paused player only moves there and stays paused.)
  const std::optional<QRect> play = lastNamed(j, QStringLiteral("Play"));
  ASSERT_TRUE(j.step(QStringLiteral("voice_ai.page-play"), play.has_value(), QStringLiteral("no Play on the page")));
  j.click(play->center());
  std::optional<qint64> at;
  const bool onward = j.waitUntil(
      [&] {
        at = shownPositionSeconds(j);
        return at && *at >= 2;
      },
      6000);
  j.step(QStringLiteral("voice_ai.page-plays"), onward && audio.playingStreams() > 0,
         QStringLiteral("the player shows %1 s").arg(at ? QString::number(*at) : QStringLiteral("no position")));
  j.clickOn(QStringLiteral("Play from 0:00"));
  const bool back = j.waitUntil(
      [&] {
        at = shownPositionSeconds(j);
        return at && *at <= 1 && lastNamed(j, QStringLiteral("Pause")).has_value() && audio.playingStreams() > 0;
      },
      5000);
  j.shot(QStringLiteral("playing-moment"));
  j.step(QStringLiteral("voice_ai.moment-plays-from-its-time"), back,
         QStringLiteral("the player shows %1 s, %2, %3 streams")
             .arg(at ? QString::number(*at) : QStringLiteral("no position"))
             .arg(lastNamed(j, QStringLiteral("Pause")) ? QStringLiteral("playing") : QStringLiteral("not playing"))
             .arg(audio.playingStreams()));
  if (const std::optional<QRect> pause = lastNamed(j, QStringLiteral("Pause"))) j.click(pause->center());

  // Closed; what was asked and translated is kept as the recording's chats.
  j.clickOn(QStringLiteral("Close"));
  const bool closed = j.waitUntil([&] { return !j.find(kQuestion, 0).has_value(); }, 5000);
  j.waitPixelsSettle();
  j.shot(QStringLiteral("closed"));
  j.step(QStringLiteral("voice_ai.page-closes"), closed, QStringLiteral("the page is still open"));
  j.waitStoreQuiet();
  const std::optional<Note> note = j.stored().selected();
  const QStringList chats = note ? recordingChats(j, (*note)->id, done) : QStringList();
  const auto holding = [&](const QString &text) {
    return std::count_if(chats.cbegin(), chats.cend(), [&](const QString &c) { return c.contains(text); });
  };
  j.step(QStringLiteral("voice_ai.chats-kept"),
         chats.size() == 2 && holding(kQuestion) == 1 && holding(kAnswered) == 1 && holding(kTranslated) == 1,
         QStringLiteral("the recording's stored chats: ") + chats.join(QStringLiteral(" | ")).left(600));
  EXPECT_EQ(j.endApp(), 0) << j.endDescription().toStdString();
}

}  // namespace voice_ai_journey
