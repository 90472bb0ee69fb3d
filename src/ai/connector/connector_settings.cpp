/*
 * Keeps the connector's state across runs and feeds it to the server. Switches, port and last-use
 * times go to one entry of the JSON file, the activity log to another, and token hashes to the
 * secret store. load() restores all three and only then starts the server, which calls back
 * through lambdas to match tokens, ask about writes and report uses. Changes generally update the
 * members, save, then notify observers. Methods that wait hold their own copy of m_alive, because
 * the object may be destroyed meanwhile.
 */
#include "ai/connector/connector_settings.h"

#include "account/session/secure_store.h"
#include "core/json/json.h"
#include "core/sha256.h"
#include "core/time/clock.h"
#include "core/time/scheduler.h"
#include "store/json_file_store.h"

#include <QCoroFuture>
#include <QRandomGenerator>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

// mcpClientKindNamed searches this list, so a kind absent from it could be saved but would be
// dropped on the next load.
constexpr std::array<McpClientKind, 6> kKinds{McpClientKind::claudeCode, McpClientKind::cursor,
                                             McpClientKind::claudeDesktop, McpClientKind::codex,
                                             McpClientKind::vsCode,     McpClientKind::other};

}  // namespace

// These names are the stored form in the file and the secret store, and the client id the server
// passes back. Renaming one orphans what was saved under it.
QString mcpClientKindName(McpClientKind kind) {
  switch (kind) {
    case McpClientKind::claudeCode: return u"claudeCode"_s;
    case McpClientKind::cursor: return u"cursor"_s;
    case McpClientKind::claudeDesktop: return u"claudeDesktop"_s;
    case McpClientKind::codex: return u"codex"_s;
    case McpClientKind::vsCode: return u"vsCode"_s;
    case McpClientKind::other: return u"other"_s;
  }
  return {};
}

// Matching is exact: "codex" is found, "Codex" and an empty name are not.
std::optional<McpClientKind> mcpClientKindNamed(QStringView name) {
  for (const McpClientKind kind : kKinds)
    if (name == mcpClientKindName(kind)) return kind;
  return std::nullopt;
}

QString mcpClientLabel(McpClientKind kind) {
  switch (kind) {
    case McpClientKind::claudeCode: return u"Claude Code"_s;
    case McpClientKind::cursor: return u"Cursor"_s;
    case McpClientKind::claudeDesktop: return u"Claude Desktop"_s;
    case McpClientKind::codex: return u"Codex"_s;
    case McpClientKind::vsCode: return u"VS Code"_s;
    case McpClientKind::other: return u"Another app"_s;
  }
  return {};
}

QString hashConnectorToken(const QString &token) { return Sha256::hex(token.toUtf8()); }

ConnectorSettings::ConnectorSettings(ConnectorSettingsOptions options, QObject *parent)
    : Observable(parent), m_o(std::move(options)) {
  ConnectorServerOptions server;
  server.tools = m_o.tools;
  // The lambdas capture this, which works because the server is owned here and stopped in the
  // destructor.
  server.clientForToken = [this](const QString &token) { return clientForToken(token); };
  server.writesAllowed = [this] { return m_writes; };
  server.recordUse = [this](const QString &client, const std::optional<QString> &text, bool refused,
                            std::shared_ptr<ToolUndo> undo) { recordUse(client, text, refused, std::move(undo)); };
  server.scheduler = m_o.scheduler;
  server.listen = m_o.listen;
  m_server = std::make_unique<ConnectorServer>(std::move(server));
}

// The flag falls first, so a suspended coroutine that resumes later leaves without touching
// members. m_server is declared before the maps its callbacks read and is therefore destroyed
// after them, hence the stop while they still exist.
ConnectorSettings::~ConnectorSettings() {
  *m_alive = false;
  dispose();
}

quint32 ConnectorSettings::draw(quint32 bound) const {
  return m_o.random ? m_o.random(bound) : QRandomGenerator::system()->bounded(bound);
}

