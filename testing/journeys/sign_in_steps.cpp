#include "testing/journeys/sign_in_steps.h"

#include "testing/journeys/journey.h"
#include "testing/journeys/service_session.h"

#include <QProcess>

namespace tuvo::journeys {

namespace {

// Places on the settings page in the window at its first size (600 by 720).
const QPoint kAccountSection(108, 311);
const QPoint kEmailField(386, 203);
const QPoint kProfileName(386, 250);
const QPoint kCopyPassphrase(240, 213);
const QPoint kPassphraseSaved(386, 259);
const QPoint kRecoveryKeySaved(363, 461);
const QPoint kCloseButton(549, 50);
const QRect kAccountPane(200, 80, 380, 560);

}  // namespace

QString clipboardText(Journey &j) {
  QProcess xclip;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DISPLAY"), j.environment(QStringLiteral("DISPLAY")));
  xclip.setProcessEnvironment(env);
  xclip.start(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")});
  if (!xclip.waitForFinished(5000)) {
    xclip.kill();
    xclip.waitForFinished(1000);
    return {};
  }
  return QString::fromUtf8(xclip.readAllStandardOutput()).trimmed();
}

bool signInFromSettings(Journey &j, ServiceSession &service, const QString &email, bool firstDevice,
                        QString &passphrase, const QString &profileName) {
  const QString id = j.name() + QStringLiteral(".sign-in");
  // Waits until the account pane shows its next step, and for that to be drawn whole.
  const auto paneChanges = [&](const QImage &before, int ms) {
    const bool changed = j.waitPixelsChange(before, kAccountPane, ms, 200);
    j.waitPixelsSettle({}, 3000);
    return changed;
  };
  const std::map<ShortcutAction, KeyCombo> table = j.shortcutTable();
  j.chord(table.at(ShortcutAction::openSettings));
  j.waitPixelsSettle();
  j.click(kAccountSection);
  j.waitPixelsSettle();
  j.shot(QStringLiteral("sign-in"));
  const int earlier = service.mailedCount(email);
  // The pane focuses its field when it opens, but not always on a loaded machine: a person
  // clicks into it then.
  j.click(kEmailField);
  j.type(email);
  j.key(QStringLiteral("Return"));
  const QString code = service.mailedCode(email, earlier);
  if (!j.step(id + QStringLiteral(".code-mailed"), !code.isEmpty(), QStringLiteral("the service mailed no code"))) return false;
  j.waitPixelsSettle();
  QImage before = j.grab(kAccountPane);
  j.type(code);
  j.key(QStringLiteral("Return"));
  if (!j.step(id + QStringLiteral(".code-taken"), paneChanges(before, 10000), QStringLiteral("the code step stayed")))
    return false;
  j.shot(QStringLiteral("signed-in"));
  if (firstDevice) {
    j.click(kProfileName);
    j.type(profileName);
    before = j.grab(kAccountPane);
    j.key(QStringLiteral("Return"));
    if (!j.step(id + QStringLiteral(".profile-named"), paneChanges(before, 10000), QStringLiteral("the name step stayed")))
      return false;
    j.shot(QStringLiteral("passphrase"));
    j.click(kCopyPassphrase);
    j.waitUntil([&] { return !(passphrase = clipboardText(j)).isEmpty(); }, 3000);
    before = j.grab(kAccountPane);
    j.click(kPassphraseSaved);
    if (!j.step(id + QStringLiteral(".passphrase-saved"), paneChanges(before, 15000),
                QStringLiteral("the passphrase step stayed")))
      return false;
    j.shot(QStringLiteral("recovery-key"));
    // By its name where it is drawn now: the sheet may still be taking its place on a loaded
    // machine, and a click beside the button leaves the sheet over the page.
    const std::optional<QRect> saved = j.find(QStringLiteral("✓ I've saved my recovery key"), 5000);
    before = j.grab(kAccountPane);
    j.click(saved ? saved->center() : kRecoveryKeySaved);
    if (!j.step(id + QStringLiteral(".recovery-key-saved"), paneChanges(before, 10000),
                QStringLiteral("the recovery key step stayed")))
      return false;
  } else {
    // The passphrase field has the focus.
    j.type(passphrase);
    before = j.grab(kAccountPane);
    j.key(QStringLiteral("Return"));
    if (!j.step(id + QStringLiteral(".unlocked"), paneChanges(before, 15000), QStringLiteral("the unlock step stayed")))
      return false;
    j.shot(QStringLiteral("unlocked"));
  }
  j.click(kCloseButton);
  j.waitPixelsSettle();
  return true;
}

}  // namespace tuvo::journeys
