#pragma once

#include "ui/home/launch_intent.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace tuvo {

// "LaunchIntent." followed by the value name.
[[nodiscard]] QString launchIntentText(LaunchIntent::Kind kind);
// The value whose name equals the text, else open; "noiseRemoved:<id>" gives noiseRemoved
// and sets the pending cleaned recording to the id.
LaunchIntent::Kind parseLaunchAction(const QString &text);
// The first launch argument, when there is one, goes through parseLaunchAction; its intent
// is not kept (the root always starts with open).
void applyLaunchArguments(const QStringList &arguments);

// The recording carried by a "noiseRemoved:" launch argument, until the home workspace
// takes it when it opens the recording's note.
[[nodiscard]] const std::optional<QString> &pendingCleanedRecordingId();
std::optional<QString> takePendingCleanedRecordingId();

}  // namespace tuvo
