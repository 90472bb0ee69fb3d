// The twelve tools that change the person's notes: their arguments, their activity lines and
// the undo the activity list offers. Every check runs before the first write.
#include "ai/connector/connector_arguments.h"
#include "ai/connector/connector_catalogue.h"
#include "ai/connector/connector_tools.h"
#include "model/note_store.h"
#include "model/records/folder_store.h"
#include "model/records/tag_store.h"

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

// One change of a call and how the person takes it back.
struct UndoPart {
  // How the change reads in the activity line, starting with a capital. updateNote joins these
  // texts; the undos with a single part leave it empty.
  QString text;
  // Looks at the stores when it is asked, not when the change was made, so whatever the person did
  // in between counts.
  std::function<bool()> canUndo;
  // Relies on canUndo having just said yes. Some of these steps flip or overwrite a value without
  // looking at it again.
  std::function<void()> undo;
};

// No parts means nothing changed, and the null result tells the caller there is nothing to take
// back. Both closures hold their own copy of the parts, so they outlive the call that built the
// list.
std::shared_ptr<ToolUndo> undoOf(const QList<UndoPart> &parts) {
  if (parts.isEmpty()) return nullptr;
  auto undo = std::make_shared<ToolUndo>();
  undo->canUndo = [parts] {
    // All or nothing: if one part can no longer go back, the call's undo is not offered, so a
    // half-undone call cannot result.
    return std::all_of(parts.cbegin(), parts.cend(), [](const UndoPart &p) { return p.canUndo(); });
  };
  undo->undo = [parts] {
    // Last change first, because a later change was made on top of the earlier ones. For a rename,
    // a pin and an archive, the note leaves the archive first, then the pin goes, then the old
    // title returns.
    for (auto p = parts.crbegin(); p != parts.crend(); ++p) p->undo();
  };
  return undo;
}

// For tools that make one change. The part's text stays empty since these tools write their own
// activity line.
std::shared_ptr<ToolUndo> undoOf(std::function<bool()> canUndo, std::function<void()> undo) {
  return undoOf(QList<UndoPart>{{{}, std::move(canUndo), std::move(undo)}});
}

QString tagNamesText(const QList<Tag> &tags) {
  QStringList names;
  for (const Tag &t : tags) names.append(quotedText(t.name.v, 30));
  return names.join(u", "_s);
}

// Works on its own copy. The empty check is needed because indexing an empty QString is out of
// range.
QString lowerFirst(QString text) {
  if (!text.isEmpty()) text[0] = text[0].toLower();
  return text;
}

QString upperFirst(QString text) {
  if (!text.isEmpty()) text[0] = text[0].toUpper();
  return text;
}

// A drawing keeps its title as its whole body, any other note as its first line. This is the
// stored text, not displayTitle, which leaves out a heading mark; undoing a rename has to put the
// stored form back.
QString titleText(const Note &note) { return note->drawing ? note->body : note.firstLine(); }

// The id is left out because the tag tools take tags by name.
json::Object tagJson(const Tag &tag) { return json::Object{{u"name"_s, tag.name.v}, {u"colour"_s, tag.colour.v}}; }

// The form of a success: no error, a result, and an undo that is null unless the caller has one to
// offer. Refusals leave the tools as a thrown ToolError instead.
ToolOutcome outcome(QString text, json::Object result, std::shared_ptr<ToolUndo> undo = nullptr) {
  return ToolOutcome{std::move(text), std::nullopt, std::move(result), std::move(undo)};
}

}  // namespace

