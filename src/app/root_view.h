#pragma once

namespace tuvo {

class AppSettings;
class DayTabsStore;
class DesktopShell;
class FolderStore;
class JsonFileStore;
class NoteDayStore;
class NoteStore;
class StoredExchangeRates;
class TagStore;
class UpdateChecker;
class VoiceSettings;

// The long-lived stores the entry point builds, handed to the root once and never
// replaced. Stores of subsystems that this build does not have yet are left out.
struct RootView {
  JsonFileStore &settingsFile;
  NoteStore &notes;
  StoredExchangeRates &rates;
  AppSettings &settings;
  UpdateChecker &updates;
  DesktopShell *shell = nullptr;
  TagStore &tags;
  FolderStore &folders;
  NoteDayStore &noteDays;
  DayTabsStore &dayTabs;
  VoiceSettings *voiceSettings = nullptr;  // loaded with the stores when given
};

}  // namespace tuvo
