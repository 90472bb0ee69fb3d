#pragma once

// The records of a conversation with the assistant and their one JSON form: the form the chat
// store keeps in the settings file and the chat sync records carry.
#include "ai/model_option.h"
#include "ai/recaps/recap_period.h"
#include "core/json/json_value.h"
#include "core/time/instant.h"

#include <QList>
#include <QString>

#include <chrono>
#include <optional>

namespace tuvo {

enum class TuvoRole { user, assistant };
[[nodiscard]] QString tuvoRoleName(TuvoRole role);
[[nodiscard]] std::optional<TuvoRole> tuvoRoleNamed(QStringView name);

// The recording a chat is about: its note and the name of the voice attachment's bytes.
struct NoteRef {
  QString noteId;
  QString hash;

  [[nodiscard]] bool sameAs(const NoteRef &other) const { return *this == other; }
  [[nodiscard]] json::Object toJson() const;
  [[nodiscard]] static std::optional<NoteRef> fromJson(const json::Value &value);
  friend bool operator==(const NoteRef &, const NoteRef &) = default;
};

// A note an answer read. Sources that came through sync carry no title.
struct AnswerSource {
  QString noteId;
  QString title;
  Instant edited;

  [[nodiscard]] json::Object toJson() const;
  // None unless an object whose noteId and title are texts; a missing "edited" is the epoch.
  [[nodiscard]] static std::optional<AnswerSource> fromJson(const json::Value &value);
  friend bool operator==(const AnswerSource &, const AnswerSource &) = default;
};

struct ChatMessage {
  QString id;
  TuvoRole role = TuvoRole::user;
  QString text;
  Instant at;
  QList<AnswerSource> read;  // an answer's notes, in the order the model was given them
  qint64 matching = 0;       // notes that matched the question; 0 when not counted
  std::optional<ModelOption> model;
  // Where the first passage of a transcript that did not fit the context starts.
  std::optional<std::chrono::microseconds> readTo;

  [[nodiscard]] json::Object toJson() const;
  [[nodiscard]] static std::optional<ChatMessage> fromJson(const json::Value &value);
  friend bool operator==(const ChatMessage &, const ChatMessage &) = default;
};

struct Chat {
  QString id;
  QString title;
  Instant createdAt;
  Instant updatedAt;  // orders the chat list, newest first
  ModelOption model;
  QList<ChatMessage> messages;  // oldest first
  Instant titleAt;
  Instant modelAt;
  std::optional<NoteRef> recording;
  std::optional<json::Object> recap;  // the recap record in its own JSON form, kept unchecked
  std::optional<RecapPeriod> scope;

  [[nodiscard]] json::Object toJson() const;
  // None when the id, title or model does not read; messages that do not read are skipped.
  [[nodiscard]] static std::optional<Chat> fromJson(const json::Value &value);

  [[nodiscard]] std::optional<QString> latestAnswerText() const;

  // A recap answer stored as a chat: appended to `chat`, or a new chat asking for the recap.
  [[nodiscard]] static Chat withRecapAnswer(const std::optional<Chat> &chat, const QString &answer,
                                            const ModelOption &model, Instant at, const json::Object &recap,
                                            const RecapPeriod &period);

  friend bool operator==(const Chat &, const Chat &) = default;
};

}  // namespace tuvo
