#pragma once

#include <QtGlobal>

namespace tuvo::testing {

// Drops Qt's log lines: targets that log every rejected input would spend their time and
// the run's output on them.
inline void quietFuzzLog() {
  static const bool once = [] {
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    return true;
  }();
  (void)once;
}

}  // namespace tuvo::testing