ToolOutcome ConnectorTools::createNote(const json::Object &arguments) {
  const QStringList tags = readNameList(arguments, u"tags"_s);
  const bool createMissing = readBool(arguments, u"create_missing_tags"_s).value_or(false);
  // Counts the names as given, before any is looked up: 20 pass this check, 21 do not.
  if (tags.size() > 20) throw ToolError(u"A note carries at most 20 tags."_s);
  if (!createMissing) {
    // Called for its refusal alone. Without create_missing_tags each name has to belong to a tag
    // that can be found.
    for (const QString &name : tags) (void)m_actions.findVisibleTag(name);
  }
  const QString title = requireText(arguments, u"title"_s);
  const QString body = readText(arguments, u"body"_s).value_or(QString());
  // All of it is checked before the note exists, so a refused call leaves nothing behind.
  const TagPlan plan = m_actions.planTags({}, tags, createMissing, {});
  // Read here and not beside setPinned, because a value of the wrong type must be refused while
  // there is still no note.
  const bool pinned = readBool(arguments, u"pinned"_s).value_or(false);
  const Note made = m_actions.createTitledNote(body, title);
  // The plan was made for a note with no tags, which is what a new note has.
  if (!tags.isEmpty()) (void)m_actions.applyTags(made->id, plan);
  if (pinned) (void)m_actions.setPinned(made->id, true);
  // Read again because the first copy was taken before the tags and the pin were applied; the
  // answer should show the finished note.
  const Note note = m_actions.findNote(made->id);
  return outcome(u"Created "_s + quotedText(note.displayTitle(), 40), {{u"note"_s, noteJson(note)}});
}

// No undo is offered for an append, nor for editNote and the task tools below.
ToolOutcome ConnectorTools::appendToNote(const json::Object &arguments) {
  const QString id = requireText(arguments, u"id"_s);
  const Note note = m_actions.appendToNote(id, requireText(arguments, u"text"_s));
  return outcome(u"Added to "_s + quotedText(note.displayTitle(), 40), {{u"note"_s, noteJson(note)}});
}

ToolOutcome ConnectorTools::editNote(const json::Object &arguments) {
  // A missing edits argument gives a null value, which is not an array, so it gets the same
  // refusal as one of the wrong type.
  const json::Value given = arguments.value(u"edits");
  if (!given.isArray()) throw ToolError(u"edits is a list of edits."_s);
  QList<NoteEdit> edits;
  for (const json::Value &item : given.toArray()) {
    const json::Object edit = item.toObject();
    // An edit that has both find and start is taken as a find edit, since this is asked first. A
    // null find counts as absent.
    if (item.isObject() && !edit.value(u"find").isNull()) {
      FindEdit f;
      f.find = readText(edit, u"find"_s).value_or(QString());
      const std::optional<QString> replacement = readText(edit, u"replacement"_s);
      // Leaving replacement out is refused rather than read as an empty text, so a forgotten field
      // cannot delete what was found. A range edit below does treat a missing text as empty.
      if (!replacement) throw ToolError(u"replacement is required."_s);
      f.replacement = *replacement;
      f.occurrence = readWholeNumber(edit, u"occurrence"_s, 0);
      edits.append(f);
    } else if (item.isObject() && !edit.value(u"start").isNull()) {
      RangeEdit r;
      // Can be dereferenced because this branch is entered only when start is present.
      r.start = *readWholeNumber(edit, u"start"_s, 0);
      r.end = readWholeNumber(edit, u"end"_s, 0);
      r.text = readText(edit, u"text"_s).value_or(QString());
      // Stays optional, so that no expectation and an expected empty text remain different.
      r.expected = readText(edit, u"expected"_s);
      edits.append(r);
    } else {
      throw ToolError(u"Each edit has find and replacement, or start and text."_s);
    }
  }
  // All the edits go over in one call, because their offsets refer to the text before any of them.
  // With inserts at 11 and 15, the 15 still means the place it had before the first insert.
  // Applying them one by one would shift it.
  const Note note = m_actions.applyEdits(requireText(arguments, u"id"_s), edits);
  return outcome(u"Edited "_s + quotedText(note.displayTitle(), 40), {{u"note"_s, noteJson(note)}});
}

