/*
 * Drives a real settings page, opened on the About section, against a scripted update source, and
 * checks the rows, the toasts and the addresses handed to the opener. A test sets the fake's
 * public fields, calls open(), and may then change fields and call tell() so that the live widgets
 * rebuild. settleEvents() comes before the page is read again, as a rebuild can be queued. Widgets
 * are found by object name and compared through their visible label texts. Settings live in a JSON
 * file in a temporary directory, so a dismissal stored by one test does not reach another.
 */
#include "ui/settings/views/about_section.h"

#include "settings/app_settings.h"
#include "store/json_file_store.h"
#include "testing/wait_for.h"
#include "kit/toast_center.h"
#include "kit/views/toast_view.h"
#include "ui/settings/settings_updates.h"
#include "ui/settings/views/settings_page.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPromise>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// The update check as the About section sees it, set by each test.
class AboutFakeUpdates final : public SettingsUpdates {
public:
  // Empty stands for a version that is not known yet; the last test resets it to reach that state.
  std::optional<SettingsInstalledVersion> installedVersion = SettingsInstalledVersion{u"1.4.2"_s, u"57"_s};
  std::optional<SettingsUpdateOffer> offer;
  // Empty means never checked, which gives "Checks once a day" instead of an age.
  std::optional<QDateTime> checked;
  bool isChecking = false;
  bool flatpak = false;
  QList<SettingsRelease> list;
  bool loading = false;
  bool failed = false;
  // A fixed clock, so that texts such as "Checked 3 days ago" do not depend on the day the tests
  // run.
  QDateTime now = QDateTime(QDate(2026, 12, 17), QTime(12, 0));
  QStringList asked;  // "stale", "ensure 1.5.0", "fetch"
  QList<QUrl> opened;
  bool openWorks = true;
  // What the next check does: the offer it finds (or none) and its answer.
  std::optional<SettingsUpdateOffer> found;
  bool checkAnswer = true;
  std::shared_ptr<QPromise<bool>> pendingCheck;

  std::optional<SettingsInstalledVersion> installed() const override { return installedVersion; }
  std::optional<SettingsUpdateOffer> availableUpdate() const override { return offer; }
  std::optional<QDateTime> checkedAt() const override { return checked; }
  bool checking() const override { return isChecking; }
  bool insideFlatpak() const override { return flatpak; }
  // Leaves the future unfinished so that a test can look at the page in the middle of a check.
  // finishCheck() may only follow a call of this, as it uses the promise made here. Each check
  // gets a new promise because a finished one cannot carry a second result.
  QFuture<bool> check() override {
    isChecking = true;
    tell();
    pendingCheck = std::make_shared<QPromise<bool>>();
    pendingCheck->start();
    return pendingCheck->future();
  }
  // The new state is set and told before the promise finishes, so whoever waits on the future
  // already finds the offer in place. A failed check (checkAnswer false) leaves the earlier offer
  // and check time as they were.
  void finishCheck() {
    isChecking = false;
    if (checkAnswer) {
      offer = found;
      checked = now;
    }
    tell();
    pendingCheck->addResult(checkAnswer);
    pendingCheck->finish();
  }
  QList<SettingsRelease> releases() const override { return list; }
  bool changelogLoading() const override { return loading; }
  bool changelogFailed() const override { return failed; }
  // The changelog requests are only written down and change nothing. A test plays the reply itself
  // by setting `list`, `loading` or `failed` and calling tell().
  void fetchChangelog() override { asked.append(u"fetch"_s); }
  void refreshChangelogIfStale() override { asked.append(u"stale"_s); }
  void ensureChangelogVersion(const QString &version) override { asked.append(u"ensure "_s + version); }
  QUrl serviceHost() const override { return QUrl(u"https://tuvonotes.app/"_s); }
  QDateTime localNow() const override { return now; }
  // The address is recorded even when opening fails, so a test can check both what was tried and
  // the toast that follows.
  bool openExternal(const QUrl &url) override {
    opened.append(url);
    return openWorks;
  }
  // Setting a field reaches no widget by itself; this notification is what makes them read the
  // fake again.
  void tell() { notifyChanged(); }
};

