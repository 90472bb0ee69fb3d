/*
 * Checks how LoadableModule searches its folders, what it reports when it fails, and that it keeps
 * its first outcome. The table test runs good, wrong and missing modules through the same steps,
 * with a message handler counting the log lines. The other tests cover a module that appears after
 * a failed open and the default folder list. The fixture modules are found relative to the test
 * program, so it has to run where the build put it.
 */
#include "platform/loadable_module.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// open() casts the module's untyped pointer to this struct without a check of its layout, so the
// members must match those of the fixture modules. kModuleVersion is what open<FixtureInterface>()
// asks for.
struct FixtureInterface {
  static constexpr std::uint32_t kModuleVersion = 1;
  int value;
};

// The result has to be absolute, because LoadableModule skips relative folders. An empty `folder`
// gives the folder that holds all the fixtures.
QString moduleFixture(const QString &folder) {
  return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral(TUVO_MODULE_FIXTURES "/") + folder);
}

// Qt takes a plain function as message handler, which cannot capture anything, so the lines it
// keeps need a global list.
QStringList g_moduleLog;
void keepModuleLog(QtMsgType, const QMessageLogContext &, const QString &message) {
  if (message.contains(u"could not open the module"_s)) g_moduleLog.append(message);
}

TEST(LoadableModule, OpensTheFirstGoodModuleOfItsFoldersAndRefusesTheRest) {
  QTemporaryDir junk;
  QFile file(junk.filePath(u"libtuvo_fixture.so"_s));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("not a library") > 0);
  // Closing writes the buffered text to disk, so that dlopen meets a file with contents it must
  // reject.
  file.close();
  QTemporaryDir empty;
  // A folder given relative to the working folder, which holds a good module.
  const QString workingBefore = QDir::currentPath();
  // From here "good" does name an existing folder, so the relative case fails because of the rule
  // and not because nothing is there.
  ASSERT_TRUE(QDir::setCurrent(moduleFixture(QString())));
  // The search ends at the first file that loads, even if its version is wrong: "another version"
  // lists a good module second and still fails. A file that does not load at all is passed over,
  // and the next folder gets its turn.
  const struct {
    const char *name;
    QString fileName;
    QStringList folders;
    const char *failure;  // null when it opens
  } cases[] = {
      {"found in a later folder", u"libtuvo_fixture.so"_s, {empty.path(), moduleFixture(u"good"_s)}, nullptr},
      {"the first folder wins", u"libtuvo_fixture.so"_s, {moduleFixture(u"good"_s), moduleFixture(u"later"_s)}, nullptr},
      {"a file that is no library is passed over", u"libtuvo_fixture.so"_s, {junk.path(), moduleFixture(u"good"_s)}, nullptr},
      {"another version", u"libtuvo_fixture.so"_s, {moduleFixture(u"later"_s), moduleFixture(u"good"_s)}, "is version 2, not 1"},
      {"no entry", u"libtuvo_fixture.so"_s, {moduleFixture(u"bare"_s)}, "has no tuvo_fixture_module"},
      {"only a file that is no library", u"libtuvo_fixture.so"_s, {junk.path()}, "libtuvo_fixture.so"},
      {"nowhere", u"libtuvo_fixture.so"_s, {empty.path()}, "not found in"},
      {"relative folders are not looked in", u"libtuvo_fixture.so"_s, {u"good"_s, u"./good"_s, QString()}, "not found in"},
      {"a name with a folder", u"../good/libtuvo_fixture.so"_s, {moduleFixture(u"later"_s)}, "is not a file name"},
  };
  const QtMessageHandler before = qInstallMessageHandler(keepModuleLog);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    g_moduleLog.clear();
    LoadableModule module(c.fileName, "tuvo_fixture_module", c.folders);
    const FixtureInterface *opened = module.open<FixtureInterface>();
    if (!c.failure) {
      ASSERT_NE(opened, nullptr) << module.failure().toStdString();
      EXPECT_EQ(opened->value, 42);
      EXPECT_TRUE(module.failure().isEmpty());
      EXPECT_TRUE(g_moduleLog.isEmpty());
    } else {
      EXPECT_EQ(opened, nullptr);
      EXPECT_TRUE(module.failure().contains(QString::fromLatin1(c.failure))) << module.failure().toStdString();
      EXPECT_EQ(g_moduleLog.size(), 1);
    }
    // Asked again, it answers the same without trying again or saying it again.
    EXPECT_EQ(module.open<FixtureInterface>(), opened);
    // The list was not cleared between the two opens, so the bound covers both outcomes: still 0
    // lines after a success, still 1 after a failure.
    EXPECT_LE(g_moduleLog.size(), 1);
  }
  qInstallMessageHandler(before);
  QDir::setCurrent(workingBefore);
}

TEST(LoadableModule, AFailureIsKeptEvenWhenTheModuleTurnsUpLater) {
  QTemporaryDir folder;
  LoadableModule module(u"libtuvo_fixture.so"_s, "tuvo_fixture_module", {folder.path()});
  EXPECT_EQ(module.open<FixtureInterface>(), nullptr);
  ASSERT_TRUE(QFile::copy(moduleFixture(u"good/libtuvo_fixture.so"_s), folder.filePath(u"libtuvo_fixture.so"_s)));
  // The file could be opened by now, but the first call already marked the module as tried, so the
  // stored null comes back.
  EXPECT_EQ(module.open<FixtureInterface>(), nullptr);
}

TEST(LoadableModule, AProgramOfTheBuildLooksBesideItselfInTheLibraryFolderAndInTheBuildsModules) {
  const QStringList folders = LoadableModule::applicationFolders();
  // The third folder is added only when the executable lies inside the build tree. The assertion
  // also guards the indexing below.
  ASSERT_EQ(folders.size(), 3);
  const QString own = QCoreApplication::applicationDirPath();
  EXPECT_EQ(folders[0], own);
  EXPECT_EQ(folders[1], QDir::cleanPath(own + u"/../lib"_s));
  // The build's own module folder, for programs inside the build tree only.
  EXPECT_TRUE(QDir::isAbsolutePath(folders[2])) << folders[2].toStdString();
  EXPECT_NE(folders[2], folders[1]);
}

}  // namespace
}  // namespace tuvo
