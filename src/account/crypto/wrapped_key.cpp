/*
 * Turns a wrapped key into JSON and back through the sealed box it holds, and makes new ones by
 * sealing key bytes under a second key.
 */
#include "account/crypto/wrapped_key.h"

#include "account/crypto/record_json.h"

namespace tuvo::crypto {

using namespace Qt::StringLiterals;

json::Object WrappedKey::toJson() const {
  json::Object object{{u"wrapped"_s, recordjson::encodeBase64(wrapped())},
                      {u"n"_s, recordjson::encodeBase64(n())},
                      {u"v"_s, v()}};
  recordjson::appendFields(object, m_box.unknownFields());
  return object;
}

std::optional<WrappedKey> WrappedKey::fromJson(const json::Value &value) {
  if (!value.isObject())
    return std::nullopt;
  auto box = detail::readBoxFields(value.toObject(), u"wrapped", false);
  if (!box)
    return std::nullopt;
  // Members other than these three are kept in the box, and toJson() appends them again, so
  // reading and rewriting a record doesn't drop them.
  box->setUnknownFields(recordjson::unknownFields(value.toObject(), {u"wrapped", u"n", u"v"}));
  return WrappedKey(std::move(*box));
}

WrappedKey wrapKey(QByteArrayView key, QByteArrayView wrappingKey) {
  SealedBox box = sealBytes(key, wrappingKey);
  return WrappedKey(box.ct(), box.n(), 1);
}

}  // namespace tuvo::crypto
