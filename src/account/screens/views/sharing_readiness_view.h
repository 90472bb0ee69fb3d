#pragma once

// The Sharing section while the account has no sharing service: one sentence that says what
// is missing, following the account's state as it changes.
#include <QLabel>
#include <QPointer>

namespace tuvo::session {
class SessionController;
}

namespace tuvo::accountui {

class SharingReadinessView final : public QWidget {
  Q_OBJECT

public:
  explicit SharingReadinessView(session::SessionController &session, QWidget *parent = nullptr);

  [[nodiscard]] QString text() const { return m_sentence->text(); }

private:
  void follow();

  QPointer<session::SessionController> m_session;
  QLabel *m_sentence = nullptr;
};

}  // namespace tuvo::accountui
