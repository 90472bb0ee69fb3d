/*
 * Turns the stored default note, time zone and number system into the text shown for them, and
 * sizes two option dialogs. Zone names are trimmed and checked against the known names, and one
 * that fails falls back to the system or device zone instead of raising an error. The zone search
 * matches against the same label that is displayed.
 */
#include "ui/settings/notes_section.h"

#include "model/note_store.h"
#include "settings/zone_names.h"

#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tuvo {

// The comparison is exact and case-sensitive, and blanks are not removed here, so the label
// functions trim first.
bool isKnownTimeZone(QStringView name) {
  // The list is turned into a set once, on the first call, because a search checks a name for each
  // zone it goes through.
  static const QSet<QString> known = [] {
    const QStringList &names = zoneNameList();
    return QSet<QString>(names.cbegin(), names.cend());
  }();
  return name == u"UTC" || known.contains(name.toString());
}

QString timeZoneLabel(const std::optional<QString> &zone) {
  const QString name = zone.value_or(QString()).trimmed();
  if (name.isEmpty() || !isKnownTimeZone(name)) return u"System time zone"_s;
  return QString(name).replace(u'_', u' ');
}

QString utcOffsetText(int offsetSeconds) {
  // The sign is dropped before dividing, since a negative remainder would spoil the minutes:
  // -12600 s gives 210 minutes, so 3 and 30, and "UTC-03:30".
  const int minutes = std::abs(offsetSeconds) / 60;
  return u"UTC"_s + (offsetSeconds < 0 ? u'-' : u'+') + QString::number(minutes / 60).rightJustified(2, u'0') + u':' +
         QString::number(minutes % 60).rightJustified(2, u'0');
}

QString utcOffsetLabel(const std::optional<QString> &zone, Instant at, const QTimeZone &device) {
  const QString name = zone.value_or(QString()).trimmed();
  const QDateTime when = at.toDateTime();
  if (name == u"UTC") return utcOffsetText(0);
  if (!name.isEmpty() && isKnownTimeZone(name)) {
    const QTimeZone chosen(name.toUtf8());
    // A listed name may still fail to load as a QTimeZone; the device's offset is used then.
    if (chosen.isValid()) return utcOffsetText(chosen.offsetFromUtc(when));
  }
  return utcOffsetText(device.offsetFromUtc(when));
}

bool timeZoneMatches(const std::optional<QString> &zone, QStringView query) {
  const QString q = query.trimmed().toString().toLower();
  if (q.isEmpty()) return true;
  return timeZoneLabel(zone).replace(u'/', u' ').toLower().contains(q);
}

QStringList timeZoneOptions(QStringView query) {
  QStringList out;
  const QString q = query.trimmed().toString().toLower();
  // "device" does not occur in "System time zone", so the second phrase is what keeps that row
  // findable by it.
  if (timeZoneMatches(std::nullopt, q) || u"follow this device"_s.contains(q)) out.append(QString());
  for (const QString &name : zoneNameList())
    if (timeZoneMatches(name, q)) out.append(name);
  return out;
}

QString defaultNoteLabel(const NoteStore *notes, const std::optional<QString> &noteId) {
  const QString id = noteId.value_or(QString()).trimmed();
  if (notes && !id.isEmpty()) {
    if (const std::optional<Note> note = notes->findNote(id); note && note->isLive()) return note->displayTitle();
  }
  return u"Last opened note"_s;
}

QString numberSystemName(NumberSystem system) {
  switch (system) {
    case NumberSystem::auto_: return u"Match my region"_s;
    case NumberSystem::international: return u"International"_s;
    case NumberSystem::indian: break;
  }
  return u"Indian"_s;
}

OptionDialogSize defaultNoteListSize(int windowWidth, int noteCount) {
  // The extra row is "Last opened note": 2 notes give 3 * 54 = 162, while 7 give 432, cut to 380.
  return {std::max(0, std::min(windowWidth - 80, 410)), std::min((std::max(0, noteCount) + 1) * 54, 380)};
}

OptionDialogSize timeZoneBodySize(int windowWidth, int windowHeight) {
  // The lower bound is applied last, so a 400 px high window still gets 240 rather than 180.
  return {std::max(0, std::min(windowWidth - 80, 410)), std::max(240, std::min(windowHeight - 220, 520))};
}

}  // namespace tuvo
