/*
 * Reads the environment on each call; an unset variable gives false.
 */
#include "core/test_mode.h"

#include <QByteArray>
#include <QtGlobal>

namespace tuvo {

bool isTestMode() { return qgetenv("TUVO_TEST_MODE") == "true"; }

}  // namespace tuvo