ToolOutcome ConnectorTools::updateNote(const json::Object &arguments) {
  const QString id = requireText(arguments, u"id"_s);
  const std::optional<QString> title = readText(arguments, u"title"_s, 200);
  const std::optional<bool> pinned = readBool(arguments, u"pinned"_s);
  const std::optional<bool> archived = readBool(arguments, u"archived"_s);
  // The optionals tell "not given" from false: pinned set to false is a request to unpin and
  // passes.
  if (!title && !pinned && !archived) throw ToolError(u"Give a title, pinned or archived."_s);
  const Note note = m_actions.findNote(id);
  // Every precondition first: a refused later step must not leave an earlier change behind.
  if (title) m_actions.checkTitle(note, *title);
  if (pinned) m_actions.checkPin(note);
  if (archived) m_actions.checkArchive(note);

  // The closures below outlive this call. Capturing this reference ties them to the
  // ConnectorActions object rather than to the ConnectorTools, so that object has to live as long
  // as the undo can be run.
  ConnectorActions &actions = m_actions;
  QList<UndoPart> parts;
  bool renamed = false;
  if (title) {
    // Both taken before setTitle: the display form for the activity line, the stored form for the
    // undo.
    const QString oldDisplay = note.displayTitle(), oldText = titleText(note);
    const Note after = m_actions.setTitle(note, *title);
    // The display titles decide whether this was a rename. Giving “# Packing list” to a note shown
    // as “Packing list” adds no part, so no rename is reported or offered for undo.
    if (after.displayTitle() != oldDisplay) {
      renamed = true;
      const QString newText = titleText(after);
      parts.append({u"Renamed "_s + quotedText(oldDisplay, 30) + u" to "_s + quotedText(after.displayTitle(), 30),
                    [&actions, id, newText] {
                      try {
                        const Note n = actions.findNote(id);
                        // The undo holds while the note can be written and its title is still the
                        // one this call gave. After another rename it is withdrawn, so it cannot
                        // overwrite a newer title.
                        return !ConnectorActions::readOnlyReason(n) && titleText(n) == newText;
                      } catch (const ToolError &) {
                        return false;
                      }
                    },
                    [&actions, id, oldText] {
                      // Asks the store, which answers with an empty optional for a note that is
                      // gone, so the undo then does nothing instead of throwing.
                      const std::optional<Note> n = actions.notes().findNote(id);
                      if (!n) return;
                      // A drawing is passed back as it is now with the old title, so shapes drawn
                      // since the rename stay. For other notes only the title line is replaced and
                      // later changes to the text remain.
                      if ((*n)->drawing)
                        actions.notes().updateDrawing(id, *(*n)->drawing, oldText, false);
                      else
                        actions.notes().replaceTitleLine(id, oldText);
                    }});
    }
  }
  // Turns the ToolError of findNote into an empty optional, so that canUndo answers false for a
  // note that cannot be found instead of throwing.
  auto live = [&actions](const QString &noteId) -> std::optional<Note> {
    try {
      return actions.findNote(noteId);
    } catch (const ToolError &) {
      return std::nullopt;
    }
  };
  // A part is added only when pinned was given and setPinned returns true. Asking for the state
  // the note already has must not offer an undo, as that would flip it.
  if (pinned && m_actions.setPinned(id, *pinned)) {
    const bool to = *pinned;
    parts.append({to ? u"Pinned"_s : u"Unpinned"_s,
                  [&actions, live, id, to] {
                    // The undo is a toggle, so it is right only while the pin is still as this
                    // call left it. An archived note is turned down too, which is why pinning and
                    // archiving in one call cannot be taken back.
                    const std::optional<Note> n = live(id);
                    return n && !(*n)->archivedAt && actions.notes().isPinned(id) == to;
                  },
                  [&actions, id] { (void)actions.notes().togglePinned(id); }});
  }
  if (archived && m_actions.setArchived(id, *archived)) {
    const bool to = *archived;
    parts.append({to ? u"Archived"_s : u"Brought back"_s,
                  [live, id, to] {
                    const std::optional<Note> n = live(id);
                    // Compares whether the note is archived now with what the call asked for; if
                    // someone has moved it since, the undo is withdrawn.
                    return n && (*n)->archivedAt.has_value() == to;
                  },
                  [&actions, id, to] {
                    if (to)
                      actions.notes().unarchiveNote(id);
                    else
                      actions.notes().archiveNote(id);
                  }});
  }
  const Note after = m_actions.findNote(id);
  const QString label = quotedText(after.displayTitle(), 40);
  QStringList words;
  // The first part keeps its capital and the rest are lowered, so “Pinned” and “Archived” are
  // joined as “Pinned, archived”.
  for (const UndoPart &p : parts) words.append(words.isEmpty() ? p.text : lowerFirst(p.text));
  // A rename already names the note, so the label is left off: “Renamed “A” to “B”, pinned”, but
  // “Pinned, archived “Chores””.
  QString text;
  if (parts.isEmpty())
    text = u"Left "_s + label + u" as it was"_s;
  else
    text = words.join(u", "_s) + (renamed ? QString() : u" "_s + label);
  return outcome(text, {{u"note"_s, noteJson(after)}}, undoOf(parts));
}

