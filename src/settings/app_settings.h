/*
 * Declares one object that holds the settings in memory in front of a JSON store. Getters answer
 * from the members without touching the store, and until load() has run they give the defaults
 * written beside those members. Changes are announced through the object's general notification,
 * and some values, such as the theme and the zoom, can also be watched through a holder of their
 * own. The private write() and change() connect the setters to the store, and applyRegion() takes
 * in the platform's answer.
 */
#pragma once

#include "core/json/json_value.h"
#include "core/observable.h"
#include "core/time/instant.h"
#include "platform/window_bounds.h"
#include "settings/settings_enums.h"
#include "settings/settings_value.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QPointF>
#include <QSizeF>
#include <QStringList>
#include <QTimeZone>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace tuvo {

// Used here only through references and pointers, so including this header does not pull in
// theirs.
class Clock;
class JsonFileStore;
class PlatformChannels;

// Where the caret stood in a note, and when. `at` decides how long the entry lives: loading drops
// those that are not from the current day in the chosen zone. `offset` is not negative, which both
// setCaret() and the loader ensure.
struct CaretPosition {
  Instant at;
  qint64 offset = 0;
  friend bool operator==(const CaretPosition &, const CaretPosition &) = default;
};

// The person's preferences and the remembered window and note state, each under its own
// versioned key of the settings file. Loaded once; the setters bring values into range the
// way the loader does, write their key and tell the listeners.
class AppSettings : public Observable {
  Q_OBJECT

public:
  using LocaleProvider = std::function<QLocale()>;

  // The store, the channels and a given clock are borrowed and must outlive this object. The
  // locale is a function rather than a value, so a change of locale is seen at the next call.
  AppSettings(JsonFileStore &store, PlatformChannels *channels, const Clock *clock = nullptr,
              LocaleProvider locale = {}, QObject *parent = nullptr);
  ~AppSettings() override;

  // Reads every key (the store must be loaded) and tells the listeners once.
  void load();

  [[nodiscard]] bool resultsVisible() const { return m_resultsVisible; }
  [[nodiscard]] double sidebarWidth() const { return m_sidebarWidth; }
  // This and notesHidden() are not saved; load() resets both to false.
  [[nodiscard]] bool sidebarShown() const { return m_sidebarShown; }
  [[nodiscard]] bool notesHidden() const { return m_notesHidden; }
  [[nodiscard]] bool hiddenFolderVisible() const { return m_hiddenFolderVisible; }
  [[nodiscard]] bool askBeforeDeleting() const { return m_askBeforeDeleting; }
  [[nodiscard]] NotesGrouping notesGrouping() const { return m_notesGrouping; }
  [[nodiscard]] bool foldersShown() const { return m_foldersShown; }
  [[nodiscard]] bool addNotesShown() const { return m_addNotesShown; }
  [[nodiscard]] bool readyToTypeOnOpen() const { return m_readyToTypeOnOpen; }
  [[nodiscard]] bool dailySeparators() const { return m_dailySeparators; }
  [[nodiscard]] bool spellCheck() const { return m_spellCheck; }
  [[nodiscard]] bool autoTitles() const { return m_autoTitles; }
  [[nodiscard]] bool markdownInNotes() const { return m_markdownInNotes; }
  [[nodiscard]] NumberSystem numberSystem() const { return m_numberSystem; }
  [[nodiscard]] WritingFont writingFont() const { return m_writingFont; }
  [[nodiscard]] double editorTextScale() const { return m_editorTextScale; }
  [[nodiscard]] PaperStyle paper() const { return m_paper; }
  // nullopt means local time. The reference shows later changes, so copy the value to keep the old
  // one.
  [[nodiscard]] const std::optional<QString> &timeZone() const { return m_timeZone; }
  [[nodiscard]] bool keepRunningInBackground() const { return m_keepRunningInBackground; }
  // No setter clears this once it is set.
  [[nodiscard]] bool loginItemDefaulted() const { return m_loginItemDefaulted; }
  [[nodiscard]] bool menuBarOpensTasks() const { return m_menuBarOpensTasks; }
  [[nodiscard]] const std::optional<QString> &lastSlashCommand() const { return m_lastSlashCommand; }
  [[nodiscard]] bool cameraVideo() const { return m_cameraVideo; }
  [[nodiscard]] bool phoneNoteOpen() const { return m_phoneNoteOpen; }
  [[nodiscard]] const std::optional<QString> &cameraDevice() const { return m_cameraDevice; }
  [[nodiscard]] const std::optional<QString> &whatsNewDismissed() const { return m_whatsNewDismissed; }
  [[nodiscard]] bool alwaysOnTop() const { return m_alwaysOnTop; }
  [[nodiscard]] const std::optional<QString> &defaultNote() const { return m_defaultNote; }
  // nullopt until the platform has answered with a two-letter code.
  [[nodiscard]] const std::optional<QString> &region() const { return m_region; }

