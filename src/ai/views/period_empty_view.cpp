/*
 * Fills a scrolling column once, in the constructor: heading, a sentence on what answers will
 * read, a size note if there is one, then a button for each suggestion. Nothing is updated later,
 * so other inputs need a new view.
 */
#include "ai/views/period_empty_view.h"

#include "ai/answers/answer_card_text.h"
#include "ai/views/styled_label.h"
#include "ai/views/suggestion_button.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"
#include "kit/theme/views/interface_lengths.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tuvo {

PeriodEmptyView::PeriodEmptyView(PeriodEmptyInputs inputs, QWidget *parent) : QScrollArea(parent) {
  const UiTheme &theme = currentUiTheme(parent);
  QVBoxLayout *column = makeScrollColumn(*this, u"tuvo-ai-period-empty"_s);
  QWidget *body = widget();

  QLabel *heading = styledLabel(u"Ask about "_s + inputs.relativeLabel, makeGeistTextStyle(theme.text, 17, 22), body);
  heading->setObjectName(u"tuvo-ai-period-heading"_s);
  column->addWidget(heading);
  addScaledSpacing(*column, 6);

  // The summary gives the fuller source for the sentence; without one the bare period has to do.
  const QString sentence =
      inputs.summary ? periodScopeSentence(*inputs.summary) : periodScopeSentence(inputs.period);
  QLabel *scope = styledLabel(sentence, makeGeistTextStyle(theme.textSecondary, 13, 18), body);
  scope->setObjectName(u"tuvo-ai-period-scope"_s);
  column->addWidget(scope);
  if (inputs.summary) {
    // Having a summary is not enough: periodSizeNote() may return nothing, and then neither label
    // nor spacing is added.
    if (const std::optional<QString> note = periodSizeNote(*inputs.summary)) {
      addScaledSpacing(*column, 6);
      QLabel *size = styledLabel(*note, makeGeistTextStyle(theme.textMuted, 12, 16), body);
      size->setObjectName(u"tuvo-ai-period-size"_s);
      column->addWidget(size);
    }
  }
  addScaledSpacing(*column, 16);
  for (qsizetype i = 0; i < inputs.suggestions.size(); ++i) {
    if (i > 0) column->addSpacing(6);
    const QString text = inputs.suggestions[i];
    // The button outlives the constructor's inputs, so it keeps its own copy of handler and text.
    auto onSuggestion = inputs.onSuggestion;
    column->addWidget(new SuggestionButton(text, [onSuggestion, text] {
      if (onSuggestion) onSuggestion(text);
    }, body));
  }
  // Takes up spare height so the content stays at the top.
  column->addStretch(1);
}

}  // namespace tuvo
