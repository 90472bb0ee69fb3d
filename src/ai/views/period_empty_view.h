#pragma once

// A period of time that has no chat yet: what answers will read, and questions to start with.
#include "ai/recaps/recap_material.h"

#include <QScrollArea>
#include <QStringList>

#include <functional>
#include <optional>

namespace tuvo {

struct PeriodEmptyInputs {
  RecapPeriod period;
  std::optional<PeriodSummary> summary;
  // The period as seen from now ("this week"), and the questions asked about it; the panel
  // works both out.
  QString relativeLabel;
  QStringList suggestions;
  std::function<void(const QString &)> onSuggestion;
};

class PeriodEmptyView final : public QScrollArea {
  Q_OBJECT

public:
  explicit PeriodEmptyView(PeriodEmptyInputs inputs, QWidget *parent = nullptr);
};

}  // namespace tuvo
