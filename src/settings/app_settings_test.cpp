/*
 * Runs AppSettings against a JsonFileStore in a temporary directory, with the clock, the scheduler
 * and the platform channels faked, to check what gets loaded, what gets stored and who is told. A
 * fixture test seeds the file with JSON through start(), acts on the settings, then compares the
 * getters with what stored() finds in the store. Writing is asynchronous, so a test that counts
 * writes after a setter calls settle() first. The dirty flag tells delayed writes from immediate
 * ones. The zone name list has a test of its own that needs no fixture.
 */
#include "settings/app_settings.h"

#include "core/json/json.h"
#include "core/time/zones.h"
#include "settings/settings_rules.h"
#include "settings/zone_names.h"
#include "store/json_file_store.h"
#include "store/store_files.h"
#include "testing/platform/fake_platform_channels.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>

#include "testing/fake_clock.h"
#include "testing/test_environment.h"
#include "testing/wait_for.h"

using namespace std::chrono_literals;

namespace tuvo {
namespace {

// Passes all file work on to PosixStoreFiles and counts the writes, so a test can prove that
// several changed keys went out in a single write. The counter is atomic, so it can be raised on
// one thread and read on another.
class CountingFiles final : public StoreFiles {
public:
  std::atomic<int> writes{0};
  std::optional<QByteArray> read(const QString &path) override { return m_real.read(path); }
  void writeAtomically(const QString &path, const QByteArray &bytes) override {
    m_real.writeAtomically(path, bytes);
    // Counted only after the write has returned; one that throws is not counted.
    ++writes;
  }
  void moveAside(const QString &from, const QString &to) override { m_real.moveAside(from, to); }

private:
  PosixStoreFiles m_real;
};

class AppSettingsTest : public ::testing::Test {
protected:
  // Declaration order matters here. The scheduler is built from the clock, and members are
  // destroyed in reverse, so settings goes before the store, channels and clock it was given, and
  // the directory goes last of all.
  QTemporaryDir dir;
  testing::FakeClock clock{Instant::fromMillis(1'718'409'600'000)};  // 2024-06-15T00:00Z
  testing::FakeScheduler scheduler{clock};
  std::shared_ptr<CountingFiles> files = std::make_shared<CountingFiles>();
  FakePlatformChannels channels;
  std::unique_ptr<JsonFileStore> store;
  std::unique_ptr<AppSettings> settings;

