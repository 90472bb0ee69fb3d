/*
 * Converts sharing records between JSON and value types, and works out the names and labels shown
 * for spaces and people. A `fromJson` returns nothing when the value is not an object or a field
 * it insists on cannot be read, while other fields fall back to a default or stay unset. The role
 * and flag helpers decide what unclear input means, so the parsers that share them agree. For
 * labels, `Space::title` tries `ownName`, which rejects names that `hasAutomaticName` recognises,
 * and then builds on `shortName` and `peopleLabel`. Nothing here changes a record once it has been
 * read.
 */
#include "sharing/sharing_records.h"

#include "account/crypto/record_json.h"
#include "core/json/json_read.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tuvo::sharing {

namespace rjs = crypto::recordjson;

namespace {

// Text that is neither "owner" nor "viewer" reads as member, so an unknown role never makes anyone
// an owner.
SpaceRole ownerRole(const json::Object &obj) {
  const QStringView text = obj.value(u"role").stringView();
  if (text == u"owner") return SpaceRole::owner;
  if (text == u"viewer") return SpaceRole::viewer;
  return SpaceRole::member;
}

// Used for links, which can grant member at most: "owner" reads as member here, unlike in
// `ownerRole`.
SpaceRole linkRole(const json::Object &obj) {
  return obj.value(u"role").stringView() == u"viewer" ? SpaceRole::viewer : SpaceRole::member;
}

// A missing key, null, the number 1 or the string "true" all count as false; only a JSON boolean
// can switch the flag on.
bool exactlyTrue(const json::Object &obj, QStringView key) {
  const json::Value v = obj.value(key);
  return v.isBool() && v.toBool();
}

// The mirror of `exactlyTrue`: a missing or non-boolean value counts as true. It reads `approval`,
// so an unclear answer leaves approval required.
bool trueUnlessFalse(const json::Object &obj, QStringView key) {
  const json::Value v = obj.value(key);
  return !(v.isBool() && !v.toBool());
}

// Whitespace alone counts as absent, so callers can test the optional without also checking for a
// blank name.
std::optional<QString> trimmedNonEmpty(const json::Object &obj, QStringView key) {
  const json::Value v = obj.value(key);
  if (!v.isString()) return std::nullopt;
  const QString text = v.toString().trimmed();
  if (text.isEmpty()) return std::nullopt;
  return text;
}

// An absent time keeps its key with a null value, which `readSharingTime` turns back into an empty
// optional because null is not a string.
json::Value timeOrNull(const std::optional<QDateTime> &time) {
  return time ? json::Value(writeSharingTime(*time)) : json::Value(nullptr);
}

json::Value bytesOrNull(const std::optional<QByteArray> &bytes) {
  return bytes ? json::Value(rjs::encodeBase64(*bytes)) : json::Value(nullptr);
}

// Three or more labels shorten to the first plus a count: Bo, Cy and Di give "Bo and 2 others".
// One and two labels are handled earlier, so the count is at least 2 and the plural is right.
QString joinLabels(const QStringList &labels) {
  if (labels.isEmpty()) return {};
  if (labels.size() == 1) return labels.first();
  if (labels.size() == 2) return labels[0] + u" and "_s + labels[1];
  return labels[0] + u" and "_s + QString::number(labels.size() - 1) + u" others"_s;
}

}  // namespace

// These words are the ones `ownerRole` compares against; changing one without the other would make
// a stored owner or viewer read back as a member.
QString spaceRoleName(SpaceRole role) {
  switch (role) {
    case SpaceRole::owner:
      return u"owner"_s;
    case SpaceRole::member:
      return u"member"_s;
    case SpaceRole::viewer:
      return u"viewer"_s;
  }
  // Reached only for a value outside the three roles. With no default case, a compiler can warn
  // when a new role is left out of the switch.
  return {};
}