// The release has a single change, "Change in 1.4.2" for version 1.4.2, and no highlights unless
// the test gives some.
SettingsRelease aboutRelease(const QString &version, const QStringList &highlights = {}) {
  return SettingsRelease{version, u"2026-12-05"_s, u"Summary of "_s + version, {u"Change in "_s + version}, highlights};
}

// The offer is for 1.5.0 each time, and its two addresses differ so that a test can tell which
// button opened which. The parameter lets a test put an unusable address behind the download
// button.
SettingsUpdateOffer aboutOffer(const QString &download = u"https://tuvonotes.app/download"_s) {
  return SettingsUpdateOffer{u"1.5.0"_s, u"https://tuvonotes.app/changelog#1.5.0"_s, download};
}

// Every visible label text under the widget, in order.
QStringList aboutTexts(const QWidget *root) {
  QStringList out;
  // A row that was not found gives an empty list, so the test fails on a comparison instead of
  // crashing.
  if (!root) return out;
  for (const QLabel *label : root->findChildren<QLabel *>()) {
    // Visibility is asked relative to the window, which leaves out labels inside a folded release
    // or a hidden row.
    if (label->isVisibleTo(root->window()) && !label->text().isEmpty()) out.append(label->text());
  }
  return out;
}

// Members are destroyed in reverse order: `settings` goes before the store it was built on, and
// the temporary directory goes last.
class AboutSectionTest : public ::testing::Test {
protected:
  QTemporaryDir dir;
  std::unique_ptr<JsonFileStore> file;
  std::unique_ptr<AppSettings> settings;
  std::unique_ptr<QWidget> window;
  AboutFakeUpdates updates;

  void SetUp() override {
    installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
    file = std::make_unique<JsonFileStore>(u"tuvo-notes.json"_s, JsonFileStore::Options{dir.path(), nullptr, nullptr, {}});
    // The store must have finished loading before AppSettings reads from it.
    waitFor(file->load());
    settings = std::make_unique<AppSettings>(*file, nullptr);
    settings->load();
  }
  void TearDown() override {
    // The widgets go first, while the settings and the fake updates they refer to are still alive.
    window.reset();
    // Pending writes are waited for while the temporary directory still exists. The store is null
    // if SetUp() did not get as far as making it.
    if (file) waitFor(file->flush());
  }
  // Can be called again within a test: the new window replaces the old one and destroys its
  // widgets, so pointers found before the call must not be used after it.
  SettingsPage *open() {
    window = std::make_unique<QWidget>();
    window->resize(1000, 800);
    window->show();
    SettingsPageInputs in;
    in.settings = settings.get();
    in.updates = &updates;
    // Reads the offer at the time of the call, so an offer that arrives after the page was built
    // counts too.
    in.updatePending = [this] { return updates.offer.has_value(); };
    auto *page = new SettingsPage(std::move(in), window.get());
    page->show();
    page->selectSection(SettingsSection::about);
    settleEvents();
    return page;
  }
  template <typename W = QWidget>
  W *find(const QString &key) {
    // The type has to match as well as the name; a widget of another class gives null.
    return window->findChild<W *>(key);
  }
  QString buttonText(const QString &key) {
    auto *b = find<QAbstractButton>(key);
    // Keeps a missing button apart from a button without text.
    return b ? b->text() : u"<none>"_s;
  }
  QStringList rowTexts(const QString &key) { return aboutTexts(find(key)); }
  void click(const QString &key) {
    QWidget *w = find(key);
    // A failed assertion returns from this helper only; the calling test carries on.
    ASSERT_NE(w, nullptr) << key.toStdString();
    // Some rows are plain widgets without click(), so they get a mouse click near their top left
    // corner.
    if (auto *b = qobject_cast<QAbstractButton *>(w))
      b->click();
    else
      QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(5, 5));
    settleEvents();
  }
  QString toastText() {
    ToastCenter *center = toastCenterFor(window.get());
    return center && center->current() ? center->current()->message : QString();
  }
};

