// tuvo-connector-harness: the assistant connector over real note stores in a folder, for
// outside MCP clients in tests. Prints "<endpoint URL> <token>" first (a token of kind
// "other"), then serves until SIGTERM, when it writes its files and exits 0.
//   --data DIR   the folder of the settings file (required)
//   --writes     allow changes
//   --keyring    the session's keyring; in memory otherwise
//   --seed       first fill the empty stores with notes that walk every read path
#include "account/session/keyring_warning.h"
#include "account/session/secure_storage.h"
#include "account/session/secure_store.h"
#include "ai/connector/connector_settings.h"
#include "core/time/clock.h"
#include "store/json_file_store.h"
#include "testing/account/memory_secure_storage.h"
#include "testing/connector/connector_seed.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>

#include <QCoroFuture>
#include <QCoroTask>

#include <csignal>
#include <cstdio>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>

using namespace tuvo;

namespace {

int g_signalPipe[2] = {-1, -1};

void onTerm(int) {
  const char byte = 1;
  (void)!write(g_signalPipe[1], &byte, 1);
}

template <typename T>
void waitFor(const QFuture<T> &future) {
  while (!future.isFinished()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

}  // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  QCommandLineParser parser;
  parser.addOption({u"data"_qs, u"The data folder."_qs, u"dir"_qs});
  parser.addOption({u"writes"_qs, u"Allow changes."_qs});
  parser.addOption({u"keyring"_qs, u"Use the session's keyring."_qs});
  parser.addOption({u"seed"_qs, u"Fill the stores with the read paths' notes."_qs});
  parser.process(app);
  if (!parser.isSet(u"data"_qs)) {
    std::fputs("tuvo-connector-harness: --data DIR is required\n", stderr);
    return 2;
  }

  if (socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0) return 1;
  QSocketNotifier notifier(g_signalPipe[0], QSocketNotifier::Read);
  std::signal(SIGTERM, onTerm);
  std::signal(SIGINT, onTerm);

  JsonFileStore file(u"tuvo-notes.json"_qs, JsonFileStoreOptions{parser.value(u"data"_qs), nullptr, nullptr, {}});
  waitFor(file.load());
  // Notes in a space count as shared with the person, but for the seed's own space.
  QString ownSpace;
  ConnectorStores stores(file, SystemClock::instance(),
                         [&ownSpace](const Note &n) { return n->spaceId && *n->spaceId != ownSpace; });

  std::unique_ptr<SecureStorage> storage;
  if (parser.isSet(u"keyring"_qs)) storage = std::make_unique<KeychainSecureStorage>(u"tuvo-notes"_qs);
  else storage = std::make_unique<MemorySecureStorage>();
  KeyringWarning warning;
  SecureStore secrets(*storage, warning);
  if (parser.isSet(u"seed"_qs))
    ownSpace = seedConnectorStores(*stores.notes, *stores.tags, *stores.folders, SystemClock::instance().now()).ownSpace;
  ConnectorSettingsOptions options;
  options.file = &file;
  options.secrets = &secrets;
  options.tools = stores.tools.get();
  ConnectorSettings connector(std::move(options));

  bool ready = false;
  QString token;
  [&]() -> QCoro::Task<void> {
    co_await connector.load();
    connector.setWrites(parser.isSet(u"writes"_qs));
    co_await connector.setEnabled(true);
    token = co_await connector.makeConnectorToken(McpClientKind::other);
    ready = true;
  }();
  while (!ready) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  const std::optional<QString> url = connector.endpointUrl();
  if (!url) {
    std::fprintf(stderr, "tuvo-connector-harness: %s\n", qPrintable(connector.startError().value_or(u"not listening"_qs)));
    return 1;
  }
  std::printf("%s %s\n", qPrintable(*url), qPrintable(token));
  std::fflush(stdout);

  QObject::connect(&notifier, &QSocketNotifier::activated, &app, [&] {
    connector.dispose();
    waitFor(file.flush());
    app.exit(0);
  });
  return app.exec();
}
