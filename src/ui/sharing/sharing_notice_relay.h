#pragma once

// Turns the notices of the session's sharing controller into toasts: one subscription at a
// time, following the controller object as the session changes (none while signed out).
#include "core/observable.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

namespace tuvo {

namespace sharing {
class SharingController;
}

class SharingNoticeRelay final : public QObject {
  Q_OBJECT

public:
  using Current = std::function<sharing::SharingController *()>;
  using Show = std::function<void(const QString &text, bool isError)>;

  SharingNoticeRelay(Observable *session, Current current, Show show, QObject *parent = nullptr);
  ~SharingNoticeRelay() override;

  [[nodiscard]] sharing::SharingController *followed() const { return m_followed.data(); }

private:
  void follow();

  Current m_current;
  Show m_show;
  QPointer<sharing::SharingController> m_followed;
  QMetaObject::Connection m_subscription;
};

}  // namespace tuvo
