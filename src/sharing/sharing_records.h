/*
 * Turns server JSON into plain value structs and derives from them the names and orders that the
 * sharing screens show. A static fromJson gives an empty optional for a record it refuses, so
 * callers get a whole value or none. Spaces, with the members and sent invitations inside them,
 * also have toJson, because the space store writes them to its cache and reads them back through
 * the same reader. Several display helpers take the account's user id, since the text depends on
 * who is looking.
 */
#pragma once

// The sharing model as the server sends it and the space store caches it: spaces with
// their members and sent invitations, invitations received, links, join requests, link
// lookups, blocked people and the terms. Immutable values; readers refuse what lacks a
// required field and lists drop what their reader refuses.
#include "account/crypto/recipient_sealed_key.h"
#include "core/json/json_value.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace tuvo::sharing {

enum class SpaceRole { owner, member, viewer };
enum class SpaceKind { personal, team };
enum class JoinStatus { none, pending, declined, member, invited };

[[nodiscard]] QString spaceRoleName(SpaceRole role);

// Times: lenient ISO-8601 reading, UTC with milliseconds and "Z" writing.
[[nodiscard]] std::optional<QDateTime> readSharingTime(const json::Value &value);
[[nodiscard]] QString writeSharingTime(const QDateTime &time);

struct SpaceMember {
  QString userId;
  QString email;
  QString name;
  std::optional<QString> image;
  SpaceRole role = SpaceRole::member;
  QDateTime joinedAt;
  bool hasKey = false;
  // Empty when the JSON has no usable key: text that is not base64 drops the key but keeps the
  // member.
  std::optional<QByteArray> x25519Public;
  std::optional<QByteArray> ed25519Public;
  std::optional<QDateTime> identityResetAt;

  [[nodiscard]] json::Object toJson() const;
  [[nodiscard]] static std::optional<SpaceMember> fromJson(const json::Value &value);
  friend bool operator==(const SpaceMember &, const SpaceMember &) = default;
};

struct SentInvite {
  QString token;
  QString email;
  SpaceRole role = SpaceRole::member;
  QDateTime expiresAt;
  // When the JSON has no creation time, the expiry decides the place in the display order.
  QDateTime createdAt;

  [[nodiscard]] json::Object toJson() const;
  [[nodiscard]] static std::optional<SentInvite> fromJson(const json::Value &value);
  friend bool operator==(const SentInvite &, const SentInvite &) = default;
};

struct Space {
  QString id;
  // The text is matched exactly: "Team" is not "team" and reads as personal.
  SpaceKind kind = SpaceKind::personal;
  std::optional<QString> name;
  QString ownerId;
  SpaceRole role = SpaceRole::member;
  // Required as a number; the string "1" makes the reader refuse the whole space.
  qint64 keyGeneration = 0;
  bool rotationPending = false;
  // Still sealed to the account's identity. SpaceStore opens it and holds the opened key apart
  // from this record, so the cached JSON carries the sealed form.
  std::optional<crypto::RecipientSealedKey> spaceKey;
  QList<SpaceMember> members;
  QList<SentInvite> invites;
  qint64 liveNotes = 0;
  bool hasLink = false;
  std::optional<QStringList> hiddenNotes;
  // A 0 in the JSON reads as no value, not as a limit of zero bytes.
  std::optional<qint64> attachmentMaxBytes;
  QDateTime createdAt;

  // Absent optionals keep their key in the output, and reading the result and writing it again
  // gives the same text.
  [[nodiscard]] json::Object toJson() const;
  [[nodiscard]] static std::optional<Space> fromJson(const json::Value &value);

  // Tests for viewer alone, so a role added to the enum could edit unless this line changes too.
  [[nodiscard]] bool canEdit() const { return role != SpaceRole::viewer; }
  [[nodiscard]] const SpaceMember *memberById(const QString &userId) const;
  [[nodiscard]] QList<SpaceMember> othersThan(const QString &userId) const;
  // Empty while hasAutomaticName is true.
  [[nodiscard]] std::optional<QString> ownName() const;
  [[nodiscard]] bool hasAutomaticName() const;
  [[nodiscard]] QString title(const QString &accountUserId) const;
  [[nodiscard]] QString peopleLabel(const QString &accountUserId) const;
  // The owner first, then by joinedAt; invitations by createdAt.
  [[nodiscard]] QList<SpaceMember> membersInDisplayOrder() const;
  [[nodiscard]] QList<SentInvite> invitesInDisplayOrder() const;
};

struct ReceivedInvite {
  QString token;
  QString spaceName;
  QString invitedBy;
  std::optional<QString> invitedByName;
  SpaceRole role = SpaceRole::member;

  [[nodiscard]] static std::optional<ReceivedInvite> fromJson(const json::Value &value);
};

struct ShareLink {
  QUrl url;
  SpaceRole role = SpaceRole::member;
  bool approval = true;
  std::optional<QDateTime> expiresAt;

  // Needs a token in the JSON although the struct keeps none; a missing approval reads as true and
  // an "owner" role as member.
  [[nodiscard]] static std::optional<ShareLink> fromJson(const json::Value &value);
};

struct JoinRequest {
  QString userId;
  QString email;
  std::optional<QString> name;

  // A requestedAt that is not a time refuses the record, though no field holds it.
  [[nodiscard]] static std::optional<JoinRequest> fromJson(const json::Value &value);
};

struct LinkLookup {
  QString spaceId;
  QString spaceName;
  QString ownerEmail;
  std::optional<QString> ownerName;
  SpaceRole role = SpaceRole::member;
  bool approval = true;
  JoinStatus status = JoinStatus::none;
  std::optional<QString> inviteToken;

  [[nodiscard]] LinkLookup asJoined() const;
  [[nodiscard]] static std::optional<LinkLookup> fromJson(const json::Value &value);
};

struct BlockedPerson {
  QString email;
  QDateTime createdAt;

  [[nodiscard]] static std::optional<BlockedPerson> fromJson(const json::Value &value);
};

struct SharingTerms {
  qint64 acceptedVersion = 0;
  qint64 currentVersion = 0;
  std::optional<QDateTime> acceptedAt;

  [[nodiscard]] static std::optional<SharingTerms> fromJson(const json::Value &value);
};

struct InviteReply {
  QString email;
};

// Name operations shared by the sharing screens.
[[nodiscard]] QString normalizeEmail(const QString &text);
[[nodiscard]] QString emailLocalPart(const QString &address);
[[nodiscard]] QString memberDisplayName(const SpaceMember &member);
[[nodiscard]] QString firstWord(const QString &text);
// Needs the whole space because a first word shared by two members brings back their full names.
[[nodiscard]] QString shortName(const Space &space, const QString &userId);
[[nodiscard]] QString withLabel(const QString &address);

}  // namespace tuvo::sharing
