/*
 * Reads and writes the Hidden Notes credential as JSON text. Reading is strict: one wrong or
 * missing part gives none, so a caller can tell a damaged entry from an absent one.
 */
#include "account/hidden/hidden_notes_credential.h"

#include "account/crypto/record_json.h"
#include "core/json/json.h"

using namespace Qt::StringLiterals;

namespace tuvo {

std::optional<HiddenNotesCredential> HiddenNotesCredential::fromJson(const QString &text) {
  json::Value value;
  try {
    value = json::parse(text);
  } catch (const json::ParseError &) {
    return std::nullopt;
  }
  if (!value.isObject()) return std::nullopt;
  const json::Object &obj = value.toObject();
  const json::Value version = obj.value(u"v");
  // Another version is refused, not read as if it were this one.
  if (!version.isInt() || version.toInt() != 1) return std::nullopt;
  const QString method = obj.value(u"method").toString();
  if (method == u"system") return HiddenNotesCredential{Method::system, {}, {}};
  if (method != u"pin") return std::nullopt;
  // The expected sizes go into the decoding, so a PIN credential needs a 16-byte salt and a
  // 32-byte verifier.
  std::optional<QByteArray> salt = crypto::recordjson::decodeBase64(obj.value(u"salt"), kSaltBytes);
  std::optional<QByteArray> verifier = crypto::recordjson::decodeBase64(obj.value(u"verifier"), kVerifierBytes);
  if (!salt || !verifier) return std::nullopt;
  return HiddenNotesCredential{Method::pin, *salt, *verifier};
}

QString HiddenNotesCredential::toJson() const {
  // The system method has no secret of its own, so salt and verifier are left out even if they are
  // filled.
  if (method == Method::system) return json::encode(json::Object{{u"v"_s, 1}, {u"method"_s, u"system"_s}});
  return json::encode(json::Object{{u"v"_s, 1},
                                   {u"method"_s, u"pin"_s},
                                   {u"salt"_s, crypto::recordjson::encodeBase64(salt)},
                                   {u"verifier"_s, crypto::recordjson::encodeBase64(verifier)}});
}

}  // namespace tuvo
