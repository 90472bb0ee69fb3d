#pragma once

#include "core/observable.h"

#include <QHash>
#include <QList>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace tuvo {

class PopupHost;

// Values are stored by their names ("checklist", "heading1", ...).
enum class SlashCommandType {
  checklist,
  bulletedList,
  image,
  voiceNote,
  table,
  divider,
  video,
  file,
  numberedList,
  quote,
  codeBlock,
  heading1,
  heading2,
  heading3,
  formula,
  camera,
};
enum class SlashCommandGroup { write, blocks, insert };

[[nodiscard]] QString slashCommandName(SlashCommandType type);
[[nodiscard]] std::optional<SlashCommandType> slashCommandNamed(QStringView name);
[[nodiscard]] QString slashGroupLabel(SlashCommandGroup group);
// The commands that work only while the note uses Markdown.
[[nodiscard]] bool slashRequiresMarkdown(SlashCommandType type);

struct SlashCommand {
  SlashCommandType type;
  SlashCommandGroup group;
  QString label;
  QString description;
  char16_t icon;
  std::optional<QString> markdownHint;
  bool hintNeedsMarkdown = false;
  QStringList keywords;
  bool requiresMarkdown = false;

  // Every query word is a prefix of one of the label's words or keywords.
  [[nodiscard]] bool matchesWords(const QStringList &words) const;
};

// The palette's fifteen commands in display order (the insert group last).
[[nodiscard]] const QList<SlashCommand> &slashCommands();
[[nodiscard]] QStringList slashQueryWords(const QString &query);
// Some available command matches every word of the query (a blank query matches them all).
[[nodiscard]] bool commandMatchesQuery(const QString &query, const QSet<SlashCommandType> &available);

struct SlashCommandChoice {
  SlashCommandType type = SlashCommandType::checklist;
  std::optional<int> rows;
  std::optional<int> columns;
  friend bool operator==(const SlashCommandChoice &, const SlashCommandChoice &) = default;
};

enum class SlashKey { escape, up, down, left, right, enter, other };
enum class KeyPhase { down, repeat, up };

struct SlashMenuRequest {
  QRectF anchor;
  QSet<SlashCommandType> available;
  QHash<SlashCommandType, QString> shortcutLabels;
  std::optional<SlashCommandType> lastUsed;
  bool markdownOn = true;
  std::function<void(bool dismissed)> onClose;
  std::function<void(const SlashCommandChoice &)> onSelect;
  QString query;
  bool focusSearch = false;
};

// The slash palette's state: the filtered list, the selection, the table-size picker and the
// keys; its view builds from it.
class SlashCommandMenu final : public Observable {
  Q_OBJECT

public:
  using Observable::Observable;
  ~SlashCommandMenu() override;

  // Shows or updates; nothing without a host.
  void show(PopupHost *host, SlashMenuRequest request);
  void close(bool dismissed = false);
  [[nodiscard]] bool isShown() const { return m_host != nullptr; }

  [[nodiscard]] QList<SlashCommand> visibleCommands() const;
  [[nodiscard]] QList<SlashCommand> upperEntries() const;
  void choose(int index);
  void select(int index);
  void setTableSize(int rows, int columns);
  void confirmTableSize();
  void closeTablePicker();
  void setQuery(const QString &text);
  [[nodiscard]] bool handleKey(SlashKey key, KeyPhase phase = KeyPhase::down);

  [[nodiscard]] int selectedIndex() const { return m_selected; }
  [[nodiscard]] bool tablePickerOpen() const { return m_tablePickerOpen; }
  [[nodiscard]] int tableRows() const { return m_rows; }
  [[nodiscard]] int tableColumns() const { return m_columns; }
  [[nodiscard]] const QString &query() const { return m_request.query; }
  [[nodiscard]] const SlashMenuRequest &request() const { return m_request; }
  [[nodiscard]] bool focusSearchOnShow() const { return m_focusSearchOnShow; }
  [[nodiscard]] const QString &searchText() const { return m_searchText; }

private:
  void hide();
  void deliver(const SlashCommandChoice &choice);
  void initialSelection();
  void clampSelection();

  PopupHost *m_host = nullptr;
  SlashMenuRequest m_request;
  QString m_searchText;
  bool m_focusSearchOnShow = false;
  bool m_tablePickerOpen = false;
  int m_selected = 0;
  int m_rows = 2;
  int m_columns = 2;
};

struct SlashMenuPlacement {
  double left = 0;
  double top = 0;
  double maxWidth = 0;
  double maxHeight = 0;
};

// Where the palette goes in the available size under (or over) the anchor; `menuHeight` is
// the height the menu takes (at most maxHeight).
[[nodiscard]] SlashMenuPlacement slashMenuLayout(QSizeF available, QRectF anchor, double topInset, double bottomInset,
                                                 double menuWidth, double menuHeight);

}  // namespace tuvo
