#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace tuvo::accountui {

inline constexpr qsizetype kMaxPhotoBytes = 83886080;
inline constexpr qsizetype kMaxPhotoDataAddress = 140000;

// Picked bytes to a "data:image/jpeg;base64," address of the centred 256 by 256 square at
// JPEG quality 85; none for empty, oversized or undecodable bytes. Runs on a worker.
[[nodiscard]] std::optional<QString> prepareProfilePhoto(const QByteArray &bytes);

}  // namespace tuvo::accountui
