/*
 * Checks the wording of the account screens, the writing of secret files and the preparation of
 * profile photos. Text functions that depend on the time take it as an argument, so the tests pass
 * one fixed moment and place events before it. Several tests walk a table and print the failing
 * input, while others change one set of facts step by step, so their later expectations rest on
 * what earlier lines left set. The file and photo tests do real work instead, in a temporary
 * folder and on an image drawn in memory.
 */
#include "account/screens/account_texts.h"
#include "account/screens/profile_photo.h"
#include "account/screens/secret_files.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace tuvo;
using namespace tuvo::accountui;

namespace {

// Noon UTC is still 15 June on the local calendar for offsets below twelve hours, which matters
// where a text prints this moment as a local date.
const QDateTime kNow = QDateTime(QDate(2026, 6, 15), QTime(12, 0), Qt::UTC);

TEST(AccountTexts, LastSyncedAtTheEdgesOfEachUnit) {
  // Each unit is rounded down and gives way to the next exactly at its full size: 3599 seconds are
  // 59 whole minutes, 3600 are one hour, and 23 hours 59 minutes still count as 23 hours.
  const struct {
    qint64 secondsAgo;
    const char *text;
  } cases[] = {{0, "Synced just now"},        {59, "Synced just now"},          {60, "Synced 1m ago"},
               {3599, "Synced 59m ago"},      {3600, "Synced 1h ago"},          {23 * 3600 + 59 * 60, "Synced 23h ago"},
               {24 * 3600, "Synced 1d ago"},  {3 * 24 * 3600 + 5, "Synced 3d ago"}};
  for (const auto &c : cases)
    EXPECT_EQ(lastSyncedText(kNow.addSecs(-c.secondsAgo), kNow), QString::fromUtf8(c.text)) << c.secondsAgo;
  EXPECT_EQ(lastSyncedText(std::nullopt, kNow), u"Not synced yet");
}

TEST(AccountTexts, SyncRowSpeaksForTheStatus) {
  using sync::SyncStatus;
  const QDateTime hourAgo = kNow.addSecs(-3600);
  // A message that is present but empty is passed through, whereas an absent one, as in the next
  // check, falls back to the general "Sync failed".
  EXPECT_EQ(syncRowText(SyncStatus::failed, QString(), hourAgo, kNow), QString()) << "an empty message stays empty";
  EXPECT_EQ(syncRowText(SyncStatus::failed, std::nullopt, hourAgo, kNow), u"Sync failed");
  EXPECT_EQ(syncRowText(SyncStatus::failed, u"A note is too large"_qs, hourAgo, kNow), u"A note is too large");
  EXPECT_EQ(syncRowText(SyncStatus::syncing, std::nullopt, hourAgo, kNow), u"Syncing\u2026");
  EXPECT_EQ(syncRowText(SyncStatus::offline, std::nullopt, hourAgo, kNow), u"Offline. Will retry");
  EXPECT_EQ(syncRowText(SyncStatus::signedOut, std::nullopt, hourAgo, kNow), u"Checking your sign-in. Will retry");
  EXPECT_EQ(syncRowText(SyncStatus::locked, std::nullopt, hourAgo, kNow), u"Locked");
  // These three statuses have no words of their own: the row drops the message and shows the time
  // of the last sync, here 3600 seconds back.
  for (auto quiet : {SyncStatus::idle, SyncStatus::keysChanged, SyncStatus::outdated})
    EXPECT_EQ(syncRowText(quiet, u"ignored"_qs, hourAgo, kNow), u"Synced 1h ago");
  EXPECT_EQ(syncRowText(std::nullopt, std::nullopt, std::nullopt, kNow), u"Not synced yet");
}

TEST(AccountTexts, SharingSaysWhatTheAccountStillNeeds) {
  using session::AccountState;
  // Locked notes and changed keys share one sentence because both are answered by unlocking. The
  // last three states share the general sentence, even `ready`.
  const struct {
    AccountState state;
    const char *text;
  } cases[] = {
      {AccountState::signedOut, "Sign in, and unlock your notes, to share them with people."},
      {AccountState::needsProfile, "Finish your profile before sharing notes."},
      {AccountState::needsPassphrase, "Save your passphrase to start sharing notes."},
      {AccountState::locked, "Unlock your notes to share them."},
      {AccountState::keysChanged, "Unlock your notes to share them."},
      {AccountState::restoring, "Sharing becomes available once your notes are unlocked."},
      {AccountState::needsAccountDecision, "Sharing becomes available once your notes are unlocked."},
      {AccountState::ready, "Sharing becomes available once your notes are unlocked."},
  };
  for (const auto &c : cases) EXPECT_EQ(sharingReadinessText(c.state), QString::fromUtf8(c.text)) << int(c.state);
}

TEST(AccountTexts, ChangeDatesShowTheYearOnlyWhenItDiffers) {
  // These dates carry no UTC mark, so they are local times and print the same day in whatever zone
  // the test runs.
  EXPECT_EQ(formatChangeDate(QDateTime(QDate(2026, 3, 4), QTime(12, 0)), kNow), u"4 Mar");
  EXPECT_EQ(formatChangeDate(QDateTime(QDate(2024, 11, 17), QTime(12, 0)), kNow), u"17 Nov 2024");
}

TEST(AccountTexts, MaskedAddresses) {
  // The mask has three bullets whatever the length of the name, so "ann" and "a" look alike and
  // the length is not given away.
  const struct {
    const char *email;
    const char16_t *masked;
  } cases[] = {{"ann@example.org", u"a\u2022\u2022\u2022@example.org"},
               {"a@b.c", u"a\u2022\u2022\u2022@b.c"},
               {"@example.org", u"@example.org"},
               {"no-at-sign", u"no-at-sign"},
               {"", u""}};
  for (const auto &c : cases) EXPECT_EQ(maskedEmail(QString::fromUtf8(c.email)), QString::fromUtf16(c.masked)) << c.email;
}

TEST(AccountTexts, DisplayNameAndEditableName) {
  SessionUser user;
  user.email = u"Ann@Example.org"_qs;
  // Differs from the address only in case and outer blanks, so it counts as the e-mail and not as
  // a name. The display name then comes from the address, with the capital letter written there.
  user.name = u"  ann@example.ORG "_qs;
  EXPECT_EQ(displayName(user), u"Ann");
  EXPECT_EQ(editableName(user), QString()) << "a name that is the e-mail starts empty";
  user.name = u"  Ann Lee "_qs;
  EXPECT_EQ(displayName(user), u"Ann Lee");
  user.name.clear();
  // With no name and nothing before the "@", both earlier choices are empty and the whole address
  // is the last resort.
  user.email = u"@example.org"_qs;
  EXPECT_EQ(displayName(user), u"@example.org");
}

TEST(AccountTexts, NameInputDropsControlsAndStopsAtFifty) {
  EXPECT_EQ(cleanNameInput(u"Ann\tLee\n"_qs), u"AnnLee");
  // The literal keeps its full length, so the NUL in the middle reaches the function instead of
  // ending the string there.
  EXPECT_EQ(cleanNameInput(u"A\u007fB\u0000C"_qs), u"ABC");
  EXPECT_EQ(cleanNameInput(QString(51, u'x')).size(), 50);
  // Code points, not UTF-16 units: fifty emoji fit, the fifty-first does not.
  QString emoji;
  // Each emoji takes two UTF-16 units, so the input has 102 units and the fifty that stay have
  // 100. A cut at 50 units would leave only 25 of them.
  for (int i = 0; i < 51; ++i) emoji += QString::fromUcs4(U"\U0001F600", 1);
  EXPECT_EQ(cleanNameInput(emoji).toUcs4().size(), 50);
}

TEST(AccountTexts, UnlockFailureTexts) {
  // Starts without any recorded key change; the events are added further down, once the general
  // answers have been checked.
  crypto::KeyBundle bundle{.wrappedMasterKey = {},
                           .kdf = crypto::KdfParams::createDefault(),
                           .recoveryWrappedMasterKey = std::nullopt,
                           .identity = std::nullopt,
                           .version = 1,
                           .changes = {},
                           .generation = 1};
  UnlockFacts facts;
  facts.now = kNow;
  EXPECT_EQ(unlockFailureText(facts), u"That passphrase does not open this account.");
  facts.recoveryMode = true;
  EXPECT_EQ(unlockFailureText(facts), u"That recovery key does not open this account.") << "no bundle known";
  // The two events differ on purpose: this one has a device name and falls in the current year,
  // the other has neither, so its text needs the year and "another device".
  bundle.changes.passphrase = crypto::KeyChangeEvent{QDateTime(QDate(2026, 3, 4), QTime(9, 0)), u"Ann's Laptop"_qs};
  bundle.changes.recoveryKey = crypto::KeyChangeEvent{QDateTime(QDate(2025, 2, 1), QTime(9, 0)), std::nullopt};
  facts.bundle = bundle;
  EXPECT_EQ(unlockFailureText(facts),
            u"That doesn't match. Your recovery key was replaced on 1 Feb 2025 from another device. Use the newest "
            u"one, or your passphrase.");
  // The bundle still holds both events; the mode alone decides which of them the text speaks
  // about.
  facts.recoveryMode = false;
  EXPECT_EQ(unlockFailureText(facts),
            u"That doesn't match. Your passphrase was changed on 4 Mar from Ann's Laptop. Enter the new one, or use "
            u"your recovery key.");
  // A match with the old key outranks the passphrase change that is still in the bundle. Without
  // that order the text from the check above would appear again.
  facts.matchedOldKey = true;
  EXPECT_EQ(unlockFailureText(facts), u"That's your passphrase from before the reset. Enter the one set on 15 Jun.")
      << "no reset recorded: today's date";
}

TEST(AccountTexts, ResetPreviewDeviceLines) {
  crypto::DeviceInfo device;
  device.platform = u"linux"_qs;
  // The negative row is a device seen 30 seconds in the future, as happens when clocks disagree;
  // it reads as just now. Ninety minutes round down to one hour, and one of a unit takes the
  // singular.
  const struct {
    qint64 secondsAgo;
    const char *line;
  } cases[] = {{-30, "synced just now"}, {59, "synced just now"},     {61, "synced 1 min ago"},
               {90 * 60, "synced 1 hour ago"}, {5 * 3600, "synced 5 hours ago"}, {25 * 3600, "synced 1 day ago"},
               {72 * 3600, "synced 3 days ago"}};
  for (const auto &c : cases) {
    device.lastSeenAt = kNow.addSecs(-c.secondsAgo);
    EXPECT_EQ(deviceSyncLine(device, std::nullopt, kNow), QString::fromUtf8(c.line)) << c.secondsAgo;
  }
  // The platform is still "linux" here, which gets the general title.
  EXPECT_EQ(deviceTitle(device), u"Another device");
  device.platform = u"macos"_qs;
  EXPECT_EQ(deviceTitle(device), u"A Mac");
  device.lastSeenAt = kNow;
  // Protocol 6 earns the upgrade hint and 7 does not, although the same release is passed both
  // times, so the limit lies between them.
  device.protocol = 6;
  EXPECT_EQ(deviceSyncLine(device, u"2.4"_qs, kNow), u"synced just now \u00b7 needs Tuvo Notes 2.4 to sync after a reset");
  device.protocol = 7;
  EXPECT_EQ(deviceSyncLine(device, u"2.4"_qs, kNow), u"synced just now");
}

TEST(AccountTexts, EncryptionRowsAndRestoreCounts) {
  crypto::KeyChanges changes;
  EXPECT_EQ(recoveryRowText(changes, false, false, kNow), u"Your way back in if you forget the passphrase");
  // Both flags are set: the unsaved new key is reported ahead of the missing one.
  EXPECT_EQ(recoveryRowText(changes, true, true, kNow), u"Your new recovery key wasn't saved. Make another.");
  EXPECT_EQ(recoveryRowText(changes, false, true, kNow), u"Not set up yet");
  changes.recoveryKey = crypto::KeyChangeEvent{QDateTime(QDate(2026, 5, 2), QTime(9, 0)), std::nullopt};
  EXPECT_EQ(recoveryRowText(changes, false, false, kNow), u"Made 2 May on another device");
  // Only the recovery key has an event, so the passphrase row keeps its standing explanation.
  EXPECT_EQ(passphraseRowText(changes, kNow), u"Unlocks your notes on a new device");
  EXPECT_EQ(broughtBackText(0), u"Every note from before the reset is already here");
  EXPECT_EQ(broughtBackText(1), u"Brought back 1 note");
  EXPECT_EQ(broughtBackText(7), u"Brought back 7 notes");
}

TEST(SecretFiles, WrittenForTheOwnerOnlyThroughAPartFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath(u"tuvo-notes-recovery-key.txt"_qs);
  writeSecretFile(path, u"ABCD-EFGH\n"_qs);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("ABCD-EFGH\n"));
  struct stat info {};
  ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
  // The mask drops the file type bits and leaves the permissions: read and write for the owner,
  // nothing for group or others.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // The rename moved the part file onto the final path, so no second copy of the secret stays
  // beside it.
  EXPECT_FALSE(QFile::exists(path + u".part"_qs));
  // A place that cannot be written leaves the old file as it was.
  EXPECT_THROW(writeSecretFile(dir.filePath(u"missing/folder/key.txt"_qs), u"x"_qs), std::exception);
}