QCoro::Task<void> ConnectorSettings::load() {
  const std::shared_ptr<bool> alive = m_alive;
  const json::Object stored = m_o.file->getObject(kSettingsKey).value_or(json::Object());
  // Only a stored true switches these on; the string "yes" reads as off.
  m_enabled = stored.value(u"enabled") == json::Value(true);
  m_writes = stored.value(u"writes") == json::Value(true);
  // The range is checked before narrowing: 70000 cast to quint16 would become 4464. A rejected
  // value leaves m_port as it was.
  if (const json::Value port = stored.value(u"port"); port.isInt() && port.toInt() > 0 && port.toInt() <= 65535)
    m_port = quint16(port.toInt());
  const json::Value usedValue = stored.value(u"used");
  const json::Object used = usedValue.isObject() ? usedValue.toObject() : json::Object();

  m_activity.clear();
  if (const std::optional<json::Array> list = m_o.file->getArray(kActivityKey))
    for (const json::Value &item : *list) {
      const std::optional<McpClientKind> kind = mcpClientKindNamed(item[u"client"].stringView());
      // A bad entry is skipped by itself and the rest of the list still loads.
      if (!item.isObject() || !item[u"client"].isString() || !kind || !item[u"text"].isString() || !item[u"at"].isInt())
        continue;
      // Serials are handed out anew and not stored. Undo actions live in memory only, so loaded
      // lines have none.
      m_activity.append({Instant::fromMillis(item[u"at"].toInt()), *kind, item[u"refused"] == json::Value(true),
                         item[u"text"].toString(), ++m_serial});
    }

  std::optional<QString> secret;
  // Tokens exist only after "mcp.v1" was written; until then the keyring is left alone.
  if (m_o.secrets && m_o.file->getObject(kSettingsKey)) {
    QFuture<std::optional<QString>> reading = m_o.secrets->read(kClientsEntry.toString());
    secret = co_await reading;
    if (!*alive) co_return;
  }
  m_clients.clear();
  if (secret) {
    try {
      const json::Value list = json::parse(*secret);
      for (const json::Value &item : list.isArray() ? list.toArray() : json::Array()) {
        const std::optional<McpClientKind> kind = mcpClientKindNamed(item[u"kind"].stringView());
        if (!item.isObject() || !item[u"kind"].isString() || !kind || !item[u"hash"].isString() || !item[u"created"].isInt())
          continue;
        ConnectorClient client{Instant::fromMillis(item[u"created"].toInt()), std::nullopt, item[u"hash"].toString()};
        // The last use comes from the settings entry, which lets recordUse save it without
        // rewriting the secret store.
        if (const json::Value at = used.value(mcpClientKindName(*kind)); at.isInt()) client.lastUsed = Instant::fromMillis(at.toInt());
        m_clients[*kind] = client;
      }
    } catch (const std::exception &) {
      // A throw may come after some clients were added; all are dropped, so no token matches.
      m_clients.clear();
    }
  }
  // Started last, so that the first request already meets the loaded hashes.
  if (m_enabled) {
    co_await startServer();
    if (!*alive) co_return;
  }
  notifyChanged();
}

// Tries the saved port, then the drawn ones, and keeps the first that binds. If none does,
// m_enabled and m_port stay unchanged and only m_startError tells of it.
QCoro::Task<void> ConnectorSettings::startServer() {
  m_startError.reset();
  QList<quint16> candidates;
  if (m_port) candidates.append(*m_port);
  // Gives 40000 to 48999. All twelve are drawn before the first bind, and repeats are possible.
  for (int i = 0; i < kRandomPorts; ++i) candidates.append(quint16(40000 + draw(9000)));
  for (const quint16 candidate : candidates) {
    if (!m_server->listen(candidate)) continue;
    // Compared before m_port is overwritten. Saved 40007 but bound 40011 counts as moved; a first
    // start with no saved port does not.
    m_portMoved = m_port.has_value() && *m_port != candidate;
    m_port = candidate;
    save();
    co_return;
  }
  m_startError = u"Tuvo Notes couldn’t open a connection on this computer."_s;
}