// Returns the same instant expressed in local time. Text that carries no offset is taken by Qt as
// local time already. Blank or malformed text gives nothing, which callers use both to refuse a
// record and to leave an optional time unset.
std::optional<QDateTime> readSharingTime(const json::Value &value) {
  if (!value.isString()) return std::nullopt;
  const QString text = value.toString().trimmed();
  QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
  if (!time.isValid()) time = QDateTime::fromString(text, Qt::ISODate);
  if (!time.isValid()) return std::nullopt;
  return time.toLocalTime();
}

// Converting to UTC first makes the text independent of the device's zone: 10:00 at +02:00 is
// written with 08:00 and a trailing Z. An invalid time gives an empty string, which
// `readSharingTime` rejects.
QString writeSharingTime(const QDateTime &time) {
  return time.toUTC().toString(Qt::ISODateWithMs);
}

json::Object SpaceMember::toJson() const {
  return json::Object{{u"userId"_s, userId},
                      {u"email"_s, email},
                      {u"name"_s, name},
                      {u"image"_s, image ? json::Value(*image) : json::Value(nullptr)},
                      {u"role"_s, spaceRoleName(role)},
                      {u"joinedAt"_s, writeSharingTime(joinedAt)},
                      {u"hasKey"_s, hasKey},
                      {u"x25519Public"_s, bytesOrNull(x25519Public)},
                      {u"ed25519Public"_s, bytesOrNull(ed25519Public)},
                      {u"identityResetAt"_s, timeOrNull(identityResetAt)}};
}

// Only the user id, email and join time are required. The join time is needed because
// `membersInDisplayOrder` sorts by it.
std::optional<SpaceMember> SpaceMember::fromJson(const json::Value &value) {
  if (!value.isObject()) return std::nullopt;
  const json::Object &obj = value.toObject();
  const std::optional<QString> userId = json::readOptionalString(obj, u"userId");
  const std::optional<QString> email = json::readOptionalString(obj, u"email");
  const std::optional<QDateTime> joinedAt = readSharingTime(obj.value(u"joinedAt"));
  if (!userId || !email || !joinedAt) return std::nullopt;
  SpaceMember member;
  member.userId = *userId;
  member.email = *email;
  member.name = json::readString(obj, u"name");
  member.image = json::readOptionalString(obj, u"image");
  // An empty image string means no image, so a set `image` is never empty after reading.
  if (member.image && member.image->isEmpty()) member.image.reset();
  member.role = ownerRole(obj);
  member.joinedAt = *joinedAt;
  member.hasKey = exactlyTrue(obj, u"hasKey");
  member.x25519Public = rjs::decodeBase64(obj.value(u"x25519Public"));
  member.ed25519Public = rjs::decodeBase64(obj.value(u"ed25519Public"));
  member.identityResetAt = readSharingTime(obj.value(u"identityResetAt"));
  return member;
}

json::Object SentInvite::toJson() const {
  return json::Object{{u"token"_s, token},
                      {u"email"_s, email},
                      {u"role"_s, spaceRoleName(role)},
                      {u"expiresAt"_s, writeSharingTime(expiresAt)},
                      {u"createdAt"_s, writeSharingTime(createdAt)}};
}

std::optional<SentInvite> SentInvite::fromJson(const json::Value &value) {
  if (!value.isObject()) return std::nullopt;
  const json::Object &obj = value.toObject();
  const std::optional<QString> token = json::readOptionalString(obj, u"token");
  const std::optional<QString> email = json::readOptionalString(obj, u"email");
  const std::optional<QDateTime> expiresAt = readSharingTime(obj.value(u"expiresAt"));
  if (!token || !email || !expiresAt) return std::nullopt;
  // Without a readable creation time the expiry stands in, so the invitation is still kept and
  // `invitesInDisplayOrder` places it by its expiry.
  return SentInvite{*token, *email, ownerRole(obj), *expiresAt,
                    readSharingTime(obj.value(u"createdAt")).value_or(*expiresAt)};
}

