#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace tuvo {

// How Hidden Notes are locked on this device: a salted verifier of the PIN, or the
// operating system's own authentication (never written here, honoured when found).
struct HiddenNotesCredential {
  enum class Method { pin, system };
  static constexpr qsizetype kSaltBytes = 16;
  static constexpr qsizetype kVerifierBytes = 32;

  Method method = Method::pin;
  QByteArray salt;
  QByteArray verifier;

  // None for anything but {"v":1,"method":"system"} or a PIN credential of the right sizes.
  [[nodiscard]] static std::optional<HiddenNotesCredential> fromJson(const QString &text);
  [[nodiscard]] QString toJson() const;
};

}  // namespace tuvo