TEST_F(AboutSectionTest, NeverCheckedOffersACheckAndTheRecentReleases) {
  updates.list = {aboutRelease(u"1.4.2"_s), aboutRelease(u"1.4.1"_s)};
  open();
  EXPECT_EQ(rowTexts(u"app-version"_s), (QStringList{u"Tuvo Notes 1.4.2"_s, u"Build 57"_s}));
  EXPECT_EQ(rowTexts(u"update-row"_s), (QStringList{u"Check for updates"_s, u"Checks once a day"_s}));
  EXPECT_EQ(buttonText(u"update-action"_s), u"Check"_s);
  EXPECT_EQ(find(u"update-release-notes"_s), nullptr);
  EXPECT_TRUE(aboutTexts(find(u"changelog"_s)).contains(u"Release notes"_s));
  // Without an offer the list asks for a refresh of what is stale, and the exact comparison shows
  // that it asks just once.
  EXPECT_EQ(updates.asked, QStringList{u"stale"_s});
  // The newest release starts unfolded, with its changes and the installed mark.
  auto *newest = find<ReleaseRow>(u"release-1.4.2"_s);
  auto *older = find<ReleaseRow>(u"release-1.4.1"_s);
  ASSERT_NE(newest, nullptr);
  ASSERT_NE(older, nullptr);
  EXPECT_TRUE(newest->expanded());
  EXPECT_FALSE(older->expanded());
  EXPECT_TRUE(aboutTexts(newest).contains(u"Installed"_s));
  EXPECT_TRUE(aboutTexts(newest).contains(u"5 Dec 2026"_s));
  EXPECT_TRUE(aboutTexts(newest).contains(u"•  Change in 1.4.2"_s));
  newest->click();
  EXPECT_FALSE(newest->expanded());
  // Checked straight after the click without settling events, so folding has to hide the body at
  // once.
  EXPECT_FALSE(newest->body()->isVisibleTo(window.get()));
  // The changelog link ends the list.
  QWidget *link = find(u"changelog-page"_s);
  ASSERT_NE(link, nullptr);
  // Both positions are mapped to the window, so they can be compared whatever their parents are.
  EXPECT_GT(link->mapTo(window.get(), QPoint()).y(), older->mapTo(window.get(), QPoint()).y());
  EXPECT_EQ(aboutTexts(link), (QStringList{u"Changelog"_s, u"View every release on tuvonotes.app"_s}));
  EXPECT_EQ(find<VersionStatusLine>(u"settings-version-status"_s)->text(), u"Version 1.4.2 · Up to date"_s);
}

TEST_F(AboutSectionTest, TheCheckAgeCountsWholeDays) {
  const QDateTime now(QDate(2026, 12, 17), QTime(12, 0));
  EXPECT_EQ(checkedAgeText(now.addDays(-3), now), u"3 days ago"_s);
  EXPECT_EQ(checkedAgeText(now.addSecs(-30 * 3600), now), u"yesterday"_s);
  // Elapsed time counts, not the calendar date: 23 hours before noon on the 17th is 13:00 on the
  // 16th, yet that is zero whole days and reads "today". The 30 hours above make one whole day, so
  // "yesterday".
  EXPECT_EQ(checkedAgeText(now.addSecs(-23 * 3600), now), u"today"_s);
  updates.checked = now.addDays(-3);
  open();
  EXPECT_EQ(rowTexts(u"update-row"_s), (QStringList{u"Up to date"_s, u"Checked 3 days ago"_s}));
  updates.checked = now.addSecs(-30 * 3600);
  updates.tell();
  settleEvents();
  EXPECT_EQ(rowTexts(u"update-row"_s), (QStringList{u"Up to date"_s, u"Checked yesterday"_s}));
}

