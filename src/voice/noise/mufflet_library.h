#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <mutex>
#include <stdexcept>

namespace tuvo {

// A lookup of libmufflet or one of its exports failed; nothing is remembered, so the next
// call tries again.
class MuffletLookupError : public std::invalid_argument {
  using std::invalid_argument::invalid_argument;
};

// The two exports of the noise remover, bound by name on first use and then kept for the
// life of the process. Thread-safe: tm_clean is looked up on the job's worker.
class MuffletLibrary {
public:
  using AbiFunction = std::int32_t (*)();
  using CleanFunction = std::int32_t (*)(const char *model, const char *input, const char *output,
                                         std::int32_t *progress, std::int32_t *cancel, char *error,
                                         std::uint64_t capacity);

  // Tried in order; a bare name goes through the loader's search path, a path is opened as is.
  explicit MuffletLibrary(QStringList candidates);
  MuffletLibrary(const MuffletLibrary &) = delete;
  MuffletLibrary &operator=(const MuffletLibrary &) = delete;

  // The application's own library folder ("<bin>/../lib"), then the loader's path; never
  // the working folder.
  [[nodiscard]] static MuffletLibrary &shared();

  // Throw MuffletLookupError.
  [[nodiscard]] AbiFunction abi();
  [[nodiscard]] CleanFunction clean();

private:
  void *symbol(const char *name);

  QStringList m_candidates;
  std::mutex m_mutex;
  void *m_handle = nullptr;
  AbiFunction m_abi = nullptr;
  CleanFunction m_clean = nullptr;
};

// True exactly when tm_abi resolves and answers 1.
[[nodiscard]] bool isNoiseRemoverAvailable(MuffletLibrary &library = MuffletLibrary::shared());

}  // namespace tuvo
