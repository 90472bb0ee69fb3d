#pragma once

// Whether the assistant panel is shown, what its questions are about (one note or one
// period, never both) and the text waiting for its ask box. The home workspace owns it for
// its whole life, so all of this outlives the panel's view. UI thread only.
#include "ai/recaps/recap_period.h"
#include "core/observable.h"

#include <QString>

#include <optional>

namespace tuvo {

class AssistantPanelController final : public Observable {
  Q_OBJECT

public:
  using Observable::Observable;

  [[nodiscard]] bool isOpen() const { return m_open; }
  [[nodiscard]] const std::optional<QString> &noteId() const { return m_noteId; }
  [[nodiscard]] const std::optional<RecapPeriod> &period() const { return m_period; }
  [[nodiscard]] const std::optional<QString> &pendingText() const { return m_pendingText; }

  // A period drops the note; no text leaves the waiting one alone.
  void open(std::optional<QString> pendingText = std::nullopt, std::optional<QString> noteId = std::nullopt,
            std::optional<RecapPeriod> period = std::nullopt);
  void close();
  void clearNote();
  void setPeriod(const std::optional<RecapPeriod> &period, bool silent = false);
  void clearPeriod() { setPeriod(std::nullopt); }
  // These two tell nobody: the panel calls them while it builds or goes.
  [[nodiscard]] std::optional<QString> takePendingText();
  void keepPendingText(const QString &text);

private:
  bool m_open = false;
  std::optional<QString> m_noteId;
  std::optional<RecapPeriod> m_period;
  std::optional<QString> m_pendingText;
};

}  // namespace tuvo