json::Object Space::toJson() const {
  json::Array memberList;
  for (const SpaceMember &m : members) memberList.append(m.toJson());
  json::Array inviteList;
  for (const SentInvite &i : invites) inviteList.append(i.toJson());
  json::Object out{{u"id"_s, id},
                   {u"kind"_s, kind == SpaceKind::team ? u"team"_s : u"personal"_s},
                   {u"name"_s, name ? json::Value(*name) : json::Value(nullptr)},
                   {u"ownerId"_s, ownerId},
                   {u"role"_s, spaceRoleName(role)},
                   {u"keyGeneration"_s, keyGeneration},
                   {u"rotationPending"_s, rotationPending},
                   {u"spaceKey"_s, spaceKey ? json::Value(spaceKey->toJson()) : json::Value(nullptr)},
                   {u"members"_s, std::move(memberList)},
                   {u"invites"_s, std::move(inviteList)},
                   {u"liveNotes"_s, liveNotes},
                   {u"hasLink"_s, hasLink}};
  // Unlike the other optional fields, an unset list leaves its key out instead of writing null. A
  // set but empty list is written as an empty array, and `fromJson` keeps the two apart.
  if (hiddenNotes) {
    json::Array hidden;
    for (const QString &note : *hiddenNotes) hidden.append(note);
    out.insert(u"hiddenNotes"_s, std::move(hidden));
  }
  out.insert(u"attachmentMaxBytes"_s, attachmentMaxBytes ? json::Value(*attachmentMaxBytes) : json::Value(nullptr));
  out.insert(u"createdAt"_s, writeSharingTime(createdAt));
  return out;
}

// Id, owner and key generation are required. Anything else missing still yields a space, with an
// unknown kind read as personal.
std::optional<Space> Space::fromJson(const json::Value &value) {
  if (!value.isObject()) return std::nullopt;
  const json::Object &obj = value.toObject();
  const std::optional<QString> id = json::readOptionalString(obj, u"id");
  const std::optional<QString> ownerId = json::readOptionalString(obj, u"ownerId");
  const std::optional<qint64> keyGeneration = json::readOptionalInt(obj, u"keyGeneration");
  if (!id || !ownerId || !keyGeneration) return std::nullopt;
  Space space;
  space.id = *id;
  space.kind = obj.value(u"kind").stringView() == u"team" ? SpaceKind::team : SpaceKind::personal;
  space.name = json::readOptionalString(obj, u"name");
  space.ownerId = *ownerId;
  space.role = ownerRole(obj);
  space.keyGeneration = *keyGeneration;
  space.rotationPending = exactlyTrue(obj, u"rotationPending");
  space.spaceKey = crypto::RecipientSealedKey::fromJson(obj.value(u"spaceKey"));
  space.members = json::readList<SpaceMember>(obj, u"members", [](const json::Value &v) { return SpaceMember::fromJson(v); });
  space.invites = json::readList<SentInvite>(obj, u"invites", [](const json::Value &v) { return SentInvite::fromJson(v); });
  space.liveNotes = json::readInt(obj, u"liveNotes");
  space.hasLink = exactlyTrue(obj, u"hasLink");
  // A missing key or a non-array leaves `hiddenNotes` unset, while an empty array sets it to an
  // empty list. Entries that are not strings are skipped without losing the rest.
  if (const json::Value *hidden = obj.find(u"hiddenNotes"); hidden && hidden->isArray()) {
    QStringList notes;
    for (const json::Value &note : hidden->toArray())
      if (note.isString()) notes.append(note.toString());
    space.hiddenNotes = notes;
  }
  // Zero and negative limits are ignored, so a limit that is set is at least 1 byte.
  if (const std::optional<qint64> max = json::readOptionalInt(obj, u"attachmentMaxBytes"); max && *max >= 1)
    space.attachmentMaxBytes = *max;
  // An unreadable creation time becomes the 1970 epoch, keeping the field a valid date that
  // `toJson` can write again.
  space.createdAt = readSharingTime(obj.value(u"createdAt")).value_or(QDateTime::fromMSecsSinceEpoch(0, Qt::UTC));
  return space;
}

