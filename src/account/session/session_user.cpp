/*
 * Maps a user between JSON and SessionUser. Reading gives nothing unless both id and email are
 * found, and it tidies name and image on the way in, so writing can copy the fields as they stand.
 */
#include "account/session/session_user.h"

#include "core/json/json_read.h"

using namespace Qt::StringLiterals;

namespace tuvo {

std::optional<SessionUser> SessionUser::fromJson(const json::Value &value) {
  if (!value.isObject()) return std::nullopt;
  const json::Object &obj = value.toObject();
  const std::optional<QString> id = json::readOptionalString(obj, u"id");
  const std::optional<QString> email = json::readOptionalString(obj, u"email");
  if (!id || !email) return std::nullopt;
  SessionUser user;
  user.id = *id;
  user.email = *email;
  user.emailVerified = json::readBool(obj, u"emailVerified");
  user.name = json::readString(obj, u"name").trimmed();
  user.image = json::readOptionalString(obj, u"image");
  // An empty image text becomes none, which leaves one form of "no picture" to test for and makes
  // toJson write null for it.
  if (user.image && user.image->isEmpty()) user.image.reset();
  return user;
}

json::Object SessionUser::toJson() const {
  return json::Object{{u"id"_s, id},
                      {u"email"_s, email},
                      {u"emailVerified"_s, emailVerified},
                      {u"name"_s, name},
                      {u"image"_s, image ? json::Value(*image) : json::Value(nullptr)}};
}

}  // namespace tuvo
