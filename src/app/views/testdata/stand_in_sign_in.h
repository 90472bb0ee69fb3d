#pragma once

// Signing in on the stand-in service from a running application, as the account screens do.
#include "account/session/controller/session_controller.h"
#include "testing/stand_in/stand_in_server.h"
#include "testing/voice/await_task.h"

#include <gtest/gtest.h>

namespace tuvo {

// Signs in with the code the stand-in mailed, names the profile and makes the keys.
inline void signInOnStandIn(session::SessionController &controller, standin::StandInServer &server,
                            const QString &email) {
  ASSERT_TRUE(testing::awaitTask(controller.sendSignInCode(email)));
  testing::awaitTask(controller.signInWithCode(server.service().latestCode(email), email));
  ASSERT_EQ(controller.state(), session::AccountState::needsProfile);
  ASSERT_TRUE(testing::awaitTask(controller.updateProfileName(std::nullopt, QStringLiteral("Ann Lee"), false)));
  ASSERT_TRUE(testing::awaitTask(controller.createKeys(QStringLiteral("correct horse battery staple"))).has_value());
  ASSERT_EQ(controller.state(), session::AccountState::ready);
}

}  // namespace tuvo