// Setting the same value does nothing, so after a failed start it takes off and on again to retry
// through here.
QCoro::Task<void> ConnectorSettings::setEnabled(bool on) {
  if (on == m_enabled) co_return;
  const std::shared_ptr<bool> alive = m_alive;
  m_enabled = on;
  m_portMoved = false;
  if (on) {
    co_await startServer();
    if (!*alive) co_return;
  } else {
    m_startError.reset();
    m_server->stop();
  }
  // Needed although startServer saves too: that one is reached only when a port was bound.
  save();
  notifyChanged();
}

void ConnectorSettings::setWrites(bool on) {
  if (on == m_writes) return;
  m_writes = on;
  save();
  notifyChanged();
}

// Replaces the whole entry, so a field left out here is lost. Use times are rebuilt from
// m_clients, which drops those of forgotten clients.
void ConnectorSettings::save(bool debounced) {
  json::Object o{{u"enabled"_s, m_enabled}, {u"writes"_s, m_writes}};
  if (m_port) o.insert(u"port"_s, qint64(*m_port));
  json::Object used;
  for (const auto &[kind, client] : m_clients)
    if (client.lastUsed) used.insert(mcpClientKindName(kind), client.lastUsed->toMillis());
  o.insert(u"used"_s, std::move(used));
  if (debounced) m_o.file->put(kSettingsKey.toString(), std::move(o));
  else m_o.file->putNow(kSettingsKey.toString(), std::move(o));
}

void ConnectorSettings::saveActivity(bool now) {
  json::Array list;
  for (const ConnectorActivity &entry : std::as_const(m_activity)) {
    json::Object o{{u"client"_s, mcpClientKindName(entry.client)}, {u"text"_s, entry.text}, {u"at"_s, entry.at.toMillis()}};
    // Written only when true; load() reads a missing field as false.
    if (entry.refused) o.insert(u"refused"_s, true);
    list.append(std::move(o));
  }
  if (now) m_o.file->putNow(kActivityKey.toString(), std::move(list));
  else m_o.file->put(kActivityKey.toString(), std::move(list));
}

// Without a secret store nothing is written and the tokens last only as long as this object.
QCoro::Task<void> ConnectorSettings::saveClients() {
  if (!m_o.secrets) co_return;
  json::Array list;
  for (const auto &[kind, client] : m_clients)
    list.append(json::Object{{u"kind"_s, mcpClientKindName(kind)}, {u"hash"_s, client.hash},
                             {u"created"_s, client.created.toMillis()}});
  QFuture<void> writing(m_o.secrets->write(kClientsEntry.toString(), json::encode(list)));
  co_await writing;
}

// The 32 bytes become 43 base64url characters without padding, 48 with the prefix. The map entry
// is replaced before the wait, so the kind's earlier token fails at once.
QCoro::Task<QString> ConnectorSettings::makeConnectorToken(McpClientKind kind) {
  const std::shared_ptr<bool> alive = m_alive;
  QByteArray bytes(32, '\0');
  for (char &b : bytes) b = char(draw(256));
  const QString token = u"tuvo_"_s + QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
  const Scheduler &scheduler = m_o.scheduler ? *m_o.scheduler : QtScheduler::instance();
  m_clients[kind] = ConnectorClient{scheduler.clock().now(), std::nullopt, hashConnectorToken(token)};
  co_await saveClients();
  // The token is a local of the coroutine, so it can still be returned when the object is gone.
  if (!*alive) co_return token;
  // Also creates the settings entry if there was none; without it load() would not look for the
  // hashes.
  save();
  notifyChanged();
  co_return token;
}

// Erased before the wait, so the token is refused while the write is still running.
QCoro::Task<void> ConnectorSettings::forgetClient(McpClientKind kind) {
  if (!m_clients.erase(kind)) co_return;
  const std::shared_ptr<bool> alive = m_alive;
  co_await saveClients();
  if (!*alive) co_return;
  save();
  notifyChanged();
}