  // Observable one by one.
  SettingsValue<AppearanceMode> &appearance() { return m_appearance; }
  // The holder is there for watching. A value set directly on it does not reach the store;
  // setTheme() and the other setters write the key as well.
  SettingsValue<AppTheme> &theme() { return m_theme; }
  SettingsValue<NightThemeSchedule> &nightTheme() { return m_nightTheme; }
  // nullopt means that no choice deviates from the system's preference.
  SettingsValue<std::optional<bool>> &increaseContrast() { return m_increaseContrast; }
  SettingsValue<AppTextSize> &appTextSize() { return m_appTextSize; }
  SettingsValue<double> &zoomValue() { return m_zoom; }
  // Run-only: false after every load, applied to the window material by the root.
  SettingsValue<bool> &glass() { return m_glass; }
  // Between 0 and 1 after loading.
  SettingsValue<double> &transparencyAmount() { return m_transparencyAmount; }
  [[nodiscard]] double zoom() const { return m_zoom.value(); }

  // A setter called with the value already held neither writes nor notifies.
  void setResultsVisible(bool visible);
  // Returns the state after the switch, as toggleAlwaysOnTop() does.
  bool toggleResultsVisible();
  void setSidebarWidth(double width);
  double resetSidebarWidth();
  void toggleSidebar();
  void setNotesHidden(bool hidden);
  void setHiddenFolderVisible(bool visible);
  void setAskBeforeDeleting(bool ask);
  void setNotesGrouping(NotesGrouping grouping);
  void setFoldersShown(bool shown);
  void setAddNotesShown(bool shown);
  void setReadyToTypeOnOpen(bool ready);
  void setDailySeparators(bool shown);
  void setMarkdownInNotes(bool enabled);
  void setNumberSystem(NumberSystem system);
  void setWritingFont(WritingFont font);
  void setEditorTextScale(double scale);
  // Both steps return the scale before it is brought into range; editorTextScale() has the one in
  // use.
  double increaseTextScale();
  double decreaseTextScale();
  void setAppearance(AppearanceMode mode);
  void setTheme(AppTheme theme);
  void setNightTheme(const NightThemeSchedule &schedule);
  // The caller supplies the system's current preference, because this class does not look it up.
  void setIncreaseContrast(bool chosen, bool systemPrefers);
  void setAppTextSize(AppTextSize size);
  void setZoom(double zoom);
  // Moves to the neighbouring zoom step; at the end of the list the zoom stays as it is.
  double zoomIn();
  double zoomOut();
  double resetZoom();
  void setPaper(PaperStyle paper);
  // A blank or unknown name goes back to local time.
  void setTimeZone(const QString &name);
  void setKeepRunningInBackground(bool keep);
  void setLoginItemDefaulted();
  void setMenuBarOpensTasks(bool opensTasks);
  void setLastSlashCommand(const std::optional<QString> &command);
  void setCameraVideo(bool video);
  void setPhoneNoteOpen(bool open);
  void dismissWhatsNew(const QString &version);
  void setAlwaysOnTop(bool onTop);
  bool toggleAlwaysOnTop();
  void setDefaultNote(const std::optional<QString> &noteId);

  // Worked out on each call from the number system, the locale and the region, so there is no
  // cached result to renew.
  [[nodiscard]] DigitGrouping digitGrouping() const;
  // Asks the platform for the region; tells the listeners when the digit grouping changes.
  void refreshRegion();

  // Calendar questions in the chosen zone ("UTC", a known zone, else local time).
  [[nodiscard]] QDateTime inTimeZone(Instant at) const;
  [[nodiscard]] bool isSameDay(Instant a, Instant b) const;
  [[nodiscard]] QDate dayOf(Instant at) const;
  // The zone behind the calendar methods; setTimeZone() and load() replace it.
  [[nodiscard]] const QTimeZone &zone() const { return m_zone; }

