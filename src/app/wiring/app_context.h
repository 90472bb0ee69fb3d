#pragma once

#include "platform/desktop/shortcut_settings.h"

#include <QString>
#include <QUrl>

#include <functional>

class QWidget;

namespace tuvo {

class AppEntry;
struct AppEntryOptions;
class AppRoot;
class AppSettings;
class AppShellView;
class AppVoiceRecorder;
class AppVoiceServices;
class ChatStore;
class DayTabsStore;
class FolderStore;
class JsonFileStore;
class NoteDayStore;
class NoteEditability;
class NoteStore;
class PlatformChannels;
class QtWindowManager;
class Scheduler;
class SecureStorage;
class ShortcutSettings;
class StoredExchangeRates;
class SyncState;
class TagStore;
class TaskTracker;
class UpdateChecker;
class VoiceSettings;
class WindowHomeDialogs;
class WindowHomeToasts;

// What every wiring unit is made from: the stores and services the entry point built on the
// one settings file, the window, its toasts and dialogs, and the entry point itself for what
// another unit holds (the settings page, the transfer of the moment, the home's pieces).
struct AppContext {
  AppEntry &entry;
  AppEntryOptions &options;
  Scheduler &scheduler;
  PlatformChannels &channels;
  SecureStorage &keyring;
  JsonFileStore &settingsFile;
  NoteStore &notes;
  AppSettings &settings;
  ShortcutSettings &shortcuts;
  StoredExchangeRates &rates;
  UpdateChecker &updates;
  SyncState &syncState;
  TaskTracker &tasks;
  VoiceSettings &voiceSettings;
  TagStore &tags;
  FolderStore &folders;
  NoteDayStore &noteDays;
  DayTabsStore &dayTabs;
  ChatStore &chats;
  QWidget &window;
  QtWindowManager &windowManager;
  WindowHomeToasts &toasts;
  WindowHomeDialogs &dialogs;
  // The service's address: account, sync, attachments and speech.
  QUrl serviceHost;
  // Null when the root was handed voice services (or a recorder) of its own.
  AppVoiceServices *voiceServices = nullptr;
  AppVoiceRecorder *voiceRecorder = nullptr;
  // Made between the units' first phase and their second.
  AppRoot *root = nullptr;
  AppShellView *shellView = nullptr;
  // Who may change a note of a space: the signed-in account's sharing side, null (or unset)
  // while nobody is signed in.
  std::function<const NoteEditability *()> sharing = nullptr;
};

// The label of the key bound to `action` at the time of the call.
[[nodiscard]] std::function<QString()> shortcutLabelOf(const ShortcutSettings &shortcuts, ShortcutAction action);

}  // namespace tuvo
