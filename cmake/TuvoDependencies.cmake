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

# The cache of pinned npm packages fetched by scripts/setup.sh (same rule as scripts/env.sh).
if(DEFINED ENV{TUVO_NPM_CACHE})
  set(TUVO_NPM_CACHE_DIR "$ENV{TUVO_NPM_CACHE}")
elseif(DEFINED ENV{XDG_CACHE_HOME})
  set(TUVO_NPM_CACHE_DIR "$ENV{XDG_CACHE_HOME}/tuvo-notes/npm")
else()
  set(TUVO_NPM_CACHE_DIR "$ENV{HOME}/.cache/tuvo-notes/npm")
endif()
