#pragma once

#include <QHash>
#include <QString>

namespace tuvo::journeys {

// Steps that miss today because of a fault already filed, one "<step id> <what>" a line in
// known_faults.txt; a line starting with '#' is a comment. TUVO_JOURNEYS_STRICT=1 treats every step as unlisted.
class KnownFaults {
public:
  static KnownFaults load(const QString &path);
  static KnownFaults parse(const QString &text);

  // The listed fault of a step, or empty when the step is not listed (or strict mode is on).
  [[nodiscard]] QString faultOf(const QString &stepId) const;
  [[nodiscard]] bool strict() const { return m_strict; }

private:
  QHash<QString, QString> m_faults;
  bool m_strict = false;
};

}  // namespace tuvo::journeys
