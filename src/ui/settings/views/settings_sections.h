#pragma once

#include "model/records/tag_filter_entries.h"
#include "ui/settings/settings_item.h"

#include <QString>

#include <functional>

#include <optional>

class QWidget;

namespace tuvo {

class AppSettings;
struct SettingsRates;
class NoteStore;
class SettingsShell;
class SettingsUpdates;
class ShortcutSettings;
class TagStore;

// What the sections need of the page that holds them.
class SettingsSectionHost {
public:
  virtual ~SettingsSectionHost() = default;
  [[nodiscard]] virtual AppSettings &appSettings() = 0;
  [[nodiscard]] virtual ShortcutSettings *shortcutSettings() = 0;
  [[nodiscard]] virtual SettingsShell *desktopShell() = 0;
  [[nodiscard]] virtual bool systemHighContrast() = 0;
  // The view dialogs and toasts are shown over; null once the page is gone.
  [[nodiscard]] virtual QWidget *dialogContext() = 0;
  [[nodiscard]] virtual std::optional<QString> loginItemError() = 0;
  virtual void setLoginItemError(std::optional<QString> error) = 0;
  // The update check and release notes; none: the About section stays empty.
  [[nodiscard]] virtual SettingsUpdates *updatesService() { return nullptr; }
  // Imports an export over the page; none: importing is not offered.
  [[nodiscard]] virtual std::function<void(QWidget *context)> importNotes() { return {}; }
  // Exports every note over the page; none: exporting is not offered.
  [[nodiscard]] virtual std::function<void(QWidget *context)> exportNotes() { return {}; }
  // The notes the default note is chosen among; none: no default-note row.
  [[nodiscard]] virtual NoteStore *noteStore() { return nullptr; }
  // Whether this computer holds a Hidden Notes PIN, and how it is changed; no PIN or no way
  // to change it: no Change PIN row.
  [[nodiscard]] virtual bool hiddenPinExists() const { return false; }
  [[nodiscard]] virtual std::function<void(QWidget *context)> changeHiddenPin() { return {}; }
  // The exchange rates' day and credit; none: no credit line under the number format.
  [[nodiscard]] virtual std::function<SettingsRates()> rates() { return {}; }
  [[nodiscard]] virtual std::function<bool(const QUrl &)> openUrl() { return {}; }
  // The person's tags and the entries to list; either missing: no Tags group.
  [[nodiscard]] virtual TagStore *tagStore() { return nullptr; }
  [[nodiscard]] virtual std::function<QList<TagFilterEntry>()> tagEntries() { return {}; }
};

// "Mode", "Theme", contrast; "At night"; "Paper and text".
[[nodiscard]] QList<SettingsItemGroup> appearanceGroups(SettingsSectionHost &host);
// "Backup" with the import of an export, when the host offers it; "Tags" with the tag
// settings, when the host has the tags.
[[nodiscard]] QList<SettingsItemGroup> notesGroups(SettingsSectionHost &host);
// "In the window"; "Running" with the login-item error line.
[[nodiscard]] QList<SettingsItemGroup> windowGroups(SettingsSectionHost &host);

// The display texts the section shows.
[[nodiscard]] QString appearanceModeName(int mode);
[[nodiscard]] QString appThemeName(int theme);
// round(value x 100) and "%".
[[nodiscard]] QString percentText(double value);

// The section's dialogs, over the host's view; an answer after the page closed is dropped.
void pickNightHour(SettingsSectionHost &host, bool start);
void pickNightTheme(SettingsSectionHost &host);
void setKeepRunning(SettingsSectionHost &host, bool on);
void setStartAtLogin(SettingsSectionHost &host, bool on);
// "Note opened at launch" and "Time zone": an empty answer stores none, Cancel nothing.
void pickDefaultNote(SettingsSectionHost &host);
void pickTimeZone(SettingsSectionHost &host);

}  // namespace tuvo
