#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace tuvo {

// One file of a model: every address holds the same bytes, the app's own mirror first.
struct ModelFile {
  QString name;
  QStringList urls;
  qint64 size = 0;
  QString digest;  // SHA-256, lower-case hex; empty when unknown, which never verifies
};

// A model descriptor; the id is also its folder's name.
struct LocalModel {
  QString id;
  QString label;
  // The credit line before the licence's name, ending in " · ".
  QString description;
  QString licence;
  QString licenceUrl;
  QList<ModelFile> files;
  QStringList languages;  // the speech model's
  int tokenLimit = 0;     // the summary model's

  [[nodiscard]] qint64 size() const;
  // A model can be installed only when every file's digest is known.
  [[nodiscard]] bool isAvailable() const;
};

enum class LocalModelStatus { absent, downloading, verifying, fetchingRuntime, waitingForWifi, ready, failed };

[[nodiscard]] QString localModelStatusText(LocalModelStatus status);

struct ModelStatus {
  LocalModelStatus state = LocalModelStatus::absent;
  qint64 received = 0;
  qint64 total = 0;
  QString message;  // only for failed

  [[nodiscard]] double fraction() const;
  friend bool operator==(const ModelStatus &, const ModelStatus &) = default;
};

// The catalogue shipped with the application (mirror addresses and digests in one data
// file). Models whose entry is unreadable are left out.
class ModelCatalogue {
public:
  static constexpr char kSpeechModelId[] = "parakeet-tdt-0.6b-v3-int8";
  static constexpr char kSummaryModelId[] = "gemma-4-e2b-it-litertlm";
  static constexpr char kNoiseModelId[] = "dpdfnet2";

  [[nodiscard]] static QList<LocalModel> parse(const QByteArray &json);
  [[nodiscard]] static const QList<LocalModel> &shipped();
  // The shipped model of that id; an empty descriptor when there is none.
  [[nodiscard]] static LocalModel shippedModel(const QString &id);
};

}  // namespace tuvo
