#pragma once

// Two tuvo-device processes on one account of an in-process stand-in: device A streams edits
// into a note and is killed with SIGKILL while they are being pushed; restarted, it types
// again, and B must end with the same notes byte for byte. The including program defines
// TUVO_DEVICE_PROGRAM.
#include "account/crypto/primitives.h"
#include "core/json/json.h"
#include "testing/device/device_process.h"
#include "testing/run_events_until.h"
#include "testing/stand_in/scripted_client.h"
#include "testing/stand_in/service.h"
#include "testing/stand_in/stand_in_server.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <memory>

namespace tuvo::testing {

struct KillRound {
  int killAfterMs = 150;  // after the last edit was handed to A
  int slowDiskMs = 0;     // every write of A waits this long first
};

struct KillRoundOutcome {
  bool identical = false;
  QString why;  // when not: what differed
};

class KillRounds {
public:
  // False with `why` set when the account or the devices could not be set up.
  bool open(QString *why) {
    if (!m_dir.isValid() || !m_server.listen()) return fail(why, u"no folder or port"_qs);
    standin::testing::ScriptedClient account(m_server.baseUrl(), u"setup"_qs);
    const QString userId = account.signIn(m_server.service(), u"ann@example.org"_qs);
    m_token = account.token;
    const json::Value bundle = json::parse(
        uR"({"wrappedMasterKey":{"ct":"MDEyMzQ1Njc4OWFiY2RlZg==","n":"bm9uY2Vub25jZW5vbmNlbm9uY2Vub25j","v":1},)"
        uR"("kdf":{"alg":"argon2id","salt":"c2FsdHNhbHQ=","m":19456,"t":2,"p":1},"recoveryWrappedMasterKey":null,"identity":null})");
    if (account.call("POST", u"keys"_qs, bundle).status != 200) return fail(why, u"no key bundle"_qs);
    m_space = m_server.service().personalSpaceId(userId);
    m_masterKey = QString::fromLatin1(crypto::randomBytes(32).toBase64());
    m_a = start(u"a"_qs, 0);
    m_b = start(u"b"_qs, 0);
    if (!m_a->ready() || !m_b->ready()) return fail(why, u"a device did not start"_qs);
    m_noteId = m_a->command(u"new Streamed list"_qs);
    if (m_noteId.isEmpty() || !converge(15000)) return fail(why, u"the note did not reach B"_qs);
    return true;
  }

  KillRoundOutcome run(const KillRound &round) {
    ++m_rounds;
    const QString tag = QString::number(m_rounds);
    if (round.slowDiskMs != m_slowDiskMs) {
      m_a->quit();
      m_a = start(u"a"_qs, round.slowDiskMs);
      if (!m_a->ready()) return {false, u"A did not start"_qs};
    }
    for (int i = 0; i < 3; ++i) m_a->send(u"type "_qs + m_noteId + u" end \\nstreamed-"_qs + tag + u'-' + QString::number(i));
    // The kill point is the scenario itself: events keep running meanwhile.
    QElapsedTimer timer;
    timer.start();
    runEventsUntil([&] { return timer.elapsed() >= round.killAfterMs; }, round.killAfterMs + 1000);
    m_a->kill();
    m_a = start(u"a"_qs, round.slowDiskMs);
    if (!m_a->ready()) return {false, u"A did not start again"_qs};
    if (m_a->command(u"type "_qs + m_noteId + u" end \\nafter-"_qs + tag, 30000) != u"ok")
      return {false, u"A did not take the edit after its restart"_qs};
    if (converge(20000)) return {true, {}};
    return {false, u"A: "_qs + json::encode(m_a->dump()) + u"\nB: "_qs + json::encode(m_b->dump())};
  }

  void close() {
    if (m_a) m_a->quit();
    if (m_b) m_b->quit();
    m_a.reset();
    m_b.reset();
  }

private:
  static bool fail(QString *why, const QString &text) {
    if (why) *why = text;
    return false;
  }

  std::unique_ptr<DeviceProcess> start(const QString &name, int slowDiskMs) {
    m_slowDiskMs = slowDiskMs;
    QStringList arguments{u"--data"_qs,  m_dir.filePath(name), u"--service"_qs,    m_server.baseUrl().toString(),
                          u"--token"_qs, m_token,              u"--master-key"_qs, m_masterKey,
                          u"--space"_qs, m_space};
    if (slowDiskMs > 0) arguments += {u"--slow-disk-ms"_qs, QString::number(slowDiskMs)};
    return std::make_unique<DeviceProcess>(arguments);
  }

  // Both show the same notes and stay so once both are idle.
  bool converge(int limitMs) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < limitMs) {
      const json::Object left = m_a->dump();
      if (!left.isEmpty() && json::Value(left) == json::Value(m_b->dump()) && m_a->command(u"idle 5000"_qs) == u"idle" &&
          m_b->command(u"idle 5000"_qs) == u"idle" && json::Value(m_a->dump()) == json::Value(m_b->dump()))
        return true;
      runEventsUntil([] { return false; }, 30);
    }
    return false;
  }

  QTemporaryDir m_dir;
  standin::StandInServer m_server;
  QString m_token;
  QString m_space;
  QString m_masterKey;
  QString m_noteId;
  std::unique_ptr<DeviceProcess> m_a;
  std::unique_ptr<DeviceProcess> m_b;
  int m_slowDiskMs = 0;
  int m_rounds = 0;
};

}  // namespace tuvo::testing