// The pointer refers into `members`, so it must not be held across a change to that list or beyond
// the life of the space. Null means no such member.
const SpaceMember *Space::memberById(const QString &userId) const {
  for (const SpaceMember &m : members)
    if (m.userId == userId) return &m;
  return nullptr;
}

// Returns copies in stored order; an id that is not a member removes nobody.
QList<SpaceMember> Space::othersThan(const QString &userId) const {
  QList<SpaceMember> out;
  for (const SpaceMember &m : members)
    if (m.userId != userId) out.append(m);
  return out;
}

// Tells a generated name from one a person chose, so that `title` can replace the former with a
// current label. It accepts "Shared by link", or "With " followed by something that looks like or
// matches an address.
bool Space::hasAutomaticName() const {
  const QString trimmed = name.value_or(QString()).trimmed();
  if (trimmed == u"Shared by link") return true;
  if (!trimmed.startsWith(u"With "_s)) return false;
  // Skips the five characters of "With ". The name was trimmed first, so "With" alone has already
  // failed the prefix test and the rest cannot be empty.
  const QString rest = trimmed.mid(5).trimmed();
  // A single lower-case run such as the "b" in "With b" counts without looking at the people, so
  // the name is still recognised after that person has left. Spaces, capitals and "@" do not match
  // and go on to the address comparison.
  static const QRegularExpression kAutomatic(u"^[a-z0-9._%+'-]+$"_s);
  if (kAutomatic.match(rest).hasMatch()) return true;
  const QString lowered = rest.toLower();
  QStringList addresses;
  for (const SpaceMember &m : members) addresses.append(normalizeEmail(m.email));
  for (const SentInvite &i : invites) addresses.append(normalizeEmail(i.email));
  for (const QString &address : std::as_const(addresses)) {
    const qsizetype at = address.indexOf(u'@');
    if (lowered == address || (at >= 0 && lowered == address.left(at))) return true;
  }
  return false;
}

// Only team spaces can have a name of their own here; a blank or automatic one gives nothing, and
// `title` falls through to a label based on people.
std::optional<QString> Space::ownName() const {
  if (kind != SpaceKind::team || !name) return std::nullopt;
  const QString trimmed = name->trimmed();
  if (trimmed.isEmpty() || hasAutomaticName()) return std::nullopt;
  return trimmed;
}

QList<SpaceMember> Space::membersInDisplayOrder() const {
  QList<SpaceMember> out = members;
  // Owners come first, then the earliest to join. The role is compared before the time so that a
  // late-joining owner still leads, and the stable sort keeps stored order for equal times.
  std::stable_sort(out.begin(), out.end(), [](const SpaceMember &a, const SpaceMember &b) {
    const bool ao = a.role == SpaceRole::owner;
    const bool bo = b.role == SpaceRole::owner;
    if (ao != bo) return ao;
    return a.joinedAt < b.joinedAt;
  });
  return out;
}

QList<SentInvite> Space::invitesInDisplayOrder() const {
  QList<SentInvite> out = invites;
  std::stable_sort(out.begin(), out.end(),
                   [](const SentInvite &a, const SentInvite &b) { return a.createdAt < b.createdAt; });
  return out;
}

QString Space::peopleLabel(const QString &accountUserId) const {
  QStringList labels;
  for (const SpaceMember &m : membersInDisplayOrder())
    if (m.userId != accountUserId) labels.append(shortName(*this, m.userId));
  for (const SentInvite &i : invitesInDisplayOrder()) labels.append(emailLocalPart(i.email));
  return joinLabels(labels);
}

// The order of the tests matters: a chosen name wins for everyone, then a non-owner sees who
// shares the space, and only the owner sees the people it is shared with.
QString Space::title(const QString &accountUserId) const {
  if (kind == SpaceKind::personal) {
    // Trimming only decides whether the name is blank; a personal name is returned with its spaces
    // intact, whereas `ownName` returns trimmed text.
    const QString own = name.value_or(QString());
    return own.trimmed().isEmpty() ? u"My notes"_s : own;
  }
  if (const std::optional<QString> own = ownName()) return *own;
  if (ownerId != accountUserId) return u"Shared by "_s + shortName(*this, ownerId);
  // Handling the case of no other members and no invitations here guarantees that `peopleLabel`
  // below has at least one label, so the title never ends after "Shared with ".
  if (othersThan(accountUserId).isEmpty() && invites.isEmpty())
    return hasLink ? u"Anyone with the link"_s : u"Only you"_s;
  return u"Shared with "_s + peopleLabel(accountUserId);
}

