// Assistant: a person signed in opens Tuvo AI with its key beside the notes, asks about them and
// presses Enter; the first question asks leave to go through the cloud, "Go ahead" gives it, and
// the service's answer shows in the panel, is kept in the chat, and is there after a restart.
#include "testing/journeys/journey.h"
#include "testing/journeys/service_session.h"
#include "testing/journeys/sign_in_steps.h"

#include "core/json/json.h"

#include <gtest/gtest.h>

using namespace tuvo;
using namespace tuvo::journeys;

namespace assistant_journey {

const QString kEmail = QStringLiteral("ann@example.org");
// What the stand-in service answers a question about the notes with.
const QString kAnswered = QStringLiteral("The stand-in read ");

// The chats as stored, as text.
QString storedChats(const Stored &s) {
  return QString::fromUtf8(json::encodeUtf8(s.settings.value(u"tuvoAi.chats.v1")));
}


TEST(Assistant, AskedWithItsKeyAnsweredAndKept) {
  Journey j(QStringLiteral("assistant"), {.session = true}, 90);
  ASSERT_TRUE(j.start());
  ServiceSession service(j);
  ASSERT_TRUE(service.start());
  service.pointAt(j);
  ASSERT_TRUE(j.startApp());
  ASSERT_TRUE(j.waitStored([](const Stored &s) { return s.selected().has_value(); }, 15000));
  const std::map<ShortcutAction, KeyCombo> table = j.shortcutTable();
  ASSERT_EQ(table.count(ShortcutAction::toggleTuvoAi), 1u);
  QString passphrase;
  ASSERT_TRUE(signInFromSettings(j, service, kEmail, true, passphrase));

  // The key opens the panel with the caret in its ask box.
  j.chord(table.at(ShortcutAction::toggleTuvoAi));
  const bool opened = j.find(QStringLiteral("New chat"), 5000).has_value();
  j.waitPixelsSettle();
  j.shot(QStringLiteral("panel-open"));
  ASSERT_TRUE(j.step(QStringLiteral("assistant.key-opens"), opened, QStringLiteral("no panel after the key")));
  j.type(QStringLiteral("What did I write?"));
  j.write(QStringLiteral("{Return}"));

  // The first answer waits for leave to go through the cloud.
  const bool asked = j.find(QStringLiteral("Go ahead"), 8000).has_value();
  j.shot(QStringLiteral("consent"));
  ASSERT_TRUE(j.step(QStringLiteral("assistant.asks-leave"), asked, QStringLiteral("no \"Go ahead\" before the first answer")));
  j.clickOn(QStringLiteral("Go ahead"));
  const bool answered = j.waitStored([](const Stored &s) { return storedChats(s).contains(kAnswered); }, 20000);
  j.waitPixelsSettle();
  j.shot(QStringLiteral("answered"));
  ASSERT_TRUE(j.step(QStringLiteral("assistant.answered"), answered, QStringLiteral("no answer in the stored chat")));
  j.step(QStringLiteral("assistant.question-kept"), storedChats(j.stored()).contains(QStringLiteral("What did I write?")),
         QStringLiteral("the question is not in the chat"));
  j.step(QStringLiteral("assistant.answer-shown"), j.find(QStringLiteral("The stand-in read*"), 5000).has_value(),
         QStringLiteral("the panel does not show the answer"));

  // After a restart the chat is still there.
  ASSERT_EQ(j.endApp(), 0) << j.endDescription().toStdString();
  ASSERT_TRUE(j.startApp());
  j.step(QStringLiteral("assistant.kept-after-restart"),
         j.waitStored([](const Stored &s) { return storedChats(s).contains(kAnswered); }, 10000),
         QStringLiteral("the chat is gone after a restart"));
  EXPECT_EQ(j.endApp(), 0);
}

}  // namespace assistant_journey
