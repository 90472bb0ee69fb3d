#pragma once

// Accounts on tuvo-device processes with a folder and keyring each, and one stand-in service
// over real HTTP and the sync socket (the including program defines TUVO_DEVICE_PROGRAM).
#include "account/crypto/primitives.h"
#include "core/json/json.h"
#include "testing/device/device_process.h"
#include "testing/stand_in/service.h"
#include "testing/stand_in/stand_in_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace tuvo::sharing {

using namespace Qt::StringLiterals;

using tuvo::testing::DeviceProcess;

// Asks again every 50 ms until it holds or the time is up; the stand-in answers meanwhile.
inline bool eventually(const std::function<bool()> &holds, int limitMs = 20000) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < limitMs) {
    if (holds()) return true;
    QElapsedTimer pause;
    pause.start();
    while (pause.elapsed() < 50) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return holds();
}

inline json::Value parsed(const QString &text) {
  try {
    return json::parse(text);
  } catch (const std::exception &) {
    return {};
  }
}

// A word nobody would type twice, so that finding it in what the service holds means it leaked.
inline QString madeUpWord() {
  static const char letters[] = "bcdfghjklmnpqrstvwxz";
  QString word;
  for (unsigned char byte : crypto::randomBytes(9)) word += QChar(letters[byte % 20]);
  return u"zq"_s + word;
}

class SharingDevicesTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(server.listen()); }

  // A device of a new account, signed in by the code the stand-in mailed, keys made.
  std::unique_ptr<DeviceProcess> signedIn(const QString &folder, const QString &email, const QString &name) {
    auto device = std::make_unique<DeviceProcess>(QStringList{
        u"--session"_s, u"--data"_s, dir.filePath(folder), u"--service"_s, server.baseUrl().toString()});
    EXPECT_TRUE(device->ready()) << folder.toStdString();
    EXPECT_EQ(device->command(u"code "_s + email), u"sent"_s);
    EXPECT_EQ(device->command(u"signin "_s + email + u' ' + server.service().latestCode(email)), u"needsProfile"_s);
    EXPECT_EQ(device->command(u"name "_s + name), u"needsPassphrase"_s);
    EXPECT_EQ(device->command(u"keys correct-horse-"_s + folder, 60000), u"ready"_s);
    return device;
  }

  static json::Object notesOf(DeviceProcess &device) { return device.dump().value(u"notes").toObject(); }
  static QString bodyOf(DeviceProcess &device, const QString &noteId) {
    const json::Value note = notesOf(device).value(noteId);
    return note.isObject() ? note[u"body"].toString() : QString();
  }
  static QStringList notices(DeviceProcess &device) {
    QStringList out;
    const json::Value all = parsed(device.command(u"notices"_s));
    for (const json::Value &each : all.toArray()) out.append(each.toString());
    return out;
  }
  static int noticesLike(DeviceProcess &device, const QString &words) {
    int n = 0;
    for (const QString &text : notices(device)) n += text.contains(words) ? 1 : 0;
    return n;
  }
  static json::Object spaceOn(DeviceProcess &device, const QString &spaceId) {
    const json::Value all = parsed(device.command(u"spaces"_s));
    for (const json::Value &each : all.toArray())
      if (each[u"id"].toString() == spaceId) return each.toObject();
    return {};
  }
  // The device's invitation to the space named so, accepted.
  static QString acceptInvite(DeviceProcess &device, const QString &spaceName) {
    QString token;
    eventually([&] {
      device.command(u"refresh"_s);
      const json::Value all = parsed(device.command(u"invites"_s));
      for (const json::Value &each : all.toArray())
        if (each[u"spaceName"].toString() == spaceName) token = each[u"token"].toString();
      return !token.isEmpty();
    });
    EXPECT_FALSE(token.isEmpty()) << device.command(u"invites"_s).toStdString();
    return token.isEmpty() ? QString() : device.command(u"accept "_s + token);
  }

  // The stand-in's stored items of the spaces, then every logged request and its body.
  QString serviceText(const QStringList &spaceIds) {
    QString out;
    for (const QString &id : spaceIds) {
      const standin::Space *space = server.service().space(id);
      if (!space) continue;
      for (const json::Object &item : space->items) out += QString::fromUtf8(json::encodeUtf8(item)) + u'\n';
      for (const json::Object &key : space->noteKeys) out += QString::fromUtf8(json::encodeUtf8(key)) + u'\n';
    }
    for (const standin::LoggedRequest &request : server.service().requestLog())
      out += QString::fromLatin1(request.method) + u' ' + request.path + u'\n' + QString::fromUtf8(request.body) + u'\n';
    return out;
  }

  standin::StandInServer server;
  QTemporaryDir dir;
};

}  // namespace tuvo::sharing
