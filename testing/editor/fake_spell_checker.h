/*
 * A request parks its callback here and a timer on the given scheduler answers it, so no marks
 * arrive until that scheduler runs the timer; the two counters let a test compare requests with
 * answers.
 */
#pragma once

#include "core/time/scheduler.h"
#include "editor/note/spell_refresh.h"

#include <chrono>

namespace tuvo::testing {

// Answers the latest request 180 ms after it with a mark over the text's first word.
class FakeSpellChecker final : public SpellCheckLookup {
public:
  explicit FakeSpellChecker(Scheduler &scheduler) : m_scheduler(scheduler) {}
  void fetch(const QString &, const QString &text, std::function<void(Answer)> done) override {
    ++requests;
    // One callback is held at a time: a newer request first ends the older one with nullopt.
    if (m_pending) std::exchange(m_pending, nullptr)(std::nullopt);
    m_pending = std::move(done);
    m_timer = m_scheduler.schedule(std::chrono::milliseconds(180), nullptr, [this, text] {
      ++answers;
      const qsizetype word = text.indexOf(u' ');
      // "helo world" marks 0 to 4 with "helo"; without a space, word is -1 and left(-1) returns
      // the whole text, matching the range.
      std::exchange(m_pending, nullptr)(QList<SpellMark>{{{0, word < 0 ? text.size() : word}, {text.left(word)}}});
    });
  }
  int requests = 0;
  int answers = 0;

private:
  Scheduler &m_scheduler;
  std::function<void(Answer)> m_pending;
  TimerHandle m_timer;
};

}  // namespace tuvo::testing