  // Can be called several times in one test, each time with new file text. The clock, the channels
  // and the write counter carry over, so a reply or a time that loading depends on must be set
  // before the call.
  void start(const QByteArray &fileText = "{}") {
    // The settings hold on to the store they were built with, so they have to go first.
    settings.reset();
    store.reset();
    QFile file(dir.filePath(QStringLiteral("tuvo-notes.json")));
    // WriteOnly truncates, so nothing of a longer text from an earlier start() remains.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(fileText);
    file.close();
    store = std::make_unique<JsonFileStore>(QStringLiteral("tuvo-notes.json"),
                                            JsonFileStore::Options{dir.path(), &scheduler, files, {}});
    auto loading = store->load();
    // The store must have its data before settings->load() looks up keys in it.
    waitUntil([&] { return loading.isFinished(); });
    // The locale is fixed to US English so that locale-based defaults, such as the digit grouping,
    // don't vary with the machine running the tests.
    settings = std::make_unique<AppSettings>(*store, &channels, &clock,
                                             [] { return QLocale(QLocale::English, QLocale::UnitedStates); });
    settings->load();
    // Gives work queued on the event loop during loading a chance to run before the test body
    // looks at the result.
    QCoreApplication::processEvents();
  }
  // Waits for every write started so far.
  void settle() {
    // The flush also sends out values still held back by a delayed put, so most tests need not
    // advance the fake scheduler.
    auto flushed = store->flush();
    waitUntil([&] { return flushed.isFinished(); });
  }
  // Sees a new value as soon as the setter has returned, before it is on disk.
  [[nodiscard]] json::Value stored(QStringView key) const { return store->get(key); }
};

// No key is present in "{}", so these are the fallbacks. Changing one of them changes the
// behaviour for everybody whose file lacks that key.
TEST_F(AppSettingsTest, FileWithoutKeysGivesTheDefaults) {
  start();
  const AppSettings &s = *settings;
  EXPECT_TRUE(s.resultsVisible());
  EXPECT_EQ(s.sidebarWidth(), 344);
  EXPECT_FALSE(s.sidebarShown());
  EXPECT_FALSE(s.notesHidden());
  EXPECT_TRUE(s.hiddenFolderVisible());
  EXPECT_TRUE(s.askBeforeDeleting());
  EXPECT_EQ(s.notesGrouping(), NotesGrouping::byDate);
  EXPECT_FALSE(s.foldersShown());
  EXPECT_TRUE(s.openFolders().isEmpty());
  EXPECT_TRUE(s.addNotesShown());
  EXPECT_EQ(s.windowSize(), QSizeF(600, 720));
  EXPECT_FALSE(s.savedWindowBounds());
  EXPECT_TRUE(s.readyToTypeOnOpen());
  EXPECT_TRUE(s.dailySeparators());
  EXPECT_TRUE(s.spellCheck());
  EXPECT_FALSE(s.autoTitles());
  EXPECT_TRUE(s.markdownInNotes());
  EXPECT_EQ(s.numberSystem(), NumberSystem::auto_);
  EXPECT_EQ(s.writingFont(), WritingFont::clean);
  EXPECT_EQ(s.editorTextScale(), 1.0);
  EXPECT_EQ(settings->appearance().value(), AppearanceMode::system);
  EXPECT_EQ(settings->theme().value(), AppTheme::riverbank);
  EXPECT_EQ(settings->nightTheme().value(), NightThemeSchedule{});
  EXPECT_EQ(settings->increaseContrast().value(), std::nullopt);
  EXPECT_EQ(settings->appTextSize().value(), AppTextSize::standard);
  EXPECT_EQ(s.zoom(), 1.0);
  EXPECT_EQ(s.paper(), PaperStyle::plain);
  EXPECT_FALSE(settings->glass().value());
  EXPECT_EQ(settings->transparencyAmount().value(), 0.0);
  EXPECT_EQ(s.timeZone(), std::nullopt);
  EXPECT_TRUE(s.keepRunningInBackground());  // starts false, absent gives true
  EXPECT_FALSE(s.loginItemDefaulted());
  EXPECT_FALSE(s.menuBarOpensTasks());
  EXPECT_EQ(s.lastSlashCommand(), std::nullopt);
  EXPECT_FALSE(s.cameraVideo());
  EXPECT_TRUE(s.phoneNoteOpen());
  EXPECT_EQ(s.cameraDevice(), std::nullopt);
  EXPECT_EQ(s.whatsNewDismissed(), std::nullopt);
  EXPECT_FALSE(s.alwaysOnTop());
  EXPECT_EQ(s.selectedNote(), std::nullopt);
  EXPECT_TRUE(s.recentlyOpened().isEmpty());
  EXPECT_EQ(s.defaultNote(), std::nullopt);
  EXPECT_TRUE(s.caretPositions().empty());
  EXPECT_EQ(s.region(), std::nullopt);
  // The number system is auto and there is no region, which leaves the US locale from start() to
  // decide.
  EXPECT_EQ(s.digitGrouping(), DigitGrouping::international);
  // Nothing is written back at load.
  EXPECT_FALSE(store->isDirty());
  EXPECT_EQ(files->writes, 0);
}

// Turns one setting into text so that a single table can check settings of different types. The
// casts are there because accessors such as theme() and nightTheme() can't be called on a const
// object. An unknown name gives "?", which makes a mistyped row fail instead of passing unnoticed.
QString describe(const AppSettings &s, const QString &what) {
  const NightThemeSchedule night = const_cast<AppSettings &>(s).nightTheme().value();
  if (what == u"zoom") return QString::number(s.zoom());
  if (what == u"scale") return QString::number(s.editorTextScale());
  if (what == u"sidebar") return QString::number(s.sidebarWidth());
  if (what == u"transparency") return QString::number(const_cast<AppSettings &>(s).transparencyAmount().value());
  if (what == u"window") return QStringLiteral("%1x%2").arg(s.windowSize().width()).arg(s.windowSize().height());
  if (what == u"theme") return enumText(const_cast<AppSettings &>(s).theme().value());
  if (what == u"night") {
    // Prints on/off as 1 or 0, then theme, start and end: "0 fjord 1320 300" is switched off,
    // fjord, 22:00 to 05:00.
    return QStringLiteral("%1 %2 %3 %4").arg(night.enabled).arg(valueName(night.theme)).arg(night.from).arg(night.to);
  }
  if (what == u"contrast") {
    const auto c = const_cast<AppSettings &>(s).increaseContrast().value();
    // A stored false prints as "0", which keeps it apart from "none", where no choice was made.
    return c ? QString::number(*c) : QStringLiteral("none");
  }
  if (what == u"position") {
    const auto p = s.windowPosition();
    return p ? QStringLiteral("%1,%2").arg(p->x()).arg(p->y()) : QStringLiteral("none");
  }
  if (what == u"grouping") return enumText(s.notesGrouping());
  if (what == u"whatsNew") return s.whatsNewDismissed().value_or(QStringLiteral("none"));
  return QStringLiteral("?");
}

TEST_F(AppSettingsTest, StoredValuesAreClampedOrDefaulted) {
  struct Case {
    const char *file;
    const char *what;
    const char *expected;
  };
  // Unusable values fall back to the default, while finite ones out of range move to the nearest
  // limit: a sidebar of "wide" gives 344, but 1000 gives 420. The window rows differ in a subtle
  // way. Width "x" is no number at all, so only the width is replaced (600x900), whereas
  // "Infinity" parses as a number and then fails the finite check, which resets both sides
  // (600x720). In the night rows, 1440 is one past the last minute of the day and 60.0 is not an
  // integer, so both become 1320.
  const Case cases[] = {
      {R"({"zoom.v1":1.375})", "zoom", "1.25"},  // a tie goes to the lower step
      {R"({"zoom.v1":1.3})", "zoom", "1.25"},
      {R"({"zoom.v1":1.2})", "zoom", "1.25"},
      {R"({"zoom.v1":1.175})", "zoom", "1.1"},
      {R"({"zoom.v1":5})", "zoom", "2"},
      {R"({"zoom.v1":"1.5"})", "zoom", "1.5"},
      {R"({"zoom.v1":"big"})", "zoom", "1"},
      {R"({"editorTextScale.v1":1.26})", "scale", "1.3"},
      {R"({"editorTextScale.v1":0.5})", "scale", "0.8"},
      {R"({"editorTextScale.v1":true})", "scale", "1"},
      {R"({"sidebar.v1":1000})", "sidebar", "420"},
      {R"({"sidebar.v1":100})", "sidebar", "150"},
      {R"({"sidebar.v1":"wide"})", "sidebar", "344"},
      {R"({"sidebar.v1":"NaN"})", "sidebar", "344"},
      {R"({"sidebar.v1":"1,000"})", "sidebar", "344"},
      {R"({"sidebar.v1":" 200.5 "})", "sidebar", "200.5"},
      {R"({"transparencyAmount.v1":1.5})", "transparency", "1"},
      {R"({"windowWidth.v1":300,"windowHeight.v1":3000})", "window", "400x1800"},
      {R"({"windowWidth.v1":100,"windowHeight.v1":5000})", "window", "400x1800"},
      {R"({"windowWidth.v1":"x","windowHeight.v1":900})", "window", "600x900"},
      {R"({"windowWidth.v1":"Infinity","windowHeight.v1":900})", "window", "600x720"},
      {R"({"windowX.v1":10,"windowY.v1":"20"})", "position", "10,20"},
      {R"({"windowX.v1":10})", "position", "none"},
      {R"({"windowX.v1":10,"windowY.v1":"-Infinity"})", "position", "none"},
      {R"({"theme.v1":"Riverbank"})", "theme", "AppTheme.riverbank"},
      {R"({"theme.v1":"Fjord"})", "theme", "AppTheme.riverbank"},
      {R"({"theme.v1":"dusk"})", "theme", "AppTheme.dusk"},
      {R"({"nightTheme.v1":{"enabled":"x","theme":"fjord","from":1440,"to":300}})", "night", "0 fjord 1320 300"},
      {R"({"nightTheme.v1":{"enabled":true,"theme":"nope","from":60.0,"to":-1}})", "night", "1 lamplight 1320 360"},
      {R"({"nightTheme.v1":"on"})", "night", "0 lamplight 1320 360"},
      {R"({"increaseContrast.v1":"yes"})", "contrast", "none"},
      {R"({"increaseContrast.v1":false})", "contrast", "0"},
      {R"({"notesGrouping.v1":"aToZ"})", "grouping", "NotesGrouping.aToZ"},
      {R"({"notesGrouping.v1":"atoz"})", "grouping", "NotesGrouping.byDate"},
      {R"({"whatsNewDismissed.v1":"  2.4.0 "})", "whatsNew", "2.4.0"},
      {R"({"whatsNewDismissed.v1":"   "})", "whatsNew", "none"},
  };
  for (const Case &c : cases) {
    start(c.file);
    // The JSON is added to the message because it is what identifies the failing row.
    EXPECT_EQ(describe(*settings, QString::fromUtf8(c.what)), QString::fromUtf8(c.expected)) << c.file;
  }
}

TEST_F(AppSettingsTest, TimeZoneKeepsOnlyKnownNames) {
  start();
  struct Case {
    const char *given;
    const char *stored;
  };
  // Names are trimmed and then kept as given: an alias such as Asia/Calcutta is not turned into
  // Asia/Kolkata. An unknown name is stored as an empty string.
  const Case cases[] = {
      {"Mars/Base", ""},
      {"UTC", "UTC"},
      {" Europe/Berlin ", "Europe/Berlin"},
      {"Asia/Calcutta", "Asia/Calcutta"},
      {"US/Eastern", "US/Eastern"},
      {"", ""},
  };
  for (const Case &c : cases) {
    // Starting from a valid zone makes every row a real change; otherwise a rejected name could
    // pass merely because the value was already empty.
    settings->setTimeZone(QStringLiteral("Asia/Tokyo"));
    settings->setTimeZone(QString::fromUtf8(c.given));
    EXPECT_EQ(stored(u"timeZone.v1"), json::Value(QString::fromUtf8(c.stored))) << c.given;
  }
  // An unknown zone follows local time.
  settings->setTimeZone(QStringLiteral("Mars/Base"));
  const Instant at = Instant::fromMillis(1'718'409'600'000 - 60'000);  // 23:59 UTC
  EXPECT_EQ(settings->dayOf(at), zones::dateAt(at, QTimeZone::systemTimeZone()));
  // Kolkata is 5:30 ahead, so 23:59 UTC on 14 June is 05:29 on 15 June there.
  settings->setTimeZone(QStringLiteral("Asia/Kolkata"));
  EXPECT_EQ(settings->dayOf(at), QDate(2024, 6, 15));
  EXPECT_EQ(settings->inTimeZone(at).time(), QTime(5, 29));
  settings->setTimeZone(QStringLiteral("UTC"));
  EXPECT_EQ(settings->dayOf(at), QDate(2024, 6, 14));
  // 23:59 and 00:01 are two minutes apart but lie on either side of midnight in UTC.
  EXPECT_FALSE(settings->isSameDay(at, at + 2min));
}

TEST_F(AppSettingsTest, SettersApplyTheRulesAndWriteOnlyChanges) {
  start(R"({"zoom.v1":2.0})");
  QSignalSpy changed(settings.get(), &Observable::changed);
  QSignalSpy zoomChanged(&settings->zoomValue(), &SettingsValueBase::changed);
  // 2.0 is already the highest step, so zooming in returns it unchanged, with no write and no
  // signal.
  EXPECT_EQ(settings->zoomIn(), 2.0);
  EXPECT_FALSE(store->isDirty());
  EXPECT_EQ(changed.count(), 0);
  settings->setZoom(1.25);
  // Goes to the next lower step, 1.1, rather than down by a fixed amount.
  EXPECT_EQ(settings->zoomOut(), 1.1);
  EXPECT_EQ(stored(u"zoom.v1"), json::Value(1.1));
  // One signal for setZoom and one for zoomOut; the zoomIn that changed nothing adds none.
  EXPECT_EQ(zoomChanged.count(), 2);
  EXPECT_EQ(changed.count(), 2);

  settings->setEditorTextScale(1.8);
  // Only returns the next scale, 1.9; the setting itself stays at 1.8, as the following line
  // checks. The tolerance allows for tenths having no exact binary form.
  EXPECT_NEAR(settings->increaseTextScale(), 1.9, 1e-9);
  EXPECT_EQ(settings->editorTextScale(), 1.8);
  settings->setSidebarWidth(1000);
  EXPECT_EQ(stored(u"sidebar.v1"), json::Value(420.0));

  // A choice equal to the second argument is kept as no choice at all. Only one that differs from
  // it is stored as true or false.
  settings->setIncreaseContrast(true, true);
  EXPECT_EQ(settings->increaseContrast().value(), std::nullopt);
  settings->setIncreaseContrast(true, false);
  EXPECT_EQ(stored(u"increaseContrast.v1"), json::Value(true));
  settings->setIncreaseContrast(false, false);
  EXPECT_TRUE(stored(u"increaseContrast.v1").isNull());
  // The key stays in the file with an explicit null; it is not removed.
  EXPECT_TRUE(store->data().contains(u"increaseContrast.v1"));

  settings->setNightTheme({true, AppTheme::fjord, 1320, 360});
  EXPECT_EQ(json::encode(stored(u"nightTheme.v1")),
            QStringLiteral(R"({"enabled":true,"theme":"fjord","from":1320,"to":360})"));

  // put (delayed) for these two, putNow for the rest.
  settle();
  settings->setCameraVideo(true);
  // Still dirty because this setter uses the delayed put; settle() then clears the flag so that
  // the next check starts clean.
  EXPECT_TRUE(store->isDirty());
  settle();
  settings->setMenuBarOpensTasks(true);
  // Not dirty even without settle(), since putNow does not wait for the delay.
  EXPECT_FALSE(store->isDirty());
  const int before = changed.count();
  // These setters store their value without emitting the general changed signal, and setting the
  // login flag twice makes no difference to that.
  settings->setPhoneNoteOpen(false);
  settings->setLoginItemDefaulted();
  settings->setLoginItemDefaulted();
  EXPECT_EQ(changed.count(), before);
  // A blank version counts as none, so the key is never created.
  settings->dismissWhatsNew(QStringLiteral("  "));
  EXPECT_FALSE(store->data().contains(u"whatsNewDismissed.v1"));
}

TEST_F(AppSettingsTest, RegionAnswerDecidesTheDigitGrouping) {
  struct Case {
    FakePlatformChannels::Reply<QString> reply;
    std::optional<QString> region;
  };
  // The answer is trimmed and upper-cased, then accepted only as two letters: " in " becomes IN,
  // while "IND" and "1A" are refused. A refused answer and a failed call both end up as no region.
  const Case cases[] = {
      {FakePlatformChannels::Reply<QString>::of(QStringLiteral(" in ")), QStringLiteral("IN")},
      {FakePlatformChannels::Reply<QString>::of(QStringLiteral("IND")), std::nullopt},
      {FakePlatformChannels::Reply<QString>::of(QStringLiteral("1A")), std::nullopt},
      {FakePlatformChannels::Reply<QString>::fail(ChannelFailure::platformError), std::nullopt},
  };
  for (const Case &c : cases) {
    // Must be set before start(), because the region is asked for while the settings load.
    channels.regionReply = c.reply;
    start();
    waitUntil([&] { return true; });
    QCoreApplication::processEvents();
    EXPECT_EQ(settings->region(), c.region);
    // Without a region the US locale decides, which gives international.
    EXPECT_EQ(settings->digitGrouping(), c.region ? DigitGrouping::indian : DigitGrouping::international);
  }
  // The last row left no region and a US locale, so indian can only come from this explicit
  // choice, which outranks both.
  settings->setNumberSystem(NumberSystem::indian);
  EXPECT_EQ(settings->digitGrouping(), DigitGrouping::indian);
  EXPECT_EQ(stored(u"numberSystem.v1"), json::Value(QStringLiteral("indian")));
}

TEST(ZoneNamesTest, OfferedNamesAndOrder) {
  const QStringList &names = zoneNameList();
  ASSERT_FALSE(names.isEmpty());
  // UTC heads the list even though it is not a region name, as isRegionZoneName shows below.
  EXPECT_EQ(names.first(), QStringLiteral("UTC"));
  const qsizetype buenosAires = names.indexOf(QStringLiteral("America/Argentina/Buenos_Aires"));
  ASSERT_GE(buenosAires, 0);
  // Argentina/Buenos_Aires sorts between Anchorage and Barbados, so the nested names stay in their
  // place among the plain ones.
  EXPECT_LT(names.indexOf(QStringLiteral("America/Anchorage")), buenosAires);
  EXPECT_GT(names.indexOf(QStringLiteral("America/Barbados")), buenosAires);
  EXPECT_FALSE(names.contains(QStringLiteral("Etc/GMT+5")));
  EXPECT_FALSE(isRegionZoneName(u"UTC"));
  EXPECT_FALSE(isRegionZoneName(u"/Europe"));
  EXPECT_FALSE(isRegionZoneName(u"europe/Berlin"));
  EXPECT_TRUE(isRegionZoneName(u"Indian/Maldives"));
  EXPECT_LT(compareZoneNames(u"UTC", u"Africa/Abidjan"), 0);
  EXPECT_GT(compareZoneNames(u"Africa/Abidjan", u"UTC"), 0);
  // A name that is a prefix of another comes first, and the next comparison is case-sensitive: "Z"
  // sorts before "a".
  EXPECT_LT(compareZoneNames(u"America/Argentina", u"America/Argentina/Salta"), 0);
  EXPECT_LT(compareZoneNames(u"America/Z", u"America/a"), 0);
  // The same address both times: the list is shared, not rebuilt, so holding a reference to it is
  // fine.
  EXPECT_EQ(&zoneNameList(), &names);
}

TEST_F(AppSettingsTest, SelectingANoteMovesItToTheFrontInOneWrite) {
  start(R"({"recentlyOpenedNotes.v1":["A","B","C"],"selectedNote.v1":"A"})");
  QSignalSpy changed(settings.get(), &Observable::changed);
  // Changes two keys, the selection and the recent list, yet must cause one write and one signal.
  settings->selectNote(QStringLiteral("B"));
  settle();
  EXPECT_EQ(settings->recentlyOpened(), (QStringList{"B", "A", "C"}));
  EXPECT_EQ(files->writes, 1);
  EXPECT_EQ(stored(u"selectedNote.v1"), json::Value(QStringLiteral("B")));
  EXPECT_EQ(json::encode(stored(u"recentlyOpenedNotes.v1")), QStringLiteral(R"(["B","A","C"])"));
  EXPECT_EQ(changed.count(), 1);
  // Trimmed to "B", which is already selected, so nothing is written or signalled.
  settings->selectNote(QStringLiteral(" B "));
  settle();
  EXPECT_EQ(files->writes, 1);
  EXPECT_EQ(changed.count(), 1);
}

TEST_F(AppSettingsTest, RecentListLoadsCleanedWithTheSelectionFirst) {
  // The blank, the repeated "A" and the number 7 are dropped, and the first occurrence keeps its
  // place.
  start(R"({"recentlyOpenedNotes.v1":["A"," ","A",7,"B"]})");
  EXPECT_EQ(settings->recentlyOpened(), (QStringList{"A", "B"}));
  start(R"({"recentlyOpenedNotes.v1":["A"," ","A",7,"B"],"selectedNote.v1":"B"})");
  EXPECT_EQ(settings->recentlyOpened(), (QStringList{"B", "A"}));
  // Cleaning happens in memory only; loading alone does not rewrite this list.
  EXPECT_FALSE(store->isDirty());
}

TEST_F(AppSettingsTest, CaretsFromAnEarlierDayInTheChosenZoneAreDropped) {
  // Now is 00:30 in Berlin on 15 June; 23:50 the evening before is yesterday there but
  // the same day in UTC.
  clock.set(Instant::fromDateTime(QDateTime(QDate(2024, 6, 14), QTime(22, 30), Qt::UTC)));
  const qint64 yesterday = QDateTime(QDate(2024, 6, 14), QTime(21, 50), Qt::UTC).toMSecsSinceEpoch();
  const qint64 today = QDateTime(QDate(2024, 6, 14), QTime(22, 10), Qt::UTC).toMSecsSinceEpoch();
  // The negative and the valid entry both get today's time, since arg() replaces each occurrence
  // of a marker. That leaves the negative offset as the only reason to drop "neg".
  const QByteArray carets = QStringLiteral(R"({"old":[5,%1],"new":[7,%2],"neg":[-1,%2],"short":[1],"text":"x"})")
                                .arg(yesterday)
                                .arg(today)
                                .toUtf8();
  start(R"({"timeZone.v1":"UTC","caret.v1":)" + carets + "}");
  EXPECT_EQ(settings->caretPositions().size(), 2u);  // same day in UTC; malformed ones skipped
  // Skipping malformed entries is no reason to write the file; dropping outdated ones is, as the
  // Berlin case shows.
  EXPECT_FALSE(store->isDirty());

  start(R"({"timeZone.v1":"Europe/Berlin","caret.v1":)" + carets + "}");
  ASSERT_EQ(settings->caretPositions().size(), 1u);
  // 22:10 UTC is 00:10 on 15 June in Berlin, the same day as now, so this one survives.
  EXPECT_EQ(settings->caretPositions()[0].first, QStringLiteral("new"));
  EXPECT_TRUE(store->isDirty());  // rewritten with put
  // The delayed write waits on the fake scheduler, so its time has to be moved on by hand.
  scheduler.advance(250ms);
  settle();
  EXPECT_EQ(json::encode(stored(u"caret.v1")), QStringLiteral(R"({"new":[7,%1]})").arg(today));

  // The same offset again keeps the old time; a new offset takes now.
  clock.advance(1min);
  settings->setCaret(QStringLiteral("new"), 7);
  EXPECT_EQ(settings->caretPositions()[0].second.at.toMillis(), today);
  settings->setCaret(QStringLiteral("new"), 9);
  EXPECT_EQ(settings->caretPositions()[0].second.at, clock.now());
}

TEST_F(AppSettingsTest, NoteToOpenClearsAMissingDefaultNote) {
  start(R"({"defaultNote.v1":"gone","selectedNote.v1":"b","recentlyOpenedNotes.v1":["b","c","x"]})");
  // The default note is not among the existing ones, so the selected note "b" is opened instead
  // and the stored default is emptied.
  EXPECT_EQ(settings->noteToOpen({QStringLiteral("b"), QStringLiteral("c")}), QStringLiteral("b"));
  EXPECT_EQ(stored(u"defaultNote.v1"), json::Value(QString()));
  // The argument lists the notes that still exist: "b" and "x" leave the recent list, and the
  // selection "b" is cleared with them.
  settings->forgetMissingNotes({QStringLiteral("c")});
  EXPECT_EQ(settings->recentlyOpened(), QStringList{"c"});
  EXPECT_EQ(settings->selectedNote(), std::nullopt);
  EXPECT_EQ(stored(u"selectedNote.v1"), json::Value(QString()));
}

TEST_F(AppSettingsTest, KeyboardRoomAndOpenFolders) {
  start(R"({"keyboardRoom.v1":{"1":0,"2":-4,"3":"x","4":120.5},"openFolders.v1":["f1",3,"f2","f1"]})");
  // Keys are whole numbers, so 4.4 looks up "4". Entries that are zero, negative or not a number
  // are ignored on load.
  EXPECT_EQ(settings->keyboardRoomFor(4.4), std::optional<double>(120.5));
  EXPECT_EQ(settings->keyboardRoomFor(1), std::nullopt);
  settings->setKeyboardRoom(812.5, 300);
  EXPECT_EQ(settings->keyboardRoomFor(813), std::optional<double>(300));
  // 812.5 is rounded to 813. The ignored entries disappear from the file with this first write.
  EXPECT_EQ(json::encode(stored(u"keyboardRoom.v1")), QStringLiteral(R"({"4":120.5,"813":300.0})"));
  // Zero removes the entry instead of storing it.
  settings->setKeyboardRoom(812.5, 0);
  EXPECT_EQ(settings->keyboardRoomFor(813), std::nullopt);
  settings->setKeyboardRoom(-2.5, 10);
  // Halves round away from zero, so -2.5 becomes -3 and not -2.
  EXPECT_TRUE(store->data().value(u"keyboardRoom.v1").toObject().contains(u"-3"));

  EXPECT_EQ(settings->openFolders(), (QStringList{"f1", "f2"}));
  // Gets earlier writes out of the way, so the dirty flag below speaks for setOpenFolders alone.
  settle();
  settings->setOpenFolders(QStringLiteral("f1"), true);
  EXPECT_FALSE(store->isDirty());
  settings->setOpenFolders(QStringLiteral("f1"), false);
  settings->setOpenFolders(QStringLiteral("f3"), true);
  // The remaining folders keep their order and a newly opened one goes to the end.
  EXPECT_EQ(json::encode(stored(u"openFolders.v1")), QStringLiteral(R"(["f2","f3"])"));
}

TEST_F(AppSettingsTest, SavingBoundsWritesAllFourKeysInOneWrite) {
  start(R"({"windowWidth.v1":800,"windowHeight.v1":700,"windowX.v1":0,"windowY.v1":0})");
  QSignalSpy changed(settings.get(), &Observable::changed);
  // The four numbers are left, top, right and bottom: 850 - 50 and 760 - 60 give the 800x700
  // already stored, so only the position changes.
  settings->saveWindowBounds({50, 60, 850, 760});
  settle();
  EXPECT_EQ(files->writes, 1);
  EXPECT_EQ(changed.count(), 0);  // a move alone tells nobody
  EXPECT_EQ(stored(u"windowX.v1"), json::Value(50.0));
  EXPECT_EQ(stored(u"windowY.v1"), json::Value(60.0));
  settings->saveWindowBounds({50, 60, 850, 760});
  // Neither call may write: the first repeats the stored bounds, and the second is ignored as a
  // whole because its left edge is not a number.
  settings->saveWindowBounds({std::nan(""), 0, 100, 100});
  settle();
  EXPECT_EQ(files->writes, 1);
  settings->saveWindowBounds({50, 60, 350, 5060});
  // The size of 300x5000 is clamped to 400x1800. The size has now changed, so this time the signal
  // is sent.
  EXPECT_EQ(settings->windowSize(), QSizeF(400, 1800));
  EXPECT_EQ(changed.count(), 1);
}

}  // namespace
}  // namespace tuvo
