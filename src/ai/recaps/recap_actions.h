#pragma once

// What the recap rows, the sheet and the story may do elsewhere in the application; the home
// workspace fills them. Each may be empty in a test.
#include "ai/recaps/recap_period.h"

#include <functional>

namespace tuvo {

struct RecapActions {
  std::function<void(const RecapPeriod &)> askAbout;  // the assistant on a chat about the period
  std::function<void()> openAiSettings;               // the settings at the AI models
  std::function<void()> openAccountSettings;          // the settings at the account
};

}  // namespace tuvo
