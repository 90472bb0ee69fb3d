#pragma once

#include "core/observable.h"
#include "kit/save_indicator.h"

#include <QPointer>

#include <optional>

class QWidget;

namespace tuvo {

// The save and sync status that a narrow workspace hands down to the note editors inside it,
// whose info rows then show it in place of the page header. Readers find it through their
// ancestors (`around`); it notifies them only when what they show changes.
class InlineSaveStatus final : public Observable {
  Q_OBJECT

public:
  InlineSaveStatus(SaveIndicator &indicator, QWidget *owner);

  // `notice` is the sync notice that takes the place of "Saving…" and "Saved".
  void set(bool shown, std::optional<SaveStatus> notice);
  [[nodiscard]] bool shown() const { return m_shown; }
  [[nodiscard]] const std::optional<SaveStatus> &notice() const { return m_notice; }
  [[nodiscard]] SaveIndicator *indicator() const { return m_indicator.data(); }

  // The status handed down to `widget` by its nearest ancestor that holds one; none outside
  // a workspace.
  [[nodiscard]] static InlineSaveStatus *around(const QWidget *widget);

private:
  QPointer<SaveIndicator> m_indicator;
  bool m_shown = false;
  std::optional<SaveStatus> m_notice;
};

}  // namespace tuvo