ToolOutcome ConnectorTools::tagNote(const json::Object &arguments) {
  const QString id = requireText(arguments, u"id"_s);
  const QStringList add = readNameList(arguments, u"add"_s);
  const QStringList remove = readNameList(arguments, u"remove"_s);
  if (add.isEmpty() && remove.isEmpty()) throw ToolError(u"Give tags to add or remove."_s);
  const bool createMissing = readBool(arguments, u"create_missing"_s).value_or(false);
  // The change says what was put on, what was taken off and which tags were made for it. The
  // activity line and the undo are built from these and not from the arguments.
  const TagChange change = m_actions.tagNote(id, add, createMissing, remove);
  const Note note = m_actions.findNote(id);
  const QString label = quotedText(note.displayTitle(), 40);
  // The note is named once, in whichever part comes first: “Tagged “N” with “a”, and took “b” off”
  // for both, “Took “b” off “N”” for a removal alone.
  QStringList parts;
  if (!change.putOn.isEmpty()) parts.append(u"Tagged "_s + label + u" with "_s + tagNamesText(change.putOn));
  if (!change.takenOff.isEmpty())
    parts.append((parts.isEmpty() ? u"Took "_s : u"took "_s) + tagNamesText(change.takenOff) + u" off"_s +
                 (parts.isEmpty() ? u" "_s + label : QString()));
  json::Array names;
  for (const Tag &t : m_actions.tags().tagsOf(id)) names.append(t.name.v);
  // Leaves without an undo, since nothing was put on or taken off.
  if (parts.isEmpty()) return outcome(u"Left the tags on "_s + label + u" as they were"_s, {{u"tags"_s, names}});

  ConnectorActions &actions = m_actions;
  // Ids are kept instead of names, so a tag renamed in the meantime is still recognised.
  QStringList on, off, created;
  for (const Tag &t : change.putOn) on.append(t.id);
  for (const Tag &t : change.takenOff) off.append(t.id);
  for (const Tag &t : change.created) created.append(t.id);
  auto canUndo = [&actions, id, on, off] {
    try {
      (void)actions.findNote(id);
    } catch (const ToolError &) {
      return false;
    }
    QSet<QString> now;
    for (const Tag &t : actions.tags().tagsOf(id)) now.insert(t.id);
    // The tags put on must still be on the note, and those taken off must still be off it and
    // still exist, or there would be nothing to put back.
    return std::all_of(on.cbegin(), on.cend(), [&](const QString &t) { return now.contains(t); }) &&
           std::all_of(off.cbegin(), off.cend(),
                       [&](const QString &t) { return !now.contains(t) && actions.tags().tagById(t).has_value(); });
  };
  // Starts from the tags the note has now, not from a saved list, so tags added since the call
  // stay on. If the call added “a” and removed “b” and the person later added “c”, the note ends
  // with “c” and “b”.
  auto undo = [&actions, id, on, off, created] {
    QStringList ids;
    for (const Tag &t : actions.tags().tagsOf(id)) {
      if (!on.contains(t.id)) ids.append(t.id);
    }
    ids += off;
    actions.tags().setNoteTags(id, ids);
    // Done after the note has its old tags back. A tag may be gone already, hence the lookup
    // before deleting.
    for (const QString &t : created) {
      if (actions.tags().tagById(t)) actions.tags().deleteTag(t);
    }
  };
  return outcome(parts.join(u", and "_s), {{u"tags"_s, names}}, undoOf(canUndo, undo));
}

