#pragma once

#include "core/time/instant.h"

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace tuvo {

class InlineSaveStatus;
class SaveStateLabel;

// The note's info row under the title as far as the editor fills it today: the edited day
// and time, the calculation total, the read-only reason, the note's tag row when a tags
// scope lies around the editor and, when a narrow workspace hands it down, the save and
// sync status.
class EditorInfoRow final : public QWidget {
  Q_OBJECT

public:
  static constexpr double kHeight = 17.5;

  explicit EditorInfoRow(QWidget *parent = nullptr);

  void setContent(const QDateTime &editedAt, const QDateTime &now, std::optional<QString> readOnlyReason);
  void setColour(const QColor &muted, const QColor &value = {});
  // The note whose tag row the scope around the editor builds.
  void setNoteId(const QString &noteId);
  // The calculation total, already formatted; its tooltip text is made when first needed.
  void setTotal(std::optional<QString> total, std::function<QString()> tooltip);
  [[nodiscard]] const std::optional<QString> &total() const { return m_total; }
  // "Total" until the builder gives a text.
  [[nodiscard]] QString totalTooltip();
  [[nodiscard]] QString text() const;
  // The save-state chip after the text; none while the workspace keeps the status itself.
  [[nodiscard]] SaveStateLabel *saveChip() const { return m_saveChip; }
  // The chips and "Tag" button after the text; none without a tags scope.
  [[nodiscard]] QWidget *tagRow() const { return m_tagRow; }

protected:
  void paintEvent(QPaintEvent *event) override;
  bool event(QEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

private:
  void bindStatus();
  void syncStatus();
  void bindTags();
  void placeSaveChip();
  // Finding the row's font asks the font database: once per row, not per keystroke.
  [[nodiscard]] const QFont &rowFont();

  QDateTime m_edited;
  QDateTime m_now;
  std::optional<QString> m_readOnly;
  QColor m_colour;
  QColor m_valueColour;
  std::optional<QString> m_total;
  std::function<QString()> m_tooltip;
  std::optional<QString> m_tooltipText;
  QRectF m_totalRect;
  QPointer<InlineSaveStatus> m_status;
  QMetaObject::Connection m_statusConnection;
  QMetaObject::Connection m_indicatorConnection;
  SaveStateLabel *m_saveChip = nullptr;
  QString m_noteId;
  QPointer<QObject> m_tagScope;
  QString m_tagRowNote;
  QPointer<QWidget> m_tagRow;
  // The width the text may take; the rest belongs to the save chip.
  double m_textRoom = -1;
  std::optional<QFont> m_font;
  QString m_measuredText;
  double m_measuredWidth = 0;
  bool m_measured = false;
};

}  // namespace tuvo
