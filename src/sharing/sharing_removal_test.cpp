// A person taken off a shared note: the note leaves their device with everything sync kept of
// it, as when they leave the space themselves.
#include "testing/device/sharing_devices_fixture.h"

namespace tuvo::sharing {
namespace {

// Reads the settings file straight from the device's folder, past the running process. A file that
// does not open gives an empty object.
json::Object settingsOf(const QString &folder) {
  QFile file(folder + u"/tuvo-notes.json"_s);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return parsed(QString::fromUtf8(file.readAll())).toObject();
}

TEST_F(SharingDevicesTest, ARemovedPersonKeepsNothingOfTheNote) {
  const QString bEmail = u"b@example.org"_s;
  std::unique_ptr<DeviceProcess> a = signedIn(u"a"_s, u"a@example.org"_s, u"Ann"_s);
  std::unique_ptr<DeviceProcess> b = signedIn(u"b"_s, bEmail, u"Bo"_s);
  // The sign-in helper returns a device even if a check inside it failed, so the test stops here
  // before using either one.
  ASSERT_FALSE(HasFailure());
  // A made-up word marks the note's text, so finding it in a file on Bo's device points to this
  // note.
  const QString secret = madeUpWord();
  // The doubled backslash sends a backslash and an "n" as two characters, which keeps the command
  // on one line.
  const QString note = a->command(u"new Shared plan\\n"_s + secret);
  ASSERT_EQ(a->command(u"idle 10000"_s), u"idle"_s);
  const QString space = parsed(a->command(u"share "_s + note + u' ' + bEmail + u" member"_s))[u"id"].toString();
  ASSERT_FALSE(space.isEmpty());
  ASSERT_EQ(acceptInvite(*b, u"With b"_s), space);
  ASSERT_TRUE(eventually([&] {
    a->command(u"sync"_s);
    b->command(u"sync"_s);
    return bodyOf(*b, note).contains(secret);
  }));
  // Waits for the device to be idle before its files are read, as pending writes could still be on
  // their way.
  ASSERT_EQ(b->command(u"idle 10000"_s), u"idle"_s);
  const QString folder = dir.filePath(u"b"_s);
  const QString record = folder + u"/tuvo-docs/"_s + note + u".json"_s;
  // The record and the cursor must exist before the removal; otherwise finding them gone later
  // would prove nothing.
  ASSERT_TRUE(QFile::exists(record));
  ASSERT_TRUE(settingsOf(folder).value(u"sync.v1").toObject().value(u"opCursors").toObject().contains(space));

  ASSERT_EQ(a->command(u"remove "_s + note + u' ' + bEmail), u"held"_s);
  EXPECT_TRUE(eventually([&] {
    b->command(u"refresh"_s);
    b->command(u"sync"_s);
    return !notesOf(*b).contains(note);
  }));
  EXPECT_EQ(b->command(u"idle 10000"_s), u"idle"_s);
  b->quit();
  // What sync kept of the note is gone from Bo's folder once the device has ended.
  EXPECT_FALSE(QFile::exists(record));
  const json::Object sync = settingsOf(folder).value(u"sync.v1").toObject();
  EXPECT_FALSE(sync.value(u"opCursors").toObject().contains(space)) << json::encode(sync).toStdString();
  EXPECT_FALSE(sync.value(u"noteBases").toObject().contains(note)) << json::encode(sync).toStdString();
  // Goes through all files, hidden ones included, because the text could remain under a name other
  // than the note's.
  QDir docs(folder + u"/tuvo-docs"_s);
  for (const QString &name : docs.entryList(QDir::Files | QDir::Hidden)) {
    QFile file(docs.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains(secret.toUtf8())) << name.toStdString();
  }
  a->quit();
}

}  // namespace
}  // namespace tuvo::sharing