ToolOutcome ConnectorTools::manageTag(const json::Object &arguments) {
  const QString action = requireText(arguments, u"action"_s);
  // Required before the action is looked at, so an unknown action without a tag is refused for the
  // missing tag.
  const QString name = requireText(arguments, u"tag"_s);
  TagStore &tags = m_actions.tags();
  if (action == u"create") {
    const Tag tag = m_actions.createTag(name, readText(arguments, u"colour"_s));
    const QString id = tag.id;
    // The undo goes by id, so it finds the tag under whatever name it has by then. The store is
    // held by reference and has to outlive the undo.
    return outcome(u"Created tag "_s + tagNamesText({tag}), {{u"tag"_s, tagJson(tag)}},
                   undoOf([&tags, id] { return tags.tagById(id).has_value(); }, [&tags, id] { tags.deleteTag(id); }));
  }
  if (action == u"rename") {
    // Read before the rename, because afterwards the old name no longer leads to the tag.
    const Tag before = m_actions.findVisibleTag(name);
    const Tag tag = m_actions.renameTag(name, requireText(arguments, u"new_name"_s));
    const QString id = tag.id, now = tag.name.v, old = before.name.v;
    // Offered while the tag exists and still has the name given here, so a later rename is not
    // overwritten.
    return outcome(u"Renamed tag "_s + tagNamesText({before}) + u" to "_s + tagNamesText({tag}), {{u"tag"_s, tagJson(tag)}},
                   undoOf([&tags, id, now] { return tags.tagById(id) && tags.tagById(id)->name.v == now; },
                          [&tags, id, old] { tags.renameTag(id, old); }));
  }
  if (action == u"recolour") {
    const std::optional<QString> colour = readText(arguments, u"colour"_s);
    if (!colour) throw ToolError(u"Give a colour."_s);
    // The old colour has to be read before recolourTag changes it; the undo puts it back.
    const QString before = m_actions.findVisibleTag(name).colour.v;
    const Tag tag = m_actions.recolourTag(name, *colour);
    const QString id = tag.id, to = *colour;
    std::shared_ptr<ToolUndo> undo;
    // Asking for the colour the tag already has leaves the undo null.
    if (to != before)
      undo = undoOf([&tags, id, to] { return tags.tagById(id) && tags.tagById(id)->colour.v == to; },
                    [&tags, id, before] { tags.setTagColour(id, before); });
    return outcome(u"Made tag "_s + tagNamesText({tag}) + u" "_s + to, {{u"tag"_s, tagJson(tag)}}, undo);
  }
  if (action == u"delete") {
    const Tag tag = m_actions.deleteTag(name);
    const QString id = tag.id;
    // Restoring by id brings back the same tag, and with it its place on the notes that had it. It
    // is offered only while the tag is still deleted.
    return outcome(u"Deleted tag "_s + tagNamesText({tag}) + u"; its notes stay"_s, {{u"tag"_s, tagJson(tag)}},
                   undoOf([&tags, id] { return !tags.tagById(id).has_value(); }, [&tags, id] { tags.restoreTag(id); }));
  }
  throw ToolError(u"action is create, rename, recolour or delete."_s);
}

