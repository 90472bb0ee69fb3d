#pragma once

#include <QString>

namespace tuvo {

struct LaunchIntent {
  enum class Kind { open, continueWriting, dictate, capture, recording, noiseRemoved };
  Kind kind = Kind::open;
  QString recordingId;  // noiseRemoved: the recording whose clean copy is ready
};

}  // namespace tuvo
