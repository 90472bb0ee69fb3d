// A module for the loader's tests: its entry answers TUVO_FIXTURE_VERSION, or it has none.
#include "platform/loadable_module.h"

namespace {
const int kFixtureInterface = 42;
}  // namespace

#ifdef TUVO_FIXTURE_VERSION
extern "C" __attribute__((visibility("default"))) tuvo::ModuleEntry tuvo_fixture_module() {
  return {TUVO_FIXTURE_VERSION, &kFixtureInterface};
}
#else
extern "C" __attribute__((visibility("default"))) int tuvo_fixture_other() { return kFixtureInterface; }
#endif
