// openAppLink with stand-ins for the desktop's two programs on the path: the one that names a
// scheme's handler and the opener, which echoes the link as a real one does when it fails.
// Nothing of the link may reach the log or this process's error output.
#include "kit/views/open_external_url.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "testing/wait_for.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// Log lines may come from any thread.
QMutex &logMutex() {
  static QMutex m;
  return m;
}
QStringList &logged() {
  static QStringList lines;
  return lines;
}

class OpenAppLink : public ::testing::Test {
protected:
  QTemporaryDir bin;
  QByteArray path;

  void SetUp() override {
    ASSERT_TRUE(bin.isValid());
    path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin.path()));
  }
  void TearDown() override { qputenv("PATH", path); }

  void script(const QString &name, const QByteArray &body) {
    QFile file(bin.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n" + body);
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }
  QString openedFile() const { return bin.filePath(u"opened"_s); }
};

TEST_F(OpenAppLink, OpensOnlyWhereTheDesktopNamesAHandlerAndLogsNothingOfTheLink) {
  const QString secret = u"tuvo_s3cretT0kenThatMustStayOutOfLogs"_s;
  const QUrl link(u"vscode:mcp/install?%7B%22Authorization%22%3A%22Bearer%20"_s + secret + u"%22%7D"_s);
  struct Case {
    const char *what;
    QByteArray mime;  // the handler-naming program; empty: none on the path
    bool withOpener;
    bool opens;
  };
  const QList<Case> cases{
      {"a handler is named", "echo code-url-handler.desktop\n", true, true},
      {"no handler is named", "exit 0\n", true, false},
      {"the query fails", "echo oops >&2\nexit 4\n", true, false},
      {"no handler program", "", true, false},
      {"no opener", "echo code-url-handler.desktop\n", false, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    for (const QString &name : {u"xdg-mime"_s, u"xdg-open"_s, u"opened"_s}) QFile::remove(bin.filePath(name));
    if (!c.mime.isEmpty()) script(u"xdg-mime"_s, c.mime);
    // As a real opener does on failure: the link on both outputs, then (here) a mark it ran.
    if (c.withOpener)
      script(u"xdg-open"_s, "echo \"cannot open $1\"\necho \"cannot open $1\" >&2\nprintf '%s' \"$1\" > '" +
                                QFile::encodeName(openedFile()) + "'\n");

    QTemporaryDir errors;
    ASSERT_TRUE(errors.isValid());
    const QByteArray errorsFile = QFile::encodeName(errors.filePath(u"stderr"_s));
    const int saved = dup(2);
    const int capture = ::open(errorsFile.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(capture, 0);
    dup2(capture, 2);
    logged().clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &message) {
          const QMutexLocker lock(&logMutex());
          logged().append(message);
        });
    const bool opened = openAppLink(link);
    if (opened) waitUntil([&] { return QFile::exists(openedFile()); });
    qInstallMessageHandler(previous);
    dup2(saved, 2);
    ::close(saved);
    ::close(capture);

    EXPECT_EQ(opened, c.opens);
    if (c.opens) {
      QFile mark(openedFile());
      ASSERT_TRUE(mark.open(QIODevice::ReadOnly));
      EXPECT_EQ(QUrl::fromEncoded(mark.readAll()), link) << "the opener got the link";
    } else {
      EXPECT_FALSE(QFile::exists(openedFile())) << "nothing was launched";
    }
    const QMutexLocker lock(&logMutex());
    for (const QString &line : logged()) EXPECT_FALSE(line.contains(secret)) << line.toStdString();
    QFile err(QString::fromLocal8Bit(errorsFile));
    ASSERT_TRUE(err.open(QIODevice::ReadOnly));
    EXPECT_FALSE(err.readAll().contains(secret.toUtf8())) << "the opener's echo went nowhere";
  }
  EXPECT_FALSE(openAppLink(QUrl(u"not a link"_s)));
}

}  // namespace
}  // namespace tuvo
