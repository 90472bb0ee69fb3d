#pragma once

#include "attachments/camera/camera_channel.h"

namespace tuvo {

class PlatformChannels;

// The camera channel over the application's platform channels: a missing handler or a
// platform error gives the channel's fallback.
[[nodiscard]] CameraChannel platformCameraChannel(PlatformChannels &channels);

}  // namespace tuvo
