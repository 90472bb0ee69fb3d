// What the connector's tag tools do: tags put on and taken off a note by name, and tags made,
// renamed, recoloured and deleted. A tag only Hidden notes carry does not exist here.
#include "ai/connector/connector_actions.h"
#include "ai/connector/connector_arguments.h"
#include "core/tag_colour.h"
#include "core/text/text.h"
#include "model/records/tag_store.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

constexpr qsizetype kMaxNoteTags = 20;

QString colourList() {
  QStringList names;
  for (const char16_t *name : kTagColourNames) names.append(QString::fromUtf16(name));
  return names.join(u", "_s);
}

// A name a tag may be made with, trimmed; its characters are checked first.
QString newTagName(const QString &name, const QString &label) {
  (void)checkNoteText(name, 64, label);
  const std::optional<QString> valid = validTagName(name);
  if (!valid) throw ToolError(u"A tag’s name is 1 to 32 characters."_s);
  return *valid;
}

// A name no new tag may take. Whether its tag is in reach or sits on Hidden notes only, the
// answer is the same, so a refusal tells nothing of what Hidden notes carry.
[[noreturn]] void refuseTakenName(const QString &name) {
  throw ToolError(u"There’s already a tag called “"_s + name.trimmed() + u"”."_s);
}

}  // namespace

QString checkTagColour(const QString &colour) {
  if (colour == u"none") return colour;
  for (const char16_t *name : kTagColourNames) {
    if (colour == QStringView(name)) return colour;
  }
  throw ToolError(u"A tag’s colour is one of "_s + colourList() + u", or none."_s);
}

TagPlan ConnectorActions::planTags(const QStringList &current, const QStringList &add, bool createMissing,
                                   const QStringList &remove) const {
  TagPlan plan;
  QSet<QString> off;
  for (const QString &name : remove) off.insert(findVisibleTag(name).id);
  for (const QString &name : add) {
    const QString trimmed = name.trimmed();
    if (const std::optional<Tag> tag = m_s.tags.findByName(trimmed)) {
      if (tagVisible(*tag)) {
        plan.found.append(*tag);
        continue;
      }
      // Names are unique: making it would hand back the tag that is out of reach.
      if (createMissing) refuseTakenName(trimmed);
    }
    if (!createMissing) throw ToolError(u"There’s no tag called “"_s + trimmed + u"”. Set create_missing to make it."_s);
    const bool listed = std::any_of(plan.toCreate.cbegin(), plan.toCreate.cend(),
                                    [&](const QString &n) { return n.compare(trimmed, Qt::CaseInsensitive) == 0; });
    if (listed) continue;
    plan.toCreate.append(newTagName(name, u"tag name"_s));
  }
  for (const QString &id : current) {
    if (!off.contains(id)) plan.kept.append(id);
  }
  QStringList fresh;
  for (const Tag &t : plan.found) {
    if (!plan.kept.contains(t.id) && !fresh.contains(t.id)) fresh.append(t.id);
  }
  if (plan.kept.size() + fresh.size() + plan.toCreate.size() > kMaxNoteTags)
    throw ToolError(u"A note carries at most 20 tags."_s);
  for (const QString &id : current) {
    if (!off.contains(id)) continue;
    if (const std::optional<Tag> tag = m_s.tags.tagById(id)) plan.takenOff.append(*tag);
  }
  return plan;
}

TagChange ConnectorActions::applyTags(const QString &noteId, const TagPlan &plan) {
  TagChange change;
  QStringList ids = plan.kept;
  for (const Tag &t : plan.found) {
    if (ids.contains(t.id)) continue;
    ids.append(t.id);
    change.putOn.append(t);
  }
  for (const QString &name : plan.toCreate) {
    if (const std::optional<Tag> made = m_s.tags.createTag(name)) {
      if (ids.contains(made->id)) continue;
      ids.append(made->id);
      change.created.append(*made);
      change.putOn.append(*made);
    }
  }
  change.takenOff = plan.takenOff;
  m_s.tags.setNoteTags(noteId, ids);
  return change;
}

TagChange ConnectorActions::tagNote(const QString &noteId, const QStringList &add, bool createMissing,
                                    const QStringList &remove) {
  const Note note = findNote(noteId);
  QStringList current;
  for (const Tag &t : m_s.tags.tagsOf(note->id)) current.append(t.id);
  return applyTags(note->id, planTags(current, add, createMissing, remove));
}

Tag ConnectorActions::createTag(const QString &name, const std::optional<QString> &colour) {
  (void)checkNoteText(name, 64, u"name"_s);
  if (m_s.tags.findByName(name.trimmed())) refuseTakenName(name);
  if (colour) (void)checkTagColour(*colour);
  const std::optional<Tag> made = m_s.tags.createTag(name);
  if (!made) throw ToolError(u"A tag’s name is 1 to 32 characters."_s);
  if (colour) m_s.tags.setTagColour(made->id, *colour);
  return m_s.tags.tagById(made->id).value_or(*made);
}

Tag ConnectorActions::renameTag(const QString &name, const QString &newName) {
  const Tag tag = editableTag(name);
  (void)checkNoteText(newName, 64, u"name"_s);
  if (!m_s.tags.renameTag(tag.id, newName)) {
    if (!m_s.tags.findByName(newName.trimmed())) throw ToolError(u"A tag’s name is 1 to 32 characters."_s);
    refuseTakenName(newName);
  }
  return m_s.tags.tagById(tag.id).value_or(tag);
}

Tag ConnectorActions::recolourTag(const QString &name, const QString &colour) {
  const Tag tag = editableTag(name);
  m_s.tags.setTagColour(tag.id, checkTagColour(colour));
  return m_s.tags.tagById(tag.id).value_or(tag);
}

Tag ConnectorActions::deleteTag(const QString &name) {
  const Tag tag = editableTag(name);
  m_s.tags.deleteTag(tag.id);
  return tag;
}

}  // namespace tuvo
