// Another user on the same machine must never receive a launch argument from the app, nor
// hand it one: the socket's folder, its owner and the peer's uid are all checked.
#include "platform/single_instance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

#include "testing/wait_for.h"

using namespace tuvo;

namespace {

// Sets an environment variable (unsets it for a null value) for its lifetime.
class ScopedEnvironment {
public:
  ScopedEnvironment(const char *name, const QByteArray &value) : m_name(name), m_had(qEnvironmentVariableIsSet(name)) {
    m_old = qgetenv(name);
    if (value.isNull()) qunsetenv(name);
    else qputenv(name, value);
  }
  ~ScopedEnvironment() {
    if (m_had) qputenv(m_name, m_old);
    else qunsetenv(m_name);
  }

private:
  const char *m_name;
  bool m_had;
  QByteArray m_old;
};

struct RuntimeCase {
  const char *name;
  bool exists;
  QFile::Permissions mode;
  bool expectRuntime;  // the socket goes in it, else under the cache home
};

class DefaultSocketPathTest : public ::testing::TestWithParam<RuntimeCase> {};

TEST_P(DefaultSocketPathTest, OnlyAFolderNobodyElseMayEnterHoldsTheSocket) {
  const RuntimeCase &c = GetParam();
  QTemporaryDir root;
  const QString runtime = root.filePath(QStringLiteral("run"));
  if (c.exists) {
    ASSERT_TRUE(QDir().mkdir(runtime));
    ASSERT_TRUE(QFile::setPermissions(runtime, c.mode));
  }
  const QString cache = root.filePath(QStringLiteral("cache"));
  ScopedEnvironment runtimeVariable("XDG_RUNTIME_DIR", c.exists ? QFile::encodeName(runtime) : QByteArray());
  ScopedEnvironment cacheVariable("XDG_CACHE_HOME", QFile::encodeName(cache));
  const QString path = SingleInstance::defaultSocketPath();
  ASSERT_FALSE(path.isEmpty());
  const QString folder = QFileInfo(path).absolutePath();
  EXPECT_EQ(folder, c.expectRuntime ? runtime : cache + QStringLiteral("/tuvo-notes/instance"));
  const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                    QFile::WriteOther | QFile::ExeOther;
  EXPECT_EQ(QFile::permissions(folder) & others, 0);
  EXPECT_EQ(QFileInfo(folder).ownerId(), ::geteuid());
  SingleInstance running;
  EXPECT_EQ(running.socketPath(), path);
  EXPECT_TRUE(running.listen());
}

const QFile::Permissions kOwner = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

INSTANTIATE_TEST_SUITE_P(
    RuntimeFolders, DefaultSocketPathTest,
    ::testing::Values(RuntimeCase{"Private", true, kOwner, true}, RuntimeCase{"Unset", false, {}, false},
                      RuntimeCase{"OpenToOthers", true, kOwner | QFile::ReadOther | QFile::ExeOther | QFile::WriteOther,
                                  false},
                      RuntimeCase{"OpenToTheGroup", true, kOwner | QFile::ReadGroup | QFile::ExeGroup, false}),
    [](const ::testing::TestParamInfo<RuntimeCase> &row) { return std::string(row.param.name); });

// A second user on this machine, as `setpriv` makes one from root: a plain listener or client
// on a local socket written in Python, which reports what it received.
class OtherUserTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as a second user (nobody); this run is not root";
    if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty() || !QFile::exists(kPython))
      GTEST_SKIP() << "needs setpriv and " << kPython.toStdString() << " to act as a second user";
    // The other user must reach the socket: the folders on the way are open to all.
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::Permissions(0x7777)));
  }
  void TearDown() override {
    if (other.state() != QProcess::NotRunning) {
      other.kill();
      other.waitForFinished(2000);
    }
  }

  void startAsNobody(const QString &script, const QStringList &arguments) {
    other.setProcessChannelMode(QProcess::MergedChannels);
    other.start(QStringLiteral("setpriv"), QStringList{QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                                                      QStringLiteral("--clear-groups"), kPython, QStringLiteral("-c"),
                                                      script} +
                                              arguments);
    ASSERT_TRUE(other.waitForStarted(5000));
  }
  QByteArray finish() {
    other.waitForFinished(10000);
    return other.readAll();
  }

  [[nodiscard]] QString socketPath() const { return dir.filePath(QStringLiteral("instance")); }

  inline static const QString kPython = QStringLiteral("/usr/bin/python3");
  QTemporaryDir dir;
  QProcess other;
};

