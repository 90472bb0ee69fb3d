# Every outside library of the application, found once.
# libmufflet finds its own (kissfft) and links none of these.

find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets Network Concurrent DBus Test)
find_package(ICU REQUIRED COMPONENTS uc i18n)
find_package(double-conversion REQUIRED)
find_package(PkgConfig REQUIRED)

if(TUVO_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(TUVO_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()

set(CMAKE_AUTOMOC ON)
