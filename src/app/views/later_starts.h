#pragma once

#include <QList>
#include <QObject>
#include <QString>

namespace tuvo {

class AppEntry;
class SingleInstance;

// What the running application does for its own launch argument and for each later start
// that hands one over ("--new-note" or a link): a later start also asks for the window, shown
// and raised before its argument is taken. A start that comes while this one is still
// loading is kept and answered, in the order they came, once the start has ended.
class LaterStarts final : public QObject {
  Q_OBJECT

public:
  LaterStarts(AppEntry &entry, SingleInstance &instance, QString ownArgument, QObject *parent = nullptr);

private:
  struct Request {
    QString argument;
    bool showWindow = false;
  };
  void take(const Request &request);

  AppEntry &m_entry;
  bool m_started = false;
  QList<Request> m_waiting;
};

}  // namespace tuvo
