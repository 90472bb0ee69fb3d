#pragma once

#include "ui/sidebar/views/banners.h"

#include <QPointer>
#include <QWidget>

namespace tuvo {

class UpdateButtonState;

// "Update and restart" (or "Update" when narrow) while an update is ready to install; takes
// no room otherwise. A refused install ends in an error toast.
class UpdateButton final : public QWidget {
  Q_OBJECT

public:
  explicit UpdateButton(UpdateButtonState *state, QWidget *parent = nullptr);

  void setState(UpdateButtonState *state);
  void setWide(bool wide);
  [[nodiscard]] bool isWide() const { return m_wide; }
  [[nodiscard]] HeaderPillButton *button() const { return m_button; }
  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

private:
  void rebuild();
  void install();

  QPointer<UpdateButtonState> m_state;
  QMetaObject::Connection m_listening;
  HeaderPillButton *m_button = nullptr;
  bool m_wide = true;
};

}  // namespace tuvo
