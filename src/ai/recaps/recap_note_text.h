#pragma once

// A recap story saved as an ordinary note, and the wording it shares with the story cards.
#include "ai/recaps/recap_story.h"

#include <QString>

namespace tuvo {

struct RecapNoteText {
  QString text;  // lines joined by line feeds, none at the end
};

[[nodiscard]] RecapNoteText buildRecapNoteText(const RecapStory &story);
// The line with its blanks cleaned and the markdown block markers at its start taken off.
[[nodiscard]] QString cleanRecapLine(QStringView text);
// "7", "1,234", "12,345,678".
[[nodiscard]] QString groupThousands(qint64 count);
// "1 note", "0 notes", "1,204 notes".
[[nodiscard]] QString recapCountText(qint64 count, QStringView singular, QStringView plural);
// "1 minute", "2 hours", "3 h 20".
[[nodiscard]] QString recapMinutesText(qint64 minutes);
// "- Garden (3 notes): Planned the spring beds".
[[nodiscard]] QString recapTopicLine(const StoryTopic &topic);

}  // namespace tuvo