std::optional<QString> ConnectorSettings::clientForToken(const QString &token) const {
  const QString hash = hashConnectorToken(token);
  std::optional<QString> found;
  for (const auto &[kind, client] : m_clients) {
    // Guards the indexing below: a damaged stored hash may be shorter than 64 characters.
    if (client.hash.size() != hash.size()) continue;
    // Every character compared, so the time taken says nothing of where a guess went wrong.
    char16_t difference = 0;
    // XOR gives 0 for equal characters and OR keeps any other bit: 'a' against 'b' leaves 3, which
    // later matches cannot clear.
    for (qsizetype i = 0; i < hash.size(); ++i) difference |= char16_t(client.hash[i].unicode() ^ hash[i].unicode());
    if (difference == 0) found = mcpClientKindName(kind);
  }
  return found;
}

void ConnectorSettings::recordUse(const QString &clientName, const std::optional<QString> &text, bool refused,
                                  std::shared_ptr<ToolUndo> undo) {
  const std::optional<McpClientKind> kind = mcpClientKindNamed(clientName);
  if (!kind) return;
  const auto it = m_clients.find(*kind);
  // The client may have been forgotten since its token was matched; such a use leaves no trace.
  if (it == m_clients.end()) return;
  const Scheduler &scheduler = m_o.scheduler ? *m_o.scheduler : QtScheduler::instance();
  const Instant now = scheduler.clock().now();
  it->second.lastUsed = now;
  // Without a text only the last use moves and the log stays as it is.
  if (text) {
    QList<ConnectorActivity> next{{now, *kind, refused, *text, ++m_serial}};
    // The new line plus the 49 newest old ones make 50.
    next.append(m_activity.mid(0, kActivityKept - 1));
    m_activity = std::move(next);
    QSet<quint64> kept;
    for (const ConnectorActivity &entry : std::as_const(m_activity)) kept.insert(entry.serial);
    // Undo actions of lines that fell off the log go with them.
    m_undo.removeIf([&kept](const auto &entry) { return !kept.contains(entry.key()); });
    if (undo) m_undo.insert(m_activity.front().serial, std::move(undo));
    saveActivity(false);
  }
  save(true);
  notifyChanged();
}

bool ConnectorSettings::canUndo(const ConnectorActivity &entry) const {
  const std::shared_ptr<ToolUndo> undo = m_undo.value(entry.serial);
  // An empty canUndo function counts as yes.
  return undo && (!undo->canUndo || undo->canUndo());
}

void ConnectorSettings::undoActivity(const ConnectorActivity &entry) {
  // Taken out before it runs, so a second call finds nothing. It is also gone when canUndo
  // refuses.
  const std::shared_ptr<ToolUndo> undo = m_undo.take(entry.serial);
  if (undo && (!undo->canUndo || undo->canUndo()) && undo->undo) undo->undo();
  notifyChanged();
}

// m_serial keeps counting, so a copy of a cleared line cannot match the undo of a later one.
void ConnectorSettings::clearActivity() {
  m_undo.clear();
  m_activity.clear();
  saveActivity(true);
  notifyChanged();
}

std::optional<QString> ConnectorSettings::hostAndPort() const {
  // Asks the server, not m_port, which keeps its value while the connector is off.
  const std::optional<quint16> port = m_server ? m_server->port() : std::nullopt;
  if (!port) return std::nullopt;
  return u"127.0.0.1:"_s + QString::number(*port);
}

std::optional<QString> ConnectorSettings::endpointUrl() const {
  const std::optional<QString> host = hostAndPort();
  return host ? std::optional<QString>(u"http://"_s + *host + u"/mcp"_s) : std::nullopt;
}

// Leaves m_enabled and the file alone, so the next load() starts the server again.
void ConnectorSettings::dispose() {
  if (m_server) m_server->stop();
}

}  // namespace tuvo
