#pragma once

// What the Notes section of the settings shows about the note opened at launch and the time
// zone, without any widget.
#include "core/time/instant.h"
#include "settings/settings_enums.h"

#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <optional>

namespace tuvo {

class NoteStore;

// "System time zone" for none, an empty name, or one that is neither "UTC" nor a zone of
// the database; otherwise the name with "_" shown as a blank ("America/New York").
[[nodiscard]] QString timeZoneLabel(const std::optional<QString> &zone);
// "UTC", "+" for zero and east or "-" for west, and the hours and minutes of the offset.
[[nodiscard]] QString utcOffsetText(int offsetSeconds);
// The zone's offset at `at`, daylight saving included; the device's for none or an unknown one.
[[nodiscard]] QString utcOffsetLabel(const std::optional<QString> &zone, Instant at,
                                     const QTimeZone &device = QTimeZone::systemTimeZone());
// The label with "/" as blanks holds the trimmed, lower-cased query; an empty one matches all.
[[nodiscard]] bool timeZoneMatches(const std::optional<QString> &zone, QStringView query);
// The rows of the time-zone dialog for a query: the empty text for the system option first
// (when it matches, or "follow this device" holds the query), then the matching zones.
[[nodiscard]] QStringList timeZoneOptions(QStringView query);
// "UTC" or a zone of the database.
[[nodiscard]] bool isKnownTimeZone(QStringView name);

// The stored default note's title while it is live, else "Last opened note".
[[nodiscard]] QString defaultNoteLabel(const NoteStore *notes, const std::optional<QString> &noteId);
// How large the Notes section's option dialogs are drawn in a window of the given size.
struct OptionDialogSize {
  int width = 0;
  int height = 0;
};
// "Note opened at launch": the list of the live notes and "Last opened note", 54 px a row.
[[nodiscard]] OptionDialogSize defaultNoteListSize(int windowWidth, int noteCount);
// "Time zone": the body under the title, the search field and the list together.
[[nodiscard]] OptionDialogSize timeZoneBodySize(int windowWidth, int windowHeight);

// "Match my region", "International", "Indian".
[[nodiscard]] QString numberSystemName(NumberSystem system);

}  // namespace tuvo
