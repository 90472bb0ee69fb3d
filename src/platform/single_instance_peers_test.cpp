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

#include "testing/other_user.h"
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

class OtherUserTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (const QString why = tuvo::testing::OtherUser::unavailableBecause(); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
    // The other user must reach the socket: the folders on the way are open to all.
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::Permissions(0x7777)));
  }

  [[nodiscard]] QString socketPath() const { return dir.filePath(QStringLiteral("instance")); }

  QTemporaryDir dir;
  tuvo::testing::OtherUser other;
};

struct ForeignSocketCase {
  const char *name;
  bool handedToUs;  // the file is made ours while the other user's process listens on it
};

class ForeignSocketTest : public OtherUserTest, public ::testing::WithParamInterface<ForeignSocketCase> {};

TEST_P(ForeignSocketTest, NoArgumentReachesIt) {
  ASSERT_TRUE(other.listenOn(socketPath()));
  if (GetParam().handedToUs) {
    ASSERT_EQ(::lchown(QFile::encodeName(socketPath()).constData(), ::geteuid(), ::getegid()), 0);
  }
  EXPECT_FALSE(SingleInstance(socketPath()).handOver(QStringLiteral("tuvo://join/secret-token"), 1000));
  const QByteArray heard = other.finish();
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
  ASSERT_TRUE(other.start(QStringLiteral(R"(
import socket, sys
c = socket.socket(socket.AF_UNIX)
c.connect(sys.argv[1])
try:
    c.sendall(b"--new-note\n")
except (BrokenPipeError, ConnectionResetError):
    # Closed before the words arrived: the instance turned the connection away at once.
    print("closed", flush=True)
    sys.exit(0)
c.settimeout(2)
try:
    print("closed" if c.recv(1) == b"" else "open", flush=True)
except ConnectionResetError:
    print("closed", flush=True)
except Exception as e:
    print("open", type(e).__name__, flush=True)
)"),
                          {socketPath()}));
  waitUntil([&] { return other.process.state() == QProcess::NotRunning; });
  settleEvents();
  const QByteArray said = other.process.readAll();
  EXPECT_TRUE(said.startsWith("closed")) << said.toStdString();
  EXPECT_EQ(spy.count(), 0);
}

}  // namespace
