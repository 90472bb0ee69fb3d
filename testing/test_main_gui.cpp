/*
 * Runs the registered GoogleTest cases under a QApplication and returns their result.
 */
#include <QApplication>

#include <gtest/gtest.h>

#include "testing/test_environment.h"

int main(int argc, char **argv) {
  ::testing::InitGoogleTest(&argc, argv);
  tuvo::testing::prepareTestEnvironment();
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
