#pragma once

// The home workspace's sources for the assistant: a period's notes, recordings and tasks,
// and their counts, from the note store, the placed days and the workspace's task list.
#include "ai/assistant/assistant_sources.h"
#include "model/records/tag.h"

#include <QDate>
#include <QStringList>
#include <QTimeZone>

#include <functional>
#include <optional>

namespace tuvo {

class FolderTree;
class HomeWorkspace;
class NoteStore;
class TaskList;

class HomeAssistantSources final : public AssistantSources {
public:
  struct Inputs {
    const NoteStore *notes = nullptr;
    // The day a note is placed on in the day view, when it is.
    std::function<std::optional<QDate>(const QString &noteId)> placedDay;
    std::function<TaskList()> tasks;
    // A note's tags, and its folders from the top level down; either may be absent.
    std::function<QList<Tag>(const QString &noteId)> tagsOf;
    std::function<QStringList(const QString &noteId)> foldersOf;
    QTimeZone zone = QTimeZone::systemTimeZone();
  };
  explicit HomeAssistantSources(Inputs inputs) : m_inputs(std::move(inputs)) {}

  [[nodiscard]] std::optional<PeriodSummary> periodSummary(const RecapPeriod &period) const override;

private:
  Inputs m_inputs;
};

// The folders a note is shown in, from the top level down; empty outside folders.
[[nodiscard]] QStringList noteFolderNames(const FolderTree &tree, const QString &noteId);

// Over the workspace's own task list.
[[nodiscard]] HomeAssistantSources::Inputs homeAssistantInputs(const HomeWorkspace &workspace, const NoteStore &notes,
                                                               std::function<std::optional<QDate>(const QString &)> placedDay);

}  // namespace tuvo
