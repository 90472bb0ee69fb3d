/*
 * Reads the model catalogue from JSON and answers questions about its models. Parsing is strict on
 * what becomes a path and lenient on digests: a bad name, size or address list drops the whole
 * model, while a bad digest keeps it listed but not installable. The shipped catalogue goes
 * through the same parser, once, and is then shared by every lookup.
 */
#include "voice/models/local_model.h"

#include "core/json/json.h"
#include "core/log.h"

#include <QFile>

#include <algorithm>

namespace tuvo {

namespace {

// Upper-case hex is refused as well, matching the lower-case digests that file hashing produces.
bool isModelDigest(const QString &text) {
  if (text.size() != 64) return false;
  return std::all_of(text.begin(), text.end(), [](QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f');
  });
}

// The id names a folder, so a name must stay a single path component: separators, "." and ".."
// could lead elsewhere.
bool isSafeModelName(const QString &name) {
  return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') && !name.contains(u'\\') &&
         !name.contains(QChar(0));
}

}  // namespace

qint64 LocalModel::size() const {
  qint64 sum = 0;
  for (const ModelFile &f : files) sum += f.size;
  return sum;
}

bool LocalModel::isAvailable() const {
  // The check for an empty list is needed because `all_of` is true for no files.
  return !files.isEmpty() && std::ranges::all_of(files, [](const ModelFile &f) { return !f.digest.isEmpty(); });
}

QString localModelStatusText(LocalModelStatus status) {
  // Indexed by the enum's value, so the names must keep the order of `LocalModelStatus`.
  static const char *const names[] = {"absent", "downloading", "verifying", "fetchingRuntime",
                                      "waitingForWifi", "ready", "failed"};
  return u"LocalModelStatus."_qs + QString::fromLatin1(names[static_cast<int>(status)]);
}

double ModelStatus::fraction() const {
  if (total < 1) return 0;
  // Receiving more than the announced total, say 150 of 100, still gives 1.0.
  return std::clamp(double(received) / double(total), 0.0, 1.0);
}

QList<LocalModel> ModelCatalogue::parse(const QByteArray &bytes) {
  QList<LocalModel> out;
  json::Value root;
  try {
    root = json::parseUtf8(bytes);
  } catch (const std::exception &e) {
    logFailure(u"could not read the model catalogue: "_qs, e);
    return out;
  }
  const json::Value models = root[u"models"];
  for (const json::Value &entry : models.toArray()) {
    const json::Object &o = entry.toObject();
    LocalModel model;
    model.id = o.value(u"id").toString();
    model.label = o.value(u"label").toString();
    model.description = o.value(u"description").toString();
    model.licence = o.value(u"licence").toString();
    model.licenceUrl = o.value(u"licenceUrl").toString();
    model.tokenLimit = int(o.value(u"tokenLimit").toInt(0));
    const json::Value languages = o.value(u"languages");
    for (const json::Value &code : languages.toArray()) model.languages.append(code.toString());
    // One flag for the whole entry: a single bad file rejects the model, since a partial one would
    // be useless.
    bool ok = isSafeModelName(model.id);
    const json::Value files = o.value(u"files");
    for (const json::Value &fv : files.toArray()) {
      const json::Object &fo = fv.toObject();
      ModelFile file;
      file.name = fo.value(u"name").toString();
      // A missing size becomes -1 and fails the check below, whereas 0 is accepted.
      file.size = fo.value(u"size").toInt(-1);
      file.digest = fo.value(u"digest").toString();
      // Cleared, not rejected: the empty digest makes `isAvailable` false.
      if (!isModelDigest(file.digest)) file.digest.clear();
      const json::Value urls = fo.value(u"urls");
      for (const json::Value &url : urls.toArray()) file.urls.append(url.toString());
      ok = ok && isSafeModelName(file.name) && file.size >= 0 && !file.urls.isEmpty();
      model.files.append(file);
    }
    if (ok && !model.files.isEmpty()) out.append(model);
  }
  return out;
}

const QList<LocalModel> &ModelCatalogue::shipped() {
  // Parsed on first use and kept, so the returned reference stays valid. A resource that cannot be
  // opened gives an empty list for the whole run.
  static const QList<LocalModel> models = [] {
    QFile file(QStringLiteral(":/voice/models/model_catalogue.json"));
    return file.open(QIODevice::ReadOnly) ? parse(file.readAll()) : QList<LocalModel>{};
  }();
  return models;
}

LocalModel ModelCatalogue::shippedModel(const QString &id) {
  for (const LocalModel &m : shipped())
    if (m.id == id) return m;
  return {};
}

}  // namespace tuvo
