#pragma once

#include "core/observable.h"
#include "model/records/folder_refusal.h"
#include "model/records/folder_tree.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

namespace tuvo {

class FolderStore;

// A place notes or a folder can go: a folder, or none for "My notes".
using FolderPlace = std::optional<QString>;

struct FolderPickerInputs {
  FolderStore *folderStore = nullptr;
  // Where the notes (or the moved folder) are now; none stands for "My notes".
  QList<FolderPlace> currentFolderIds;
  // Set only while a folder is moved: it and everything inside it cannot be chosen.
  std::optional<QString> movingFolderId;
  // Asked before a choice is reported; a refusal keeps the picker open and shows.
  std::function<std::optional<FolderRefusal>(const FolderPlace &)> canPick;
  std::function<void(const FolderPlace &)> onPicked;
  std::function<void()> onClose;
};

struct FolderPickerRow {
  enum class Kind : quint8 { myNotes, folder, newFolder };
  Kind kind = Kind::folder;
  std::optional<FolderNode> node;
  bool enabled = true;
  bool ticked = false;
  QString label;
  QString path;  // the parents, outermost first, while searching; empty otherwise
  double indent = 8;
  QString key;
};

// The searchable folder list behind "Move to folder…" and a folder's "Move to…": entries
// follow the store's tree, the highlight skips what cannot be chosen, and a free top-level
// name can be created on the spot. The view only draws and forwards keys.
class FolderPickerController final : public Observable {
  Q_OBJECT

public:
  static constexpr int kMaxSearchLength = 64;
  static constexpr int kRowHeight = 30;
  static constexpr int kVisibleRows = 9;

  explicit FolderPickerController(FolderPickerInputs inputs, QObject *parent = nullptr);

  [[nodiscard]] const QString &searchText() const { return m_search; }
  [[nodiscard]] bool searching() const { return !m_search.trimmed().isEmpty(); }
  [[nodiscard]] const QList<FolderPickerRow> &rows() const { return m_rows; }
  [[nodiscard]] qsizetype entryCount() const { return m_entries; }
  [[nodiscard]] bool offersNewFolder() const { return m_rows.size() > m_entries; }
  // The highlighted row, -1 when there is none to highlight.
  [[nodiscard]] int activeIndex() const;
  [[nodiscard]] const std::optional<FolderRefusal> &problem() const { return m_problem; }
  [[nodiscard]] std::optional<QString> problemText() const;
  [[nodiscard]] bool movingFolder() const { return m_in.movingFolderId.has_value(); }

  // Typing: the text is cut to 64 characters, the highlight goes to the top, the problem away.
  void setSearchText(const QString &text);
  // Arrows: steps with wrap-around over the enabled rows; nothing moves when none is enabled.
  void moveActive(int step);
  // The pointer over a row: only an enabled row takes the highlight.
  void hoverRow(int index);
  void choose(int index);
  void pressEnter();
  void escape();

private:
  void rebuild();
  void pick(const FolderPlace &place);

  FolderPickerInputs m_in;
  QPointer<FolderStore> m_store;
  QString m_search;
  int m_active = 0;
  std::optional<FolderRefusal> m_problem;
  QList<FolderPickerRow> m_rows;
  qsizetype m_entries = 0;
};

// Where the list scrolls so that row `index` is in view: rows above jump to the top edge,
// rows below to the bottom edge, rows in view leave the offset alone.
[[nodiscard]] int folderPickerScrollFor(int index, int scrollOffset, int viewportHeight);

}  // namespace tuvo
