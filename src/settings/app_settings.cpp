/*
 * Keeps the preferences in memory and mirrors each stored change into a JSON key-value store.
 * Loading fills the fields straight from the keys, without going through the setters. A setter for
 * a stored preference normalises its input, stops when nothing changed, then updates the field,
 * writes the key and, unless told not to, notifies the listeners. Plain fields share change() for
 * this, while the values that can be watched one by one use changeValue() and write their key
 * themselves. The region arrives asynchronously from the platform and only influences the digit
 * grouping when the number system is automatic.
 */
#include "settings/app_settings.h"

#include "core/text/text.h"
#include "core/time/clock.h"
#include "core/time/zones.h"
#include "platform/platform_channels.h"
#include "settings/digit_grouping.h"
#include "settings/settings_rules.h"
#include "store/json_file_store.h"

#include <QPointer>
#include <QRegularExpression>

namespace tuvo {

namespace rules = settingsrules;

namespace {

// UTC is answered without a lookup, and a missing name is passed on as an empty string. Both
// loading and setTimeZone() resolve names here, so a name gives the same zone either way.
QTimeZone zoneNamed(const std::optional<QString> &name) {
  if (name == QStringLiteral("UTC")) return QTimeZone::utc();
  return zones::zoneOrSystem(name.value_or(QString()));
}

// Blank text counts as no value: " Europe/Oslo " gives "Europe/Oslo" and "  " gives nullopt, so a
// result that is set is never empty.
std::optional<QString> trimmedOrNone(const std::optional<QString> &text) {
  if (!text) return std::nullopt;
  QString trimmed = text::trim(*text);
  return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(std::move(trimmed));
}

// The stored form of "nothing chosen" is an empty string, which the trimming on load turns back
// into nullopt.
json::Value textOrEmpty(const std::optional<QString> &text) {
  return text ? *text : QString();
}

// The "veverized/region" answer as two upper-case letters, or none.
QFuture<std::optional<QString>> readRegion(PlatformChannels *channels, QObject *context) {
  // Without channels the future is ready at once and holds nullopt, so the caller can chain on it
  // in the same way.
  if (!channels) return QtFuture::makeReadyFuture(std::optional<QString>());
  // A failed call also ends as nullopt, through onFailed, so the continuation in refreshRegion()
  // does not have to handle errors.
  return channels->region()
      .then(context,
            [](std::optional<QString> answer) -> std::optional<QString> {
              if (!answer) return std::nullopt;
              // Trimming and upper-casing come before the pattern: " no " passes as "NO", while
              // "NOR" and "N1" give nullopt.
              const QString code = text::trim(*answer).toUpper();
              static const QRegularExpression kTwoLetters(QStringLiteral("^[A-Z]{2}$"));
              return kTwoLetters.match(code).hasMatch() ? std::optional<QString>(code) : std::nullopt;
            })
      .onFailed(context, [] { return std::optional<QString>(); });
}

}  // namespace

// Reads nothing from the store: the fields keep their defaults until load(). Without a clock the
// system clock is used, and without a locale provider QLocale::system() is asked afresh each time
// digitGrouping() needs it.
AppSettings::AppSettings(JsonFileStore &store, PlatformChannels *channels, const Clock *clock, LocaleProvider locale,
                         QObject *parent)
    : Observable(parent),
      m_store(store),
      m_channels(channels),
      m_clock(clock ? clock : &SystemClock::instance()),
      m_locale(locale ? std::move(locale) : LocaleProvider([] { return QLocale::system(); })) {}

AppSettings::~AppSettings() = default;

void AppSettings::write(const QString &key, json::Value value, Write how) {
  if (how == Write::now) {
    m_store.putNow(key, std::move(value));
  } else {
    m_store.put(key, std::move(value));
  }
}

// An equal value ends the call with no write and no notification. The field is set before the
// listeners run, so they read the new value. `stored` is the JSON form and may differ from
// `value`, as with an enum that is stored by name. Returns whether the field changed.
template <typename T>
bool AppSettings::change(T &field, T value, const QString &key, json::Value stored, Write how, bool tell) {
  if (field == value) return false;
  field = std::move(value);
  write(key, std::move(stored), how);
  if (tell) notifyChanged();
  return true;
}

// The order matters: loadRemembered() drops carets of other days through isSameDay(), which needs
// the m_zone that loadPreferences() sets. The general notification waits until both are done, so
// its listeners see a complete state.
void AppSettings::load() {
  loadPreferences();
  loadRemembered();
  notifyChanged();
}

// Assigns the fields directly, so this step writes nothing back to the store. A key that is
// missing or holds the wrong type gives the default.
void AppSettings::loadPreferences() {
  const json::Object &data = m_store.data();
  // Only a JSON boolean counts: a stored 1 or "true" gives the default.
  auto flag = [&](QStringView key, bool def) {
    const json::Value v = data.value(key);
    return v.isBool() ? v.toBool() : def;
  };
  // An empty string is still a value here; where blank has to mean none, the caller adds
  // trimmedOrNone().
  auto textOrNone = [&](QStringView key) {
    const json::Value v = data.value(key);
    return v.isString() ? std::optional<QString>(v.toString()) : std::nullopt;
  };
  auto numberOr = [&](QStringView key, double def) { return rules::number(data.value(key)).value_or(def); };

  m_resultsVisible = flag(u"resultsVisible.v2", true);
  m_sidebarWidth = rules::sidebarWidth(numberOr(u"sidebar.v1", rules::kSidebarDefault));
  // Neither of these two has a key, so both start as false after each load.
  m_sidebarShown = false;
  m_notesHidden = false;
  m_hiddenFolderVisible = flag(u"hiddenFolderVisible.v1", true);
  m_askBeforeDeleting = flag(u"askBeforeDeleting.v1", true);
  m_notesGrouping = rules::enumOr(data.value(u"notesGrouping.v1"), NotesGrouping::byDate);
  m_foldersShown = flag(u"foldersShown.v1", false);
  m_addNotesShown = flag(u"addNotesShown.v1", true);

  // Clearing first makes a repeated load replace the list instead of extending it. Non-strings and
  // repeats are skipped: ["a", 3, "b", "a"] gives a, b.
  m_openFolders.clear();
  const json::Value folders = data.value(u"openFolders.v1");
  for (const json::Value &id : folders.toArray()) {
    if (id.isString() && !m_openFolders.contains(id.toString())) m_openFolders.append(id.toString());
  }
  m_windowSize = rules::windowSize(numberOr(u"windowWidth.v1", rules::kWindowWidth),
                                   numberOr(u"windowHeight.v1", rules::kWindowHeight));
  const auto x = rules::number(data.value(u"windowX.v1"));
  const auto y = rules::number(data.value(u"windowY.v1"));
  // A position needs both coordinates, and both finite. With only one of them it stays unset, and
  // savedWindowBounds() then returns nothing.
  m_windowPosition.reset();
  if (x && y && std::isfinite(*x) && std::isfinite(*y)) m_windowPosition = QPointF(*x, *y);

  m_readyToTypeOnOpen = flag(u"readyToTypeOnOpen.v1", true);
  m_dailySeparators = flag(u"dailySeparators.v1", true);
  m_spellCheck = flag(u"spellCheck.v1", true);
  m_autoTitles = flag(u"autoTitles.v1", false);
  m_markdownInNotes = flag(u"markdownInNotes.v1", true);
  m_numberSystem = rules::enumOr(data.value(u"numberSystem.v1"), NumberSystem::auto_);
  m_writingFont = rules::enumOr(data.value(u"writingFont.v1"), WritingFont::clean);
  m_editorTextScale = rules::textScale(numberOr(u"editorTextScale.v1", 1.0));

  // Comes after m_numberSystem is read, because applyRegion() works out the digit grouping from
  // it.
  refreshRegion();

  m_appearance.set(rules::enumOr(data.value(u"appearance.v1"), AppearanceMode::system));
  m_theme.set(rules::enumOr(data.value(u"theme.v1"), AppTheme::riverbank));
  m_nightTheme.set(rules::nightTheme(data.value(u"nightTheme.v1")));
  // Three states: true and false are explicit choices, and anything else, null included, means
  // that no choice is stored.
  const json::Value contrast = data.value(u"increaseContrast.v1");
  m_increaseContrast.set(contrast.isBool() ? std::optional<bool>(contrast.toBool()) : std::nullopt);
  m_appTextSize.set(rules::enumOr(data.value(u"appTextSize.v1"), AppTextSize::standard));
  m_zoom.set(rules::zoomStep(numberOr(u"zoom.v1", 1.0)));
  m_paper = rules::enumOr(data.value(u"paper.v1"), PaperStyle::plain);
  m_glass.set(false);
  const double amount = numberOr(u"transparencyAmount.v1", 0.0);
  // The finite check comes first because std::clamp would let NaN through, its comparisons being
  // false. A stored 1.7 becomes 1.0, a non-finite amount 0.0.
  m_transparencyAmount.set(std::isfinite(amount) ? std::clamp(amount, 0.0, 1.0) : 0.0);

  m_timeZone = trimmedOrNone(textOrNone(u"timeZone.v1"));
  // m_zone is derived from m_timeZone and has to be renewed together with it, since the day
  // calculations read only m_zone.
  m_zone = zoneNamed(m_timeZone);

  m_keepRunningInBackground = flag(u"keepRunningInBackground.v1", true);
  m_loginItemDefaulted = flag(u"loginItemDefaulted.v1", false);
  m_menuBarOpensTasks = flag(u"menuBarOpensTasks.v1", false);
  m_lastSlashCommand = textOrNone(u"lastSlashCommand.v1");
  m_cameraVideo = flag(u"cameraVideo.v1", false);
  m_phoneNoteOpen = flag(u"phoneNoteOpen.v1", true);
  m_cameraDevice = textOrNone(u"cameraDevice.v1");
  m_whatsNewDismissed = trimmedOrNone(textOrNone(u"whatsNewDismissed.v1"));
  m_alwaysOnTop = flag(u"alwaysOnTop.v1", false);
}

void AppSettings::setResultsVisible(bool visible) {
  change(m_resultsVisible, visible, QStringLiteral("resultsVisible.v2"), visible);
}

bool AppSettings::toggleResultsVisible() {
  setResultsVisible(!m_resultsVisible);
  return m_resultsVisible;
}

// The comparison uses the width after the rule, so dragging on past a limit neither writes nor
// notifies.
void AppSettings::setSidebarWidth(double width) {
  const double w = rules::sidebarWidth(width);
  change(m_sidebarWidth, w, QStringLiteral("sidebar.v1"), w);
}

double AppSettings::resetSidebarWidth() {
  setSidebarWidth(rules::kSidebarDefault);
  return rules::kSidebarDefault;
}

// Lasts for this run only: listeners are told, but no key is written.
void AppSettings::toggleSidebar() {
  m_sidebarShown = !m_sidebarShown;
  notifyChanged();
}

// Run-only as well. It does not go through change(), so it has to filter out an equal value
// itself.
void AppSettings::setNotesHidden(bool hidden) {
  if (m_notesHidden == hidden) return;
  m_notesHidden = hidden;
  notifyChanged();
}

void AppSettings::setHiddenFolderVisible(bool visible) {
  change(m_hiddenFolderVisible, visible, QStringLiteral("hiddenFolderVisible.v1"), visible);
}

void AppSettings::setAskBeforeDeleting(bool ask) {
  change(m_askBeforeDeleting, ask, QStringLiteral("askBeforeDeleting.v1"), ask);
}

// The enum is stored by its name rather than its number, so reordering the enumerators leaves
// saved files readable.
void AppSettings::setNotesGrouping(NotesGrouping grouping) {
  change(m_notesGrouping, grouping, QStringLiteral("notesGrouping.v1"), valueName(grouping));
}

void AppSettings::setFoldersShown(bool shown) {
  change(m_foldersShown, shown, QStringLiteral("foldersShown.v1"), shown);
}

void AppSettings::setAddNotesShown(bool shown) {
  change(m_addNotesShown, shown, QStringLiteral("addNotesShown.v1"), shown);
}

void AppSettings::setReadyToTypeOnOpen(bool ready) {
  change(m_readyToTypeOnOpen, ready, QStringLiteral("readyToTypeOnOpen.v1"), ready);
}

void AppSettings::setDailySeparators(bool shown) {
  change(m_dailySeparators, shown, QStringLiteral("dailySeparators.v1"), shown);
}

void AppSettings::setMarkdownInNotes(bool enabled) {
  change(m_markdownInNotes, enabled, QStringLiteral("markdownInNotes.v1"), enabled);
}

void AppSettings::setNumberSystem(NumberSystem system) {
  change(m_numberSystem, system, QStringLiteral("numberSystem.v1"), valueName(system));
}

void AppSettings::setWritingFont(WritingFont font) {
  change(m_writingFont, font, QStringLiteral("writingFont.v1"), valueName(font));
}

void AppSettings::setEditorTextScale(double scale) {
  const double s = rules::textScale(scale);
  change(m_editorTextScale, s, QStringLiteral("editorTextScale.v1"), s);
}

// Returns the scale that was asked for, not the one kept: from 1.0 it returns 1.1, but at the
// upper limit the result can lie above editorTextScale().
double AppSettings::increaseTextScale() {
  const double asked = m_editorTextScale + 0.1;
  setEditorTextScale(asked);
  return asked;
}

double AppSettings::decreaseTextScale() {
  const double asked = m_editorTextScale - 0.1;
  setEditorTextScale(asked);
  return asked;
}

namespace {

// Sets an observable value and writes its key when it changed.
template <typename T>
bool changeValue(SettingsValue<T> &holder, T value) {
  // Only the holder is updated here. The caller writes the key and notifies, and uses the result
  // to skip both when the value was equal.
  if (holder.value() == value) return false;
  holder.set(std::move(value));
  return true;
}

}  // namespace

void AppSettings::setAppearance(AppearanceMode mode) {
  if (!changeValue(m_appearance, mode)) return;
  write(QStringLiteral("appearance.v1"), valueName(mode));
  notifyChanged();
}

void AppSettings::setTheme(AppTheme theme) {
  if (!changeValue(m_theme, theme)) return;
  write(QStringLiteral("theme.v1"), valueName(theme));
  notifyChanged();
}

void AppSettings::setNightTheme(const NightThemeSchedule &schedule) {
  // The loader's rule, so that what is kept is what the next start reads back.
  const NightThemeSchedule s = rules::nightTheme(rules::nightThemeJson(schedule));
  // Compares the normalised schedule, so an input that normalises to the current one counts as no
  // change.
  if (!changeValue(m_nightTheme, s)) return;
  write(QStringLiteral("nightTheme.v1"), rules::nightThemeJson(s));
  notifyChanged();
}

// Only a deviation from the system is kept. With systemPrefers true, choosing true stores null,
// meaning no choice, and choosing false stores false. Picking the system's own value therefore
// removes an earlier choice.
void AppSettings::setIncreaseContrast(bool chosen, bool systemPrefers) {
  const std::optional<bool> stored = chosen == systemPrefers ? std::nullopt : std::optional<bool>(chosen);
  if (!changeValue(m_increaseContrast, stored)) return;
  write(QStringLiteral("increaseContrast.v1"), stored ? json::Value(*stored) : json::Value());
  notifyChanged();
}

void AppSettings::setAppTextSize(AppTextSize size) {
  if (!changeValue(m_appTextSize, size)) return;
  write(QStringLiteral("appTextSize.v1"), valueName(size));
  notifyChanged();
}

void AppSettings::setZoom(double zoom) {
  // Snapped before the comparison, so a request that maps to the current step changes nothing.
  const double step = rules::zoomStep(zoom);
  if (!changeValue(m_zoom, step)) return;
  write(QStringLiteral("zoom.v1"), step);
  notifyChanged();
}

// Takes the first step above the current zoom, which is the nearest one only as long as kZoomSteps
// is in ascending order. At the largest step none is found and `asked` stays the current zoom.
double AppSettings::zoomIn() {
  double asked = zoom();
  for (double step : rules::kZoomSteps) {
    if (step > zoom()) {
      asked = step;
      break;
    }
  }
  setZoom(asked);
  return asked;
}

double AppSettings::zoomOut() {
  double asked = zoom();
  // There is no break here: the last step below the current zoom wins, again the nearest in
  // ascending order. With steps 1.0, 1.1 and 1.25 and a zoom of 1.25, `asked` becomes 1.0 and then
  // 1.1.
  for (double step : rules::kZoomSteps) {
    if (step < zoom()) asked = step;
  }
  setZoom(asked);
  return asked;
}

double AppSettings::resetZoom() {
  setZoom(1.0);
  return 1.0;
}

void AppSettings::setPaper(PaperStyle paper) {
  change(m_paper, paper, QStringLiteral("paper.v1"), valueName(paper));
}

// A name that is neither "UTC" nor a known zone is not kept: the setting becomes nullopt and an
// empty string is stored.
void AppSettings::setTimeZone(const QString &name) {
  const QString trimmed = text::trim(name);
  std::optional<QString> zone;
  if (trimmed == u"UTC" || zones::isKnownZone(trimmed)) zone = trimmed;
  // Set before change(), because that notifies: listeners that ask for dates straight away must
  // already get them in the new zone.
  m_zone = zoneNamed(zone);
  change(m_timeZone, zone, QStringLiteral("timeZone.v1"), textOrEmpty(zone));
}

void AppSettings::setKeepRunningInBackground(bool keep) {
  change(m_keepRunningInBackground, keep, QStringLiteral("keepRunningInBackground.v1"), keep);
}

// A one-way mark: there is no way to set false here, and a repeated call finds nothing to change.
// It is written at once without telling the listeners.
void AppSettings::setLoginItemDefaulted() {
  change(m_loginItemDefaulted, true, QStringLiteral("loginItemDefaulted.v1"), true, Write::now, false);
}

void AppSettings::setMenuBarOpensTasks(bool opensTasks) {
  change(m_menuBarOpensTasks, opensTasks, QStringLiteral("menuBarOpensTasks.v1"), opensTasks, Write::now, false);
}

// nullopt is stored as JSON null, which is not a string and so loads as nullopt again.
void AppSettings::setLastSlashCommand(const std::optional<QString> &command) {
  change(m_lastSlashCommand, command, QStringLiteral("lastSlashCommand.v1"),
         command ? json::Value(*command) : json::Value(), Write::later);
}

void AppSettings::setCameraVideo(bool video) {
  change(m_cameraVideo, video, QStringLiteral("cameraVideo.v1"), video, Write::later);
}

// Remembered quietly: the write may wait and the listeners are not told.
void AppSettings::setPhoneNoteOpen(bool open) {
  change(m_phoneNoteOpen, open, QStringLiteral("phoneNoteOpen.v1"), open, Write::later, false);
}

void AppSettings::dismissWhatsNew(const QString &version) {
  const std::optional<QString> v = trimmedOrNone(version);
  // A blank version is ignored, so an earlier dismissal can be replaced by another version but not
  // cleared through this method.
  if (!v) return;
  change(m_whatsNewDismissed, v, QStringLiteral("whatsNewDismissed.v1"), *v);
}

void AppSettings::setAlwaysOnTop(bool onTop) {
  change(m_alwaysOnTop, onTop, QStringLiteral("alwaysOnTop.v1"), onTop);
}

bool AppSettings::toggleAlwaysOnTop() {
  setAlwaysOnTop(!m_alwaysOnTop);
  return m_alwaysOnTop;
}

// nullopt or blank text removes the default note; noteToOpen() uses this when the note is gone.
void AppSettings::setDefaultNote(const std::optional<QString> &noteId) {
  const std::optional<QString> id = trimmedOrNone(noteId);
  change(m_defaultNote, id, QStringLiteral("defaultNote.v1"), textOrEmpty(id));
}

// A fixed number system answers at once, and only auto_ goes on to the locale and the region. The
// switch has no default label, so the compiler can warn when an enumerator is added.
DigitGrouping AppSettings::digitGrouping() const {
  switch (m_numberSystem) {
    case NumberSystem::indian:
      return DigitGrouping::indian;
    case NumberSystem::international:
      return DigitGrouping::international;
    case NumberSystem::auto_:
      break;
  }
  const QLocale locale = m_locale();
  const QString language = QLocale::languageToCode(locale.language());
  // AnyTerritory means that the locale names no country, which is passed on as an empty string.
  const QString country =
      locale.territory() == QLocale::AnyTerritory ? QString() : QLocale::territoryToCode(locale.territory());
  return defaultNumberSystem(language, country, m_region);
}

// The continuation reaches the object through a QPointer, so an answer that comes after its
// destruction is dropped.
void AppSettings::refreshRegion() {
  QPointer<AppSettings> self(this);
  readRegion(m_channels, this).then(this, [self](std::optional<QString> region) {
    if (AppSettings *settings = self.data()) settings->applyRegion(std::move(region));
  });
}

void AppSettings::applyRegion(std::optional<QString> region) {
  // No answer keeps the region already known instead of clearing it.
  if (!region || region == m_region) return;
  // Has to be taken before m_region is replaced, because digitGrouping() reads it. With a fixed
  // number system both results are equal, so a new region is kept without a notification.
  const DigitGrouping before = digitGrouping();
  m_region = std::move(region);
  if (digitGrouping() != before) notifyChanged();
}

QDateTime AppSettings::inTimeZone(Instant at) const {
  // For UTC the instant's own conversion is enough and m_zone is not needed.
  if (m_timeZone == QStringLiteral("UTC")) return at.toDateTime();
  return at.toDateTime(m_zone);
}

// Compares calendar dates, not elapsed time: 23:50 and 00:10 twenty minutes later are different
// days, while 00:10 and 23:50 of one date are the same day.
bool AppSettings::isSameDay(Instant a, Instant b) const {
  return dayOf(a) == dayOf(b);
}

QDate AppSettings::dayOf(Instant at) const {
  return zones::dateAt(at, m_zone);
}

}  // namespace tuvo
