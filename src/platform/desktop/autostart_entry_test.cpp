/*
 * Exercises the autostart entry against real files under a temporary folder, and quoteExec() on
 * its own with a table of commands. The fixture builds an AutostartContext whose home, config and
 * root folders lie in that folder, and the tests adjust it before constructing an entry. State is
 * then checked from both sides: through the entry's own methods and by reading the file's bytes.
 * Failure cases are provoked by a file blocking the folder and by a command that cannot be quoted.
 */
#include "platform/desktop/autostart_entry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tuvo;

namespace {

// Gives an empty array for a missing file as well as for an empty one, so tests that depend on
// absence check QFile::exists.
QByteArray autostartFileText(const QString &path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the parent folder from the path without its last component. A failed ASSERT here leaves
// this helper but not the calling test.
void writeAutostartFile(const QString &path, const QByteArray &text) {
  QDir().mkpath(path.section(u'/', 0, -2));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text);
}

// An AutostartEntry copies the context it is given, so changes to the member affect only entries
// constructed afterwards.
class AutostartEntryTest : public ::testing::Test {
protected:
  QTemporaryDir dir;
  AutostartContext context;

  void SetUp() override {
    // The root folder must exist because QFile creates no folders, and a marker file is written
    // into it later.
    QDir(dir.path()).mkpath(QStringLiteral("root"));
    context.environment.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
    context.environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    context.rootPrefix = dir.filePath(QStringLiteral("root"));
    // The space in this path makes the written Exec value a quoted one.
    context.executablePath = QStringLiteral("/opt/Tuvo Notes/veverized");
  }
  [[nodiscard]] QString entryPath() const { return dir.filePath(QStringLiteral("config/autostart/com.corvanta.veverized.desktop")); }
};

TEST(QuoteExecTest, CommandsAreWrittenByteExact) {
  // Expected values carry C++ escaping on top of the entry's own. For /opt/a\b the quoting step
  // gives two backslashes and the doubling step four, which the literal spells as eight. The
  // "\x01" literal is split before "b" because the hex escape would otherwise take in the b as a
  // digit.
  const struct {
    QString command;
    std::optional<QString> exec;
  } cases[] = {
      {QStringLiteral("/usr/bin/veverized"), QStringLiteral("/usr/bin/veverized")},
      {QStringLiteral("/opt/Tuvo Notes/veverized"), QStringLiteral("\"/opt/Tuvo Notes/veverized\"")},
      {QStringLiteral("/opt/a$b"), QStringLiteral("\"/opt/a\\\\$b\"")},
      {QStringLiteral("/opt/a\\b"), QStringLiteral("\"/opt/a\\\\\\\\b\"")},
      {QStringLiteral("/opt/a\"b"), QStringLiteral("\"/opt/a\\\\\"b\"")},
      {QStringLiteral("/opt/100%/app"), QStringLiteral("/opt/100%%/app")},
      {QStringLiteral("/opt/My %u app"), QStringLiteral("\"/opt/My %%u app\"")},
      {QStringLiteral("/opt/a\nb"), std::nullopt},
      {QStringLiteral("/opt/a\x01" "b"), std::nullopt},
  };
  for (const auto &c : cases) EXPECT_EQ(quoteExec(c.command), c.exec) << c.command.toStdString();
}

// Goes through a full cycle of off, on and off. The exact text matters, since refresh() compares
// the file byte for byte.
TEST_F(AutostartEntryTest, WritesTheEntryAndReadsItsState) {
  AutostartEntry entry(context);
  EXPECT_FALSE(entry.isEnabled());
  EXPECT_EQ(setAutostartEnabled(entry, true), std::nullopt);
  EXPECT_EQ(autostartFileText(entryPath()),
            "[Desktop Entry]\nType=Application\nName=Tuvo Notes\n"
            "Comment=Notes where every line is a live calculator\n"
            "Exec=\"/opt/Tuvo Notes/veverized\"\nIcon=com.corvanta.veverized\nTerminal=false\n"
            "X-GNOME-Autostart-enabled=true\n");
  EXPECT_TRUE(entry.isEnabled());
  EXPECT_EQ(setAutostartEnabled(entry, false), std::nullopt);
  EXPECT_FALSE(QFile::exists(entryPath()));
  EXPECT_FALSE(entry.isEnabled());
}

TEST_F(AutostartEntryTest, OffLinesReadAsOff) {
  AutostartEntry entry(context);
  for (const QByteArray &line : {QByteArray("Hidden = true"), QByteArray("X-GNOME-Autostart-enabled=false")}) {
    // The text that refresh() would write contains neither of these lines, so finding the line
    // afterwards shows that the file was not rewritten.
    writeAutostartFile(entryPath(), "[Desktop Entry]\nExec=/old\n" + line + "\n");
    EXPECT_FALSE(entry.isEnabled()) << line.constData();
    entry.refresh();  // a switched-off entry is left alone
    EXPECT_TRUE(autostartFileText(entryPath()).contains(line));
  }
}

// The old file has no line that switches it off, so it reads as enabled and qualifies for a
// rewrite. APPIMAGE takes precedence over the executable path set in SetUp().
TEST_F(AutostartEntryTest, RefreshRewritesAStaleCommand) {
  context.environment.insert(QStringLiteral("APPIMAGE"), QStringLiteral("/home/me/Tuvo-2.AppImage"));
  AutostartEntry entry(context);
  writeAutostartFile(entryPath(), "[Desktop Entry]\nExec=/home/me/Tuvo-1.AppImage\n");
  entry.refresh();
  EXPECT_TRUE(autostartFileText(entryPath()).contains("Exec=/home/me/Tuvo-2.AppImage\n"));
  EXPECT_EQ(autostartFileText(entryPath()), *entry.entryText());
}

TEST_F(AutostartEntryTest, PathsAndPackaging) {
  // A relative config folder is skipped, so the expected path lies under HOME.
  context.environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QStringLiteral("relative/config"));
  EXPECT_EQ(AutostartEntry(context).path(),
            dir.filePath(QStringLiteral("home/.config/autostart/com.corvanta.veverized.desktop")));
  EXPECT_FALSE(AutostartEntry(context).isFlatpak());
  AutostartContext snap = context;
  snap.environment.insert(QStringLiteral("SNAP"), QStringLiteral("/snap/x"));
  // A Snap counts as a container yet stays supported; Flatpak alone rules support out.
  EXPECT_TRUE(AutostartEntry(snap).isSupported());
  EXPECT_TRUE(AutostartEntry(snap).isInContainer());
  AutostartContext flatpakId = context;
  flatpakId.environment.insert(QStringLiteral("FLATPAK_ID"), QStringLiteral("com.corvanta.veverized"));
  EXPECT_FALSE(AutostartEntry(flatpakId).isSupported());
  // The marker file is the second sign of Flatpak, tested here without FLATPAK_ID. A new entry is
  // constructed afterwards because an existing one may hold a remembered answer.
  QFile marker(context.rootPrefix + QStringLiteral("/.flatpak-info"));
  ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
  marker.close();
  EXPECT_FALSE(AutostartEntry(context).isSupported());
}

TEST_F(AutostartEntryTest, FailuresGiveTheTextForThePerson) {
  // The autostart "folder" is a file: nothing can be written there.
  writeAutostartFile(dir.filePath(QStringLiteral("config/autostart")), "x");
  AutostartEntry entry(context);
  EXPECT_EQ(setAutostartEnabled(entry, true), QStringLiteral("Tuvo Notes could not change your startup apps."));
  context.executablePath = QStringLiteral("/opt/a\nb");
  // With the blocking file gone, the second failure comes from the line feed in the command. The
  // text is built before the folder is created or the file opened, so no entry appears.
  QFile::remove(dir.filePath(QStringLiteral("config/autostart")));
  AutostartEntry broken(context);
  EXPECT_EQ(setAutostartEnabled(broken, true), QStringLiteral("Tuvo Notes could not change your startup apps."));
  EXPECT_FALSE(QFile::exists(entryPath()));
}

}  // namespace
