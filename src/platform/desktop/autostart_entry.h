#pragma once

#include <QHash>
#include <QString>

#include <optional>
#include <stdexcept>

namespace tuvo {

// A file of the autostart folder could not be read, written or removed.
class AutostartFileError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

inline constexpr char kAutostartFailureText[] = "Tuvo Notes could not change your startup apps.";

// What the entry is computed from: the environment, a folder standing for "/" (tests) and
// the running executable.
struct AutostartContext {
  QHash<QString, QString> environment;
  QString rootPrefix;
  QString executablePath;

  [[nodiscard]] static AutostartContext current();
};

// The XDG autostart desktop entry that starts the application at log-in.
class AutostartEntry {
public:
  explicit AutostartEntry(AutostartContext context = AutostartContext::current());

  [[nodiscard]] QString path() const;
  [[nodiscard]] bool isEnabled() const;
  // Writes the entry (replacing any file there) or deletes it. Throws AutostartFileError.
  void setEnabled(bool on);
  // Rewrites an enabled entry whose text is not the current one. Throws AutostartFileError.
  void refresh();
  [[nodiscard]] QString launchCommand() const;
  // Nothing when the command cannot be written as one entry line.
  [[nodiscard]] std::optional<QByteArray> entryText() const;
  [[nodiscard]] bool isFlatpak() const;
  [[nodiscard]] bool isInContainer() const;
  [[nodiscard]] bool isSupported() const { return !isFlatpak(); }

private:
  [[nodiscard]] QString env(const QString &name) const { return m_context.environment.value(name); }
  [[nodiscard]] bool hasEnv(const QString &name) const { return m_context.environment.contains(name); }

  AutostartContext m_context;
  mutable std::optional<bool> m_flatpak;
};

// The Exec value of a command: quoted when it holds a reserved character, backslashes doubled,
// "%" written as "%%". Nothing for a command with a control character.
[[nodiscard]] std::optional<QString> quoteExec(const QString &command);

// Nothing on success; the failure text for the person when the file could not be changed.
[[nodiscard]] std::optional<QString> setAutostartEnabled(AutostartEntry &entry, bool on);

}  // namespace tuvo
