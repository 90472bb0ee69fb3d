#pragma once

// The TeX engine's script in a script engine, built as a module of its own: the application
// opens it at the first formula (TexEngine), so the script engine's libraries stay out of the
// launch.
#include <QString>

#include <cstdint>
#include <memory>

namespace tuvo {

// One script engine with the TeX script loaded. Not thread-safe: one thread uses it.
class TexScript {
public:
  enum class Outcome { answered, failed, interrupted };
  struct Answer {
    Outcome outcome = Outcome::failed;
    // The script's answer (SVG text, or "error:" and the message), or why it gave none.
    QString text;
  };

  virtual ~TexScript() = default;
  // The script's typesetter on `source`, stopped once it runs past `msLimit`.
  [[nodiscard]] virtual Answer typeset(const QString &source, bool display, int msLimit) = 0;
};

class TexEngineModule {
public:
  static constexpr std::uint32_t kModuleVersion = 1;
  static constexpr char kFileName[] = "libtuvo_tex_engine.so";
  static constexpr char kEntry[] = "tuvo_tex_engine_module";

  virtual ~TexEngineModule() = default;
  // Whether this build has the script.
  [[nodiscard]] virtual bool hasScript() const = 0;
  // A script engine with the script loaded (about half a second), or null and why not.
  [[nodiscard]] virtual std::unique_ptr<TexScript> load(QString &why) const = 0;
};

}  // namespace tuvo
