#pragma once

#include "core/text/changed_range.h"

#include <QString>

#include <optional>

namespace tuvo::markdown {

// A proposed text against the one before it and what changed between them: found around a
// range known to hold the change (the edit's own), else by comparing the texts once. The
// answers are those of comparing the whole texts.
class ProposedEdit {
public:
  ProposedEdit(const QString &before, const QString &proposed, std::optional<ChangedRange> known = std::nullopt)
      : m_before(before), m_proposed(proposed), m_known(known) {}

  [[nodiscard]] const QString &before() const { return m_before; }
  [[nodiscard]] const QString &proposed() const { return m_proposed; }
  // changedRange(before, proposed), found when first asked.
  [[nodiscard]] const ChangedRange &range() const {
    if (!m_range)
      m_range = m_known ? tightenedRange(m_before, m_proposed, *m_known) : changedRange(m_before, m_proposed);
    return *m_range;
  }
  // The text inserted at `at` when the proposal is the text before with one insertion there.
  [[nodiscard]] std::optional<QString> insertionAt(qsizetype at) const {
    const qsizetype n = m_before.size();
    const qsizetype added = m_proposed.size() - n;
    if (added <= 0 || at < 0 || at > n) return std::nullopt;
    if (!sameUnits(m_before, m_proposed, range(), 0, 0, at) ||
        !sameUnits(m_before, m_proposed, range(), at, at + added, n - at))
      return std::nullopt;
    return m_proposed.mid(at, added);
  }
  // Whether the proposal is the text before without [from, to).
  [[nodiscard]] bool removes(qsizetype from, qsizetype to) const {
    const qsizetype n = m_before.size();
    if (from < 0 || to < from || to > n || m_proposed.size() != n - (to - from)) return false;
    return sameUnits(m_before, m_proposed, range(), 0, 0, from) &&
           sameUnits(m_before, m_proposed, range(), to, from, n - to);
  }

private:
  const QString &m_before;
  const QString &m_proposed;
  std::optional<ChangedRange> m_known;
  mutable std::optional<ChangedRange> m_range;
};

}  // namespace tuvo::markdown
