#pragma once

#include "core/json/json.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <functional>

#include <gtest/gtest.h>

namespace tuvo {

// The application as a person starts it: the built program, in fresh private folders, with
// nothing of the test's own session (test mode, sandbox, session type) leaking in.
class AppProcessHome {
public:
  AppProcessHome() {
    for (const char *sub : {"data", "config", "runtime", "home"}) QDir(dir.path()).mkpath(QString::fromLatin1(sub));
    QFile::setPermissions(folder("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("HOME"), folder("home"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), folder("data"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder("config"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder("runtime"));
    for (const char *name : {"TUVO_TEST_MODE", "FLATPAK_ID", "APPIMAGE", "XDG_SESSION_TYPE"})
      environment.remove(QString::fromLatin1(name));
  }

  // bin/tuvo-notes of the build the test program belongs to; empty when it is not built.
  [[nodiscard]] static QString program() {
    QDir up(QCoreApplication::applicationDirPath());
    for (int level = 0; level < 6; ++level) {
      const QString candidate = up.filePath(QStringLiteral("bin/tuvo-notes"));
      if (QFile::exists(candidate)) return candidate;
      if (!up.cdUp()) break;
    }
    return {};
  }

  void launch(QProcess &process, const QStringList &arguments = {}) {
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program(), arguments);
    ASSERT_TRUE(process.waitForStarted(5000));
  }

  [[nodiscard]] QString folder(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }

  // The settings file as last written; empty until there is one.
  [[nodiscard]] QString settingsPath() const {
    QDirIterator it(folder("data"), {QStringLiteral("tuvo-notes.json")}, QDir::Files, QDirIterator::Subdirectories);
    return it.hasNext() ? it.next() : QString();
  }
  [[nodiscard]] json::Object settingsFile() const {
    QFile file(settingsPath());
    if (!file.open(QIODevice::ReadOnly)) return {};
    try {
      return json::parseUtf8(file.readAll()).toObject();
    } catch (...) {
      return {};
    }
  }

  // Starts the application once so that it writes its settings file, then stores a note
  // there (with only "id", "body", "createdAt" and "updatedAt") as the selected one.
  void prepareSelectedNote(const QString &id, const QString &body) {
    {
      QProcess first;
      launch(first);
      ASSERT_TRUE(waitLong([this] { return settingsFile().value(u"loginItemDefaulted.v1").toBool(); }));
      first.terminate();
      ASSERT_TRUE(first.waitForFinished(20000));
    }
    json::Object settings = settingsFile();
    const qint64 at = 1700000000000;
    const json::Object note{{QStringLiteral("id"), id},
                            {QStringLiteral("body"), body},
                            {QStringLiteral("createdAt"), at},
                            {QStringLiteral("updatedAt"), at}};
    settings.insert(QStringLiteral("notes.v2"), json::Object{{QStringLiteral("notes"), json::Array{note}}});
    settings.insert(QStringLiteral("selectedNote.v1"), id);
    QFile file(settingsPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(json::encodeUtf8(settings));
  }
  // Runs the application with that note open for `ms`, ends it with SIGTERM, and expects a
  // clean end with the note's body kept byte for byte.
  void expectNoteKeptThroughARun(const QString &id, const QString &body, int ms) {
    QProcess app;
    launch(app);
    QThread::msleep(static_cast<unsigned long>(ms));
    ASSERT_EQ(app.state(), QProcess::Running);
    app.terminate();
    ASSERT_TRUE(app.waitForFinished(20000));
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);
    QString stored;
    const json::Array notes = settingsFile().value(u"notes.v2").toObject().value(u"notes").toArray();
    for (const json::Value &n : notes)
      if (n.toObject().value(u"id").toString() == id) stored = n.toObject().value(u"body").toString();
    EXPECT_EQ(stored, body);
  }

  // Polls without running this process's event loop: the application is another process.
  static bool waitLong(const std::function<bool()> &done, int ms = 30000) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
      if (timer.elapsed() > ms) return false;
      QThread::msleep(50);
    }
    return true;
  }

  QTemporaryDir dir;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
};

}  // namespace tuvo
