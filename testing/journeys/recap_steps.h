#pragma once

#include "ai/chats/chat.h"
#include "ai/recaps/recap_period.h"

#include <QDate>
#include <QRect>
#include <QString>

#include <optional>
#include <span>

namespace tuvo::journeys {

class Journey;
class ServiceSession;

// A note written on a day of the recap's month, before the app first starts.
struct WrittenNote {
  int day;
  const char *body;
};

// Ten notes over two weeks of the month (a digest for each week, then the recap), and the title
// of the recap the service answers for them.
extern const WrittenNote kGardenMonth[10];
extern const QString kGardenMonthTitle;
// The service's answers for a recap of kGardenMonth, in order: a digest of each week, then the
// recap (two highlights, two topics, a next step); true once the service holds them.
bool queueGardenMonthAnswers(ServiceSession &service);

// The month the notes were written in: January of this year, or last December in January
// (a month of its own, before this one).
QDate recapMonth();
RecapPeriod recapMonthPeriod();
// The notes written on their days of the month, through the product's own note store, into
// the settings file the app reads at its first start. False when they could not be.
bool writeTheMonth(Journey &j, std::span<const WrittenNote> notes);
// The icon named `name` of the recap month in the notes list. The list shows once the window is
// wide, or when "Show notes" is pressed; last year's months are inside its folded card.
std::optional<QRect> findMonthIcon(Journey &j, const QString &name);
// The month's recap chat, read through the product's chat store.
std::optional<Chat> storedRecapChat(Journey &j);

}  // namespace tuvo::journeys
