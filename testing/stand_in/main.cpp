// tuvo-stand-in [port] [--links N] [--terms]: runs the stand-in service on 127.0.0.1 and prints its port;
// each code it mails goes to standard error ("code for a@b.c: 123456"), so a person can sign in
// by hand. With --links, N relays in front of it follow, one port a line: a device pointed at a
// relay loses its network on the line "offline K" on standard input and gets it back on
// "online K" (K from 1); each such line is answered with "ok" once it holds. With --terms, every
// account must agree to the sharing terms before it shares. More lines on standard input script
// "ai/answer": "answer TEXT" queues one reply (a "\n" in TEXT is a line break) and "busy N S"
// answers the next N requests 429 with "retry-after: S", both answered with "ok"; "asked" prints
// how many "ai/answer" requests came so far and how many of them were answered 429. "hold ID…"
// keeps the notes' items from every device, as if still on their way, until "release ID…"
// (both answered with "ok").
#include "testing/stand_in/stand_in_server.h"
#include "testing/stand_in/switchable_link.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cstdio>
#include <memory>
#include <vector>

#include <unistd.h>

namespace {

bool number(const char *text, uint max, uint &out) {
  bool ok = false;
  out = QString::fromLocal8Bit(text).toUInt(&ok);
  return ok && out <= max;
}

// A line that scripts "ai/answer" (see the top), done and answered; false for any other line.
bool scripted(tuvo::standin::Service &service, const QByteArray &line) {
  const QByteArray answerWord("answer ");
  if (line.startsWith(answerWord)) {
    QString text = QString::fromUtf8(line.mid(answerWord.size()));
    text.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    service.queueAnswers({text});
  } else if (line.startsWith("busy ")) {
    const QList<QByteArray> words = line.split(' ');
    uint count = 0;
    uint seconds = 0;
    if (words.size() != 3 || !number(words[1].constData(), 100, count) || count == 0 ||
        !number(words[2].constData(), 3600, seconds))
      return false;
    tuvo::standin::Failure busy;
    busy.path = QStringLiteral("ai/answer");
    busy.status = 429;
    busy.count = int(count);
    busy.headers = {{"retry-after", QByteArray::number(seconds)}};
    service.injectFailure(busy);
  } else if (line.startsWith("hold ") || line.startsWith("release ")) {
    QStringList ids = QString::fromUtf8(line).split(u' ', Qt::SkipEmptyParts);
    const bool hold = ids.takeFirst() == u"hold";
    if (hold)
      service.holdNotes(ids);
    else
      service.releaseNotes(ids);
  } else if (line == "asked") {
    long long asked = 0;
    long long busy = 0;
    for (const tuvo::standin::LoggedRequest &request : service.requestLog()) {
      if (request.path != u"ai/answer") continue;
      ++asked;
      busy += request.status == 429;
    }
    std::printf("%lld %lld\n", asked, busy);
    std::fflush(stdout);
    return true;
  } else {
    return false;
  }
  std::printf("ok\n");
  std::fflush(stdout);
  return true;
}

}  // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  quint16 port = 0;
  uint links = 0;
  bool terms = false;
  for (int i = 1; i < argc; ++i) {
    uint value = 0;
    const bool linksFlag = qstrcmp(argv[i], "--links") == 0;
    if (qstrcmp(argv[i], "--terms") == 0) {
      terms = true;
    } else if (linksFlag && i + 1 < argc && number(argv[i + 1], 8, value)) {
      links = value;
      ++i;
    } else if (!linksFlag && port == 0 && number(argv[i], 65535, value)) {
      port = static_cast<quint16>(value);
    } else {
      std::fprintf(stderr, "usage: tuvo-stand-in [port] [--links N] [--terms]   (N at most 8)\n");
      return 2;
    }
  }
  tuvo::standin::StandInServer server;
  server.service().setTermsRequired(terms);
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
  std::vector<std::unique_ptr<tuvo::standin::SwitchableLink>> relays;
  for (uint i = 0; i < links; ++i) {
    relays.push_back(std::make_unique<tuvo::standin::SwitchableLink>(server.port()));
    if (!relays.back()->listen()) {
      std::fprintf(stderr, "tuvo-stand-in: cannot open relay %u\n", i + 1);
      return 1;
    }
    std::printf("%d\n", relays.back()->baseUrl().port());
  }
  std::fflush(stdout);
  QByteArray pending;
  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
    char buffer[256];
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) {
      input.setEnabled(false);
      return;
    }
    pending.append(buffer, n);
    if (pending.size() > 4096) pending.clear();  // no line is that long
    qsizetype end = 0;
    while ((end = pending.indexOf('\n')) >= 0) {
      const QByteArray line = pending.left(end).trimmed();
      pending.remove(0, end + 1);
      if (scripted(server.service(), line)) continue;
      const QList<QByteArray> words = line.split(' ');
      uint which = 0;
      const bool known = words.size() == 2 && (words[0] == "offline" || words[0] == "online") &&
                         number(words[1].constData(), links, which) && which > 0;
      if (known) relays[which - 1]->setOnline(words[0] == "online");
      std::printf(known ? "ok\n" : "?\n");
      std::fflush(stdout);
    }
  });
  return QCoreApplication::exec();
}
