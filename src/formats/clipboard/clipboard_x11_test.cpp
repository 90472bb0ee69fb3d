// The channel against a real X clipboard: flavours put by another program (xclip, or a
// second process holding a rich copy) come back from readRichClipboard.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// Gives each test an X server of its own. The changed environment is handed only to child
// processes, so the desktop's clipboard and the test process's own display are not touched.
// Writing and reading happen in separate processes, so what is read has to pass through the
// server.
class X11ClipboardTest : public ::testing::Test {
protected:
  QProcess display;
  QProcess holder;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();

  // A missing tool skips the test, and its body is then not run. TearDown still is, which is why
  // it must cope with processes that never started.
  void SetUp() override {
    for (const char *tool : {"Xvfb", "xclip"}) {
      if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
        GTEST_SKIP() << tool << " is not installed";
    }
    // The server picks a free display and tells it.
    display.start(u"Xvfb"_s, {u"-displayfd"_s, u"1"_s, u"-screen"_s, u"0"_s, u"640x480x24"_s, u"-nolisten"_s, u"tcp"_s});
    ASSERT_TRUE(display.waitForStarted(5000));
    QByteArray number;
    QElapsedTimer t;
    t.start();
    // The display number may arrive in pieces, and only the line end shows it is complete: "1"
    // could be the start of "12". The wait ends after about 10 seconds.
    while (!number.contains('\n') && t.elapsed() < 10000) {
      display.waitForReadyRead(100);
      number += display.readAllStandardOutput();
    }
    ASSERT_TRUE(number.contains('\n'));
    // Output of "12\n" becomes the display name ":12".
    env.insert(u"DISPLAY"_s, u':' + QString::fromLatin1(number.trimmed()));
    // Child Qt programs must use the X11 platform plugin; with another one they would not talk to
    // this server.
    env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
  }
  void TearDown() override {
    // The holder is an X client, so it is ended before the server it is connected to. Each process
    // gets 5 seconds to leave by itself before it is killed.
    for (QProcess *p : {&holder, &display}) {
      if (p->state() == QProcess::NotRunning) continue;
      p->terminate();
      if (!p->waitForFinished(5000)) p->kill();
      p->waitForFinished(2000);
    }
  }
  // Puts one flavour on the clipboard. An X selection has one owner at a time, so each call
  // replaces what the previous one offered.
  void xclip(const QString &target, const QByteArray &input) {
    QProcess p;
    p.setProcessEnvironment(env);
    // xclip stays in the background serving the selection until the display goes.
    p.start(u"xclip"_s, {u"-selection"_s, u"clipboard"_s, u"-t"_s, target, u"-i"_s});
    ASSERT_TRUE(p.waitForStarted(5000));
    p.write(input);
    // xclip reads its input to the end, so without closing the channel it would wait for more and
    // never take the selection.
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(10000));
  }
  // Starts a new probe for each read, so nothing can be answered from an earlier read's state. On
  // a timeout the failure is recorded and an empty object returned, as a fatal assertion cannot be
  // used in a function that returns a value.
  QJsonObject readBack() {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QString::fromUtf8(TUVO_CLIPBOARD_PROBE), {u"read"_s});
    if (!p.waitForFinished(20000)) {
      p.kill();
      p.waitForFinished();
      ADD_FAILURE() << "the probe did not finish";
      return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
  }
};

TEST_F(X11ClipboardTest, FlavoursPutByXclipComeBack) {
  xclip(u"text/uri-list"_s, "file:///tmp/a%20b.png\r\nhttps://example.com/x\r\n");
  // The %20 is decoded to a space, and the web address is left out because it names no local file.
  EXPECT_EQ(readBack().value(u"files"_s).toArray(), (QJsonArray{u"/tmp/a b.png"_s}));

  QTemporaryDir dir;
  const QByteArray png = QByteArray::fromBase64(
      "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==");
  xclip(u"image/png"_s, png);
  QJsonObject got = readBack();
  EXPECT_EQ(got.value(u"imageMime"_s).toString(), u"image/png"_s);
  // The probe reports a byte count, so equal length is what is checked here.
  EXPECT_EQ(got.value(u"imageBytes"_s).toInt(), png.size());

  xclip(u"application/x-tuvo-notes"_s, R"({"body":"x"})");
  EXPECT_EQ(readBack().value(u"tuvo"_s).toString(), uR"({"body":"x"})"_s);

  xclip(u"text/html"_s, "<p>only <b>html</b></p>");
  EXPECT_EQ(readBack().value(u"html"_s).toString(), u"<p>only <b>html</b></p>"_s);

  xclip(u"text/plain"_s, "plain — words");
  EXPECT_EQ(readBack().value(u"text"_s).toString(), u"plain — words"_s);
}

// Copies the string's units as they lie in memory, two bytes each, so the result is little-endian
// on a little-endian machine. The mark's length is given explicitly.
QByteArray utf16le(const QString &text, bool byteOrderMark) {
  QByteArray out = byteOrderMark ? QByteArray("\xFF\xFE", 2) : QByteArray();
  out.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
  return out;
}

TEST_F(X11ClipboardTest, BrowserAndCodeEditorFlavours) {
  // What the two browser families put beside their HTML on X11: the page's address, in
  // UTF-16 from one and UTF-8 from the other.
  xclip(u"text/x-moz-url-priv"_s, utf16le(u"https://example.org/a?b=ü\nThe title"_s, false));
  EXPECT_EQ(readBack().value(u"sourceUrl"_s).toString(), u"https://example.org/a?b=ü"_s);
  xclip(u"chromium/x-source-url"_s, "https://example.com/page");
  EXPECT_EQ(readBack().value(u"sourceUrl"_s).toString(), u"https://example.com/page"_s);

  // HTML in UTF-16 with a byte-order mark, as one browser writes it.
  xclip(u"text/html"_s, utf16le(u"<p>grüße</p>"_s, true));
  EXPECT_EQ(readBack().value(u"html"_s).toString(), u"<p>grüße</p>"_s);

  xclip(u"vscode-editor-data"_s, R"({"version":1,"mode":"cpp"})");
  EXPECT_EQ(readBack().value(u"vscode"_s).toString(), uR"({"version":1,"mode":"cpp"})"_s);
}

TEST_F(X11ClipboardTest, ARichCopyOfAnotherProcessComesBackWhole) {
  holder.setProcessEnvironment(env);
  holder.start(QString::fromUtf8(TUVO_CLIPBOARD_PROBE), {u"write"_s});
  // The holder's first output is the sign that it is ready. It must then keep running during the
  // read, because under X the owner of a selection supplies the data on request.
  ASSERT_TRUE(holder.waitForReadyRead(20000));
  const QJsonObject got = readBack();
  EXPECT_EQ(got.value(u"text"_s).toString(), u"plain words"_s);
  EXPECT_TRUE(got.value(u"html"_s).toString().contains(u"<b>rich</b> words"_s)) << got.value(u"html"_s).toString().toStdString();
  EXPECT_EQ(got.value(u"tuvo"_s).toString(), u"{\"v\":1}"_s);
  EXPECT_EQ(got.value(u"imageMime"_s).toString(), u"image/png"_s);
  EXPECT_GT(got.value(u"imageBytes"_s).toInt(), 0);
}

}  // namespace
}  // namespace tuvo
