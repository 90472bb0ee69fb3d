#pragma once

#include "core/time/instant.h"
#include "editor/field/footer_row.h"
#include "editor/field/views/fitting_row.h"

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QFontMetricsF>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace tuvo {

class InlineSaveStatus;
class SaveStateLabel;

// The note's quiet status line under the title: the edited day and time, checklist
// progress, the calculation total, who else is typing, the read-only reason, the note's tag
// row when a tags scope lies around the editor and, when a narrow workspace hands it down,
// the save and sync status. Segments that do not fit are dropped from the right.
class EditorInfoRow final : public QWidget {
  Q_OBJECT

public:
  static constexpr double kHeight = 17.5;

  explicit EditorInfoRow(QWidget *parent = nullptr);

  void setContent(const QDateTime &editedAt, const QDateTime &now, std::optional<QString> readOnlyReason);
  void setColour(const QColor &muted, const QColor &value = {});
  // The co-editors' dots are lightened on a dark theme.
  void setDark(bool dark);
  // The day the note is placed on, inside a day scope.
  void setShownDay(std::optional<QDate> day);
  void setProgress(int done, int total);
  void setTotalHighlighted(bool highlighted);
  // People typing in this note now, as the sync service reports them.
  void setCoEditors(QList<FooterCoEditor> people);
  [[nodiscard]] const FooterInputs &inputs() const { return m_in; }
  // The note whose tag row the scope around the editor builds.
  void setNoteId(const QString &noteId);
  // The calculation total, already formatted; its tooltip text is made when first needed.
  void setTotal(std::optional<QString> total, std::function<QString()> tooltip);
  [[nodiscard]] const std::optional<QString> &total() const { return m_in.totalText; }
  // "Total" until the builder gives a text.
  [[nodiscard]] QString totalTooltip();
  // Every segment's text joined by " · ", placed or not.
  [[nodiscard]] QString text() const;
  // The keys of the segments placed by the last layout, the save chip's "note-saved" among them.
  [[nodiscard]] QStringList shownKeys() const;
  // Where the last layout placed a segment; none when it was dropped.
  [[nodiscard]] std::optional<QRectF> segmentRect(const QString &key) const;
  // The total's value as drawn: with a no-break space before its currency code when it fits.
  [[nodiscard]] QString shownTotal() const { return m_shownTotal; }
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
  void changed();
  [[nodiscard]] double segmentWidth(const FooterSegment &segment, const QFontMetricsF &metrics) const;
  // Finding the row's font asks the font database: once per row, not per keystroke.
  [[nodiscard]] const QFont &rowFont();

  struct Placed {
    FooterSegment segment;
    QRectF rect;  // without the separator before it
    bool separator = false;
  };
  FooterInputs m_in;
  QColor m_colour;
  QColor m_valueColour;
  bool m_dark = false;
  QString m_shownTotal;
  QList<Placed> m_placed;
  FittingRowLayout m_fit;
  QString m_announced;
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
  std::optional<QFont> m_font;
};

}  // namespace tuvo
