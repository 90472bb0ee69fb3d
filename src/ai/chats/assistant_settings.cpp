/*
 * Keeps the assistant's settings as one JSON object in the settings file. Getters read that object
 * afresh through object(), and setters go through write(), which puts the whole object back with
 * one key changed. Accounts are kept as lists of names: "toolsOff" holds those switched off and
 * "accountConsent" those agreed to, so a missing list means switched on and not agreed.
 */
#include "ai/chats/assistant_settings.h"

#include "store/json_file_store.h"

using namespace Qt::StringLiterals;

namespace tuvo {

json::Object AssistantSettings::object() const { return m_file.getObject(kKey).value_or(json::Object()); }

void AssistantSettings::write(const QString &key, json::Value value) {
  // Starts from what is stored now, so the other keys survive, including ones this class does not
  // know.
  json::Object o = object();
  o.insert(key, std::move(value));
  m_file.putNow(kKey.toString(), std::move(o));
}

bool AssistantSettings::listHas(QStringView key, TuvoAccountKind kind) const {
  const json::Value list = object().value(key);
  // A missing or damaged list counts as empty, and entries that are not texts match nothing.
  if (!list.isArray()) return false;
  const QString name = tuvoAccountKindName(kind);
  for (const json::Value &entry : list.toArray())
    if (entry.isString() && entry.stringView() == name) return true;
  return false;
}

bool AssistantSettings::isEnabled() const {
  const json::Value v = object().value(u"enabled");
  // Only a stored false switches the assistant off; a missing value or one of another type reads
  // as on.
  return !(v.isBool() && !v.toBool());
}

void AssistantSettings::setEnabled(bool on) { write(u"enabled"_s, on); }

bool AssistantSettings::accountEnabled(TuvoAccountKind kind) const { return !listHas(u"toolsOff", kind); }

void AssistantSettings::setAccountEnabled(TuvoAccountKind kind, bool on) {
  // Without a change nothing is written, and switching off twice cannot add the name twice.
  if (accountEnabled(kind) == on) return;
  const json::Value stored = object().value(u"toolsOff");
  json::Array list = stored.isArray() ? stored.toArray() : json::Array();
  const QString name = tuvoAccountKindName(kind);
  if (on) {
    for (qsizetype i = 0; i < list.size(); ++i)
      if (list[i].isString() && list[i].stringView() == name) {
        list.removeAt(i);
        break;
      }
  } else {
    list.append(name);
  }
  write(u"toolsOff"_s, std::move(list));
}

// The default is the reverse of isEnabled(): a missing value means no consent.
bool AssistantSettings::hasRecordingCloudConsent() const { return object().value(u"recordingCloudConsent").toBool(); }
void AssistantSettings::giveRecordingCloudConsent() { write(u"recordingCloudConsent"_s, true); }
bool AssistantSettings::hasCloudConsent() const { return object().value(u"cloudConsent").toBool(); }
void AssistantSettings::giveCloudConsent() { write(u"cloudConsent"_s, true); }

bool AssistantSettings::hasAccountConsent(TuvoAccountKind kind) const { return listHas(u"accountConsent", kind); }

void AssistantSettings::giveAccountConsent(TuvoAccountKind kind) {
  if (hasAccountConsent(kind)) return;
  const json::Value stored = object().value(u"accountConsent");
  json::Array list = stored.isArray() ? stored.toArray() : json::Array();
  list.append(tuvoAccountKindName(kind));
  write(u"accountConsent"_s, std::move(list));
}

std::optional<ModelOption> AssistantSettings::defaultModel() const {
  return ModelOption::fromJson(object().value(u"defaultModel"));
}

void AssistantSettings::setDefaultModel(const ModelOption &option) { write(u"defaultModel"_s, option.toJson()); }

}  // namespace tuvo
