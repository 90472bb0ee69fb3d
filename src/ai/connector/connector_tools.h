#pragma once

// The connector's tools over the person's stores: dispatch by name, the read tools, and the
// result objects they share. Every answer's compact text stays within kAnswerBudget bytes,
// about what an assistant takes in at once.
#include "ai/connector/connector_actions.h"
#include "ai/connector/connector_tool_port.h"

namespace tuvo {

class ConnectorTools final : public ConnectorToolPort {
public:
  static constexpr qsizetype kAnswerBudget = 75'000;  // UTF-8 bytes, ~25,000 tokens
  static constexpr qsizetype kPageCharacters = 50'000;
  static constexpr qsizetype kMaxSvgCharacters = 200'000;

  explicit ConnectorTools(ConnectorActions &actions);

  [[nodiscard]] json::Array listedTools(bool writesAllowed) const override;
  [[nodiscard]] ToolOutcome call(const QString &name, const json::Object &arguments, bool writesAllowed) override;

  [[nodiscard]] ToolOutcome listNotes(const json::Object &arguments) const;
  [[nodiscard]] ToolOutcome readNote(const json::Object &arguments) const;
  [[nodiscard]] ToolOutcome readVoiceNote(const json::Object &arguments) const;
  [[nodiscard]] ToolOutcome listTasks(const json::Object &arguments) const;
  [[nodiscard]] ToolOutcome listTags() const;
  [[nodiscard]] ToolOutcome listFolders(const json::Object &arguments) const;

  ToolOutcome createNote(const json::Object &arguments);
  ToolOutcome appendToNote(const json::Object &arguments);
  ToolOutcome editNote(const json::Object &arguments);
  ToolOutcome updateNote(const json::Object &arguments);
  ToolOutcome tagNote(const json::Object &arguments);
  ToolOutcome manageTag(const json::Object &arguments);
  ToolOutcome manageFolder(const json::Object &arguments);
  ToolOutcome fileNote(const json::Object &arguments);
  ToolOutcome addTask(const json::Object &arguments);
  ToolOutcome setTaskDone(const json::Object &arguments);
  ToolOutcome editTask(const json::Object &arguments);
  ToolOutcome draw(const json::Object &arguments);

  [[nodiscard]] json::Object noteJson(const Note &note) const;
  [[nodiscard]] static json::Object taskJson(const NoteTaskRef &task);
  [[nodiscard]] static json::Object folderJson(const FolderNode &folder);
  [[nodiscard]] static QString noteSnippet(const Note &note, QStringView query);

private:
  ConnectorActions &m_actions;
};

// The cursors the listings give out: base64url of the next position's numbers in decimal,
// joined by "."; a cursor of another shape is refused with the tool's name.
[[nodiscard]] QString encodeListCursor(const QList<qsizetype> &position);
[[nodiscard]] QList<qsizetype> decodeListCursor(const json::Value &value, qsizetype numbers, QStringView tool);
[[nodiscard]] QString encodeNotesCursor(qsizetype offset);
[[nodiscard]] qsizetype decodeNotesCursor(const json::Value &value);
// The transcript as read_voice_note gives it: "[m:ss] ", the speaker when there are several, the words.
[[nodiscard]] QString transcriptText(const Transcript &transcript);
// UTC, milliseconds, or microseconds when the time has them; "Z" at the end.
[[nodiscard]] QString connectorTime(Instant at);

}  // namespace tuvo