std::optional<ReceivedInvite> ReceivedInvite::fromJson(const json::Value &value) {
  if (!value.isObject()) return std::nullopt;
  const json::Object &obj = value.toObject();
  const std::optional<QString> token = json::readOptionalString(obj, u"token");
  const std::optional<QString> spaceId = json::readOptionalString(obj, u"spaceId");
  const std::optional<QString> spaceName = json::readOptionalString(obj, u"spaceName");
  const std::optional<QString> invitedBy = json::readOptionalString(obj, u"invitedBy");
  // The expiry must be readable for the invitation to be accepted, but its value is not kept in
  // the record.
  if (!token || !spaceId || !spaceName || !invitedBy || !readSharingTime(obj.value(u"expiresAt"))) return std::nullopt;
  ReceivedInvite invite{*token, *spaceName, *invitedBy, trimmedNonEmpty(obj, u"invitedByName"), ownerRole(obj)};
  // A name that merely repeats the inviter's address, in whatever case, is dropped, so a set
  // `invitedByName` always adds something to `invitedBy`.
  if (invite.invitedByName && invite.invitedByName->compare(*invitedBy, Qt::CaseInsensitive) == 0)
    invite.invitedByName.reset();
  return invite;
}

std::optional<ShareLink> ShareLink::fromJson(const json::Value &value) {
  if (!value.isObject()) return std::nullopt;
  const json::Object &obj = value.toObject();
  const std::optional<QString> url = json::readOptionalString(obj, u"url");
  // The token has to be present but is not stored; the record keeps the URL.
  if (!json::readOptionalString(obj, u"token") || !url) return std::nullopt;
  // Strict mode rejects a malformed URL instead of repairing it, so the stored link is the one
  // that was received.
  const QUrl parsed(*url, QUrl::StrictMode);
  if (!parsed.isValid() || url->isEmpty()) return std::nullopt;
  return ShareLink{parsed, linkRole(obj), trueUnlessFalse(obj, u"approval"), readSharingTime(obj.value(u"expiresAt"))};
}

std::optional<JoinRequest> JoinRequest::fromJson(const json::Value &value) {
  if (!value.isObject()) return std::nullopt;
  const json::Object &obj = value.toObject();
  const std::optional<QString> userId = json::readOptionalString(obj, u"userId");
  const std::optional<QString> email = json::readOptionalString(obj, u"email");
  // As with the expiry of a received invitation, the request time is checked and then discarded.
  if (!userId || !email || !readSharingTime(obj.value(u"requestedAt"))) return std::nullopt;
  return JoinRequest{*userId, *email, trimmedNonEmpty(obj, u"name")};
}

// Changes a copy, leaving the original lookup and its status untouched; the other fields,
// including any invite token, carry over.
LinkLookup LinkLookup::asJoined() const {
  LinkLookup copy = *this;
  copy.status = JoinStatus::member;
  return copy;
}

