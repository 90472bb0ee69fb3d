#pragma once

// How the assistant reads back the recaps kept in its chats.
#include "ai/chats/chat.h"
#include "ai/recaps/recap_material.h"
#include "ai/recaps/recap_period.h"
#include "ai/recaps/recap_record.h"
#include "ai/recaps/recap_story.h"

#include <QList>

#include <functional>
#include <optional>

namespace tuvo {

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

// The recaps kept in the chats, each story built against the period's material as it is now.
class ChatRecapLookup final : public RecapLookup {
public:
  using MaterialOf = std::function<std::optional<RecapMaterial>(const RecapPeriod &)>;
  explicit ChatRecapLookup(MaterialOf materialOf) : m_materialOf(std::move(materialOf)) {}
  [[nodiscard]] std::optional<Chat> recapChatFor(const QList<Chat> &chats, const RecapPeriod &period) const override {
    return findRecapChat(chats, period);
  }
  [[nodiscard]] std::optional<RecapStory> buildRecapStory(const Chat &recapChat,
                                                          const PeriodSummary &summary) const override {
    const std::optional<RecapMaterial> material = m_materialOf ? m_materialOf(summary.period) : std::nullopt;
    if (!material) return std::nullopt;
    return tuvo::buildRecapStory(recapChat, *material);
  }

private:
  MaterialOf m_materialOf;
};

}  // namespace tuvo
