/*
 * Holds the slash palette's command table, its query matching, its selection and keyboard state,
 * and the placement of its card. show stores a request and registers with the PopupHost; the list
 * is filtered afresh from the request's query and available set when it is needed, so the selected
 * index has meaning only against the current filter. Choosing ends in deliver and dismissing in
 * close, and both go through hide, which withdraws from the host before the caller's callback
 * runs. State changes are announced through notifyChanged.
 */
#include "editor/field/slash_command_menu.h"

#include "editor/field/popup_host.h"

#include <QRegularExpression>

#include <algorithm>

namespace tuvo {

namespace {

// Indexed by the enum's integer value, so the order must match SlashCommandType entry for entry.
// The names serve as stored values, so renaming one makes slashCommandNamed miss what was saved
// before.
const char *const kSlashNames[] = {
    "checklist",    "bulletedList", "image",     "voiceNote", "table",    "divider",  "video",   "file",
    "numberedList", "quote",        "codeBlock", "heading1",  "heading2", "heading3", "formula", "camera",
};

// Row order is display order, and the insert rows must stay last: handleKey treats the visible
// entries after the upper ones as tiles. The last field of each row repeats what
// slashRequiresMarkdown answers, so a change has to be made in both places.
QList<SlashCommand> buildSlashTable() {
  using T = SlashCommandType;
  using G = SlashCommandGroup;
  auto s = [](const char *t) { return QString::fromUtf8(t); };
  // Keywords must be written in lower case: matchesWords lowers the label but takes keywords as
  // they are, and query words arrive lowered.
  auto kw = [](std::initializer_list<const char *> words) {
    QStringList out;
    for (const char *w : words) out.append(QString::fromUtf8(w));
    return out;
  };
  const std::optional<QString> none;
  return {
      {T::checklist, G::write, s("Checklist"), s("Tasks with checkboxes"), 57362, s("[ ]"), false, kw({"todo", "task"}),
       false},
      {T::bulletedList, G::write, s("Bulleted list"), s("Start an unordered list"), 57388, s("-"), false,
       kw({"bullet", "list"}), false},
      {T::numberedList, G::write, s("Numbered list"), s("Start an ordered list"), 57453, s("1."), false, {}, true},
      {T::heading1, G::write, s("Heading 1"), s("A large section heading"), 57558, s("#"), true, kw({"title", "h1"}),
       false},
      {T::heading2, G::write, s("Heading 2"), s("A medium section heading"), 57559, s("##"), true, kw({"h2"}), false},
      {T::heading3, G::write, s("Heading 3"), s("A small section heading"), 57560, s("###"), false, kw({"h3"}), true},
      {T::quote, G::blocks, s("Quote"), s("Set text apart as a quote"), 57454, s(">"), false, kw({"cite"}), true},
      {T::codeBlock, G::blocks, s("Code block"), s("A fenced block of code"), 57456, s("```"), false, {}, true},
      {T::formula, G::blocks, s("Formula"), s("Math set apart on lines of its own"), 57561, s("$$"), false,
       kw({"math", "latex", "equation"}), true},
      {T::table, G::blocks, s("Table"), s("Simple rows and columns"), 57452, s("|"), false, kw({"grid"}), false},
      {T::divider, G::blocks, s("Divider"), s("Separate sections with a line"), 57455, s("---"), false,
       kw({"line", "hr"}), true},
      {T::image, G::insert, s("Photo"), s("Choose a picture"), 57393, none, false, kw({"image", "picture", "img"}),
       false},
      {T::video, G::insert, s("Video"), s("Choose a video"), 57451, none, false, kw({"movie", "clip"}), false},
      {T::voiceNote, G::insert, s("Voice note"), s("Record audio here"), 57405, none, false,
       kw({"mic", "record", "audio"}), false},
      {T::file, G::insert, s("File"), s("Attach any file to open on your other devices"), 57457, none, false,
       kw({"attach", "pdf"}), false},
  };
}

}  // namespace

QString slashCommandName(SlashCommandType type) {
  return QString::fromUtf8(kSlashNames[int(type)]);
}

std::optional<SlashCommandType> slashCommandNamed(QStringView name) {
  for (int i = 0; i < int(std::size(kSlashNames)); ++i)
    if (name == QLatin1StringView(kSlashNames[i])) return SlashCommandType(i);
  return std::nullopt;
}

QString slashGroupLabel(SlashCommandGroup group) {
  switch (group) {
    case SlashCommandGroup::write:
      return QStringLiteral("Write");
    case SlashCommandGroup::blocks:
      return QStringLiteral("Blocks");
    case SlashCommandGroup::insert:
      return QStringLiteral("Insert");
  }
  return {};
}

bool slashRequiresMarkdown(SlashCommandType type) {
  using T = SlashCommandType;
  return type == T::numberedList || type == T::quote || type == T::divider || type == T::codeBlock ||
         type == T::heading3 || type == T::formula;
}

const QList<SlashCommand> &slashCommands() {
  static const QList<SlashCommand> table = buildSlashTable();
  return table;
}

// "  Code  BL " becomes "code", "bl"; a blank query becomes an empty list, which matchesWords
// accepts for every command because all_of over nothing is true.
QStringList slashQueryWords(const QString &query) {
  static const QRegularExpression blanks(QStringLiteral("\\s+"));
  return query.trimmed().toLower().split(blanks, Qt::SkipEmptyParts);
}

bool SlashCommand::matchesWords(const QStringList &words) const {
  QStringList search = label.toLower().split(u' ', Qt::SkipEmptyParts);
  search += keywords;
  // A match has to begin a word, so "list" finds Bulleted list but not Checklist. The order of the
  // query words does not count.
  return std::all_of(words.cbegin(), words.cend(), [&](const QString &w) {
    return std::any_of(search.cbegin(), search.cend(), [&](const QString &s) { return s.startsWith(w); });
  });
}

bool commandMatchesQuery(const QString &query, const QSet<SlashCommandType> &available) {
  const QStringList words = slashQueryWords(query);
  return std::any_of(slashCommands().cbegin(), slashCommands().cend(),
                     [&](const SlashCommand &c) { return available.contains(c.type) && c.matchesWords(words); });
}

// Withdraws from the host, whose pop callback captures this, but calls neither callback of the
// request. The host must outlive a shown menu.
SlashCommandMenu::~SlashCommandMenu() {
  if (m_host) {
    m_host->unregisterPop(this);
    m_host->removeEntry(this);
  }
}

void SlashCommandMenu::show(PopupHost *host, SlashMenuRequest request) {
  if (!host) return;
  const bool wasShown = isShown();
  if (wasShown && host != m_host) {
    m_host->unregisterPop(this);
    m_host->removeEntry(this);
  }
  host->registerPop(this, [this] { close(true); });
  if (!wasShown) {
    m_focusSearchOnShow = request.focusSearch;
    m_searchText.clear();
  }
  // Has to be computed before m_request is overwritten. An update with an unchanged query keeps an
  // open table picker and the selected index, which is then only clamped in case fewer commands
  // are available.
  const bool queryChanged = !wasShown || request.query != m_request.query;
  m_request = std::move(request);
  if (queryChanged) {
    m_tablePickerOpen = false;
    initialSelection();
  }
  clampSelection();
  if (!wasShown || host != m_host) {
    m_host = host;
    host->insertEntry(this);
    if (m_focusSearchOnShow)
      host->afterFrame([this] {
        // hide clears the flag, so a menu closed before the frame came sends nothing.
        if (m_focusSearchOnShow) notifyChanged();
      });
  }
  notifyChanged();
}

QList<SlashCommand> SlashCommandMenu::visibleCommands() const {
  const QStringList words = slashQueryWords(m_request.query);
  QList<SlashCommand> out;
  for (const SlashCommand &c : slashCommands())
    if (m_request.available.contains(c.type) && c.matchesWords(words)) out.append(c);
  return out;
}

QList<SlashCommand> SlashCommandMenu::upperEntries() const {
  QList<SlashCommand> out = visibleCommands();
  out.removeIf([](const SlashCommand &c) { return c.group == SlashCommandGroup::insert; });
  return out;
}

void SlashCommandMenu::initialSelection() {
  const QList<SlashCommand> visible = visibleCommands();
  const QString q = m_request.query.trimmed().toLower();
  m_selected = 0;
  for (int i = 0; i < visible.size(); ++i) {
    const bool hit = q.isEmpty() ? (m_request.lastUsed && visible[i].type == *m_request.lastUsed)
                                 : visible[i].label.toLower().startsWith(q);
    if (hit) {
      m_selected = i;
      return;
    }
  }
}

void SlashCommandMenu::clampSelection() {
  const int n = int(visibleCommands().size());
  m_selected = n == 0 ? 0 : std::clamp(m_selected, 0, n - 1);
}

void SlashCommandMenu::choose(int index) {
  const QList<SlashCommand> visible = visibleCommands();
  if (index < 0 || index >= visible.size()) return;
  m_selected = index;
  // A table needs a size first: the menu stays shown with the picker at 2 by 2, and delivery waits
  // for confirmTableSize.
  if (visible[index].type == SlashCommandType::table) {
    m_tablePickerOpen = true;
    m_rows = 2;
    m_columns = 2;
    notifyChanged();
    return;
  }
  deliver({visible[index].type, std::nullopt, std::nullopt});
}

void SlashCommandMenu::select(int index) {
  const int n = int(visibleCommands().size());
  if (n == 0) return;
  index = std::clamp(index, 0, n - 1);
  if (index == m_selected) return;
  m_selected = index;
  notifyChanged();
}

void SlashCommandMenu::setTableSize(int rows, int columns) {
  // The arrow keys may ask for one step past the limit and rely on this clamp: 6 + 1 stays 6.
  m_rows = std::clamp(rows, 1, 6);
  m_columns = std::clamp(columns, 1, 6);
  notifyChanged();
}

void SlashCommandMenu::confirmTableSize() {
  deliver({SlashCommandType::table, m_rows, m_columns});
}

void SlashCommandMenu::closeTablePicker() {
  if (!m_tablePickerOpen) return;
  m_tablePickerOpen = false;
  notifyChanged();
}

void SlashCommandMenu::setQuery(const QString &text) {
  m_searchText = text;
  if (!isShown() || text == m_request.query) return;
  m_request.query = text;
  m_tablePickerOpen = false;
  initialSelection();
  clampSelection();
  notifyChanged();
}

void SlashCommandMenu::deliver(const SlashCommandChoice &choice) {
  // Copied first because hide drops it, and called last so that the callback finds the menu closed
  // and may show it again. onClose is not called for a choice.
  const std::function<void(const SlashCommandChoice &)> onSelect = m_request.onSelect;
  hide();
  if (onSelect) onSelect(choice);
}

void SlashCommandMenu::close(bool dismissed) {
  const std::function<void(bool)> onClose = m_request.onClose;
  hide();
  if (onClose) onClose(dismissed);
}

void SlashCommandMenu::hide() {
  if (m_host) {
    m_host->unregisterPop(this);
    m_host->removeEntry(this);
  }
  m_host = nullptr;
  m_focusSearchOnShow = false;
  m_tablePickerOpen = false;
  m_selected = 0;
  // Cleared so that a second close finds no callback to run; the query and the available set stay
  // until the next show replaces them.
  m_request.onClose = nullptr;
  m_request.onSelect = nullptr;
  notifyChanged();
}

bool SlashCommandMenu::handleKey(SlashKey key, KeyPhase phase) {
  if (phase == KeyPhase::up || !isShown()) return false;
  if (key == SlashKey::escape) {
    if (m_tablePickerOpen)
      closeTablePicker();
    else
      close(true);
    return true;
  }
  if (m_tablePickerOpen) {
    switch (key) {
      case SlashKey::up:
        setTableSize(m_rows - 1, m_columns);
        return true;
      case SlashKey::down:
        setTableSize(m_rows + 1, m_columns);
        return true;
      case SlashKey::left:
        setTableSize(m_rows, m_columns - 1);
        return true;
      case SlashKey::right:
        setTableSize(m_rows, m_columns + 1);
        return true;
      case SlashKey::enter:
        confirmTableSize();
        return true;
      default:
        return false;
    }
  }
  const int n = int(visibleCommands().size());
  const int upper = int(upperEntries().size());
  const int tiles = n - upper;
  // With everything available n is 15, upper 11 and tiles 4: entries 0 to 10 form the vertical
  // list, 11 to 14 the tiles. An empty list also counts as on a tile, so tiles must be checked
  // before the modulo below.
  const bool onTile = m_selected >= upper;
  switch (key) {
    case SlashKey::down:
      if (n == 0) return false;
      if (onTile || (tiles == 0 && m_selected == upper - 1))
        select(0);
      else
        select(m_selected + 1);
      return true;
    case SlashKey::up:
      if (n == 0) return false;
      // Up from 0 wraps to the first tile, 11, or to the last entry when there are no tiles; from
      // any tile it returns to 10, the end of the list.
      if (!onTile)
        select(m_selected > 0 ? m_selected - 1 : (tiles > 0 ? upper : n - 1));
      else if (upper > 0)
        select(upper - 1);
      return true;
    case SlashKey::left:
    case SlashKey::right:
      if (!onTile || tiles == 0) return false;
      // Adding tiles - 1 steps left without a negative remainder: from 11, (0 + 3) % 4 = 3 gives
      // 14; right from 14, (3 + 1) % 4 = 0 gives 11.
      select(upper + ((m_selected - upper + (key == SlashKey::right ? 1 : tiles - 1)) % tiles));
      return true;
    case SlashKey::enter:
      if (n == 0) return false;
      choose(m_selected);
      return true;
    default:
      return false;
  }
}

// Prefers the place below the anchor and goes above when the card would pass the floor. Window 400
// by 800, no insets, anchor from y 600 to 620, menu height 400: below, it would reach 627 + 400 =
// 1027, past the floor at 792, so top becomes 600 - 7 - 400 = 193 and the card ends 7 above the
// anchor.
SlashMenuPlacement slashMenuLayout(QSizeF available, QRectF anchor, double topInset, double bottomInset,
                                   double menuWidth, double menuHeight) {
  SlashMenuPlacement p;
  p.maxWidth = std::min(348.0, std::max(0.0, available.width() - 16));
  // No taller than the room on the roomier side of the line: a card that fits neither side would
  // cover the line and the query typed there. Only a window too short for that lets it cover.
  const double roomBelow = available.height() - bottomInset - 8 - (anchor.bottom() + 7);
  const double roomAbove = anchor.top() - 7 - (topInset + 8);
  constexpr double kLeastRoom = 120;
  p.maxHeight = std::min({540.0, std::max(0.0, available.height() - topInset - bottomInset - 16),
                          std::max({roomBelow, roomAbove, kLeastRoom})});
  const double width = std::clamp(menuWidth, 0.0, p.maxWidth);
  const double height = std::clamp(menuHeight, 0.0, p.maxHeight);
  const double maxLeft = available.width() - width - 8;
  // std::clamp needs low <= high, so a window too narrow for both 8 px margins keeps just the left
  // one. The top is guarded the same way below.
  p.left = maxLeft <= 8 ? 8 : std::clamp(anchor.left(), 8.0, maxLeft);
  p.top = anchor.bottom() + 7;
  const double floor = available.height() - bottomInset - 8;
  if (p.top + height > floor) {
    const double maxTop = floor - height;
    const double minTop = topInset + 8;
    p.top = maxTop <= minTop ? minTop : std::clamp(anchor.top() - 7 - height, minTop, maxTop);
  }
  return p;
}

}  // namespace tuvo
