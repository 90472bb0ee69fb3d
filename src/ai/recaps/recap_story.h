#pragma once

// A made recap as its story: the stored record, the answer parsed again against the period's
// material, the tasks as they read now, without anything drawn from notes gone since.
#include "ai/chats/chat.h"
#include "ai/recaps/recap_answer.h"
#include "ai/recaps/recap_material.h"
#include "ai/recaps/recap_record.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>

#include <optional>

namespace tuvo {

enum class RecapCard { cover, numbers, week, calendar, highlights, topics, tasks, voice, months, moments, line, closing };

// A topic the topics and highlights cards list.
struct StoryTopic {
  QString name;
  std::optional<qint64> count;   // notes of the topic, for a counted one
  std::optional<QString> colour; // its tag's colour name
  std::optional<QString> text;   // the model's sentence
  friend bool operator==(const StoryTopic &, const StoryTopic &) = default;
};

struct RecapStory {
  Recap recap;
  RecapAnswer answer;
  QStringList doneTitles;
  QStringList openTitles;
  std::optional<Attachment> quoteVoice;
  bool takenOut = false;  // recap lines were written but nothing of them is left
  bool trimmed = false;   // fewer lines kept than the newest answer had
  Chat chat;
  QHash<QString, QString> tagColours;

  [[nodiscard]] QString name() const { return recap.period.title(); }
  [[nodiscard]] QList<RecapCard> cards() const;
  [[nodiscard]] QList<StoryTopic> storyTopics() const;
  // The answer's title, else "Your day" and so on.
  [[nodiscard]] QString headline() const;
  [[nodiscard]] QString nextHeading() const;
};

// None when the chat holds no readable recap of the material's period. Gone notes whose ids
// are in `handled` were dealt with already and take nothing out.
[[nodiscard]] std::optional<RecapStory> buildRecapStory(const Chat &chat, const RecapMaterial &material,
                                                        const QSet<QString> &handled = {});

struct RecapRewrite {
  std::optional<QString> text;  // the answer to append
  bool deferred = false;        // lines would go that this device cannot account for
};

// What to append to a recap chat once notes went away (those not in `handled` count). The
// newest answer is cut only when this device's material accounts for every one of its lines:
// a line about a note that has not reached it yet, or that it never held, is no reason to cut,
// so the rewrite is deferred. A newest answer that keeps fewer lines than an earlier one of the
// same recap would, once every gone note is out of that one, was cut too far elsewhere: the
// earlier answer, so cut, is given back.
[[nodiscard]] RecapRewrite recapRewrite(const Chat &chat, const RecapMaterial &material, const QSet<QString> &handled);

}  // namespace tuvo