TEST_F(AboutSectionTest, AnAvailableUpdateShowsOnlyItsReleaseOnceTheChangelogListsIt) {
  updates.list = {aboutRelease(u"1.4.2"_s)};
  updates.offer = aboutOffer();
  SettingsPage *page = open();
  EXPECT_EQ(page->model().selectedSection(), SettingsSection::about);
  EXPECT_EQ(rowTexts(u"update-row"_s).mid(0, 2), (QStringList{u"Version 1.5.0 available"_s, u"Current 1.4.2"_s}));
  EXPECT_EQ(buttonText(u"update-action"_s), u"Download"_s);
  EXPECT_EQ(buttonText(u"update-release-notes"_s), u"What's new"_s);
  EXPECT_TRUE(aboutTexts(find(u"changelog"_s)).contains(u"What's new"_s));
  // With an offer waiting, the list asks for that exact version instead of a refresh of what is
  // stale.
  EXPECT_EQ(updates.asked, QStringList{u"ensure 1.5.0"_s});
  // Not listed yet: the status row, and no changelog link while an update waits.
  EXPECT_EQ(find(u"release-1.4.2"_s), nullptr);
  EXPECT_EQ(rowTexts(u"changelog-status"_s),
            (QStringList{u"Reading the release notes"_s, u"Updated daily from tuvonotes.app"_s}));
  EXPECT_EQ(buttonText(u"changelog-retry"_s), u"Try again"_s);
  EXPECT_EQ(find(u"changelog-page"_s), nullptr);

  // Plays the changelog's reply. Both releases are listed now, but only the offered one may show.
  updates.list = {aboutRelease(u"1.5.0"_s, {u"Big news"_s}), aboutRelease(u"1.4.2"_s)};
  updates.tell();
  settleEvents();
  EXPECT_EQ(find(u"changelog-status"_s), nullptr);
  EXPECT_EQ(find(u"release-1.4.2"_s), nullptr);
  auto *row = find<ReleaseRow>(u"release-1.5.0"_s);
  ASSERT_NE(row, nullptr);
  EXPECT_TRUE(row->expanded());
  EXPECT_TRUE(aboutTexts(row).contains(u"•  Big news"_s));
  // Highlights, where a release has them, are shown in place of its changes.
  EXPECT_FALSE(aboutTexts(row).contains(u"•  Change in 1.5.0"_s));
  EXPECT_EQ(find<VersionStatusLine>(u"settings-version-status"_s)->text(), u"1.4.2 · Update available"_s);

  click(u"update-action"_s);
  click(u"update-release-notes"_s);
  EXPECT_EQ(updates.opened, (QList<QUrl>{QUrl(u"https://tuvonotes.app/download"_s),
                                         QUrl(u"https://tuvonotes.app/changelog#1.5.0"_s)}));
}

TEST_F(AboutSectionTest, AFailedChangelogOffersToTryAgain) {
  updates.failed = true;
  open();
  EXPECT_EQ(rowTexts(u"changelog-status"_s),
            (QStringList{u"Could not read the changelog"_s, u"Could not reach tuvonotes.app"_s}));
  click(u"changelog-retry"_s);
  EXPECT_EQ(updates.asked.last(), u"fetch"_s);
  // `failed` is still true here: a running fetch takes precedence over the earlier failure and
  // withdraws the button.
  updates.loading = true;
  updates.tell();
  settleEvents();
  EXPECT_EQ(find(u"changelog-retry"_s), nullptr);
}

TEST_F(AboutSectionTest, InsideFlatpakThereIsNoUpdateRow) {
  updates.flatpak = true;
  open();
  // The version row stays when the update row goes, and a note says who delivers updates instead.
  EXPECT_EQ(find(u"update-row"_s), nullptr);
  EXPECT_NE(find(u"app-version"_s), nullptr);
  EXPECT_TRUE(aboutTexts(find(u"about-note"_s))
                  .contains(u"Flatpak keeps Tuvo Notes up to date, through your software center or flatpak update."_s));
}

TEST_F(AboutSectionTest, OnlyHttpsLinksOfTheManifestAreOpened) {
  // Three addresses with another scheme, one https address without a host, and an empty one.
  for (const QString &address : {u"http://tuvonotes.app/download"_s, u"javascript:alert(1)"_s, u"file:///etc/passwd"_s,
                                 u"https://"_s, QString()}) {
    SCOPED_TRACE(address.toStdString());
    updates.opened.clear();
    updates.offer = aboutOffer(address);
    open();
    click(u"update-action"_s);
    EXPECT_TRUE(updates.opened.isEmpty());
  }
  // The accepted case, without which a function that refused everything would pass.
  EXPECT_EQ(openableUpdateLink(u"https://tuvonotes.app/x"_s), QUrl(u"https://tuvonotes.app/x"_s));
}

