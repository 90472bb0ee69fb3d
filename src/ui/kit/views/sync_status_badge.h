#pragma once

#include <QPointer>
#include <QWidget>

#include <optional>

#include "ui/kit/save_indicator.h"

namespace tuvo {

// The page header's save-state slot: the save indicator's glyph and text ("Saving…",
// "Saved", "Couldn't save" in the error colour with its detail as tooltip), right-aligned
// in a box whose width never changes with what it shows. `notice` (a sync notice) takes
// the place of "Saving…" and "Saved", never of a failure.
class SyncStatusBadge final : public QWidget {
  Q_OBJECT

public:
  explicit SyncStatusBadge(SaveIndicator &indicator, QWidget *parent = nullptr);

  void setNotice(std::optional<SaveStatus> notice);
  // What the slot shows now; none at rest.
  [[nodiscard]] std::optional<SaveStatus> shown() const;
  [[nodiscard]] bool showsFailure() const;
  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  void rebuild();

  QPointer<SaveIndicator> m_indicator;
  std::optional<SaveStatus> m_notice;
};

}  // namespace tuvo