TEST(SecretFiles, PassphrasesInTheRecoveryKeyForm) {
  const QString a = generatePassphrase();
  // The 26 characters form six groups of four and one of two; seven groups need six dashes, 32
  // characters in all.
  EXPECT_EQ(a.size(), 26 + 6);
  EXPECT_EQ(a.count(u'-'), 6);
  EXPECT_NE(a, generatePassphrase());
}

TEST(ProfilePhoto, CentreSquareOfAWidePhoto) {
  // Scaled to a height of 256, the photo is 384 wide, and the square takes columns 64 to 319 of
  // that, or 500 to 2499 of the source. The red columns 1300 to 1699 land near 102 to 153 in the
  // square, around its middle at 128, while column 4 comes from about source column 530, which is
  // blue.
  QImage wide(3000, 2000, QImage::Format_RGB32);
  wide.fill(Qt::blue);
  // A red band in the middle third: the centre square must be red at its middle.
  for (int y = 0; y < 2000; ++y)
    for (int x = 1300; x < 1700; ++x) wide.setPixel(x, y, qRgb(255, 0, 0));
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(wide.save(&buffer, "PNG"));
  const std::optional<QString> address = prepareProfilePhoto(png);
  ASSERT_TRUE(address.has_value());
  ASSERT_TRUE(address->startsWith(u"data:image/jpeg;base64,"));
  EXPECT_LE(address->size(), kMaxPhotoDataAddress);
  // The prefix "data:image/jpeg;base64," is 23 characters long; the rest is the encoded picture.
  const QImage square = QImage::fromData(QByteArray::fromBase64(address->mid(23).toLatin1()), "JPEG");
  ASSERT_EQ(square.size(), QSize(256, 256));
  // JPEG loses some colour accuracy, so the checks ask for a strong channel rather than an exact
  // value.
  EXPECT_GT(qRed(square.pixel(128, 128)), 200);
  EXPECT_GT(qBlue(square.pixel(4, 128)), 200) << "the square spans 2000 of the 3000 columns";
  EXPECT_FALSE(prepareProfilePhoto(QByteArray()).has_value());
  EXPECT_FALSE(prepareProfilePhoto(QByteArray("not an image")).has_value());
}

}  // namespace
