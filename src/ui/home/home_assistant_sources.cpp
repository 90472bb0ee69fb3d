/*
 * Collects what a period holds into one PeriodSummary of counts, topic names and items. Notes are
 * gone through first, because the ids found there choose the topics and the open tasks, while done
 * tasks go by their own day. The inputs made here point to the store and the workspace, so both
 * must outlive them.
 */
#include "ui/home/home_assistant_sources.h"

#include "ai/recaps/recap_stats.h"
#include "model/note_store.h"
#include "model/records/folder_tree.h"
#include "model/voice_note_text.h"
#include "tasks/task_list.h"
#include "ui/home/home_workspace.h"

#include <QSet>

namespace tuvo {

namespace {

constexpr qint64 kMinuteMs = 60000;

}  // namespace

// None without a note store; without a task source the summary ends with the notes, recordings and
// topics.
std::optional<PeriodSummary> HomeAssistantSources::periodSummary(const RecapPeriod &period) const {
  if (!m_inputs.notes) return std::nullopt;
  PeriodSummary summary;
  summary.period = period;
  QSet<QString> inPeriod;
  QStringList periodIds;  // in store order, which breaks ties between names
  qint64 voiceMs = 0;
  for (const Note &note : m_inputs.notes->notes()) {
    if (!note.isLive()) continue;
    const std::optional<QDate> placed = m_inputs.placedDay ? m_inputs.placedDay(note->id) : std::nullopt;
    // A day the note was placed on wins over the day of its last change, which is taken in the
    // given time zone.
    const QDate day = placed ? *placed : note->updatedAt.toDateTime(m_inputs.zone).date();
    if (!period.contains(day)) continue;
    inPeriod.insert(note->id);
    periodIds.append(note->id);
    summary.items.append(RecapItem{RecapItemKind::note, ContextNote::fromNote(note), note->updatedAt});
    for (const Attachment &attachment : note->attachments) {
      const VoiceAttachment *voice = attachment.voice();
      if (!voice) continue;
      ++summary.counts.voice;
      voiceMs += voice->durationMs;
      // One recording counts once but can add several items, one for each part of its text.
      const VoiceNoteText text = voiceNoteText(note, attachment, kRecapVoiceBudget);
      for (const ContextNote &part : text.documents)
        summary.items.append(RecapItem{RecapItemKind::voice, part, note->updatedAt});
    }
  }
  summary.counts.notes = inPeriod.size();
  // Rounds the total up once, not each recording: 61000 ms gives 2 minutes, two recordings of
  // 30000 ms give 1, and none gives 0.
  summary.counts.minutes = (voiceMs + kMinuteMs - 1) / kMinuteMs;
  for (const RecapTopicCount &topic : recapTopics(periodIds, m_inputs.tagsOf, m_inputs.foldersOf))
    summary.topNames.append(topic.name);
  if (!m_inputs.tasks) return summary;
  const TaskList tasks = m_inputs.tasks();
  for (const TaskItem &item : tasks.done) {
    const std::optional<QDateTime> done = item.doneDay();
    // The task carries its own note, so the store is asked as well whether that note is still
    // live.
    if (!done || !item.note.isLive() || !m_inputs.notes->findLiveNote(item.note->id)) continue;
    if (!period.contains(done->toTimeZone(m_inputs.zone).date())) continue;
    ++summary.counts.done;
    summary.items.append(RecapItem{RecapItemKind::taskDone,
                                   ContextNote{item.note->id, item.note.displayTitle(), item.text, item.note->updatedAt},
                                   Instant::fromDateTime(*done)});
  }
  for (const TaskItem &item : tasks.open) {
    // An open task has no day of its own here, so it belongs to the period through its note, and
    // it adds an item but no count.
    if (!inPeriod.contains(item.note->id)) continue;
    summary.items.append(RecapItem{RecapItemKind::taskOpen,
                                   ContextNote{item.note->id, item.note.displayTitle(), item.text, item.note->updatedAt},
                                   item.note->updatedAt});
  }
  return summary;
}

QStringList noteFolderNames(const FolderTree &tree, const QString &noteId) {
  QStringList names;
  if (const std::optional<QString> folder = tree.shownFolderOfNote(noteId))
    for (const FolderNode &node : tree.ancestors(*folder)) names.append(node.name);
  return names;
}

HomeAssistantSources::Inputs homeAssistantInputs(const HomeWorkspace &workspace, const NoteStore &notes,
                                                 std::function<std::optional<QDate>(const QString &)> placedDay) {
  HomeAssistantSources::Inputs inputs;
  inputs.notes = &notes;
  inputs.placedDay = std::move(placedDay);
  // The list is fetched when a summary is made, so it shows the tasks of that moment.
  inputs.tasks = [&workspace] { return currentTaskList(workspace); };
  return inputs;
}

}  // namespace tuvo