const QString kListener = QStringLiteral(R"(
import os, socket, sys
s = socket.socket(socket.AF_UNIX)
s.bind(sys.argv[1])
os.chmod(sys.argv[1], 0o777)
s.listen(4)
print("ready", flush=True)
s.settimeout(3)
try:
    c, _ = s.accept()
    c.settimeout(2)
    got = b""
    while True:
        piece = c.recv(65536)
        if not piece: break
        got += piece
    print("received", got, flush=True)
except Exception as e:
    print("nothing", type(e).__name__, flush=True)
)");

struct ForeignSocketCase {
  const char *name;
  bool handedToUs;  // the file is made ours while the other user's process listens on it
};

class ForeignSocketTest : public OtherUserTest, public ::testing::WithParamInterface<ForeignSocketCase> {};

TEST_P(ForeignSocketTest, NoArgumentReachesIt) {
  startAsNobody(kListener, {socketPath()});
  ASSERT_TRUE(other.waitForReadyRead(5000));
  ASSERT_TRUE(other.readLine().startsWith("ready"));
  if (GetParam().handedToUs) {
    ASSERT_EQ(::lchown(QFile::encodeName(socketPath()).constData(), ::geteuid(), ::getegid()), 0);
  }
  EXPECT_FALSE(SingleInstance(socketPath()).handOver(QStringLiteral("tuvo://join/secret-token"), 1000));
  const QByteArray heard = finish();
  EXPECT_FALSE(heard.contains("secret-token")) << heard.toStdString();
  if (!GetParam().handedToUs) {
    // Never taken over either: the other user's file stays as it was.
    SingleInstance running(socketPath());
    EXPECT_FALSE(running.listen());
    EXPECT_NE(QFileInfo(socketPath()).ownerId(), ::geteuid());
  }
}

INSTANTIATE_TEST_SUITE_P(OtherUsers, ForeignSocketTest,
                         ::testing::Values(ForeignSocketCase{"OwnedByThem", false},
                                           ForeignSocketCase{"OwnedByUsListenedOnByThem", true}),
                         [](const ::testing::TestParamInfo<ForeignSocketCase> &row) { return std::string(row.param.name); });

TEST_F(OtherUserTest, TheRunningInstanceTakesNothingFromAnotherUser) {
  SingleInstance running(socketPath());
  ASSERT_TRUE(running.listen());
  // Opened up so that only the peer check stands between the other user and the instance.
  ASSERT_TRUE(QFile::setPermissions(socketPath(), QFile::Permissions(0x7777)));
  QSignalSpy spy(&running, &SingleInstance::received);
  startAsNobody(QStringLiteral(R"(
import socket, sys
c = socket.socket(socket.AF_UNIX)
c.connect(sys.argv[1])
c.sendall(b"--new-note\n")
c.settimeout(2)
try:
    print("closed" if c.recv(1) == b"" else "open", flush=True)
except ConnectionResetError:
    print("closed", flush=True)
except Exception as e:
    print("open", type(e).__name__, flush=True)
)"),
                {socketPath()});
  waitUntil([&] { return other.state() == QProcess::NotRunning; });
  settleEvents();
  const QByteArray said = other.readAll();
  EXPECT_TRUE(said.startsWith("closed")) << said.toStdString();
  EXPECT_EQ(spy.count(), 0);
}

}  // namespace
