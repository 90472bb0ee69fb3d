/*
 * Turns languages, byte counts and model states into the wording and button choices of a settings
 * page, without touching widgets or starting downloads. A model's row is computed afresh from the
 * model and its status, and the action in the result tells the caller what the button stands for.
 * Rows and the mobile data question share one size formatter, so amounts read alike. Apart from
 * the fixed language list nothing is kept between calls. Opening a licence reaches outside,
 * through a callback the caller passes in.
 */
#include "ui/settings/voice_section_inputs.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace tuvo {

// Built on the first call and kept until the program ends, so the returned reference stays valid.
const QList<std::pair<QString, QString>> &voiceLanguages() {
  static const QList<std::pair<QString, QString>> kLanguages{
      {u"en"_s, u"English"_s}, {u"es"_s, u"Spanish"_s}, {u"fr"_s, u"French"_s},     {u"de"_s, u"German"_s},
      {u"hi"_s, u"Hindi"_s},   {u"pt"_s, u"Portuguese"_s}, {u"it"_s, u"Italian"_s}, {u"nl"_s, u"Dutch"_s},
      {u"ja"_s, u"Japanese"_s}, {u"zh"_s, u"Chinese"_s}};
  return kLanguages;
}

QString voiceLanguageName(const std::optional<QString> &code) {
  // The match is exact: "DE" or "de-AT" does not find "de" and falls through to the automatic
  // wording.
  if (code) {
    for (const auto &[listed, name] : voiceLanguages()) {
      if (listed == *code) return name;
    }
  }
  return u"Detect automatically"_s;
}

QString formatDownloadSize(qint64 bytes) {
  // llround takes halves away from zero, so 499'999 bytes read 0 MB and 500'000 read 1 MB.
  if (bytes < 1'000'000'000) return QString::number(std::llround(double(bytes) / 1e6)) + u" MB"_s;
  return QString::number(double(bytes) / 1e9, 'f', 1) + u" GB"_s;
}

LocalModelLine localModelLine(const LocalModel &model, const ModelStatus &status) {
  using S = LocalModelStatus;
  using A = LocalModelLine::Action;
  LocalModelLine line;
  // A ready model gets past this even when it is not available, so one already on the device keeps
  // its Remove button. Any other state returns here with no button, no error and Action::none.
  if (!model.isAvailable() && status.state != S::ready) {
    line.label = model.label + u" · not available in this build"_s;
    return line;
  }
  const QString download = model.label + u" · "_s + formatDownloadSize(model.size()) + u" download"_s;
  switch (status.state) {
    case S::ready:
      line.label = model.label + u" · on this device"_s;
      line.button = u"Remove"_s;
      line.buttonKey = u"local-remove-"_s + model.id;
      line.action = A::remove;
      break;
    case S::fetchingRuntime:
    case S::downloading:
      line.label = download;
      line.button = u"Cancel"_s;
      line.buttonKey = u"local-cancel-"_s + model.id;
      line.action = A::cancel;
      break;
    case S::waitingForWifi:
      line.label = model.label + u" · waiting for Wi-Fi"_s;
      line.button = u"Cancel"_s;
      line.buttonKey = u"local-cancel-"_s + model.id;
      line.action = A::cancel;
      break;
    case S::verifying: line.label = download; break;
    case S::failed:
      line.label = download;
      line.button = u"Try again"_s;
      line.buttonKey = u"local-download-"_s + model.id;
      line.action = A::download;
      break;
    case S::absent:
      line.label = download;
      // A single byte already received is enough to offer Resume; the total plays no part.
      line.button = status.received >= 1 ? u"Resume"_s : u"Download"_s;
      line.buttonKey = u"local-download-"_s + model.id;
      line.action = A::download;
      break;
  }
  // A message counts as an error in any state, not just failed. It must be set before
  // showsProgress is worked out, because an error hides the bar.
  if (!status.message.isEmpty()) line.error = status.message;
  line.showsProgress = !line.error && (status.state == S::fetchingRuntime || status.state == S::downloading ||
                                       status.state == S::verifying);
  // With an error the text is filled in although the bar is hidden. While the runtime is fetched,
  // a total below 1 means there is no amount to show, so the sentence stands alone.
  if (line.showsProgress || line.error) {
    const QString amounts = formatDownloadSize(status.received) + u" of "_s + formatDownloadSize(status.total);
    if (status.state == S::verifying) line.progressLine = u"Checking the download"_s;
    else if (status.state == S::fetchingRuntime)
      line.progressLine =
          status.total < 1 ? u"Getting this computer ready"_s : u"Getting this computer ready: "_s + amounts;
    else line.progressLine = amounts;
  }
  return line;
}

std::optional<QString> openModelLicence(const LocalModel &model, const std::function<bool(const QUrl &)> &open) {
  const QUrl address(model.licenceUrl, QUrl::StrictMode);
  // An address without a scheme or a host, such as a bare path, ends here without calling open;
  // the failure text would have no host to name.
  if (model.licenceUrl.trimmed().isEmpty() || !address.isValid() || address.scheme().isEmpty() ||
      address.host().isEmpty())
    return std::nullopt;
  bool opened = false;
  try {
    // An empty callback counts as a refusal, just like one that returns false or throws.
    opened = open && open(address);
  } catch (...) {
    opened = false;
  }
  if (opened) return std::nullopt;
  return u"Could not open "_s + address.host();
}

QString mobileDataChoiceText(MobileDataChoice choice) {
  return choice == MobileDataChoice::now ? u"MobileDataChoice.now"_s : u"MobileDataChoice.onWifi"_s;
}

MobileDataQuestion mobileDataQuestion(qint64 bytes, const QString &modelLabel) {
  return {u"Download "_s + modelLabel + u" on mobile data?"_s,
          u"It's "_s + formatDownloadSize(bytes) +
              u". Waiting for Wi-Fi keeps it off your data plan; it starts when you join one while Tuvo Notes is "
              u"open."_s};
}

}  // namespace tuvo
