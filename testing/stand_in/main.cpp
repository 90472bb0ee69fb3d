// tuvo-stand-in [port]: runs the stand-in service on 127.0.0.1 and prints its port; each code
// it mails goes to standard error ("code for a@b.c: 123456"), so a person can sign in by hand.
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
  server.service().setCodeMailed([](const QString &email, const QString &code) {
    // The address came from a request: no control characters reach the terminal.
    QString shown = email;
    for (QChar &c : shown)
      if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format) c = u'?';
    std::fprintf(stderr, "code for %s: %s\n", qUtf8Printable(shown), qUtf8Printable(code));
    std::fflush(stderr);
  });
  if (!server.listen(port)) {
    std::fprintf(stderr, "tuvo-stand-in: cannot listen on 127.0.0.1:%u\n", unsigned(port));
    return 1;
  }
  std::printf("%u\n", unsigned(server.port()));
  std::fflush(stdout);
  return QCoreApplication::exec();
}
