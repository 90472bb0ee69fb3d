#include <dlfcn.h>

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// The application binds the library by name at run time; the tests do the same.
class MuffletLibrary : public ::testing::Test {
protected:
  void SetUp() override {
    m_handle = dlopen(MUFFLET_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(m_handle, nullptr) << dlerror();
  }
  void TearDown() override {
    if (m_handle) dlclose(m_handle);
  }
  void *m_handle = nullptr;
};

TEST_F(MuffletLibrary, ExportsBothSymbolsByName) {
  using AbiFn = int32_t (*)();
  auto abi = reinterpret_cast<AbiFn>(dlsym(m_handle, "tm_abi"));
  ASSERT_NE(abi, nullptr);
  EXPECT_NE(dlsym(m_handle, "tm_clean"), nullptr);
  EXPECT_EQ(abi(), 0) << "the library reports 1 only once cleaning is complete";
}

}  // namespace
