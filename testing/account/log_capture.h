/*
 * Routes Qt's log messages into a list while an object lives, then puts the former handler back.
 * The list is static because a message handler is a plain function pointer and cannot capture the
 * object.
 */
#pragma once

#include <QStringList>
#include <QtGlobal>

namespace tuvo {

// Collects the debug log while it lives (one at a time).
class LogCapture {
public:
  LogCapture() {
    lines().clear();
    m_previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &message) {
      lines().append(message);
    });
  }
  ~LogCapture() { qInstallMessageHandler(m_previous); }
  LogCapture(const LogCapture &) = delete;
  LogCapture &operator=(const LogCapture &) = delete;

  [[nodiscard]] static QStringList &lines() {
    static QStringList all;
    return all;
  }
  // Counts lines, not hits: a line holding the text twice adds one.
  [[nodiscard]] int count(const QString &part) const {
    int n = 0;
    for (const QString &line : lines()) n += line.contains(part) ? 1 : 0;
    return n;
  }
  [[nodiscard]] QString joined() const { return lines().join(u'\n'); }

private:
  QtMessageHandler m_previous = nullptr;
};

}  // namespace tuvo
