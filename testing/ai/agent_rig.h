#pragma once

// A private home with the fake command line (testing/ai/fake-agent) installed as "codex"
// or "claude" in its bin folder, the script files it reads, and the runs it logged.
#include "ai/routes/local_agent_runner.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <algorithm>

#ifndef TUVO_SOURCE_DIR
#error "the rig finds the fake command line under TUVO_SOURCE_DIR"
#endif

namespace tuvo::testing {

struct AgentRun {
  QStringList args;
  QMap<QString, QString> env;
  QString cwd;
  QByteArray stdinBytes;
};

class AgentRig {
public:
  AgentRig() {
    QDir(home()).mkpath(u"bin"_qs);
    QDir(home()).mkpath(u"runs"_qs);
  }

  [[nodiscard]] QString home() const { return m_home.path(); }
  [[nodiscard]] QString bin() const { return home() + u"/bin"_qs; }

  // Copies the fake in as `name` (executable) and returns its path.
  QString install(const QString &name, const QString &folder = {}) {
    const QString at = (folder.isEmpty() ? bin() : folder) + u'/' + name;
    QDir().mkpath(QFileInfo(at).path());
    QFile::remove(at);
    QFile::copy(QStringLiteral(TUVO_SOURCE_DIR "/testing/ai/fake-agent"), at);
    QFile::setPermissions(at, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QDir(home()).mkpath(u"fake-"_qs + name);
    return at;
  }

  // What the fake `name` does for `what` (version, features, models, status, answer).
  void script(const QString &name, const QString &what, const QByteArray &out, int exitCode = 0,
              const QString &mode = {}) {
    write(name, what + u".out"_qs, out);
    write(name, what + u".exit"_qs, QByteArray::number(exitCode));
    write(name, what + u".mode"_qs, mode.toUtf8());
  }
  void write(const QString &name, const QString &file, const QByteArray &bytes) {
    QFile f(home() + u"/fake-"_qs + name + u'/' + file);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
  }
  [[nodiscard]] QByteArray read(const QString &name, const QString &file) const {
    QFile f(home() + u"/fake-"_qs + name + u'/' + file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  // The environment the application runs in: PATH to the bin folder, HOME to the rig.
  [[nodiscard]] QProcessEnvironment environment(const QString &path = {}) const {
    QProcessEnvironment env;
    env.insert(u"HOME"_qs, home());
    env.insert(u"PATH"_qs, path.isEmpty() ? bin() : path);
    return env;
  }
  [[nodiscard]] LocalAgentOptions options(std::chrono::milliseconds limit = std::chrono::milliseconds(20000)) const {
    LocalAgentOptions o;
    o.environment = environment();
    o.timeLimit = limit;
    return o;
  }

  // Every run so far, oldest first.
  [[nodiscard]] QList<AgentRun> runs() const {
    QDir dir(home() + u"/runs"_qs);
    QStringList names = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
      return a.section(u'-', 0, 0).toLongLong() < b.section(u'-', 0, 0).toLongLong();
    });
    QList<AgentRun> out;
    for (const QString &n : names) {
      AgentRun run;
      const QString at = dir.filePath(n) + u'/';
      const QByteArray args = slurp(at + u"args"_qs);
      for (const QByteArray &a : splitNul(args)) run.args.append(QString::fromUtf8(a));
      for (const QByteArray &line : splitNul(slurp(at + u"env"_qs))) {
        const qsizetype eq = line.indexOf('=');
        if (eq > 0) run.env.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
      }
      run.cwd = QString::fromUtf8(slurp(at + u"cwd"_qs)).trimmed();
      run.stdinBytes = slurp(at + u"stdin"_qs);
      out.append(run);
    }
    return out;
  }
  void forgetRuns() {
    QDir(home() + u"/runs"_qs).removeRecursively();
    QDir(home()).mkpath(u"runs"_qs);
  }

private:
  static QByteArray slurp(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // Each piece ends in a NUL; an empty piece is an empty argument.
  static QList<QByteArray> splitNul(const QByteArray &bytes) {
    QList<QByteArray> pieces = bytes.split('\0');
    if (!pieces.isEmpty() && pieces.last().isEmpty()) pieces.removeLast();
    return pieces;
  }

  QTemporaryDir m_home;
};

}  // namespace tuvo::testing