  // Remembered window and note state.
  [[nodiscard]] QSizeF windowSize() const { return m_windowSize; }
  [[nodiscard]] std::optional<QPointF> windowPosition() const { return m_windowPosition; }
  // Position and size as one rectangle. It is nullopt without a position, even though a size is
  // always there.
  [[nodiscard]] std::optional<WindowBounds> savedWindowBounds() const;
  // Ignores bounds that are not finite. A mere move is written but not announced; only a new size
  // notifies.
  void saveWindowBounds(const WindowBounds &bounds);
  [[nodiscard]] const std::optional<QString> &selectedNote() const { return m_selectedNote; }
  // Also moves the note to the front of recentlyOpened(). nullopt clears the selection and leaves
  // that list alone.
  void selectNote(const std::optional<QString> &noteId);
  [[nodiscard]] const QStringList &recentlyOpened() const { return m_recentlyOpened; }
  // `existing` has to be the complete set of ids, because a recent or selected note that is not in
  // it is forgotten. The default note is left to noteToOpen().
  void forgetMissingNotes(const QSet<QString> &existing);
  // Prefers the default note to the selected one. Not const, because a default note that no longer
  // exists is cleared on the way.
  [[nodiscard]] std::optional<QString> noteToOpen(const QSet<QString> &existing);
  // The same with a predicate, for callers that have no set of ids at hand.
  [[nodiscard]] std::optional<QString> noteToOpen(const std::function<bool(const QString &)> &exists);
  [[nodiscard]] const std::vector<std::pair<QString, CaretPosition>> &caretPositions() const { return m_carets; }
  void setCaret(const QString &noteId, qint64 offset);
  [[nodiscard]] const QStringList &openFolders() const { return m_openFolders; }
  // Opens or closes a single folder, despite the plural name.
  void setOpenFolders(const QString &folderId, bool open);
  // `number` is rounded to a whole number first, so 411.4 and 411 share an entry.
  [[nodiscard]] std::optional<double> keyboardRoomFor(double number) const;
  // A height of zero or less removes the entry.
  void setKeyboardRoom(double number, double height);

private:
  // `now` has the store write at once. `later` leaves the value with the store, and a following
  // immediate write takes it along.
  enum class Write { now, later };
  void write(const QString &key, json::Value value, Write how = Write::now);
  // With `tell` false the change is stored without notifying the listeners.
  template <typename T>
  bool change(T &field, T value, const QString &key, json::Value stored, Write how = Write::now, bool tell = true);
  void applyRegion(std::optional<QString> region);
  void loadPreferences();
  void loadRemembered();
  void writeCarets();
  void writeKeyboardRoom();

  JsonFileStore &m_store;
  // May be null; the region then stays unknown.
  PlatformChannels *m_channels;
  // Not null after construction, since the system clock stands in for a missing one.
  const Clock *m_clock;
  LocaleProvider m_locale;

  bool m_resultsVisible = true;
  double m_sidebarWidth = 344;
  bool m_sidebarShown = false;
  bool m_notesHidden = false;
  bool m_hiddenFolderVisible = true;
  bool m_askBeforeDeleting = true;
  NotesGrouping m_notesGrouping = NotesGrouping::byDate;
  bool m_foldersShown = false;
  // Free of duplicates, which both the loader and setOpenFolders() check before appending.
  QStringList m_openFolders;
  bool m_addNotesShown = true;
  QSizeF m_windowSize{600, 720};
  // Finite whenever it is set: the loader and saveWindowBounds() both refuse other values.
  std::optional<QPointF> m_windowPosition;
  bool m_readyToTypeOnOpen = true;
  bool m_dailySeparators = true;
  bool m_spellCheck = true;
  bool m_autoTitles = false;
  bool m_markdownInNotes = true;
  NumberSystem m_numberSystem = NumberSystem::auto_;
  WritingFont m_writingFont = WritingFont::clean;
  double m_editorTextScale = 1.0;
  SettingsValue<AppearanceMode> m_appearance{AppearanceMode::system};
  SettingsValue<AppTheme> m_theme{AppTheme::riverbank};
  SettingsValue<NightThemeSchedule> m_nightTheme{NightThemeSchedule{}};
  SettingsValue<std::optional<bool>> m_increaseContrast{std::nullopt};
  SettingsValue<AppTextSize> m_appTextSize{AppTextSize::standard};
  SettingsValue<double> m_zoom{1.0};
  PaperStyle m_paper = PaperStyle::plain;
  SettingsValue<bool> m_glass{false};
  SettingsValue<double> m_transparencyAmount{0.0};
  // Trimmed and not empty when set.
  std::optional<QString> m_timeZone;
  // The zone m_timeZone names, resolved once: looking a zone up reads the zone files, and
  // day grouping asks for thousands of notes at a time.
  QTimeZone m_zone = QTimeZone::systemTimeZone();
  bool m_keepRunningInBackground = false;
  bool m_loginItemDefaulted = false;
  bool m_menuBarOpensTasks = false;
  std::optional<QString> m_lastSlashCommand;
  bool m_cameraVideo = false;
  bool m_phoneNoteOpen = true;
  std::optional<QString> m_cameraDevice;
  std::optional<QString> m_whatsNewDismissed;
  bool m_alwaysOnTop = false;
  std::optional<QString> m_selectedNote;
  // Latest first and without duplicates. While a note is selected, it is the first entry.
  QStringList m_recentlyOpened;
  std::optional<QString> m_defaultNote;
  // At most one entry for each note id; setCaret() relies on this when it updates the first match.
  std::vector<std::pair<QString, CaretPosition>> m_carets;
  // The key is the rounded number as text, and the heights are above zero.
  std::vector<std::pair<QString, double>> m_keyboardRoom;
  // Has no key: each load asks the platform again.
  std::optional<QString> m_region;
};

}  // namespace tuvo