std::optional<LinkLookup> LinkLookup::fromJson(const json::Value &value) {
  if (!value.isObject()) return std::nullopt;
  const json::Object &obj = value.toObject();
  const std::optional<QString> spaceId = json::readOptionalString(obj, u"spaceId");
  const std::optional<QString> spaceName = json::readOptionalString(obj, u"spaceName");
  const std::optional<QString> ownerEmail = json::readOptionalString(obj, u"ownerEmail");
  const QStringView statusText = obj.value(u"status").stringView();
  // The position in this array is cast to `JoinStatus`, so the order must match the enumerators:
  // "declined" at index 2 becomes the value 2. Reordering or inserting on one side alone would
  // silently shift the statuses.
  static const QStringView kStatuses[] = {u"none", u"pending", u"declined", u"member", u"invited"};
  const auto status = std::find(std::begin(kStatuses), std::end(kStatuses), statusText);
  // An unknown status refuses the whole record, whereas an unknown role falls back to member.
  if (!spaceId || !spaceName || !ownerEmail || !obj.value(u"status").isString() || status == std::end(kStatuses))
    return std::nullopt;
  return LinkLookup{*spaceId,
                    *spaceName,
                    *ownerEmail,
                    trimmedNonEmpty(obj, u"ownerName"),
                    linkRole(obj),
                    trueUnlessFalse(obj, u"approval"),
                    static_cast<JoinStatus>(status - std::begin(kStatuses)),
                    json::readOptionalString(obj, u"inviteToken")};
}

std::optional<BlockedPerson> BlockedPerson::fromJson(const json::Value &value) {
  if (!value.isObject()) return std::nullopt;
  const json::Object &obj = value.toObject();
  const std::optional<QString> email = json::readOptionalString(obj, u"email");
  const std::optional<QDateTime> createdAt = readSharingTime(obj.value(u"createdAt"));
  if (!email || !createdAt) return std::nullopt;
  return BlockedPerson{*email, *createdAt};
}

// Both version numbers are required, but the acceptance time may be absent.
std::optional<SharingTerms> SharingTerms::fromJson(const json::Value &value) {
  if (!value.isObject()) return std::nullopt;
  const json::Object &obj = value.toObject();
  const std::optional<qint64> accepted = json::readOptionalInt(obj, u"acceptedVersion");
  const std::optional<qint64> current = json::readOptionalInt(obj, u"currentVersion");
  if (!accepted || !current) return std::nullopt;
  return SharingTerms{*accepted, *current, readSharingTime(obj.value(u"acceptedAt"))};
}

// Makes addresses comparable regardless of case or surrounding spaces; `hasAutomaticName` relies
// on it for both members and invitations.
QString normalizeEmail(const QString &text) {
  return text.trimmed().toLower();
}

// Falls back to the whole text when nothing stands before the "@", so "@example.org" comes back
// unchanged and a label is not left blank.
QString emailLocalPart(const QString &address) {
  const qsizetype at = address.indexOf(u'@');
  const QString local = (at < 0 ? address : address.left(at)).trimmed();
  return local.isEmpty() ? address : local;
}

QString memberDisplayName(const SpaceMember &member) {
  const QString name = member.name.trimmed();
  if (!name.isEmpty() && name.compare(member.email, Qt::CaseInsensitive) != 0) return name;
  return emailLocalPart(member.email);
}

QString firstWord(const QString &text) {
  const QString trimmed = text.trimmed();
  // With no whitespace the search ends at the end of the string, and the offset is then the full
  // length, so a single word is returned whole and empty text stays empty.
  const qsizetype space = std::find_if(trimmed.cbegin(), trimmed.cend(), [](QChar c) { return c.isSpace(); }) -
                          trimmed.cbegin();
  return trimmed.left(space);
}

// Gives the first word unless another member shares it, ignoring case: with Ann Lee and Ann Roe
// both present, each is shown in full, while Ann Lee alone is "Ann". An id not in the space, such
// as a departed owner's, gives "Someone".
QString shortName(const Space &space, const QString &userId) {
  const SpaceMember *member = space.memberById(userId);
  if (!member) return u"Someone"_s;
  const QString display = memberDisplayName(*member);
  const QString word = firstWord(display);
  for (const SpaceMember &other : space.members) {
    if (other.userId == userId) continue;
    if (firstWord(memberDisplayName(other)).compare(word, Qt::CaseInsensitive) == 0) return display;
  }
  return word;
}

QString withLabel(const QString &address) {
  const qsizetype at = address.indexOf(u'@');
  const QString local = at < 0 ? address : address.left(at);
  return u"With "_s + (local.isEmpty() ? address : local);
}

}  // namespace tuvo::sharing
