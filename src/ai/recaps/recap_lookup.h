#pragma once

// How the assistant reads back the recaps kept in its chats. Until recaps are made, the
// lookup finds none.
#include "ai/chats/chat.h"
#include "ai/recaps/recap_material.h"
#include "ai/recaps/recap_period.h"
#include "core/time/instant.h"

#include <QList>
#include <QString>

#include <optional>

namespace tuvo {

// A parsed recap answer.
struct RecapAnswer {
  QStringList lines;
  // The answer written back as its tagged lines, joined by line breaks; empty when it has nothing.
  [[nodiscard]] QString toLines() const { return lines.join(u'\n'); }
  friend bool operator==(const RecapAnswer &, const RecapAnswer &) = default;
};

// The newest recap answer of a recap chat, with its time.
struct RecapStory {
  RecapAnswer answer;
  Instant at;
  friend bool operator==(const RecapStory &, const RecapStory &) = default;
};

class RecapLookup {
public:
  virtual ~RecapLookup() = default;
  // Among the chats with a recap of the same period, the one whose recap is newest.
  [[nodiscard]] virtual std::optional<Chat> recapChatFor(const QList<Chat> &chats, const RecapPeriod &period) const = 0;
  // None when the chat's recap is not for the material's period.
  [[nodiscard]] virtual std::optional<RecapStory> buildRecapStory(const Chat &recapChat,
                                                                  const PeriodSummary &material) const = 0;
};

// Finds no recaps.
class NoRecapLookup final : public RecapLookup {
public:
  [[nodiscard]] std::optional<Chat> recapChatFor(const QList<Chat> &, const RecapPeriod &) const override {
    return std::nullopt;
  }
  [[nodiscard]] std::optional<RecapStory> buildRecapStory(const Chat &, const PeriodSummary &) const override {
    return std::nullopt;
  }
};

}  // namespace tuvo
