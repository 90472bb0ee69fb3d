/*
 * Loads the tool descriptors from a JSON resource, resolves their shared pieces, and answers which
 * tools may be listed and how each is worded in activity lines. The descriptors and the table of
 * verbs and write flags are separate sources joined by tool name, so a new tool belongs in both.
 * The descriptors are built on first use and then shared for the life of the process.
 */
#include "ai/connector/connector_catalogue.h"

#include "core/json/json.h"
#include "core/text/text.h"

#include <QFile>

#include <array>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

struct ToolName {
  QStringView name;
  QStringView verb;
  bool writes;
};

constexpr std::array<ToolName, 18> kTools{{
    {u"list_notes", u"list notes", false},
    {u"read_note", u"read a note", false},
    {u"read_voice_note", u"read a voice note", false},
    {u"list_tasks", u"list tasks", false},
    {u"list_tags", u"list tags", false},
    {u"list_folders", u"list folders", false},
    {u"create_note", u"create a note", true},
    {u"append_to_note", u"add to a note", true},
    {u"edit_note", u"edit a note", true},
    {u"update_note", u"change a note", true},
    {u"tag_note", u"tag a note", true},
    {u"manage_tag", u"change a tag", true},
    {u"manage_folder", u"change a folder", true},
    {u"file_note", u"file a note", true},
    {u"add_task", u"add a task", true},
    {u"set_task_done", u"tick off a task", true},
    {u"edit_task", u"change a task", true},
    {u"draw", u"draw", true},
}};

// Returns null for a name outside the table, and both callers give that case a meaning of their
// own.
const ToolName *toolNamed(QStringView name) {
  for (const ToolName &t : kTools) {
    if (t.name == name) return &t;
  }
  return nullptr;
}

// The data names shared schema pieces as "@name"; they are put in place once, at load.
json::Value expand(const json::Value &value, const json::Object &fragments) {
  // A piece may itself name other pieces, so it is expanded in turn. An unknown name stays as the
  // literal "@name" text. Pieces must not refer to each other in a ring, since the recursion ends
  // only at values without references.
  if (value.isString() && value.stringView().startsWith(u'@')) {
    const json::Value *piece = fragments.find(value.stringView().sliced(1));
    return piece ? expand(*piece, fragments) : value;
  }
  if (value.isArray()) {
    json::Array out;
    for (const json::Value &item : value.toArray()) out.append(expand(item, fragments));
    return out;
  }
  if (value.isObject()) {
    json::Object out;
    for (const auto &[key, item] : value.toObject()) out.insert(key, expand(item, fragments));
    return out;
  }
  return value;
}

json::Array loadCatalogue() {
  QFile file(u":/ai/connector/connector_catalogue.json"_s);
  // qFatal ends the process, so the code below can count on an open file.
  if (!file.open(QIODevice::ReadOnly)) qFatal("the connector's tool catalogue is missing from the build");
  const json::Value data = json::parseUtf8(file.readAll());
  const json::Object fragments = data[u"fragments"].toObject();
  json::Array tools;
  for (const json::Value &tool : data[u"tools"].toArray()) tools.append(expand(tool, fragments));
  return tools;
}

}  // namespace

const json::Array &connectorToolCatalogue() {
  // A function-local static is initialised once, even when several threads make the first call
  // together.
  static const json::Array catalogue = loadCatalogue();
  return catalogue;
}

json::Array listedTools(bool writesAllowed) {
  json::Array out;
  for (const json::Value &tool : connectorToolCatalogue()) {
    // A name absent from kTools counts as a read tool and is listed even without write permission,
    // so a tool that changes notes must have its row there.
    if (writesAllowed || !isWriteTool(tool[u"name"].stringView())) out.append(tool);
  }
  return out;
}

bool isWriteTool(QStringView name) {
  const ToolName *tool = toolNamed(name);
  return tool && tool->writes;
}

QString toolVerbPhrase(QStringView name) {
  if (const ToolName *tool = toolNamed(name)) return tool->verb.toString();
  return u"use "_s + name.toString();
}

QString errorClause(QStringView message) {
  QString clause = message.toString();
  // Only one full stop goes: "Wait.." becomes "wait.".
  if (clause.endsWith(u'.')) clause.chop(1);
  if (!clause.isEmpty()) clause[0] = clause[0].toLower();
  return clause;
}

QString countPhrase(qint64 n, QStringView noun) {
  // The plural is a bare "s", so nouns with another plural don't fit here.
  return QString::number(n) + u' ' + noun.toString() + (n == 1 ? u""_s : u"s"_s);
}

QString shortenText(QStringView text, qsizetype n) {
  if (text.size() <= n) return text.toString();
  // Without this, a limit of 0 would ask for a cut at -1 units and still add an ellipsis.
  if (n <= 0) return {};
  return text::cutUnits(text, n - 1).toString() + u'…';
}

}  // namespace tuvo
