#pragma once

#include <QPointer>
#include <QWidget>

#include <optional>

#include "kit/save_indicator.h"

namespace tuvo {

class SaveStateLabel;

// The page header's save-and-sync slot: the save-state label with its glyph, right-aligned in
// a box as wide as the widest thing it can show, so that the header never moves when the
// state changes. `notice` (a sync notice) takes the place of "Saving…" and "Saved", never of
// a failure.
class SyncStatusBadge final : public QWidget {
  Q_OBJECT

public:
  explicit SyncStatusBadge(SaveIndicator &indicator, QWidget *parent = nullptr);

  void setNotice(std::optional<SaveStatus> notice);
  void setTextScale(double scale);
  // What the slot shows now; none at rest.
  [[nodiscard]] std::optional<SaveStatus> shown() const;
  [[nodiscard]] bool showsFailure() const;
  [[nodiscard]] SaveStateLabel *label() const { return m_label; }
  // The slot's own width, without the free space on its right.
  [[nodiscard]] int slotWidth() const;
  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

protected:
  void resizeEvent(QResizeEvent *event) override;

private:
  void rebuild();
  void placeLabel();

  SaveStateLabel *m_label;
};

}  // namespace tuvo
