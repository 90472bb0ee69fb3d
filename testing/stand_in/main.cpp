// tuvo-stand-in [port]: runs the stand-in service on 127.0.0.1 and prints its port.
#include "testing/stand_in/stand_in_server.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  quint16 port = 0;
  if (argc > 1) {
    bool ok = false;
    const uint value = QString::fromLocal8Bit(argv[1]).toUInt(&ok);
    if (!ok || value > 65535) {
      std::fprintf(stderr, "usage: tuvo-stand-in [port]\n");
      return 2;
    }
    port = static_cast<quint16>(value);
  }
  tuvo::standin::StandInServer server;
  if (!server.listen(port)) {
    std::fprintf(stderr, "tuvo-stand-in: cannot listen on 127.0.0.1:%u\n", unsigned(port));
    return 1;
  }
  std::printf("%u\n", unsigned(server.port()));
  std::fflush(stdout);
  return QCoreApplication::exec();
}