TEST_F(AboutSectionTest, ALinkThatCannotOpenSaysSo) {
  updates.openWorks = false;
  open();
  click(u"changelog-page"_s);
  EXPECT_EQ(updates.opened, QList<QUrl>{QUrl(u"https://tuvonotes.app/changelog"_s)});
  EXPECT_EQ(toastText(), u"Could not open tuvonotes.app"_s);
}

TEST_F(AboutSectionTest, AManualCheckReportsInAToast) {
  struct Case {
    std::optional<SettingsUpdateOffer> found;
    bool answer;
    QString toast;
  };
  const Case cases[] = {{std::nullopt, true, u"Tuvo Notes is up to date"_s},
                        {aboutOffer(), true, u"Update available"_s},
                        {std::nullopt, false, u"Could not check for updates"_s}};
  for (const Case &k : cases) {
    SCOPED_TRACE(k.toast.toStdString());
    // The fake lives through the whole loop. Were the offer of the second case kept, the third
    // would find "Download" on the button and start no check.
    updates.offer.reset();
    updates.checked.reset();
    updates.found = k.found;
    updates.checkAnswer = k.answer;
    open();
    click(u"update-action"_s);
    // The check is still unfinished here, so the toast, the row and the disabled button show the
    // state in between.
    EXPECT_EQ(toastText(), u"Checking for updates…"_s);
    EXPECT_EQ(rowTexts(u"update-row"_s).value(0), u"Checking for updates"_s);
    EXPECT_FALSE(find<QAbstractButton>(u"update-action"_s)->isEnabled());
    updates.finishCheck();
    settleEvents();
    EXPECT_EQ(toastText(), k.toast);
    EXPECT_TRUE(find<QAbstractButton>(u"update-action"_s)->isEnabled());
  }
}

TEST_F(AboutSectionTest, TheWhatsNewCardGoesWhenHiddenAndReturnsWithTheNextVersion) {
  open();
  // This outer widget stays through rebuilds and only its content is replaced, so the pointer
  // remains good for the rest of the test.
  QWidget *card = find(u"settings-update-card"_s);
  ASSERT_NE(card, nullptr);
  EXPECT_NE(card->findChild<QWidget *>(u"settings-whats-new"_s), nullptr);
  EXPECT_EQ(aboutTexts(card->findChild<QWidget *>(u"settings-whats-new-version"_s)->parentWidget()),
            (QStringList{u"What's new"_s, u"1.4.2"_s}));
#ifdef TUVO_SETTINGS_ARTEFACT_DIR
  // Built only when the directory macro is defined; it saves a picture of the page and checks
  // nothing.
  QDir().mkpath(QStringLiteral(TUVO_SETTINGS_ARTEFACT_DIR));
  window->grab().toImage().save(QStringLiteral(TUVO_SETTINGS_ARTEFACT_DIR) + u"/settings-about.png"_s);
#endif
  click(u"settings-whats-new-hide"_s);
  // The dismissal is stored as a version, not as a flag. 1.4.2 stays hidden, while 1.5.0 differs
  // from the stored value and brings the card back.
  EXPECT_EQ(settings->whatsNewDismissed(), u"1.4.2"_s);
  EXPECT_EQ(card->findChild<QWidget *>(u"settings-whats-new"_s), nullptr);
  updates.installedVersion = SettingsInstalledVersion{u"1.5.0"_s, u"60"_s};
  updates.tell();
  settleEvents();
  EXPECT_NE(card->findChild<QWidget *>(u"settings-whats-new"_s), nullptr);
  click(u"settings-update-changelog"_s);
  EXPECT_EQ(updates.opened, QList<QUrl>{QUrl(u"https://tuvonotes.app/changelog"_s)});
  // Unknown version: no card, no status line, the version row says it is being read.
  updates.installedVersion.reset();
  updates.tell();
  settleEvents();
  EXPECT_EQ(card->findChild<QWidget *>(u"settings-whats-new"_s), nullptr);
  EXPECT_EQ(find<VersionStatusLine>(u"settings-version-status"_s)->text(), QString());
  EXPECT_EQ(rowTexts(u"app-version"_s), (QStringList{u"Tuvo Notes"_s, u"Reading the installed version"_s}));
}

}  // namespace
}  // namespace tuvo
