#pragma once

#include <QWidget>
#include <functional>

#include "kit/tag_filter_menu_model.h"

class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace tuvo {

// The popover panel in which the person picks the tags that filter the notes list. It owns
// no filter: each choice hands a changed copy to the callback, and the owner sets it back.
class TagFilterMenuView final : public QWidget {
  Q_OBJECT

public:
  static constexpr int kWidth = 220;
  static constexpr int kListMaxHeight = 240;

  using OnChange = std::function<void(const TagFilterSelection &)>;
  // The three-dot button of a hovered tag row, with the point where it was pressed.
  using OnMore = std::function<void(const TagFilterMenuEntry &entry, QPoint globalPosition)>;
  // Builds the field that renames a tag in place; `done` ends the rename.
  using RenameField = std::function<QWidget *(const TagFilterMenuEntry &entry, std::function<void()> done)>;

  TagFilterMenuView(OnChange onChange, QWidget *heading = nullptr, QWidget *parent = nullptr);

  void setEntries(QList<TagFilterMenuEntry> entries, int untaggedCount);
  void setFilter(const TagFilterSelection &filter);
  [[nodiscard]] const TagFilterSelection &filter() const { return m_filter; }
  [[nodiscard]] QString searchText() const;
  // The tag whose name is edited in place by its row; empty for none.
  void setRenaming(const QString &tagId, bool renaming);
  // Without them rows offer no actions and no renaming.
  void setTagActions(OnMore onMore, RenameField renameField);
  [[nodiscard]] const QString &renamingTagId() const { return m_renaming; }
  [[nodiscard]] QSize sizeHint() const override;

private:
  void rebuild();
  void change(const TagFilterSelection &filter);

  OnChange m_onChange;
  OnMore m_onMore;
  RenameField m_renameField;
  QWidget *m_heading;
  QList<TagFilterMenuEntry> m_entries;
  int m_untaggedCount = 0;
  TagFilterSelection m_filter;
  QString m_renaming;
  QVBoxLayout *m_layout;
  QLineEdit *m_search = nullptr;
  QWidget *m_body = nullptr;
};

}  // namespace tuvo
