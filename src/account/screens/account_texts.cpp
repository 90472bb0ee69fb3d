/*
 * Turns account, sync and key-change state into the wording and screen choice of the account
 * pages. The functions keep no state, and those that need the current time take it as an argument,
 * so the same input gives the same text within one time zone. Dates go through formatChangeDate
 * and device names mostly through deviceOrAnother, which keeps sentences alike. Where several
 * facts hold at once, the order of the tests decides which one the reader sees.
 */
#include "account/screens/account_texts.h"

#include "core/text/text.h"

#include <array>

namespace tuvo::accountui {

namespace {

// Clamping keeps the index inside the table: month 0, which an invalid QDate reports, gives Jan
// rather than reading before the first entry.
QString monthAbbreviation(int month) {
  static const std::array<const char16_t *, 12> names{u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                                      u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
  return QString::fromUtf16(names[static_cast<std::size_t>(std::clamp(month, 1, 12) - 1)]);
}

// Covers U+0000 to U+001F, which includes tab and newline, plus U+007F. Other code points pass,
// U+0080 to U+009F among them.
bool isNameControl(char32_t c) { return c <= 0x1F || c == 0x7F; }

}  // namespace

// Both times are turned to local time before day and year are read, since a moment near midnight
// can fall on another date in UTC. The year is added only when it differs from the current one: 3
// March 2024 reads "3 Mar" during 2024 and "3 Mar 2024" in 2025.
QString formatChangeDate(const QDateTime &at, const QDateTime &now) {
  const QDate day = at.toLocalTime().date();
  QString text = QString::number(day.day()) + u' ' + monthAbbreviation(day.month());
  if (day.year() != now.toLocalTime().date().year()) text += u' ' + QString::number(day.year());
  return text;
}

QString maskedEmail(const QString &email) {
  const qsizetype at = email.indexOf(u'@');
  // Covers both a missing @ (-1) and one in first place (0), where there is no local part to mask.
  // Otherwise a local part of "anna" becomes "a" and three dots; the dot count is fixed, so it
  // does not tell the length.
  if (at <= 0) return email;
  return email.left(1) + QStringLiteral("\u2022\u2022\u2022") + email.mid(at);
}

QString displayName(const SessionUser &user) {
  const QString name = user.name.trimmed();
  // A name that merely repeats the email, in whatever case, counts as no name. The text before the
  // @ is tried next, and the full email is left for when that is empty too.
  if (!name.isEmpty() && name.compare(user.email, Qt::CaseInsensitive) != 0) return name;
  const QString local = user.email.section(u'@', 0, 0).trimmed();
  if (!local.isEmpty()) return local;
  return user.email;
}

QString editableName(const SessionUser &user) {
  const QString name = user.name.trimmed();
  if (name.isEmpty() || name.compare(user.email.trimmed(), Qt::CaseInsensitive) == 0) return {};
  // The trimmed copy serves only the tests above; the stored name goes back with its outer spaces
  // intact. An empty result means the user has no name apart from the email.
  return user.name;
}

QString withoutNameControls(const QString &typed) {
  QList<char32_t> kept;
  // Works on whole code points, so a character stored as a surrogate pair, such as an emoji, is
  // kept or dropped as one.
  for (const char32_t c : typed.toUcs4())
    if (!isNameControl(c)) kept.append(c);
  return QString::fromUcs4(kept.constData(), kept.size());
}

QString cleanNameInput(const QString &typed) {
  const QString kept = withoutNameControls(typed);
  // Controls are removed before the cut so they do not use up the limit: a tab followed by exactly
  // kMaxNameLength letters keeps every letter.
  return text::cutCodePoints(kept, kMaxNameLength).toString();
}

QString lastSyncedText(const std::optional<QDateTime> &lastSyncedAt, const QDateTime &now) {
  if (!lastSyncedAt) return QStringLiteral("Not synced yet");
  // A sync time ahead of now, as after the clock was set back, counts as zero seconds and reads
  // "just now". The divisions below round down: 119 seconds gives 1m, 7199 gives 1h and 86400
  // gives 1d.
  const qint64 seconds = std::max<qint64>(0, lastSyncedAt->secsTo(now));
  if (seconds < 60) return QStringLiteral("Synced just now");
  if (seconds < 3600) return u"Synced "_qs + QString::number(seconds / 60) + u"m ago"_qs;
  if (seconds >= 86400) return u"Synced "_qs + QString::number(seconds / 86400) + u"d ago"_qs;
  return u"Synced "_qs + QString::number(seconds / 3600) + u"h ago"_qs;
}

QString syncRowText(std::optional<sync::SyncStatus> status, const std::optional<QString> &message,
                    const std::optional<QDateTime> &lastSyncedAt, const QDateTime &now) {
  using sync::SyncStatus;
  // A live status wins over the time of the last sync. The statuses that break, like no status at
  // all, show that time instead, and so would a new status added without a case. The message is
  // used for failed alone.
  if (status) {
    switch (*status) {
      case SyncStatus::syncing: return QStringLiteral("Syncing\u2026");
      case SyncStatus::offline: return QStringLiteral("Offline. Will retry");
      case SyncStatus::signedOut: return QStringLiteral("Checking your sign-in. Will retry");
      case SyncStatus::failed: return message ? *message : QStringLiteral("Sync failed");
      case SyncStatus::locked: return QStringLiteral("Locked");
      case SyncStatus::idle:
      case SyncStatus::keysChanged:
      case SyncStatus::outdated: break;
    }
  }
  return lastSyncedText(lastSyncedAt, now);
}

// A missing name and an empty one are treated alike, so the sentence never ends in a blank.
QString deviceOrAnother(const std::optional<QString> &device) {
  return device && !device->isEmpty() ? *device : QStringLiteral("another device");
}

namespace {

// Needs the keysChanged state as well as a recorded reset; a reset in the bundle of a merely
// locked account does not count. A true result also guarantees that bundle and reset hold values,
// which unlockDescription relies on when it dereferences them.
bool recordsReset(const UnlockFacts &f) {
  return f.state == session::AccountState::keysChanged && f.bundle && f.bundle->changes.reset.has_value();
}

}  // namespace

QString unlockTitle(const UnlockFacts &facts) {
  return recordsReset(facts) ? QStringLiteral("Enter your new passphrase") : QStringLiteral("Unlock your notes");
}

QString unlockDescription(const UnlockFacts &f) {
  if (recordsReset(f)) {
    const crypto::KeyChangeEvent &reset = *f.bundle->changes.reset;
    return u"Encryption was reset on "_qs + formatChangeDate(reset.at, f.now) + u" from "_qs +
           deviceOrAnother(reset.device) +
           u". The notes on this computer are safe and stay here. Enter the new passphrase or recovery key, and "
           u"this computer adds its notes back."_qs;
  }
  // The reset text has already been ruled out here. A passphrase change is mentioned only while a
  // passphrase is being asked for; in recovery mode the plain recovery key prompt is used.
  if (!f.recoveryMode && f.unseenPassphraseChange)
    return u"Your passphrase was changed on "_qs + formatChangeDate(f.unseenPassphraseChange->at, f.now) + u" from "_qs +
           deviceOrAnother(f.unseenPassphraseChange->device) +
           u". The notes on this computer are safe. Enter the new passphrase to keep syncing."_qs;
  if (!f.recoveryMode) return QStringLiteral("Enter your passphrase to unlock notes on this device.");
  return QStringLiteral("Paste the recovery key saved for this account.");
}

QString unlockFailureText(const UnlockFacts &f) {
  // Without a bundle this is an empty set of changes, so the messages that need no date are
  // chosen.
  const crypto::KeyChanges changes = f.bundle ? f.bundle->changes : crypto::KeyChanges{};
  if (!f.matchedOldKey) {
    // A recorded reset outranks the later, separate passphrase and recovery key changes, so their
    // dates are not shown after one.
    if (changes.reset) return QStringLiteral("That doesn't match. Check it and try again.");
    if (!f.recoveryMode) {
      if (!changes.passphrase) return QStringLiteral("That passphrase does not open this account.");
      return u"That doesn't match. Your passphrase was changed on "_qs + formatChangeDate(changes.passphrase->at, f.now) +
             u" from "_qs + deviceOrAnother(changes.passphrase->device) +
             u". Enter the new one, or use your recovery key."_qs;
    }
    if (!changes.recoveryKey) return QStringLiteral("That recovery key does not open this account.");
    return u"That doesn't match. Your recovery key was replaced on "_qs +
           formatChangeDate(changes.recoveryKey->at, f.now) + u" from "_qs +
           deviceOrAnother(changes.recoveryKey->device) + u". Use the newest one, or your passphrase."_qs;
  }
  // From here on the secret typed was recognised as one from before the reset, so the text says
  // which secret is wanted now instead of calling it a mismatch.
  if (!f.recoveryMode) {
    const QDateTime when = changes.reset ? changes.reset->at : f.now;
    return u"That's your passphrase from before the reset. Enter the one set on "_qs + formatChangeDate(when, f.now) +
           u"."_qs;
  }
  return QStringLiteral("That's your recovery key from before the reset. Use the new one, or the new passphrase.");
}

QString keyCodeProblemText(session::KeyCodeProblem problem) {
  using session::KeyCodeProblem;
  switch (problem) {
    case KeyCodeProblem::wrong: return QStringLiteral("That code doesn't match. Check the latest email from Tuvo Notes.");
    case KeyCodeProblem::expired: return QStringLiteral("That code has expired. Send another to try again.");
    case KeyCodeProblem::tooManyTries: return QStringLiteral("Too many tries. Send another code.");
    case KeyCodeProblem::tooSoon: return QStringLiteral("Wait a moment before asking for another code.");
    // Offline shares the closing text, which also catches a value outside the listed cases.
    case KeyCodeProblem::offline: break;
  }
  return QStringLiteral("Couldn't reach Tuvo Notes. Nothing has changed yet. Try again when you're online.");
}

QString deviceTitle(const crypto::DeviceInfo &device) {
  // A name given to the device wins over its platform. The platform is compared exactly, so
  // "macos" gives "A Mac" while "macOS" or a missing value gives "Another device".
  if (device.name && !device.name->isEmpty()) return *device.name;
  const QString platform = device.platform.value_or(QString());
  if (platform == u"macos") return QStringLiteral("A Mac");
  if (platform == u"windows") return QStringLiteral("A Windows PC");
  if (platform == u"ios") return QStringLiteral("An iPhone or iPad");
  if (platform == u"android") return QStringLiteral("An Android device");
  return QStringLiteral("Another device");
}

QString deviceSyncLine(const crypto::DeviceInfo &device, const std::optional<QString> &release, const QDateTime &now) {
  const qint64 seconds = device.lastSeenAt.secsTo(now);
  QString line;
  // A last-seen time ahead of now gives a negative number, which lands here too and reads "just
  // now".
  if (seconds < 60) {
    line = QStringLiteral("synced just now");
  } else if (seconds < 3600) {
    line = u"synced "_qs + QString::number(seconds / 60) + u" min ago"_qs;
  } else if (seconds >= 86400) {
    // Whole days, rounded down: 86400 to 172799 seconds read "1 day ago", and 172800 starts "2
    // days ago". Hours below follow the same pattern.
    const qint64 days = seconds / 86400;
    line = u"synced "_qs + QString::number(days) + (days == 1 ? u" day ago"_qs : u" days ago"_qs);
  } else {
    const qint64 hours = seconds / 3600;
    line = u"synced "_qs + QString::number(hours) + (hours == 1 ? u" hour ago"_qs : u" hours ago"_qs);
  }
  // The note needs a known release to name and a reported protocol below 7. A device that reports
  // no protocol gets no note, as does one at exactly 7.
  if (release && device.protocol && *device.protocol < 7)
    line += u" \u00b7 needs Tuvo Notes "_qs + *release + u" to sync after a reset"_qs;
  return line;
}

QString passphraseRowText(const crypto::KeyChanges &changes, const QDateTime &now) {
  if (!changes.passphrase) return QStringLiteral("Unlocks your notes on a new device");
  return u"Changed "_qs + formatChangeDate(changes.passphrase->at, now) + u" on "_qs +
         deviceOrAnother(changes.passphrase->device);
}

QString recoveryRowText(const crypto::KeyChanges &changes, bool recoveryUnsaved, bool noRecoveryKey,
                        const QDateTime &now) {
  // Order matters: an unsaved key is reported first, even if a change date is recorded, since that
  // date would suggest a usable key exists. A missing key comes next, and the date is shown only
  // when neither applies.
  if (recoveryUnsaved) return QStringLiteral("Your new recovery key wasn't saved. Make another.");
  if (noRecoveryKey) return QStringLiteral("Not set up yet");
  if (!changes.recoveryKey) return QStringLiteral("Your way back in if you forget the passphrase");
  return u"Made "_qs + formatChangeDate(changes.recoveryKey->at, now) + u" on "_qs +
         deviceOrAnother(changes.recoveryKey->device);
}

QString restoreRowText(const std::optional<QDateTime> &keptUntil, const QDateTime &now) {
  const QString tail = QStringLiteral("Your old passphrase or recovery key brings them back.");
  // With no end date the sentence about the old secret stands alone, so no deadline is implied.
  if (!keptUntil) return tail;
  return u"Kept until "_qs + formatChangeDate(*keptUntil, now) + u". "_qs + tail;
}

QString restoreResultText(session::RestoreResult::Kind kind) {
  using Kind = session::RestoreResult::Kind;
  switch (kind) {
    case Kind::wrongSecret:
      return QStringLiteral("That doesn't open the notes from before the reset. Check it and try again.");
    case Kind::gone: return QStringLiteral("The notes from before the reset are no longer kept.");
    case Kind::locked:
      return QStringLiteral("The notes from before the reset can't be read until sync is unlocked on this device.");
    case Kind::offline:
      return QStringLiteral("Couldn't reach Tuvo Notes. Nothing has changed yet. Try again when you're online.");
    case Kind::restored:
    case Kind::failed: break;
  }
  return QStringLiteral("Tuvo Notes couldn't make that change. Try again.");
}

QString broughtBackText(int count) {
  // Zero is reported as nothing missing rather than as "0 notes", and one gets the singular.
  if (count == 0) return QStringLiteral("Every note from before the reset is already here");
  if (count == 1) return QStringLiteral("Brought back 1 note");
  return u"Brought back "_qs + QString::number(count) + u" notes"_qs;
}

AccountScreen accountScreenFor(session::AccountState state) {
  using session::AccountState;
  switch (state) {
    case AccountState::restoring: return AccountScreen::busy;
    case AccountState::signedOut: return AccountScreen::signIn;
    case AccountState::needsProfile: return AccountScreen::profileSetup;
    case AccountState::needsPassphrase: return AccountScreen::passphraseSetup;
    case AccountState::locked:
    // Both states open the same screen; unlockTitle and unlockDescription then vary its wording if
    // a reset is recorded.
    case AccountState::keysChanged: return AccountScreen::unlock;
    case AccountState::needsAccountDecision: return AccountScreen::keepLocalNotes;
    case AccountState::ready: return AccountScreen::signedIn;
  }
  // A value outside the listed states shows the busy screen, the same as restoring.
  return AccountScreen::busy;
}

QString sharingReadinessText(session::AccountState state) {
  using session::AccountState;
  switch (state) {
    case AccountState::signedOut:
      return QStringLiteral("Sign in, and unlock your notes, to share them with people.");
    case AccountState::needsProfile:
      return QStringLiteral("Finish your profile before sharing notes.");
    case AccountState::needsPassphrase:
      return QStringLiteral("Save your passphrase to start sharing notes.");
    case AccountState::locked:
    // Changed keys call for the same step as a locked account, so the two share one hint, as they
    // share a screen in accountScreenFor.
    case AccountState::keysChanged:
      return QStringLiteral("Unlock your notes to share them.");
    case AccountState::restoring:
    case AccountState::needsAccountDecision:
    case AccountState::ready:
      break;
  }
  return QStringLiteral("Sharing becomes available once your notes are unlocked.");
}

}  // namespace tuvo::accountui
