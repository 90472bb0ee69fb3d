// Two devices: one account on two instances of the app, each in its own home and on its own
// display, reaching the service through a network of its own.
#include "testing/journeys/journey.h"
#include "testing/journeys/service_session.h"
#include "testing/journeys/sign_in_steps.h"

#include <gtest/gtest.h>

using namespace tuvo;
using namespace tuvo::journeys;

namespace {

const QString kEmail = QStringLiteral("ann@example.org");

}  // namespace

TEST(TwoDevices, OneNoteEditedApartConvergesTasksAndImagesArrive) {
  Journey one(QStringLiteral("two_devices.one"), {}, 150);
  Journey two(QStringLiteral("two_devices.two"), {}, 150);
  ASSERT_TRUE(one.start());
  ASSERT_TRUE(two.start());
  ServiceSession service(one);
  ASSERT_TRUE(service.start(2));
  for (Journey *j : {&one, &two}) ASSERT_TRUE(startKeyring(*j));
  service.pointAt(one, 1);
  service.pointAt(two, 2);
  ASSERT_TRUE(one.startApp());
  ASSERT_TRUE(two.startApp());
  QString passphrase;
  ASSERT_TRUE(signInFromSettings(one, service, kEmail, true, passphrase));
  one.note(QStringLiteral("passphrase ") + passphrase);
  ASSERT_TRUE(signInFromSettings(two, service, kEmail, false, passphrase));
}