ToolOutcome ConnectorTools::manageFolder(const json::Object &arguments) {
  const QString action = requireText(arguments, u"action"_s);
  FolderStore &folders = m_actions.folders();
  // Looks in the tree as it is at the moment of the call. A deleted folder has no node there, and
  // the undo checks below read a null as "deleted".
  auto live = [&folders](const QString &id) { return folders.tree().node(id); };
  auto answer = [](QString text, const FolderNode &folder, std::shared_ptr<ToolUndo> undo) {
    return outcome(std::move(text), {{u"folder"_s, folderJson(folder)}}, std::move(undo));
  };
  if (action == u"create") {
    const QString name = requireText(arguments, u"name"_s);
    const FolderNode folder = m_actions.createFolder(name, readText(arguments, u"parent_id"_s));
    const QString id = folder.id;
    // Undoing a creation deletes the folder, so it is offered only while the folder is still
    // there.
    return answer(u"Created folder “"_s + folder.name + u"”"_s, folder,
                  undoOf([live, id] { return live(id) != nullptr; }, [&folders, id] { folders.deleteFolder(id); }));
  }
  if (action == u"rename" || action == u"move" || action == u"delete" || action == u"restore") {
    const QString id = requireText(arguments, u"folder_id"_s);
    // Handled ahead of liveFolder, which refuses a deleted folder, while a folder to be restored
    // is a deleted one.
    if (action == u"restore") {
      const FolderNode folder = m_actions.restoreFolder(id);
      return answer(u"Restored folder “"_s + folder.name + u"”"_s, folder,
                    undoOf([live, id] { return live(id) != nullptr; }, [&folders, id] { folders.deleteFolder(id); }));
    }
    // Comes before new_name and parent_id are read, so a deleted folder is what gets reported even
    // when those are missing too. The copy also keeps the old name and parent for the undo.
    const FolderNode before = m_actions.liveFolder(id);
    if (action == u"rename") {
      const FolderNode folder = m_actions.renameFolder(id, requireText(arguments, u"new_name"_s));
      const QString now = folder.name, old = before.name;
      return answer(u"Renamed folder “"_s + old + u"” to “"_s + now + u"”"_s, folder,
                    undoOf([live, id, now] { return live(id) && live(id)->name == now; },
                           [&folders, id, old] { folders.renameFolder(id, old); }));
    }
    if (action == u"move") {
      // A missing parent_id is not refused; the folder is then moved with no parent.
      const std::optional<QString> parent = readText(arguments, u"parent_id"_s);
      const FolderNode folder = m_actions.moveFolder(id, parent);
      // The parent the undo compares with comes from the moved folder, not from the argument.
      const std::optional<QString> from = before.parent, to = folder.parent;
      return answer(u"Moved folder “"_s + folder.name + u"”"_s, folder,
                    undoOf([live, id, to] { return live(id) && live(id)->parent == to; },
                           [&folders, id, from] { folders.moveFolder(id, from); }));
    }
    // Only delete is left here: the condition above lets four actions in and the other three have
    // returned.
    const FolderNode folder = m_actions.deleteFolder(id);
    return answer(u"Deleted folder “"_s + folder.name + u"”; its notes stay"_s, folder,
                  undoOf([live, id] { return live(id) == nullptr; }, [&folders, id] { folders.restoreFolder(id); }));
  }
  throw ToolError(u"action is create, rename, move, delete or restore."_s);
}

ToolOutcome ConnectorTools::fileNote(const json::Object &arguments) {
  const QString id = requireText(arguments, u"note_id"_s);
  const std::optional<QString> folderId = readText(arguments, u"folder_id"_s);
  // Returns the folder the note was in before, or nothing. That value is the one the undo files it
  // back to.
  const std::optional<QString> before = m_actions.fileNote(id, folderId);
  const Note note = m_actions.findNote(id);
  FolderStore &folders = m_actions.folders();
  const std::optional<QString> now = folders.tree().shownFolderOfNote(id);
  std::shared_ptr<ToolUndo> undo;
  // Filing a note where it already is gives no undo. Otherwise the undo is offered while the note
  // is still shown in the folder chosen here.
  if (before != folderId)
    undo = undoOf([&folders, id, folderId] { return folders.tree().shownFolderOfNote(id) == folderId; },
                  [&folders, id, before] { folders.fileNotes({id}, before); });
  const QString label = quotedText(note.displayTitle(), 40);
  // Without folder_id the note is taken out of its folder, and the answer carries a null
  // folder_id.
  return outcome(folderId ? u"Filed "_s + label : u"Took "_s + label + u" out of its folder"_s,
                 {{u"note_id"_s, id}, {u"folder_id"_s, now ? json::Value(*now) : json::Value(nullptr)}}, undo);
}

ToolOutcome ConnectorTools::addTask(const json::Object &arguments) {
  const QString noteId = requireText(arguments, u"note_id"_s);
  const NoteTaskRef task = m_actions.addTask(noteId, requireText(arguments, u"text"_s));
  return outcome(u"Added a task to "_s + quotedText(task.note.displayTitle(), 40), {{u"task"_s, taskJson(task)}});
}

ToolOutcome ConnectorTools::setTaskDone(const json::Object &arguments) {
  const std::optional<bool> done = readBool(arguments, u"done"_s);
  // There is no default: a missing done is refused rather than guessed, because either guess could
  // change the task.
  if (!done) throw ToolError(u"done is true or false."_s);
  const NoteTaskRef task = m_actions.setTaskDone(requireText(arguments, u"task_id"_s), *done);
  return outcome((*done ? u"Ticked off"_s : u"Reopened"_s) + u" a task in "_s + quotedText(task.note.displayTitle(), 40),
                 {{u"task"_s, taskJson(task)}});
}

