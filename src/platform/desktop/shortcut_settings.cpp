/*
 * Decides which key combination belongs to each action, laying stored bindings over a table of
 * defaults. The constructor fills in the defaults; load() then replaces them with what the store
 * holds, moves old defaults to the current ones and unbinds newly added actions whose default is
 * taken. setBinding() and unbind() change the map and call save(), which writes all of it and
 * notifies listeners. An action with no entry in m_bindings is unbound.
 */
#include "platform/desktop/shortcut_settings.h"

#include "store/json_file_store.h"

namespace tuvo {
namespace {

using G = ShortcutGroup;
// Must equal kNamedPlane in key_combo.cpp, or the named keys below would not be found in its
// table.
constexpr qint64 kNamed = 0x100000000LL;
// Bits to be joined with |: C | S is 5 and stands for Control plus Shift.
enum Mods : unsigned { C = 1, A = 2, S = 4 };

// The row's position ties it to its action: shortcutRow() indexes by the action's number, so a row
// inserted or moved alone gives the actions after it the wrong name, group and default.
struct ShortcutRow {
  const char16_t *name;
  ShortcutGroup group;
  qint64 key;
  unsigned mods;
};

// Value names, groups and default bindings in enumeration order.
constexpr ShortcutRow kShortcutRows[kShortcutActionCount] = {
    {u"openApp", G::fromAnywhere, 'l', A | S},
    {u"newNoteAnywhere", G::fromAnywhere, 'n', A | S},
    {u"openMenuBarPanel", G::fromAnywhere, ' ', A | S},
    {u"newNote", G::notesAndSearch, 'n', C},
    {u"findNotes", G::notesAndSearch, 'f', C | S},
    {u"findInNote", G::notesAndSearch, 'f', C},
    {u"newTask", G::notesAndSearch, 'n', C | S},
    {u"newDrawing", G::notesAndSearch, 'd', C | S},
    {u"showNotes", G::window, '1', A},
    {u"showTasks", G::window, '2', A},
    {u"showDrawings", G::window, '3', A},
    {u"showShared", G::window, '4', A},
    {u"showArchive", G::window, '5', A},
    {u"goBack", G::tabsAndPanes, kNamed + 0x302, A},
    {u"goForward", G::tabsAndPanes, kNamed + 0x303, A},
    {u"newNoteInNewTab", G::tabsAndPanes, 't', C},
    {u"nextTab", G::tabsAndPanes, kNamed + 0x09, C},
    {u"previousTab", G::tabsAndPanes, kNamed + 0x09, C | S},
    {u"closeTab", G::tabsAndPanes, 'w', C},
    {u"reopenTab", G::tabsAndPanes, 't', C | S},
    {u"splitEditor", G::tabsAndPanes, '\\', C},
    {u"focusFirstPane", G::tabsAndPanes, '1', C},
    {u"focusSecondPane", G::tabsAndPanes, '2', C},
    {u"focusThirdPane", G::tabsAndPanes, '3', C},
    {u"toggleSidebar", G::window, 's', C},
    {u"toggleHiddenFolder", G::window, 'h', C},
    {u"toggleResults", G::window, 'r', C},
    {u"toggleAlwaysOnTop", G::window, 't', A | S},
    {u"toggleTuvoAi", G::notesAndSearch, 'j', C},
    {u"deleteNote", G::notesAndSearch, kNamed + 0x7F, S},
    {u"openSettings", G::window, ',', C},
    {u"zoomIn", G::window, '=', C},
    {u"zoomOut", G::window, '-', C},
    {u"resetZoom", G::window, '0', C},
    {u"openCamera", G::writing, 'p', C | S},
    {u"insertImage", G::writing, 'i', C | S},
    {u"insertVideo", G::writing, 'm', C | S},
    {u"insertFile", G::writing, 'a', C | S},
    {u"cycleTextStyle", G::formatting, 'h', C | S},
    {u"formatBold", G::formatting, 'b', C},
    {u"formatItalic", G::formatting, 'i', C},
    {u"formatStrikethrough", G::formatting, 'x', C | S},
    {u"formatCode", G::formatting, 'e', C},
    {u"formatLink", G::formatting, 'k', C},
    {u"formatBullets", G::formatting, 'b', C | S},
    {u"formatChecklist", G::formatting, 'c', C | S},
    {u"recordVoiceNote", G::writing, 'r', C | S},
    {u"pasteAsPlainText", G::writing, 'v', C | S},
};

// The physical id is looked up because KeyCombo equality compares it too. A key the table lacks
// would get 0, which fromJson() refuses. Meta is never set here.
KeyCombo shortcutCombo(qint64 key, unsigned mods) {
  const KeyInfo *info = keyByLogicalId(key);
  return KeyCombo{key, info ? info->physicalId : 0, false, (mods & C) != 0, (mods & A) != 0, (mods & S) != 0};
}

const ShortcutRow &shortcutRow(ShortcutAction action) { return kShortcutRows[static_cast<int>(action)]; }

// Keys a binding was stored under before the tab actions were renamed.
QString olderShortcutKey(ShortcutAction action) {
  // load() asks for these only when the current name is not in the file; an empty result means
  // there is no older name.
  switch (action) {
  case ShortcutAction::closeTab: return QStringLiteral("closePane");
  case ShortcutAction::nextTab: return QStringLiteral("nextNote");
  case ShortcutAction::previousTab: return QStringLiteral("previousNote");
  default: return {};
  }
}

const QString kShortcutsKey = QStringLiteral("shortcuts.v1");

}  // namespace

QString shortcutActionName(ShortcutAction action) { return QString::fromUtf16(shortcutRow(action).name); }

std::optional<ShortcutAction> shortcutActionNamed(QStringView name) {
  for (int i = 0; i < kShortcutActionCount; ++i) {
    // An exact comparison, case included; the row number found is the action's value.
    if (name == QStringView(kShortcutRows[i].name)) return static_cast<ShortcutAction>(i);
  }
  return std::nullopt;
}

ShortcutGroup shortcutGroupOf(ShortcutAction action) { return shortcutRow(action).group; }

const std::array<ShortcutAction, kShortcutActionCount> &allShortcutActions() {
  static const auto all = [] {
    std::array<ShortcutAction, kShortcutActionCount> out{};
    // Relies on the enumeration counting up from 0 without gaps.
    for (int i = 0; i < kShortcutActionCount; ++i) out[i] = static_cast<ShortcutAction>(i);
    return out;
  }();
  return all;
}

ShortcutSettings::ShortcutSettings(JsonFileStore &store, QObject *parent) : Observable(parent), m_store(store) {
  // Lets bindings be read before load() has run.
  for (ShortcutAction action : allShortcutActions()) m_bindings.emplace(action, defaultFor(action));
}

KeyCombo ShortcutSettings::defaultFor(ShortcutAction action) {
  const ShortcutRow &row = shortcutRow(action);
  return shortcutCombo(row.key, row.mods);
}

QList<KeyCombo> ShortcutSettings::legacyDefaults(ShortcutAction action) {
  using SA = ShortcutAction;
  // Combinations load() takes for a former default and moves to the current one, unless the action
  // is marked as repicked. Several now belong to another action: Ctrl+F, listed for findNotes, is
  // the default of findInNote.
  switch (action) {
  case SA::openApp: return {shortcutCombo(' ', C | S), shortcutCombo('x', C | S), shortcutCombo('x', A | S)};
  case SA::newNoteAnywhere: return {shortcutCombo('n', C | S)};
  case SA::deleteNote: return {shortcutCombo(kNamed + 0x7F, C | S)};
  case SA::findNotes: return {shortcutCombo('f', C), shortcutCombo('k', C)};
  case SA::toggleAlwaysOnTop: return {shortcutCombo('t', C | S)};
  case SA::cycleTextStyle: return {shortcutCombo('t', C)};
  case SA::toggleSidebar: return {shortcutCombo('\\', C)};
  default: return {};
  }
}

std::optional<KeyCombo> ShortcutSettings::bindingFor(ShortcutAction action) const {
  const auto it = m_bindings.find(action);
  if (it == m_bindings.end()) return std::nullopt;
  return it->second;
}

std::optional<ShortcutAction> ShortcutSettings::conflictWith(ShortcutAction action, const KeyCombo &combo) const {
  // The map is walked in enumeration order, so the earliest action is reported when several hold
  // the combination.
  for (const auto &[other, bound] : m_bindings) {
    if (other != action && bound == combo) return other;
  }
  return std::nullopt;
}

// Does not ask conflictWith(), so two actions can end up with the same combination.
void ShortcutSettings::setBinding(ShortcutAction action, const KeyCombo &combo) {
  if (bindingFor(action) == combo) return;
  m_bindings[action] = combo;
  m_repicked.removeAll(action);
  // Marks a legacy default picked on purpose; without the mark the next load() would move openApp
  // from Ctrl+Shift+X to Alt+Shift+L. Removing the old mark first clears it on a different choice
  // and keeps the list free of repeats.
  if (legacyDefaults(action).contains(combo)) m_repicked.append(action);
  save();
}

void ShortcutSettings::unbind(ShortcutAction action) {
  // An action that is already unbound causes no write and no notification.
  if (m_bindings.erase(action) > 0) save();
}

int ShortcutSettings::customisedCount() const {
  int count = 0;
  for (ShortcutAction action : allShortcutActions()) {
    // An unbound action counts too, since an empty optional differs from any default.
    if (bindingFor(action) != defaultFor(action)) ++count;
  }
  return count;
}

void ShortcutSettings::load() {
  const json::Value stored = m_store.get(kShortcutsKey);
  const bool present = stored.isObject();
  const json::Object raw = present ? stored.toObject() : json::Object();
  const auto storedValue = [&raw](ShortcutAction action) -> std::optional<json::Value> {
    const QString name = shortcutActionName(action);
    // The current name wins when the file has both names.
    if (raw.contains(name)) return raw.value(name);
    const QString older = olderShortcutKey(action);
    if (!older.isEmpty() && raw.contains(older)) return raw.value(older);
    return std::nullopt;
  };

  m_bindings.clear();
  for (ShortcutAction action : allShortcutActions()) {
    const std::optional<json::Value> value = storedValue(action);
    // Leaving the action out of the map is what makes it unbound; going on would give it its
    // default back.
    if (value && value->stringView() == u"unbound") continue;
    // A value that fromJson() refuses gives the default, just as a missing one does.
    m_bindings.emplace(action, (value ? KeyCombo::fromJson(*value) : std::nullopt).value_or(defaultFor(action)));
  }
  m_repicked.clear();
  for (const json::Value &name : raw.value(u"repicked").toArray()) {
    const auto action = shortcutActionNamed(name.stringView());
    // Names of no known action and repeated names are dropped.
    if (action && !m_repicked.contains(*action)) m_repicked.append(*action);
  }

  bool changed = false;
  // Moves legacy defaults to the current ones, unless another action already holds the new
  // combination. This must run before the next pass: once openApp has left Ctrl+Shift+X, a
  // formatStrikethrough that is not in the file can keep it as its default.
  for (ShortcutAction action : allShortcutActions()) {
    const auto bound = bindingFor(action);
    if (!bound || m_repicked.contains(action) || !legacyDefaults(action).contains(*bound)) continue;
    const KeyCombo current = defaultFor(action);
    if (*bound == current || conflictWith(action, current)) continue;
    m_bindings[action] = current;
    changed = true;
  }
  // An action added after the file was written never takes a combination the person gave
  // to another action.
  if (present) {
    for (ShortcutAction action : allShortcutActions()) {
      const auto bound = bindingFor(action);
      // Only actions absent from the file give way; stored ones stay even if they clash. With
      // closeTab stored as Alt+Left and no entry for goBack, goBack loses its binding.
      if (!bound || storedValue(action) || !conflictWith(action, *bound)) continue;
      m_bindings.erase(action);
      changed = true;
    }
  }
  // save() notifies by itself, so listeners hear of a load once either way.
  if (changed) {
    save();
  } else {
    notifyChanged();
  }
}

void ShortcutSettings::save() {
  json::Object out;
  for (ShortcutAction action : allShortcutActions()) {
    const auto bound = bindingFor(action);
    // Unbound is written out because load() gives an action missing from the file its default.
    out.insert(shortcutActionName(action), bound ? json::Value(bound->toJson()) : json::Value(u"unbound"));
  }
  json::Array repicked;
  for (ShortcutAction action : m_repicked) repicked.append(shortcutActionName(action));
  out.insert(QStringLiteral("repicked"), repicked);
  // The new object replaces the stored one whole, so older names such as closePane vanish with the
  // first save.
  m_store.putNow(kShortcutsKey, out);
  notifyChanged();
}

QString ShortcutSettings::labelFor(QStringView actionName) const {
  const auto action = shortcutActionNamed(actionName);
  const auto bound = action ? bindingFor(*action) : std::nullopt;
  return bound ? bound->label() : QString();
}

}  // namespace tuvo
