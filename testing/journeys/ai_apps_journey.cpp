// AI apps: a person finds the assistant connector in the settings by searching for it, turns
// it on with the pointer and connects "Another app" with its "Copy JSON" button; an outside
// client given what the clipboard then holds lists its notes over the connector, the call shows
// under "Recent activity", and the token itself is never written to the settings file.
#include "core/json/json.h"
#include "testing/journeys/journey.h"
#include "testing/journeys/keyring_session.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

using namespace tuvo;
using namespace tuvo::journeys;

namespace ai_apps_journey {

constexpr uint32_t kFiller = 20;  // a switch row, tapped as a whole
constexpr uint32_t kButton = 43;

// A tool run on the journey's display, with its standard output.
QString runOnDisplay(Journey &j, const QString &tool, const QStringList &arguments) {
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DISPLAY"), j.environment(QStringLiteral("DISPLAY")));
  process.setProcessEnvironment(env);
  process.start(tool, arguments);
  if (!process.waitForFinished(10000)) {
    process.kill();
    process.waitForFinished(1000);
    return {};
  }
  return QString::fromUtf8(process.readAllStandardOutput());
}

// The control, scrolled into the page's view by the wheel as a person would.
std::optional<QRect> inView(Journey &j, const QString &name, uint32_t role) {
  const auto ofRole = [role](const AccessibleNode &n) { return n.role == role; };
  for (int turns = 0; turns < 10; ++turns) {
    const std::optional<QRect> at = j.find(name, 2000, ofRole);
    if (!at) return std::nullopt;
    const QRect client = j.windowRect();
    if (at->top() >= 76 && at->bottom() <= client.height() - 12) {
      // Where it is once the page has stopped moving (a search's result scrolls to its row over
      // several frames): a click at a place read mid-way misses it.
      j.waitPixelsSettle({}, 3000);
      const std::optional<QRect> still = j.find(name, 2000, ofRole);
      if (still == at) return at;
      continue;
    }
    const QPoint over = client.topLeft() + QPoint(at->center().x(), client.height() / 2);
    j.x().moveTo(over);
    const QImage before = j.grab();
    j.x().click(over, at->top() < 76 ? 4 : 5);
    j.waitPixelsChange(before, {}, 1000, 50);
    j.waitPixelsSettle({}, 1500);
  }
  return std::nullopt;
}


TEST(AiApps, AnAppConnectedFromTheSettingsReadsTheNotes) {
  Journey j(QStringLiteral("ai_apps"), {.session = true}, 80);
  ASSERT_TRUE(j.start());
  ASSERT_TRUE(j.startApp());
  ASSERT_TRUE(j.waitStored([](const Stored &s) { return s.selected().has_value(); }, 15000));
  const std::map<ShortcutAction, KeyCombo> table = j.shortcutTable();
  ASSERT_EQ(table.count(ShortcutAction::openSettings), 1u);

  // The page opens with the caret in its search field; Enter goes to the first result.
  j.chord(table.at(ShortcutAction::openSettings));
  ASSERT_TRUE(j.step(QStringLiteral("aiapps.settings-open"), j.find(QStringLiteral("Appearance"), 3000).has_value(),
                     QStringLiteral("no settings page after its key")));
  j.type(QStringLiteral("let assistants"));
  j.waitPixelsSettle();
  j.write(QStringLiteral("{Return}"));
  j.waitPixelsSettle({}, 2000);
  const std::optional<QRect> toggle = inView(j, QStringLiteral("Let assistants use Tuvo Notes"), kFiller);
  j.shot(QStringLiteral("found"));
  ASSERT_TRUE(j.step(QStringLiteral("aiapps.found"), toggle.has_value(), QStringLiteral("the search did not bring the switch")));

  j.click(toggle->center());
  const bool on = j.waitStored([](const Stored &s) {
    const json::Value mcp = s.settings.value(u"mcp.v1");
    return mcp[u"enabled"].isBool() && mcp[u"enabled"].toBool() && mcp[u"port"].isInt();
  }, 5000);
  j.waitPixelsSettle();
  j.shot(QStringLiteral("on"));
  ASSERT_TRUE(j.step(QStringLiteral("aiapps.on"), on, QStringLiteral("\"mcp.v1\" is not on with a port")));
  EXPECT_TRUE(j.find(QStringLiteral("On this computer only"), 3000).has_value());

  const std::optional<QRect> copy = inView(j, QStringLiteral("Copy JSON"), kButton);
  ASSERT_TRUE(j.step(QStringLiteral("aiapps.connect-found"), copy.has_value(), QStringLiteral("no \"Copy JSON\" button")));
  j.click(copy->center());
  QString config;
  const bool copied = j.waitUntil([&] {
    config = runOnDisplay(j, QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                                      QStringLiteral("-o")});
    return config.contains(QStringLiteral("mcpServers"));
  }, 5000);
  j.waitPixelsSettle();
  j.shot(QStringLiteral("connected"));
  ASSERT_TRUE(j.step(QStringLiteral("aiapps.copied"), copied, QStringLiteral("the clipboard holds no JSON")));
  j.step(QStringLiteral("aiapps.status"),
         j.find(QStringLiteral("Copied. Add it where that app connects to other apps"), 3000).has_value(),
         QStringLiteral("the row does not say what to do next"));

  // The outside app: the address and header of the copied entry, one tools/call.
  const json::Value server = json::parse(config)[u"mcpServers"][u"tuvo-notes"];
  const QString url = server[u"url"].toString();
  const QString authorization = server[u"headers"][u"Authorization"].toString();
  const QString answer = runOnDisplay(
      j, QStringLiteral("curl"),
      {QStringLiteral("-s"), QStringLiteral("-H"), QStringLiteral("Authorization: ") + authorization,
       QStringLiteral("-H"), QStringLiteral("Content-Type: application/json"), QStringLiteral("--data"),
       QStringLiteral(R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"list_notes","arguments":{}}})"),
       url});
  j.step(QStringLiteral("aiapps.client-answered"), answer.contains(QStringLiteral("\"result\"")),
         QStringLiteral("the connector answered: ") + answer.left(200));
  const bool listed = j.find(QStringLiteral("Recent activity"), 5000).has_value() &&
                      j.find(QStringLiteral("Listed *"), 3000).has_value();
  j.waitPixelsSettle();
  j.shot(QStringLiteral("activity"));
  j.step(QStringLiteral("aiapps.activity"), listed, QStringLiteral("the call is not under Recent activity"));

  j.waitStoreQuiet();
  QFile file(j.settingsPath());
  const QString token = authorization.mid(7);
  j.step(QStringLiteral("aiapps.token-not-stored"),
         !token.isEmpty() && file.open(QIODevice::ReadOnly) && !QString::fromUtf8(file.readAll()).contains(token),
         QStringLiteral("the settings file holds the token"));
  EXPECT_EQ(j.endApp(), 0);
}

}  // namespace ai_apps_journey
