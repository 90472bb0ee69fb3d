/*
 * Runs PastedImageFetcher against a small HTTP server inside the test process and against real
 * files. Server, fetcher and test body live on one thread, so nothing moves unless the event loop
 * runs: a test registers routes, starts fetches, then spins the loop through waitFor until the
 * callbacks have filled their Outcome. The host records which paths were requested and how many
 * body bytes it wrote, which lets the tests check limits and ordering from the server side, apart
 * from what the fetcher reports.
 */
#include "formats/clipboard/pasted_image_fetcher.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// A loopback image host answering each path with a scripted response.
class ImageHost : public QObject {
public:
  // Head and body are sent as given, so a route can declare a length that its body does not have.
  // Tests fill these fields by position, so their order matters.
  struct Route {
    QByteArray head;        // status line and headers, without the blank line
    QByteArray body;
    qint64 streamMiB = 0;   // a chunked body of this many MiB, written 1 MiB at a time
    bool stall = false;     // headers, then nothing
    bool hold = false;      // no answer until release()
  };

  ImageHost() {
    m_server.listen(QHostAddress::LocalHost);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket *s = m_server.nextPendingConnection()) {
        connect(s, &QTcpSocket::readyRead, this, [this, s] { onRequest(s); });
      }
    });
  }
  QString url(const QString &path) const { return u"http://127.0.0.1:%1%2"_s.arg(m_server.serverPort()).arg(path); }
  void route(const QString &path, Route r) { m_routes.insert(path, std::move(r)); }
  void image(const QString &path, const QByteArray &type = "image/png", QByteArray body = "PNGDATA") {
    route(path, {"HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\nContent-Length: " + QByteArray::number(body.size()),
                 body});
  }
  // Answers the request that has been held longest. The route is looked up again by path and its
  // hold flag is not consulted here, so the answer goes out this time. Does nothing when no
  // request is held.
  void releaseFirst() {
    if (m_held.isEmpty()) return;
    auto [socket, path] = m_held.takeFirst();
    answer(socket, m_routes.value(path), false);
  }
  QStringList started;
  qint64 bytesSent = 0;

private:
  void onRequest(QTcpSocket *s) {
    QByteArray &buf = m_buffers[s];
    buf += s->readAll();
    // A request can arrive in several pieces; it waits in the buffer until the blank line that
    // ends its headers.
    if (!buf.contains("\r\n\r\n")) return;
    const QString path = QString::fromLatin1(buf.split(' ').value(1));
    buf.clear();
    // Recorded before the hold check, so a held request counts as started.
    started.append(path);
    const Route r = m_routes.value(path, {"HTTP/1.1 404 Not Found\r\nContent-Length: 0", {}});
    if (r.hold) {
      m_held.append({s, path});
      return;
    }
    answer(s, r, true);
  }
  void answer(QTcpSocket *s, const Route &r, bool) {
    s->write(r.head + "\r\nConnection: close\r\n\r\n");
    // The connection stays open here, so the client sees neither a body nor an end.
    if (r.stall) return;
    if (r.streamMiB > 0) {
      // The timer's lambda shares this counter, which therefore outlives the call; the timer
      // belongs to the socket and goes with it.
      auto left = std::make_shared<qint64>(r.streamMiB);
      auto *timer = new QTimer(s);
      connect(timer, &QTimer::timeout, s, [this, s, left, timer] {
        if (s->state() != QAbstractSocket::ConnectedState || *left == 0) {
          timer->stop();
          if (s->state() == QAbstractSocket::ConnectedState) s->write("0\r\n\r\n");
          return;
        }
        if (s->bytesToWrite() > 2 * 1024 * 1024) return;  // only as fast as the client reads
        const QByteArray chunk(1024 * 1024, 'x');
        // A chunk is its size in hex, here 100000 for 1 MiB, then the data, each followed by a
        // line break. A chunk of size 0 ends the body.
        s->write(QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n");
        bytesSent += chunk.size();
        --*left;
      });
      timer->start(5);
      return;
    }
    s->write(r.body);
    bytesSent += r.body.size();
    s->disconnectFromHost();
  }
  QTcpServer m_server;
  QHash<QString, Route> m_routes;
  QHash<QTcpSocket *, QByteArray> m_buffers;
  QList<std::pair<QTcpSocket *, QString>> m_held;
};

struct Outcome {
  bool done = false;
  std::optional<FetchedImage> image;
};

// The Outcome is shared with the callback, so a callback that comes after the caller has given up
// still writes to live memory.
std::shared_ptr<Outcome> start(PastedImageFetcher &f, const QString &url, const QStringList &files = {}) {
  auto out = std::make_shared<Outcome>();
  f.fetch(url, files, [out](std::optional<FetchedImage> image) {
    out->done = true;
    out->image = std::move(image);
  });
  return out;
}

