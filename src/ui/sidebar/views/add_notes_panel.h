#pragma once

#include "model/records/folder_tree.h"
#include "ui/sidebar/add_notes_panel.h"
#include "ui/sidebar/sidebar_model.h"

#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace tuvo {

struct AddNotesSheetInputs {
  FolderNode folder;
  QList<Note> candidates;  // the loose notes, in the order shown
  std::function<QString(const Note &)> noteDateLabel;
  std::function<void(const QStringList &noteIds)> onAdd;
  std::function<void()> onClose;
  // Carries out a drag of notes from a row; none: rows are not dragged.
  std::function<void(const SidebarDragData &data, QWidget *source)> dragNotes;
  double textScale = 1;
};

// The Add notes panel of a folder page: the loose notes searched and picked, then added to
// the folder at once. The picks and the search survive new inputs while the panel lives.
class AddNotesToFolderSheet final : public QWidget {
  Q_OBJECT

public:
  explicit AddNotesToFolderSheet(AddNotesSheetInputs inputs, QWidget *parent = nullptr);

  void setInputs(AddNotesSheetInputs inputs);
  [[nodiscard]] const AddNotesPicks &picks() const { return m_picks; }
  [[nodiscard]] QLineEdit *field() const { return m_field; }
  [[nodiscard]] QPushButton *addButton() const { return m_add; }

protected:
  void resizeEvent(QResizeEvent *event) override;

private:
  void rebuild();
  void elideTitle();
  void appendRows(qsizetype upTo);
  void add();

  AddNotesSheetInputs m_in;
  AddNotesPicks m_picks;
  QVBoxLayout *m_layout;
  QLabel *m_title;
  QWidget *m_allFiled;
  QWidget *m_search;
  QLineEdit *m_field;
  QWidget *m_clear;
  QWidget *m_countRow;
  QLabel *m_count;
  QPushButton *m_selectAll;
  QScrollArea *m_list;
  QWidget *m_noMatch = nullptr;
  QPushButton *m_add;
  QWidget *m_footer;
  QList<Note> m_matches;  // the rows shown, of which the first m_built are made
  qsizetype m_built = 0;
  QPointer<QVBoxLayout> m_rowsColumn;
};

}  // namespace tuvo
