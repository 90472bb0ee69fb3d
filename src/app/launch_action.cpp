/*
 * Turns a launch argument into an intent and keeps the recording id it may carry in one
 * process-wide slot. Parsing fills the slot when it is empty, and taking the id empties it again.
 * One array of names serves both directions between text and kind.
 */
#include "app/launch_action.h"

#include <array>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

// Positions are cast to LaunchIntent::Kind and back, so the order must match that enum.
constexpr std::array<const char16_t *, 6> kNames{u"open",    u"continueWriting", u"dictate",
                                                 u"capture", u"recording",       u"noiseRemoved"};
const QString kNoiseRemovedPrefix = u"noiseRemoved:"_s;

std::optional<QString> &pending() {
  static std::optional<QString> id;
  return id;
}

}  // namespace

QString launchIntentText(LaunchIntent::Kind kind) {
  return u"LaunchIntent."_s + QString::fromUtf16(kNames[std::size_t(kind)]);
}

LaunchIntent::Kind parseLaunchAction(const QString &text) {
  if (text.startsWith(kNoiseRemovedPrefix)) {
    // An id not yet taken wins: with 7 waiting, "noiseRemoved:8" still gives the intent but keeps
    // 7.
    if (!pending()) pending() = text.mid(kNoiseRemovedPrefix.size());
    return LaunchIntent::Kind::noiseRemoved;
  }
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    if (text == QStringView(kNames[i])) return LaunchIntent::Kind(i);
  }
  return LaunchIntent::Kind::open;
}

void applyLaunchArguments(const QStringList &arguments) {
  if (!arguments.isEmpty()) (void)parseLaunchAction(arguments.first());
}

const std::optional<QString> &pendingCleanedRecordingId() { return pending(); }

std::optional<QString> takePendingCleanedRecordingId() { return std::exchange(pending(), std::nullopt); }

}  // namespace tuvo
