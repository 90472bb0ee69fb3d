#pragma once

// The Sharing section while the account has no sharing service: one sentence that says what
// is missing, following the account's state as it changes.
#include "sharing/sharing_request.h"

#include <QLabel>
#include <QPointer>

#include <optional>

namespace tuvo::session {
class SessionController;
}

namespace tuvo::accountui {

class SharingReadinessView final : public QWidget {
  Q_OBJECT

public:
  // `focus`: what the Shared page brings forward once sharing is ready.
  explicit SharingReadinessView(session::SessionController &session, std::optional<SharingRequest> focus = {},
                                QWidget *parent = nullptr);

  [[nodiscard]] QString text() const { return m_sentence->text(); }
  [[nodiscard]] const std::optional<SharingRequest> &focus() const { return m_focus; }

private:
  void follow();

  QPointer<session::SessionController> m_session;
  QLabel *m_sentence = nullptr;
  std::optional<SharingRequest> m_focus;
};

}  // namespace tuvo::accountui
