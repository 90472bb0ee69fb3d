#pragma once

#include "model/records/tag_filter_entries.h"

#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace tuvo {

class TagStore;

// The small inline editor of a tag's name: Enter submits, Escape or a press outside cancels,
// a refused name stays with "Choose another name" until the next edit.
class TagNameField final : public QWidget {
  Q_OBJECT

public:
  static constexpr int kMaxLength = 32;

  TagNameField(const QString &initialName, std::function<bool(const QString &)> onSubmit,
               std::function<void()> onCancel, QWidget *parent = nullptr);
  ~TagNameField() override;

  [[nodiscard]] QLineEdit *field() const { return m_field; }
  [[nodiscard]] bool refused() const { return m_refused; }
  [[nodiscard]] QLabel *refusal() const { return m_refusal; }

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void showEvent(QShowEvent *event) override;

private:
  void submit();
  void cancel();
  void setRefused(bool refused);
  void scrollIntoView();

  QLineEdit *m_field;
  QLabel *m_refusal;
  std::function<bool(const QString &)> m_onSubmit;
  std::function<void()> m_onCancel;
  bool m_refused = false;
  bool m_done = false;
};

// "Your tags": every tag with its colour, name and note count in the one order of tags, which
// the rows' handles change by dragging; a new tag and renaming in place.
class TagSettings final : public QWidget {
  Q_OBJECT

public:
  // The tag's actions menu at a point, with the action that puts the tag under rename.
  using ShowActions = std::function<void(QWidget *context, const TagFilterEntry &entry,
                                         std::function<void()> rename, QPoint at, TagStore &store)>;

  TagSettings(TagStore &store, std::function<QList<TagFilterEntry>()> entries, ShowActions showActions = {},
              QWidget *parent = nullptr);

  [[nodiscard]] QStringList shownIds() const;
  [[nodiscard]] QWidget *row(const QString &tagId) const;
  [[nodiscard]] TagNameField *newTagField() const { return m_newField.data(); }
  [[nodiscard]] TagNameField *renameField() const { return m_renameField.data(); }
  [[nodiscard]] QWidget *divider() const { return m_divider; }
  [[nodiscard]] QString renamingId() const { return m_renamingId; }

  void openNewTag();
  void startRename(const QString &tagId);
  // A row dragged from one place among the shown rows to another.
  void moveRow(int from, int to);

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void rebuild();
  [[nodiscard]] QWidget *makeRow(const TagFilterEntry &entry);
  [[nodiscard]] int dropIndexAt(int y) const;

  TagStore &m_store;
  std::function<QList<TagFilterEntry>()> m_entries;
  ShowActions m_showActions;
  QWidget *m_divider = nullptr;
  QWidget *m_rowsBox = nullptr;
  QVBoxLayout *m_rows = nullptr;
  QList<TagFilterEntry> m_shown;
  QList<QWidget *> m_rowWidgets;
  bool m_newOpen = false;
  QString m_renamingId;
  QPointer<TagNameField> m_newField;
  QPointer<TagNameField> m_renameField;
  int m_dragFrom = -1;
  bool m_rebuildPending = false;
};

}  // namespace tuvo