ToolOutcome ConnectorTools::editTask(const json::Object &arguments) {
  const QString id = requireText(arguments, u"task_id"_s);
  const std::optional<QString> text = readText(arguments, u"text"_s);
  const std::optional<QString> moveTo = readText(arguments, u"move_to_note_id"_s);
  const bool remove = readBool(arguments, u"remove"_s).value_or(false);
  // Counts what was asked for. A text with remove set to false makes 1 and passes, a text with
  // remove set to true makes 2, and nothing at all makes 0.
  if (int(text.has_value()) + int(moveTo.has_value()) + int(remove) != 1)
    throw ToolError(u"Give exactly one of text, move_to_note_id or remove."_s);
  if (remove) {
    const Note note = m_actions.removeTask(id);
    // The task no longer exists, so the answer has a null in its place.
    return outcome(u"Removed a task from "_s + quotedText(note.displayTitle(), 40), {{u"task"_s, json::Value(nullptr)}});
  }
  if (text) {
    const NoteTaskRef task = m_actions.rewordTask(id, *text);
    return outcome(u"Reworded a task in "_s + quotedText(task.note.displayTitle(), 40), {{u"task"_s, taskJson(task)}});
  }
  // Reached only when the count above was made by move_to_note_id, so moveTo holds a value.
  // before_task_id is read for a move alone; beside text or remove it is ignored.
  const NoteTaskRef task = m_actions.moveTask(id, readText(arguments, u"before_task_id"_s), *moveTo);
  return outcome(u"Moved a task to "_s + quotedText(task.note.displayTitle(), 40), {{u"task"_s, taskJson(task)}});
}

ToolOutcome ConnectorTools::draw(const json::Object &arguments) {
  const json::Value add = arguments.value(u"add");
  // add may be left out, for a call that only erases or that starts an empty drawing.
  if (!add.isNull() && !add.isArray()) throw ToolError(u"add is a list of elements."_s);
  const QStringList remove = readNameList(arguments, u"remove"_s);
  const std::optional<QString> noteId = readText(arguments, u"note_id"_s);
  // Looks at the raw value, so a title of any type beside note_id gets this refusal.
  if (noteId && !arguments.value(u"title").isNull())
    throw ToolError(u"Give note_id to change a drawing, or title to start one, not both."_s);
  const std::optional<QString> title = readText(arguments, u"title"_s);
  // Additions and removals go over in one call, so a refusal such as the limit on elements leaves
  // the drawing as it was. A missing add becomes an empty array.
  const DrawResult drawn = m_actions.draw(add.toArray(), noteId, remove, title);
  const QString label = quotedText(drawn.note.displayTitle(), 40);
  // Kept in lower case because for a new drawing they follow the title: “Started drawing “Flow”
  // and drew 1 shape”. For an existing one upperFirst gives the first word its capital, as in
  // “Drew 2 shapes on “Flow””.
  QStringList parts;
  if (!drawn.added.isEmpty()) parts.append(u"drew "_s + countPhrase(drawn.added.size(), u"shape"));
  if (!remove.isEmpty()) parts.append(u"erased "_s + countPhrase(remove.size(), u"shape"));
  QString text;
  if (!noteId)
    text = u"Started drawing "_s + label + (parts.isEmpty() ? QString() : u" and "_s + parts.join(u" and "_s));
  else if (!parts.isEmpty())
    text = upperFirst(parts.join(u" and "_s)) + u" on "_s + label;
  else
    text = u"Left drawing "_s + label + u" as it was"_s;
  // The ids of the new elements, so that a later call can name them in remove.
  json::Array added;
  for (const QString &id : drawn.added) added.append(id);
  return outcome(text, {{u"note"_s, noteJson(drawn.note)},
                        {u"added"_s, std::move(added)},
                        {u"elements"_s, qint64(drawn.note->drawing ? drawn.note->drawing->elements().size() : 0)}});
}

}  // namespace tuvo
