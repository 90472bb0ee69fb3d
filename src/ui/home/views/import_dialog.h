#pragma once

#include "ui/home/import_choice.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tuvo {

class PopoverRoute;

struct ChoiceCardStyle {
  int padding = 12;
  int radioSize = 16;
  int radioDot = 8;
  int gap = 10;
  int radius = 10;
  double border = 1;
  double selectedBorder = 2;
  int titleSize = 13;
  int descriptionSize = 12;
};

// One option of a choice: a bordered card with a radio glyph, a title and a description.
// Announced as a button with its selected state.
class ChoiceCard final : public QAbstractButton {
  Q_OBJECT

public:
  ChoiceCard(const QString &title, const QString &description, QWidget *parent = nullptr, ChoiceCardStyle style = {});

  [[nodiscard]] QString description() const { return m_description; }
  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override;

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  [[nodiscard]] int textWidth(int width) const;

  QString m_description;
  ChoiceCardStyle m_style;
};

struct ImportDialogStyle {
  int maxWidth = 400;
  int titleSize = 16;
  int textSize = 13;
  int warningSize = 12;
  int gap = 10;
};

// Before an archive's notes are written: the export, the two modes while the device has
// notes, the plan's summary and the reader's warnings. It never writes; it answers with the
// plan to apply, or nothing.
class ImportDialog final : public QWidget {
  Q_OBJECT

public:
  ImportDialog(const HomeImportSource &source, QWidget *parent = nullptr, ImportDialogStyle style = {});

  [[nodiscard]] ImportMode mode() const { return m_mode; }
  [[nodiscard]] const HomeImportPlan &plan() const { return m_plan; }
  void setMode(ImportMode mode);

signals:
  // Confirmed with the plan shown, or cancelled.
  void answered(bool confirmed);

private:
  void rebuild();

  const HomeImportSource &m_source;
  ImportDialogStyle m_style;
  ImportMode m_mode = ImportMode::restore;
  HomeImportPlan m_plan;
  QPointer<ChoiceCard> m_restore;
  QPointer<ChoiceCard> m_copies;
  QWidget *m_lines = nullptr;
  QVBoxLayout *m_linesLayout = nullptr;
  QPushButton *m_confirm = nullptr;
};

// Shows the dialog over the window; `done` runs once, with the plan or nothing. The source
// must outlive the dialog.
QPointer<PopoverRoute> showImportDialog(QWidget *context, const HomeImportSource &source,
                                        std::function<void(std::optional<HomeImportPlan>)> done);

// Importing an export from the settings page: pick and read it ("Opening export…"), show
// the dialog, and write the chosen plan ("Importing notes…", then how many were written).
// Nothing more happens once `context` is gone. The importer outlives the window.
void importNotes(QWidget *context, HomeImporter &importer);

}  // namespace tuvo
