/*
 * Lays out the start screen as one scrolling column: mascot, invitation, a button for each
 * suggestion and the privacy line, between two equal stretches. Each resize gives the column's
 * body a minimum height close to the viewport's, so the stretches have room to centre the content.
 * The suggestions are read once, in the constructor, so a different set needs a new view.
 */
#include "ai/views/assistant_empty_view.h"

#include "ai/views/mascot_peek.h"
#include "ai/views/styled_label.h"
#include "ai/views/suggestion_button.h"
#include "kit/icon_glyph.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"
#include "kit/views/glyph_icon.h"
#include "kit/theme/views/interface_lengths.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

constexpr QSize kEmptyMascotBox{72, 76};
constexpr int kEmptyLessThanArea = 20;

}  // namespace

AssistantEmptyView::AssistantEmptyView(QStringList suggestions, std::function<void(const QString &)> onSuggestion,
                                       QWidget *parent)
    : QScrollArea(parent) {
  const UiTheme &theme = currentUiTheme(parent);
  QVBoxLayout *column = makeScrollColumn(*this, u"tuvo-ai-empty"_s);
  QWidget *body = widget();
  column->addStretch(1);

  m_mascotBox = new MascotPeek(nullptr, body);
  m_mascotBox->setChild(new MascotImage(loadCaretPeekMascot(), kEmptyMascotBox));
  // The box keeps its size whatever the mascot inside does, so the invitation and buttons below do
  // not move.
  m_mascotBox->setFixedSize(kEmptyMascotBox);
  column->addWidget(m_mascotBox, 0, Qt::AlignHCenter);
  addScaledSpacing(*column, 14);

  QLabel *invitation = styledLabel(u"Ask about anything in your notes"_s, theme.handwrittenStyle(), body);
  invitation->setAlignment(Qt::AlignHCenter);
  column->addWidget(invitation);
  addScaledSpacing(*column, 18);

  for (qsizetype i = 0; i < suggestions.size(); ++i) {
    if (i > 0) column->addSpacing(6);
    const QString text = suggestions[i];
    // The click comes after the constructor's arguments are gone, so each button holds its own
    // copy of the handler and of its question.
    column->addWidget(new SuggestionButton(text, [onSuggestion, text] {
      if (onSuggestion) onSuggestion(text);
    }, body));
  }
  addScaledSpacing(*column, 24);

  auto *privacy = new QHBoxLayout;
  setScaledSpacing(*privacy, 6);
  privacy->addStretch(1);
  privacy->addWidget(new GlyphIcon(iconLock(), 13, theme.textMuted.toQColor(), body));
  privacy->addWidget(styledLabel(u"Hidden notes are never used"_s, makeGeistTextStyle(theme.textMuted, 12, 16), body,
                                 false));
  privacy->addStretch(1);
  column->addLayout(privacy);
  column->addStretch(1);
}

void AssistantEmptyView::setPickerAnchor(QWidget *anchor) { m_mascotBox->setAnchor(anchor); }

// A viewport 400 px high gives the body a minimum of 380, and one under 20 px gives 0, since a
// minimum height cannot be negative. Content that needs more than the minimum makes the body
// taller, and the area scrolls.
void AssistantEmptyView::resizeEvent(QResizeEvent *event) {
  // Centred in the area it has, scrolling only when it does not fit.
  widget()->setMinimumHeight(std::max(0, viewport()->height() - kEmptyLessThanArea));
  QScrollArea::resizeEvent(event);
}

}  // namespace tuvo
