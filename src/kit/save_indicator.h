#pragma once

#include <QString>
#include <optional>

#include "core/observable.h"
#include "core/time/scheduler.h"
#include "store/json_file_store.h"
#include "kit/icon_glyph.h"

namespace tuvo {

enum class SavePhase { rest, saving, saved, fading, failed };

struct SaveStatus {
  IconGlyph icon;
  QString label;
  std::optional<QString> detail;

  friend bool operator==(const SaveStatus &, const SaveStatus &) = default;
};

// Turns the settings file's write state and the edits of the workspace into "Saving…",
// "Saved" and "Couldn't save", with minimum display times so that fast writes do not flicker.
// The home workspace owns one; the save-state label and the sync status badge show it.
class SaveIndicator final : public Observable {
  Q_OBJECT

public:
  static constexpr std::chrono::milliseconds kHold{1000};
  static constexpr std::chrono::milliseconds kSaved{2000};
  static constexpr std::chrono::milliseconds kFade{300};

  SaveIndicator(Scheduler &scheduler, StoreWrite initial, QObject *parent = nullptr);
  // Follows the store's write state for as long as both live.
  SaveIndicator(Scheduler &scheduler, JsonFileStore &store, QObject *parent = nullptr);

  void beginSaving();
  void setWriteState(StoreWrite state);

  [[nodiscard]] SavePhase phase() const { return m_phase; }
  [[nodiscard]] bool failureShown() const { return m_failureShown; }
  [[nodiscard]] SavePhase shownPhase() const { return m_failureShown ? SavePhase::failed : m_phase; }
  [[nodiscard]] std::optional<SaveStatus> iconFor(const std::optional<SaveStatus> &override) const;

private:
  void evaluate();
  void setPhase(SavePhase phase);

  Scheduler &m_scheduler;
  StoreWrite m_write;
  SavePhase m_phase = SavePhase::rest;
  bool m_holding = false;
  bool m_failureShown = false;
  TimerHandle m_timer;
};

}  // namespace tuvo
