/*
 * Checks `loadMascotFrom` against files in a temporary folder, for both the image it returns and
 * the lines it logs. The fixture swaps in a message handler that collects Qt's messages in
 * `g_logged` while a test runs.
 */
#include "kit/views/mascot_image.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// Global because a Qt message handler is a plain function and cannot carry the fixture.
QStringList g_logged;

void keepLine(QtMsgType, const QMessageLogContext &, const QString &message) { g_logged << message; }

class MascotImageTest : public ::testing::Test {
protected:
  void SetUp() override {
    g_logged.clear();
    m_previous = qInstallMessageHandler(keepLine);
    QDir(dir.path()).mkpath(u"assets/mascot"_s);
  }
  // Puts the earlier handler back, so later tests do not log into this list.
  void TearDown() override { qInstallMessageHandler(m_previous); }

  void write(const QString &name, const QByteArray &bytes) {
    QFile file(QDir(dir.path()).filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }

  QTemporaryDir dir;
  QtMessageHandler m_previous = nullptr;
};

TEST_F(MascotImageTest, ReadsTheFirstRootHoldingTheFile) {
  QImage drawn(8, 15, QImage::Format_ARGB32);
  drawn.fill(Qt::red);
  ASSERT_TRUE(drawn.save(QDir(dir.path()).filePath(u"assets/mascot/m.png"_s)));
  // The first root lacks the file; skipping it must not leave a log line.
  const QImage read = loadMascotFrom(u"assets/mascot/m.png"_s, {u"/nonexistent"_s, dir.path()});
  EXPECT_EQ(read.size(), QSize(8, 15));
  EXPECT_TRUE(g_logged.isEmpty());
}

TEST_F(MascotImageTest, MissingOrCorruptFileGivesNoImageAndALogLine) {
  // The explicit length keeps the zero bytes. Without it the array would end at the first one,
  // after five bytes.
  write(u"assets/mascot/bad.webp"_s, QByteArray("RIFF\x10\0\0\0WEBPVP8 garbage", 24));
  write(u"assets/mascot/empty.webp"_s, {});
  for (const QString &name : {u"assets/mascot/gone.webp"_s, u"assets/mascot/bad.webp"_s, u"assets/mascot/empty.webp"_s}) {
    SCOPED_TRACE(name.toStdString());
    g_logged.clear();
    EXPECT_TRUE(loadMascotFrom(name, {dir.path()}).isNull());
    // Stops the test here on a wrong count, so `front` is not called on an empty list.
    ASSERT_EQ(g_logged.size(), 1);
    EXPECT_TRUE(g_logged.front().contains(u"mascot"_s));
  }
}

}  // namespace
}  // namespace tuvo
