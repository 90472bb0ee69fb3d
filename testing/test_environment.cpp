#include "testing/test_environment.h"

#include <QByteArray>

#include <cstdio>

namespace tuvo::testing {

void prepareTestEnvironment() {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  qputenv("TUVO_TEST_MODE", "true");
}

}  // namespace tuvo::testing

QT_BEGIN_NAMESPACE

void PrintTo(const QString &value, std::ostream *os) {
  *os << '"';
  for (qsizetype i = 0; i < value.size(); ++i) {
    const QChar c = value.at(i);
    const bool pairStart = c.isHighSurrogate() && i + 1 < value.size() && value.at(i + 1).isLowSurrogate();
    if (pairStart) {
      *os << QString(value.mid(i, 2)).toStdString();
      ++i;
    } else if (c.isSurrogate() || c.unicode() < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c.unicode());
      *os << buf;
    } else {
      *os << QString(c).toStdString();
    }
  }
  *os << '"';
}

void PrintTo(const QByteArray &value, std::ostream *os) {
  *os << '"' << value.toStdString() << '"';
}

QT_END_NAMESPACE
