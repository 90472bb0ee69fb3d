/*
 * Turns a table menu request into menu rows and turns the picked row back into a command.
 * tableMenuEntries walks the groups in order and stores each command's name as the action id;
 * openTableMenu hands those rows to showContextMenu, and its result callback looks the id up again
 * through commandNamed. The name is thus the link between a row and its command, so it must be
 * unique among the commands.
 */
#include "editor/note/views/table_menu.h"

#include "kit/icon_glyph.h"
#include "kit/views/menu_view.h"

namespace tuvo {
namespace {

const QString kTableMenuKeyPrefix = QStringLiteral("table-menu-");

// The set's own drawing where it has one; the others carry their code point alone.
IconGlyph tableCommandGlyph(TableCommand command) {
  switch (command) {
    case TableCommand::copy: return iconCopy();
    case TableCommand::rowUp: return iconArrowUp();
    case TableCommand::columnBack: return iconArrowLeft();
    case TableCommand::deleteRow:
    case TableCommand::deleteColumn: return iconTrash();
    default: {
      IconGlyph glyph;
      glyph.codePoint = tableCommandInfo(command).icon;
      return glyph;
    }
  }
}

// Tries the enum values from 0 up to kTableCommandCount, so they must stay contiguous; a name that
// fits none gives nullopt, which the caller of the menu sees as a dismissal.
std::optional<TableCommand> commandNamed(const QString &name) {
  for (int i = 0; i < kTableCommandCount; ++i)
    if (tableCommandInfo(TableCommand(i)).name == name) return TableCommand(i);
  return std::nullopt;
}

}  // namespace

QList<MenuEntry> tableMenuEntries(const TableMenuRequest &request) {
  QList<MenuEntry> entries;
  for (qsizetype g = 0; g < request.groups.size(); ++g) {
    const QList<TableCommand> &group = request.groups[g];
    if (group.isEmpty()) continue;
    // Tested on the rows so far, not on g, so empty groups leave no stray divider: {}, {cut}, {},
    // {copy} gives cut, divider, copy.
    if (!entries.isEmpty()) entries.append(MenuEntry{MenuEntry::Kind::separator, {}, {}, {}, false});
    // Only the first command decides the heading, so a group must begin with rowAbove or
    // columnLeft to get it.
    if (group.first() == TableCommand::rowAbove || group.first() == TableCommand::columnLeft)
      entries.append(MenuEntry{MenuEntry::Kind::header, {}, {}, QStringLiteral("Insert"), false});
    const bool alignRow = isTableAlignCommand(group.first());
    const TableCommand current = request.alignment == markdown::MarkdownCellAlign::Center ? TableCommand::alignCenter
                                 : request.alignment == markdown::MarkdownCellAlign::End  ? TableCommand::alignEnd
                                                                                          : TableCommand::alignStart;
    for (const TableCommand command : group) {
      const TableCommandInfo &info = tableCommandInfo(command);
      MenuEntry entry;
      entry.kind = MenuEntry::Kind::action;
      entry.key = kTableMenuKeyPrefix + info.name;
      entry.action.id = info.name;
      entry.action.label = info.label;
      entry.action.icon = tableCommandGlyph(command);
      if (!info.hint.isEmpty()) entry.action.hint = info.hint;
      entry.action.destructive = command == TableCommand::deleteRow || command == TableCommand::deleteColumn;
      if (alignRow) entry.action.checked = command == current;
      // Without a predicate every command is enabled; both flags are set so that the entry and its
      // action agree.
      entry.enabled = !request.enabled || request.enabled(command);
      entry.action.enabled = entry.enabled;
      entries.append(entry);
    }
  }
  return entries;
}

QPointer<MenuView> openTableMenu(QWidget *context, const TableMenuRequest &request,
                                 std::function<void(std::optional<TableCommand>)> chosen) {
  ContextMenuConfig config;
  config.globalPosition = request.position.toPoint();
  config.entries = tableMenuEntries(request);
  config.onResult = [chosen = std::move(chosen)](std::optional<QString> id) {
    if (chosen) chosen(id ? commandNamed(*id) : std::nullopt);
  };
  return showContextMenu(context, std::move(config));
}

}  // namespace tuvo
