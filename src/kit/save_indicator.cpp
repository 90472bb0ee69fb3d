/*
 * Runs the save label through saving, saved, fading and rest, with a failure laid over these
 * phases. Edits arrive through beginSaving() and write results through setWriteState(); both store
 * what they learn, and evaluate() decides what follows. One timer handle serves the hold, the
 * saved time and the fade, so at most one of them is pending.
 */
#include "kit/save_indicator.h"

namespace tuvo {

SaveIndicator::SaveIndicator(Scheduler &scheduler, StoreWrite initial, QObject *parent)
    : Observable(parent), m_scheduler(scheduler), m_write(initial) {
  // A store that has already failed shows its failure from the start.
  evaluate();
}

SaveIndicator::SaveIndicator(Scheduler &scheduler, JsonFileStore &store, QObject *parent)
    : SaveIndicator(scheduler, store.status(), parent) {
  connect(&store, &JsonFileStore::statusChanged, this, [this](StoreWrite state) { setWriteState(state); });
}

void SaveIndicator::beginSaving() {
  m_holding = true;
  // Replacing the handle drops the timer before it, so a new edit restarts the hold and stops a
  // pending fade. If the write finished during the hold, evaluate() moves on to "Saved" when it
  // ends; otherwise the label waits for the write.
  m_timer = m_scheduler.schedule(kHold, this, [this] {
    m_holding = false;
    evaluate();
  });
  setPhase(SavePhase::saving);
}

void SaveIndicator::setWriteState(StoreWrite state) {
  m_write = state;
  evaluate();
}

void SaveIndicator::evaluate() {
  if (m_write != StoreWrite::failed) {
    // The phase underneath does not change here, so setPhase() would not report that the failure
    // is gone.
    if (m_failureShown) {
      m_failureShown = false;
      notifyChanged();
    }
    // A good write counts only while saving is shown; at rest it brings up no label.
    if (!m_holding && m_write == StoreWrite::written && m_phase == SavePhase::saving) {
      setPhase(SavePhase::saved);
      m_timer = m_scheduler.schedule(kSaved, this, [this] {
        setPhase(SavePhase::fading);
        m_timer = m_scheduler.schedule(kFade, this, [this] { setPhase(SavePhase::rest); });
      });
    }
    return;
  }
  if (!m_failureShown) {
    m_failureShown = true;
    // Without the hold, the next good write shows "Saved" at once.
    m_holding = false;
    m_timer.cancel();
    // The phase stays "saving" underneath so that the next good write runs on to "Saved".
    m_phase = SavePhase::saving;
    notifyChanged();
  }
}

void SaveIndicator::setPhase(SavePhase phase) {
  if (m_phase == phase) return;
  m_phase = phase;
  notifyChanged();
}

std::optional<SaveStatus> SaveIndicator::iconFor(const std::optional<SaveStatus> &override) const {
  // The failure is looked at first, so that an override cannot hide it.
  switch (shownPhase()) {
    case SavePhase::failed:
      return SaveStatus{iconCloudOff(), QStringLiteral("Couldn't save"),
                        QStringLiteral("Couldn't save on this device. It tries again in a few seconds.")};
    default:
      break;
  }
  if (override) return override;
  switch (m_phase) {
    case SavePhase::rest:
    case SavePhase::failed:
      return std::nullopt;
    case SavePhase::saving:
      return SaveStatus{iconCloud(), QStringLiteral("Saving…"), std::nullopt};
    case SavePhase::saved:
    case SavePhase::fading:
      return SaveStatus{iconCloud(), QStringLiteral("Saved"), std::nullopt};
  }
  return std::nullopt;
}

}  // namespace tuvo
