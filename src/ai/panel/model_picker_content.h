#pragma once

// What the model picker lists and the default-model menu offers, from the route state of
// one moment: rows grouped by where the answer is written.
#include "ai/answers/answer_routes.h"

#include <QList>
#include <QString>

#include <optional>

namespace tuvo {

struct IconGlyph;

// "On this computer", "Through your key", "Answers stay on this computer", "Tuvo AI Cloud".
[[nodiscard]] QString routeLabel(const ModelOption &option);

struct ModelPickerInputs {
  ModelOption current;  // the effective option
  Availability device;
  QList<ProviderStatus> statuses;
  bool signedIn = false;
};

struct ModelPickerRowModel {
  enum class Tap { none, select, manageAccounts };

  QString key;
  const IconGlyph *icon = nullptr;
  QString title;
  std::optional<QString> subtitle;
  bool selected = false;
  bool chevron = false;
  bool compact = false;
  Tap tap = Tap::none;
  std::optional<ModelOption> option;  // what a select row picks
};

struct ModelPickerGroup {
  std::optional<QString> header;
  QList<ModelPickerRowModel> rows;
};

// Device, cloud, "Your accounts", then "Manage accounts…" when no account needs connecting.
[[nodiscard]] QList<ModelPickerGroup> modelPickerContent(const ModelPickerInputs &in);

// The choices of the default-model menu: the device's when it can run, the cloud's when
// signed in, then each connected account's models that are turned on.
[[nodiscard]] QList<ModelOption> defaultModelChoices(const Availability &device, bool signedIn,
                                                     const QList<ProviderStatus> &statuses);

}  // namespace tuvo
