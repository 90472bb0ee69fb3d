/*
 * Turns the listed lines into a hash from step id to fault text that lookups answer from.
 * Strictness is read from the environment in load alone, so a list made by parse directly is not
 * strict.
 */
#include "testing/journeys/known_faults.h"

#include <QFile>
#include <QRegularExpression>

namespace tuvo::journeys {

KnownFaults KnownFaults::load(const QString &path) {
  QFile file(path);
  KnownFaults faults = file.open(QIODevice::ReadOnly) ? parse(QString::fromUtf8(file.readAll())) : KnownFaults{};
  faults.m_strict = qgetenv("TUVO_JOURNEYS_STRICT") == "1";
  return faults;
}

KnownFaults KnownFaults::parse(const QString &text) {
  KnownFaults faults;
  static const QRegularExpression spaces(QStringLiteral("\\s+"));
  for (QString line : text.split(QLatin1Char('\n'))) {
    line = line.trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
    const QString id = line.section(spaces, 0, 0);
    const QString what = line.section(spaces, 1).trimmed();
    // The placeholder keeps a bare id apart from an unlisted step, whose lookup is empty; a
    // repeated id keeps its last line.
    faults.m_faults.insert(id, what.isEmpty() ? QStringLiteral("(no description)") : what);
  }
  return faults;
}

QString KnownFaults::faultOf(const QString &stepId) const {
  if (m_strict) return {};
  return m_faults.value(stepId);
}

}  // namespace tuvo::journeys
