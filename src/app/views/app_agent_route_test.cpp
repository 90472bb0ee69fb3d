// The whole application (offscreen) answering with the person's own Claude Code: a fake
// command line first on the application's PATH, Claude Code the default model with its
// consent given, and a question asked in the panel answered by it.
#include "ai/assistant/assistant_controller.h"
#include "ai/chats/assistant_settings.h"
#include "ai/chats/chat_store.h"
#include "ai/views/assistant_panel.h"
#include "app/views/testdata/app_devices.h"
#include "testing/ai/agent_rig.h"
#include "testing/voice/await_task.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// The application's own environment for one test, as the person's session would set it.
class ScopedVariables {
public:
  // Saves each variable's state before overriding it. The set flag is kept apart from the value
  // because qgetenv returns an empty array both for an unset variable and for one set to nothing.
  explicit ScopedVariables(const QList<std::pair<const char *, QByteArray>> &set) {
    for (const auto &[name, value] : set) {
      m_saved.append({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
      qputenv(name, value);
    }
  }
  // Restores front to back, so each name should be listed once: a repeated name would end on its
  // first override, not on the value from before the test.
  ~ScopedVariables() {
    for (const Saved &s : m_saved) {
      if (s.wasSet) {
        qputenv(s.name, s.value);
      } else {
        qunsetenv(s.name);
      }
    }
  }

private:
  struct Saved {
    // Only the pointer is kept, so the name must outlive this object; string literals do.
    const char *name;
    bool wasSet;
    QByteArray value;
  };
  QList<Saved> m_saved;
};

TEST(AppAgentRoute, ClaudeCodeAsTheDefaultAnswersFromTheNotesOnItsStdin) {
  standin::StandInServer server;
  ASSERT_TRUE(server.listen());
  ScopedAppDataHome dataHome;
  testing::AgentRig rig;
  rig.install(u"claude"_s);
  rig.script(u"claude"_s, u"version"_s, "2.1.348 (Claude Code)\n");
  rig.script(u"claude"_s, u"status"_s, "", 0);
  rig.script(u"claude"_s, u"answer"_s, R"({"type":"result","is_error":false,"result":"On Tuesday at nine."})");
  // PATH is read here before it is overridden, and the rig's directory goes in front so its claude
  // is found before an installed one. DISPLAY and XDG_RUNTIME_DIR get values so that their absence
  // from the child's environment at the end proves something. Declared before the device, this is
  // destroyed after it, so the application never outlives these values.
  const ScopedVariables session({{"PATH", (rig.bin() + u':' + qEnvironmentVariable("PATH")).toUtf8()},
                                 {"HOME", rig.home().toUtf8()},
                                 {"DISPLAY", ":42"},
                                 {"XDG_RUNTIME_DIR", "/run/user/4242"}});

  testing::AppDevice device(server);
  device.start();
  AppEntry &app = *device.app;
  AssistantController *assistant = app.assistant();
  ASSERT_NE(assistant, nullptr);
  const ModelOption sonnet{TuvoModelKind::claudeCode, u"sonnet"_s, u"Claude Code"_s};
  app.chats().settings().setDefaultModel(sonnet);
  app.chats().settings().giveAccountConsent(TuvoAccountKind::claudeCode);
  // "bring the form" occurs in neither the question nor the scripted answer, so finding it on
  // stdin shows that the note's text was sent.
  app.notes().createNote(u"Dentist\nTuesday at nine, bring the form\n"_s);
  app.window()->resize(1280, 800);
  app.window()->show();
  app.window()->activateWindow();
  spinEvents(100);

  // Asked as a person asks: the panel opened by its key, the question typed and sent with Enter.
  const auto shownPanel = [&]() -> AssistantPanel * {
    // The window may hold panels that are not showing; only a visible one counts as opened.
    for (AssistantPanel *p : app.window()->findChildren<AssistantPanel *>())
      if (p->isVisible()) return p;
    return nullptr;
  };
  QWidget *focused = QApplication::focusWidget();
  // focusWidget() is null when nothing has the focus; the window then takes the key.
  QTest::keyClick(focused ? focused : app.window(), Qt::Key_J, Qt::ControlModifier);
  waitUntil([&] { return shownPanel() != nullptr; });
  AssistantPanel *panel = shownPanel();
  ASSERT_NE(panel, nullptr);
  panel->field()->setFocus();
  QTest::keyClicks(panel->field(), u"When is the dentist?"_s);
  QTest::keyClick(panel->field(), Qt::Key_Return);
  // Two messages are the question and its answer. A blocker also ends the wait, so a refused
  // question fails at the size check below with "blocked".
  waitUntil([&] {
    const std::optional<Chat> current = assistant->currentChat();
    return (current && current->messages.size() == 2 && !assistant->busy()) || assistant->blocker();
  });
  ASSERT_TRUE(assistant->currentChat());
  const Chat chat = *assistant->currentChat();
  ASSERT_EQ(chat.messages.size(), 2) << (assistant->blocker() ? "blocked" : "no answer");
  EXPECT_EQ(chat.messages[1].text, u"On Tuesday at nine."_s);
  EXPECT_EQ(chat.messages[1].model, sonnet);

  const QList<testing::AgentRun> runs = rig.runs();
  ASSERT_FALSE(runs.isEmpty());
  // The version and status scripts can account for earlier runs, so the answer is looked for in
  // the last one.
  const testing::AgentRun &answered = runs.last();
  EXPECT_EQ(answered.args.value(0), u"--print"_s);
  EXPECT_TRUE(answered.stdinBytes.contains("<notes")) << answered.stdinBytes.toStdString();
  EXPECT_TRUE(answered.stdinBytes.contains("bring the form"));
  EXPECT_TRUE(answered.stdinBytes.contains("When is the dentist?"));
  EXPECT_FALSE(answered.env.contains(u"DISPLAY"_s));
  EXPECT_FALSE(answered.env.contains(u"XDG_RUNTIME_DIR"_s));
  EXPECT_EQ(answered.env.value(u"HOME"_s), rig.home());
  device.quit();
}

}  // namespace
}  // namespace tuvo
