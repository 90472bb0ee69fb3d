#pragma once

#include <QString>

namespace tuvo::journeys {

class Journey;
class ServiceSession;

// Signs in from the settings page as a person does, with the code the service mailed, and
// leaves the page closed. The account's first device names the profile `profileName`, copies the passphrase
// it is shown into `passphrase` and saves it and the recovery key; a later device unlocks with
// `passphrase` and adds the notes it already holds. False after a failed step.
// The text on the clipboard of the journey's display, as another program there reads it.
QString clipboardText(Journey &j);

bool signInFromSettings(Journey &j, ServiceSession &service, const QString &email, bool firstDevice,
                        QString &passphrase, const QString &profileName = QStringLiteral("Ann Lee"));

}  // namespace tuvo::journeys
