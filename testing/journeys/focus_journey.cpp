// Focus: a person writes in a note and goes through the window's screens and dialogs by key
// and by pointer: Tasks and back, the More menu's folder popup, Settings, the assistant. After
// each one ends the next keys land where they went before (the note at its caret, the ask box),
// with nothing clicked in between.
#include "testing/journeys/journey.h"
#include "testing/journeys/keyring_session.h"

#include "core/json/json.h"

#include <gtest/gtest.h>

using namespace tuvo;
using namespace tuvo::journeys;

namespace focus_journey {

// The accessibility bus's role of a text field.
constexpr uint32_t kTextRole = 61;

QString bodyText(Journey &j) { return QString::fromUtf8(json::encodeUtf8(j.stored().selectedBody())); }

// Types `word` and waits until the open note holds `expected`.
bool typedIntoNote(Journey &j, const QString &word, const QString &expected) {
  j.type(word);
  return j.waitStored([&](const Stored &s) { return s.selectedBody() == expected; }, 4000);
}


TEST(Focus, KeysTypedAfterEachScreenAndDialogLandInTheNote) {
  Journey j(QStringLiteral("focus"), {.session = true}, 60);
  ASSERT_TRUE(j.start());
  ASSERT_TRUE(j.startApp());
  ASSERT_TRUE(j.waitStored([](const Stored &s) { return s.selected().has_value(); }, 15000));
  const QString welcome = (*j.stored().selected())->id;
  j.key(QStringLiteral("ctrl+n"));
  ASSERT_TRUE(j.step(QStringLiteral("focus.new-note"), j.waitStored([&](const Stored &s) {
    return s.selected() && (*s.selected())->id != welcome;
  }, 5000)));
  j.write(QStringLiteral("Focus{Return}Milk"));
  QString body = QStringLiteral("Focus\nMilk\n");
  ASSERT_TRUE(j.step(QStringLiteral("focus.written"),
                     j.waitStored([&](const Stored &s) { return s.selectedBody() == body; }, 3000), bodyText(j)));

  struct Round {
    QString id;
    std::function<bool()> open;  // true once it is on show
    QString end;                 // the keys that end it
  };
  const Round rounds[] = {
      {QStringLiteral("focus.after-tasks"),
       [&] {
         const QImage notes = j.grab();
         j.key(QStringLiteral("alt+2"));
         return j.waitPixelsChange(notes);
       },
       QStringLiteral("alt+1")},
      {QStringLiteral("focus.after-folder-popup"),
       [&] { return j.clickOn(QStringLiteral("More")) && j.clickOn(QStringLiteral("Move to folder…")); },
       QStringLiteral("Escape")},
      {QStringLiteral("focus.after-more-menu"), [&] { return j.clickOn(QStringLiteral("More")); },
       QStringLiteral("Escape")},
      {QStringLiteral("focus.after-settings"),
       [&] {
         j.key(QStringLiteral("ctrl+comma"));
         return j.find(QStringLiteral("Appearance"), 5000).has_value();
       },
       QStringLiteral("Escape")},
  };
  int n = 0;
  for (const Round &r : rounds) {
    const bool shown = r.open();
    j.waitPixelsSettle();
    j.shot(r.id + QStringLiteral("-open"));
    j.key(r.end);
    j.waitPixelsSettle();
    const QString word = QStringLiteral(" W%1").arg(++n);
    body.insert(body.size() - 1, word);
    const bool landed = typedIntoNote(j, word, body);
    j.step(r.id, shown && landed, QStringLiteral("shown %1; the note holds %2").arg(shown).arg(bodyText(j)));
    if (!landed) body = j.stored().selectedBody();
  }

  // The assistant's ask box is a text field to assistive technology; taking the note off its
  // question keeps the keys there, and the question asked is the one typed.
  j.key(QStringLiteral("ctrl+j"));
  const auto textRole = [](const AccessibleNode &node) { return node.role == kTextRole; };
  const bool askBox = j.find(QStringLiteral("Ask Tuvo AI"), 5000, textRole).has_value();
  j.step(QStringLiteral("focus.ask-box-is-a-text-field"), askBox, QStringLiteral("no text field called Ask Tuvo AI"));
  const bool chip = j.clickOn(QStringLiteral("Search all notes"));
  j.waitPixelsSettle();
  j.shot(QStringLiteral("chip-removed"));
  j.write(QStringLiteral("What is open?{Return}"));
  j.step(QStringLiteral("focus.after-note-chip"), chip && j.waitStored([](const Stored &s) {
    return QString::fromUtf8(json::encodeUtf8(s.settings.value(u"tuvoAi.chats.v1"))).contains(u"What is open?");
  }, 5000), QStringLiteral("the question typed after the chip went away is not in a chat"));
  EXPECT_EQ(j.endApp(), 0);
}

}  // namespace focus_journey
