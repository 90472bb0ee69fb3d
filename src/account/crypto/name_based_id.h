#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Record ids that every device of an account computes alike from a record's natural name.
namespace tuvo::crypto {

inline constexpr QStringView kTaskNamespace = u"veverized task record ids v1";
inline constexpr QStringView kNoteTagsNamespace = u"veverized note tag ids v1";
inline constexpr QStringView kNoteFolderNamespace = u"veverized note folder ids v1";
inline constexpr QStringView kNoteDayNamespace = u"veverized note day ids v1";
inline constexpr QStringView kDayTabsNamespace = u"veverized day tabs ids v1";
// Chat heads and chat message parts share it; their names start with "chat" or "message".
inline constexpr QStringView kChatNamespace = u"veverized chat record ids v1";

// HMAC-SHA256(namespace key, UTF-8 of name), first 16 bytes with the version nibble 8 and
// the RFC 4122 variant, as lower-case 8-4-4-4-12 hex.
[[nodiscard]] QString nameBasedId(QByteArrayView namespaceKey, QStringView name);

// The chat id of a local chat key ("c:<chat>" or "m:<chat>:<message>:<part>"); empty
// when the key has no second part.
[[nodiscard]] QString recordKeyId(QStringView localKey);

}  // namespace tuvo::crypto
