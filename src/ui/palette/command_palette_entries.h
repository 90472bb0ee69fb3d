#pragma once

#include "kit/tag_filter_menu_model.h"
#include "ui/palette/palette_entry.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace tuvo {

class Clock;
class FolderTree;
class NoteStore;

// The note searches the palette reads.
class PaletteNotes {
public:
  virtual ~PaletteNotes() = default;
  [[nodiscard]] virtual std::optional<Note> find(const QString &id) const = 0;
  [[nodiscard]] virtual QList<Note> search(QStringView query) const = 0;
  // Hidden notes not in the trash: all for a blank query, else those that match.
  [[nodiscard]] virtual QList<Note> searchHidden(QStringView query) const = 0;
  [[nodiscard]] virtual QList<Note> searchArchive(QStringView query) const = 0;
};

class NoteStorePaletteNotes final : public PaletteNotes {
public:
  explicit NoteStorePaletteNotes(const NoteStore &store) : m_store(store) {}
  [[nodiscard]] std::optional<Note> find(const QString &id) const override;
  [[nodiscard]] QList<Note> search(QStringView query) const override;
  [[nodiscard]] QList<Note> searchHidden(QStringView query) const override;
  [[nodiscard]] QList<Note> searchArchive(QStringView query) const override;

private:
  const NoteStore &m_store;
};

// The task list the palette reads; absent when tasks are unavailable.
class PaletteTasks {
public:
  virtual ~PaletteTasks() = default;
  [[nodiscard]] virtual QList<PaletteTask> openItems() const = 0;
  // False only for the tasks note that holds nothing but tasks.
  [[nodiscard]] virtual bool isRegularNote(const Note &note) const = 0;
};

struct PaletteInputs {
  const PaletteNotes *notes = nullptr;
  // KeyCombo label of an action's binding by value name, nothing when unbound.
  std::function<std::optional<QString>(const QString &action)> shortcutLabel;
  // Whether a text is the value name of a shortcut action.
  std::function<bool(const QString &name)> isShortcutAction;
  LibrarySpace currentSpace = LibrarySpace::notes;
  QList<LibrarySpace> destinations;
  QStringList recentNoteIds;
  std::function<QDateTime(Instant)> timeZone;  // local time when not given
  const Clock *clock = nullptr;                // the system clock when not given
  const PaletteTasks *taskList = nullptr;
  const FolderTree *folderTree = nullptr;
  bool showHiddenEntry = false;
  bool hiddenUnlocked = false;
  bool assistantEnabled = false;
  std::function<QList<TagFilterMenuEntry>()> tagFilterEntries;
  std::optional<Note> noteToTag;
  std::optional<Note> noteToMove;
  bool drawingsOnly = false;
  // Starts the "Tag note…" flow for the note.
  std::function<void(const Note &)> startTagging;
};

// The entries the palette lists for a query, with their sections, order and limits.
class CommandPaletteEntries {
public:
  static constexpr qsizetype kPerSection = 3;

  explicit CommandPaletteEntries(PaletteInputs inputs);

  [[nodiscard]] PaletteScope scope() const { return m_scope; }
  [[nodiscard]] const PaletteInputs &inputs() const { return m_inputs; }
  // Replaces the settings provider, whose list is asked for at the next query; does not
  // rebuild anything.
  void registerSettingsProvider(std::function<QList<PaletteSettingsEntry>()> provider);

  [[nodiscard]] QList<PaletteEntry> buildEntries(QStringView query) const;
  [[nodiscard]] PaletteEntry noteEntry(const Note &note, const std::optional<QString> &snippet = std::nullopt,
                                       bool regular = true) const;
  [[nodiscard]] PaletteEntry settingsEntry(const PaletteSettingsEntry &entry) const;
  [[nodiscard]] QString noteDateLabel(const Note &note) const;
  [[nodiscard]] std::optional<QString> shortcutText(const QString &action) const;
  [[nodiscard]] std::optional<QString> newNoteShortcut() const;

private:
  [[nodiscard]] QList<PaletteEntry> emptyQueryEntries() const;
  [[nodiscard]] QList<PaletteEntry> tagEntries(const QString &q) const;
  [[nodiscard]] QList<PaletteEntry> searchEntries(const QString &q) const;
  [[nodiscard]] bool recentCounts(const Note &note) const;
  [[nodiscard]] bool isRegular(const Note &note) const;

  PaletteInputs m_inputs;
  PaletteScope m_scope;
  std::function<QList<PaletteSettingsEntry>()> m_settingsProvider;
  // The provider's list, asked for once: the settings stand still while a query is typed.
  mutable std::optional<QList<PaletteSettingsEntry>> m_settingsEntries;
};

}  // namespace tuvo
