#pragma once

namespace tuvo {

// True when TUVO_TEST_MODE is "true": start-up timers stay unarmed, the connector is
// not created and unfinished recordings are not taken up again.
[[nodiscard]] bool isTestMode();

}  // namespace tuvo