// Runs the event loop until the condition holds or the time is up. With a condition that is always
// false it is a pause during which sockets and timers still work.
bool waitFor(const std::function<bool()> &cond, int ms = 10000) {
  QElapsedTimer t;
  t.start();
  while (!cond() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  return cond();
}

// A timeout is recorded as a failure of its own; otherwise the missing image would look like a
// refusal to a caller that expects one.
std::optional<FetchedImage> fetchNow(PastedImageFetcher &f, const QString &url, const QStringList &files = {}) {
  auto out = start(f, url, files);
  EXPECT_TRUE(waitFor([&] { return out->done; })) << url.toStdString();
  return out->image;
}

TEST(PastedImageFetcherTest, TypesLengthsAndRedirects) {
  ImageHost host;
  host.image(u"/a.png"_s);
  host.image(u"/page"_s, "text/html");
  host.image(u"/param"_s, "Image/PNG; charset=x");
  // Declares 30 MiB, above the cap of 25 MiB.
  host.route(u"/huge"_s, {"HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 31457280", {}, 0, true});
  host.route(u"/stream"_s, {"HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nTransfer-Encoding: chunked", {}, 100});
  // /r0 leads to /r1 and so on up to /r6, which is the image. Starting at /r1 takes five
  // redirects, the most allowed; starting at /r0 takes six.
  for (int i = 0; i < 6; ++i) {
    host.route(u"/r%1"_s.arg(i), {"HTTP/1.1 302 Found\r\nContent-Length: 0\r\nLocation: " +
                                      host.url(u"/r%1"_s.arg(i + 1)).toLatin1(), {}});
  }
  host.image(u"/r6"_s);
  PastedImageFetcher f;

  const auto png = fetchNow(f, host.url(u"/a.png"_s));
  ASSERT_TRUE(png);
  EXPECT_EQ(png->bytes, QByteArray("PNGDATA"));
  EXPECT_EQ(png->mime, u"image/png"_s);
  EXPECT_FALSE(fetchNow(f, host.url(u"/page"_s)));
  EXPECT_EQ(fetchNow(f, host.url(u"/param"_s)).value_or(FetchedImage{}).mime, u"image/png"_s);

  // Refused on its declared length alone: the host never sends a body, and the answer comes
  // long before the deadline.
  QElapsedTimer refused;
  refused.start();
  EXPECT_FALSE(fetchNow(f, host.url(u"/huge"_s)));
  EXPECT_LT(refused.elapsed(), 5000);

  // A body without a length is cut off once it passes the cap.
  EXPECT_FALSE(fetchNow(f, host.url(u"/stream"_s)));
  // Gives the host 300 ms more, in which it could go on sending towards 100 MiB if the connection
  // were still open. The bound of 90 MiB leaves room for bytes already in buffers when the fetcher
  // stops.
  waitFor([] { return false; }, 300);
  EXPECT_LT(host.bytesSent, qint64(90) * 1024 * 1024);  // the host saw the connection go

  EXPECT_TRUE(fetchNow(f, host.url(u"/r1"_s)));  // five hops
  // Static because a message handler is a plain function pointer, so its lambda can capture
  // nothing.
  static QStringList logged;
  logged.clear();
  const QtMessageHandler previous = qInstallMessageHandler(
      [](QtMsgType, const QMessageLogContext &, const QString &message) { logged.append(message); });
  EXPECT_FALSE(fetchNow(f, host.url(u"/r0"_s)));  // six hops
  // Restored before the assertions, since a failing ASSERT returns from the test at once and would
  // leave the handler in place.
  qInstallMessageHandler(previous);
  ASSERT_EQ(logged.size(), 1);
  EXPECT_TRUE(logged[0].startsWith(u"VeveRized: could not fetch a pasted image: "_s)) << logged[0].toStdString();
  EXPECT_FALSE(fetchNow(f, host.url(u"/missing"_s)));
  EXPECT_FALSE(fetchNow(f, u"data:image/png;base64,AAAA"_s));
  EXPECT_FALSE(fetchNow(f, u"ftp://127.0.0.1/a.png"_s));
  EXPECT_FALSE(fetchNow(f, QString()));
  EXPECT_EQ(f.active(), 0);
}

TEST(PastedImageFetcherTest, DeadlineGivesNothing) {
  ImageHost host;
  host.route(u"/slow"_s, {"HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 10", {}, 0, true});
  PastedImageFetcher f;
  f.setTimeout(std::chrono::milliseconds(300));
  QElapsedTimer t;
  t.start();
  EXPECT_FALSE(fetchNow(f, host.url(u"/slow"_s)));
  // An answer well before the 300 ms deadline would have another cause; 50 ms are allowed for
  // timer inaccuracy.
  EXPECT_GE(t.elapsed(), 250);
  EXPECT_EQ(f.active(), 0);
}

TEST(PastedImageFetcherTest, AtMostFourAtOnceInOrder) {
  ImageHost host;
  for (int i = 0; i < 6; ++i) {
    ImageHost::Route r{"HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 3", "img"};
    r.hold = true;
    host.route(u"/%1"_s.arg(i), r);
  }
  PastedImageFetcher f;
  QList<std::shared_ptr<Outcome>> outs;
  for (int i = 0; i < 6; ++i) outs.append(start(f, host.url(u"/%1"_s.arg(i))));
  ASSERT_TRUE(waitFor([&] { return host.started.size() == 4; }));
  // A fifth request would show up during this pause if the limit were not kept.
  waitFor([] { return false; }, 200);
  // The first four run at once, so they may reach the host in any order.
  QStringList first = host.started;
  first.sort();
  EXPECT_EQ(first, (QStringList{u"/0"_s, u"/1"_s, u"/2"_s, u"/3"_s}));
  EXPECT_EQ(f.active(), 4);
  host.releaseFirst();
  ASSERT_TRUE(waitFor([&] { return host.started.size() == 5; }));
  EXPECT_EQ(host.started.last(), u"/4"_s);
  // Which of the first four finishes depends on arrival order, so the test counts them instead of
  // naming one.
  EXPECT_EQ(std::count_if(outs.cbegin(), outs.cbegin() + 4, [](auto &o) { return o->done && o->image; }), 1);
  host.releaseFirst();
  ASSERT_TRUE(waitFor([&] { return host.started.size() == 6; }));
  EXPECT_EQ(host.started.last(), u"/5"_s);
  for (int i = 0; i < 4; ++i) host.releaseFirst();
  ASSERT_TRUE(waitFor([&] { return std::all_of(outs.cbegin(), outs.cend(), [](auto &o) { return o->done; }); }));
  EXPECT_EQ(f.active(), 0);
}

TEST(PastedImageFetcherTest, LocalFilesOnlyInTheTempFolderOrListed) {
  // A temporary folder of the test's own, so that "outside" is outside it wherever the
  // build tree lies (a checkout under /tmp included).
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  ASSERT_TRUE(QDir(root.path()).mkdir(u"temp"_s));
  const QByteArray oldTmp = qgetenv("TMPDIR");
  const bool hadTmp = qEnvironmentVariableIsSet("TMPDIR");
  // QDir::tempPath() follows TMPDIR on Unix, which makes this the temporary folder for the rest of
  // the test.
  qputenv("TMPDIR", root.filePath(u"temp"_s).toLocal8Bit());
  // Runs on every exit, a failed ASSERT included, and tells a variable that was unset from one
  // that was empty.
  const auto restore = qScopeGuard([&] {
    if (hadTmp)
      qputenv("TMPDIR", oldTmp);
    else
      qunsetenv("TMPDIR");
  });
  const QDir inTemp(root.filePath(u"temp"_s));
  auto write = [](const QString &path, const QByteArray &bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  };
  const QString tempPng = inTemp.filePath(u"a.png"_s);
  write(tempPng, "PNG");
  write(inTemp.filePath(u"notes.txt"_s), "text");
  write(inTemp.filePath(u"drawing.svg"_s), "<svg/>");
  write(inTemp.filePath(u"PHOTO.JPG"_s), "JPG");
  {
    QFile big(inTemp.filePath(u"big.png"_s));  // sparse: no 25 MiB written
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // One byte over the cap, the smallest size that must be refused.
    ASSERT_TRUE(big.resize(PastedImageFetcher::kMaxImageBytes + 1));
  }
  const QString outside = QDir(root.path()).filePath(u"fetcher_outside.png"_s);
  write(outside, "OUT");
  const QString link = inTemp.filePath(u"link.png"_s);
  // The link sits in the temporary folder but its target does not. The checks below show that the
  // target decides: refused alone, taken once the target is listed.
  ASSERT_TRUE(QFile::link(outside, link));

  PastedImageFetcher f;
  const auto file = [](const QString &p) { return QUrl::fromLocalFile(p).toString(); };
  const auto temp = fetchNow(f, file(tempPng));
  ASSERT_TRUE(temp);
  EXPECT_EQ(temp->mime, u"image/png"_s);
  EXPECT_FALSE(fetchNow(f, file(inTemp.filePath(u"notes.txt"_s))));
  // Only the kinds an image attachment can hold.
  EXPECT_FALSE(fetchNow(f, file(inTemp.filePath(u"drawing.svg"_s))));
  EXPECT_FALSE(fetchNow(f, file(inTemp.filePath(u"big.png"_s))));
  EXPECT_EQ(fetchNow(f, file(inTemp.filePath(u"PHOTO.JPG"_s))).value_or(FetchedImage{}).mime, u"image/jpeg"_s);
  EXPECT_FALSE(fetchNow(f, file(outside)));
  EXPECT_TRUE(fetchNow(f, file(outside), {outside}));
  EXPECT_FALSE(fetchNow(f, file(link)));
  EXPECT_TRUE(fetchNow(f, file(link), {outside}));
  EXPECT_FALSE(fetchNow(f, file(inTemp.filePath(u"gone.png"_s))));
}

TEST(PastedImageFetcherTest, ContentType) {
  EXPECT_EQ(contentTypeOf(" Image/PNG ; charset=x"), u"image/png"_s);
  EXPECT_EQ(contentTypeOf(""), QString());
}

}  // namespace
}  // namespace tuvo
