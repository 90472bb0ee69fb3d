#pragma once

// The texts and buttons every sharing dialog is made of.
#include "kit/theme/colour.h"

#include <QFont>
#include <QList>
#include <QRect>
#include <QString>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QPushButton;

namespace tuvo {

[[nodiscard]] QFont shareFont(int px, int weight = 400);
// Gives the view that text and keeps it at `px` when the zoom or the text size changes.
void setShareFont(QWidget &view, int px, int weight = 400);
// Plain text, wrapped, in the colour.
QLabel *shareText(const QString &value, int px, const Colour &colour, QWidget *parent, int weight = 400);
// The text as it fits `lines` lines of `width`, the last cut with an ellipsis when more is left.
[[nodiscard]] QString cutToLines(const QString &text, const QFont &font, int width, int lines);
// A text or filled button with its control key.
QPushButton *shareButton(const QString &key, const QString &label, bool filled, QWidget *parent);
struct IconGlyph;
// A text button showing only the glyph; `label` is its tooltip and what assistive technology says.
QPushButton *glyphButton(const QString &key, const IconGlyph &glyph, const QString &label, QWidget *parent);
// Puts the glyph before the button's label.
void addLeadingGlyph(QPushButton *button, const IconGlyph &glyph);
// Puts the kit's down chevron after the button's label: the button opens a menu.
void addDropChevron(QPushButton *button);
// An invitation's row: from 560 px wide its answers ("Decline", "Accept") stand in `line` after
// its other buttons; narrower, they move under it, to the right. Named `key` + "-row".
class InvitationRowFrame final : public QWidget {
public:
  static constexpr int kSplitWidth = 560;

  InvitationRowFrame(const QString &key, QHBoxLayout *line, QList<QWidget *> answers, QWidget *parent);
  [[nodiscard]] bool answersInRow() const { return m_inRow; }

protected:
  void resizeEvent(QResizeEvent *event) override;

private:
  void place(bool inRow);

  QHBoxLayout *m_line;
  QHBoxLayout *m_under;
  QList<QWidget *> m_answers;
  bool m_placed = false;
  bool m_inRow = true;
};

// Where a sharing panel sits over `window`: centred, at most 480 wide, below the top gap.
[[nodiscard]] QRect sharePanelRect(const QWidget *window);

}  // namespace tuvo
