#include "testing/test_environment.h"

#include <QByteArray>

#include <cstdio>
#include <filesystem>

namespace tuvo::testing {

void prepareTestEnvironment() {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  qputenv("TUVO_TEST_MODE", "true");
  // Paths compiled into test programs are relative to the program's folder, so one compiler
  // cache serves every clone of the tree; start there wherever the program was run from.
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) {
    std::filesystem::current_path(self.parent_path(), error);
  }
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
