/*
 * Builds the picker's groups and the default-model menu from one snapshot of device, sign-in and
 * account state, without keeping any state of its own. Both apply the same tests for a usable
 * device and for accounts that offer models, so they agree on what can be chosen. They differ in
 * order: the picker sorts the accounts by kind, the menu takes them as they come.
 */
#include "ai/panel/model_picker_content.h"

#include "kit/icon_set.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

using Row = ModelPickerRowModel;

// Three known ids get a description of what they suit; any other model falls back to its route
// label.
QString modelSubtitle(const ModelOption &option) {
  if (option.id == u"google/gemini-3.8-flash") return u"Quick answers and short notes"_s;
  if (option.id == u"openai/gpt-5.5") return u"Harder questions and planning"_s;
  if (option.id == u"anthropic/claude-sonnet-5.5") return u"Long writing and summaries"_s;
  return routeLabel(option);
}

// Builds a row that can be chosen. The key joins kind and id, as in
// tuvo-ai-model-codex-gpt-5-codex, so the same id under two kinds still gives two keys.
Row modelRow(const ModelOption &option, const QString &subtitle, const ModelOption &current) {
  Row row;
  row.key = u"tuvo-ai-model-"_s + tuvoModelKindName(option.kind) + u'-' + option.id;
  // The row keeps only the glyph's address, so the glyph must outlive the row.
  row.icon = &modelKindIcon(option.kind);
  row.title = modelLabel(option);
  row.subtitle = subtitle;
  row.selected = option.sameAs(current);
  row.tap = Row::Tap::select;
  row.option = option;
  return row;
}

// The enabled switch is ignored for openRouter; the other kinds need it as well as a connection.
bool offersModels(const ProviderStatus &status) {
  return status.state == TuvoAccountStatus::connected &&
         (status.kind == TuvoAccountKind::openRouter || status.enabled);
}

}  // namespace

QString routeLabel(const ModelOption &option) {
  switch (option.kind) {
    case TuvoModelKind::codex:
    case TuvoModelKind::claudeCode: return u"On this computer"_s;
    case TuvoModelKind::openRouter: return u"Through your key"_s;
    case TuvoModelKind::device: return u"Answers stay on this computer"_s;
    case TuvoModelKind::cloud: return u"Tuvo AI Cloud"_s;
  }
  // Reached only by a value outside the listed kinds.
  return {};
}

QList<ModelPickerGroup> modelPickerContent(const ModelPickerInputs &in) {
  // Sorted as a copy because the inputs are const; the order is that of the enum's values.
  QList<ProviderStatus> statuses = in.statuses;
  std::stable_sort(statuses.begin(), statuses.end(),
                   [](const ProviderStatus &a, const ProviderStatus &b) { return int(a.kind) < int(b.kind); });

  QList<Row> accounts;
  // Counts the accounts still to connect, which later decides whether the manage row appears.
  int connectRows = 0;
  for (const ProviderStatus &status : std::as_const(statuses)) {
    // Any state but connected, an error included, gives a connect row.
    if (status.state != TuvoAccountStatus::connected) {
      Row row;
      row.key = u"tuvo-ai-connect-"_s + tuvoAccountKindName(status.kind);
      if (status.kind == TuvoAccountKind::openRouter) {
        row.icon = &iconKey();
        row.title = u"Add your key"_s;
        row.subtitle = u"Get one, then add it in Settings"_s;
      } else {
        row.icon = &iconTerminal();
        row.title = u"Use "_s + tuvoAccountLabel(status.kind);
        row.subtitle = u"Install it and sign in there first"_s;
      }
      row.chevron = true;
      row.tap = Row::Tap::manageAccounts;
      accounts.append(row);
      ++connectRows;
    } else if (offersModels(status)) {
      for (const ModelOption &option : status.models) accounts.append(modelRow(option, modelSubtitle(option), in.current));
    }
  }

  QList<ModelPickerGroup> groups;
  Row device;
  // The placeholder sets no option and leaves tap at none, so it cannot be picked.
  if (!in.device.option || in.device.status == DeviceModelStatus::unavailable) {
    device.key = u"tuvo-ai-model-device-none"_s;
    device.icon = &iconComputer();
    device.title = u"On-device model"_s;
    device.subtitle = u"This computer can’t run one"_s;
  } else {
    device = modelRow(*in.device.option, routeLabel(*in.device.option), in.current);
  }
  ModelPickerGroup deviceGroup;
  // The header is dropped when the row's own title already says the same words.
  if (device.title != u"On this device") deviceGroup.header = u"On this device"_s;
  deviceGroup.rows = {device};
  groups.append(deviceGroup);

  ModelPickerGroup cloud{u"Tuvo AI"_s, {}};
  if (in.signedIn) {
    cloud.rows.append(modelRow(cloudModelOption(), u"Answers through Tuvo cloud"_s, in.current));
  } else {
    // Signed out, the row keeps the key it has when signed in, but has no tap and is never marked
    // selected, even if the cloud is the current model.
    Row row;
    row.key = u"tuvo-ai-model-cloud-cloud"_s;
    row.icon = &iconCloud();
    row.title = u"Tuvo AI Cloud"_s;
    cloud.rows.append(row);
  }
  groups.append(cloud);

  if (!accounts.isEmpty()) groups.append({u"Your accounts"_s, accounts});
  // Connect rows already lead to the accounts, so this row appears only without them, and not when
  // there are no statuses at all.
  if (!statuses.isEmpty() && connectRows == 0) {
    Row manage;
    manage.key = u"tuvo-ai-manage-accounts"_s;
    manage.title = u"Manage accounts…"_s;
    manage.chevron = true;
    manage.compact = true;
    manage.tap = Row::Tap::manageAccounts;
    groups.append({std::nullopt, {manage}});
  }
  return groups;
}

QList<ModelOption> defaultModelChoices(const Availability &device, bool signedIn, const QList<ProviderStatus> &statuses) {
  QList<ModelOption> out;
  if (device.option && device.status != DeviceModelStatus::unavailable) out.append(*device.option);
  if (signedIn) out.append(cloudModelOption());
  for (const ProviderStatus &status : statuses) {
    if (offersModels(status)) out.append(status.models);
  }
  return out;
}

}  // namespace tuvo
