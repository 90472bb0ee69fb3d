/*
 * Builds a tooltip from a title and a description stacked in a rounded panel, and shows it over a
 * rectangle given in global coordinates. The tooltip's size comes from the panel, whose wrapped
 * text makes the height depend on the width. The free function creates it as a child of the
 * context's window, places it and raises it above its siblings.
 */
#include "kit/views/calc_keyword_tooltip.h"

#include <QLabel>
#include <QVBoxLayout>

#include "kit/views/overlay_layer.h"
#include "kit/views/popover.h"
#include "kit/views/popover_card.h"
#include "kit/theme/font_library.h"
#include "kit/theme/text_style.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"
#include "kit/theme/views/interface_lengths.h"

namespace tuvo {

namespace {

// Word wrap gives the label a height that depends on its width, which the tooltip's size
// calculation counts on. A style without a colour falls back to black.
QLabel *label(const QString &text, const TextStyle &style, QWidget *parent) {
  auto *l = new QLabel(text, parent);
  l->setWordWrap(true);
  l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  l->setFont(FontLibrary::fontFor(style));
  QPalette palette = l->palette();
  palette.setColor(QPalette::WindowText, style.colour.value_or(Colour::black()).toQColor());
  l->setPalette(palette);
  return l;
}

}  // namespace

CalcKeywordTooltip::CalcKeywordTooltip(const QString &title, const QString &description, QWidget *parent)
    : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAccessibleName(title);
  setAccessibleDescription(description);
  const UiTheme &ui = currentUiTheme(this);
  auto *column = new QWidget;
  auto *layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);
  setScaledSpacing(*layout, 2);
  layout->addWidget(label(title, makeTextStyle(ui.tooltipText, std::nullopt, 12, 400), column));
  layout->addWidget(label(description, makeTextStyle(ui.textSecondary, 12 * 1.3, 12, 400), column));
  m_panel = makeRoundedPanel(column, QMargins(12, 8, 12, 8), kMaxWidth, this);
  m_panel->setObjectName(QStringLiteral("calc-keyword-tooltip"));
  m_panel->setAttribute(Qt::WA_TransparentForMouseEvents);
  resize(sizeHint());
  // Qt holds back the resize event of a widget that isn't shown yet, so the panel gets its first
  // size here instead of through resizeEvent().
  m_panel->resize(size());
}

QSize CalcKeywordTooltip::sizeHint() const {
  const QSize hint = m_panel->sizeHint();
  // The limit is scaled with the interface, so at a scale of 1.5 it would be 450 pixels rather
  // than 300.
  const int w = std::min(hint.width(), interfaceScale().lengthPx(kMaxWidth));
  // Narrowing can wrap the text onto more lines, so the height is asked for again at the final
  // width and the larger answer wins.
  return {w, std::max(hint.height(), m_panel->heightForWidth(w))};
}

bool CalcKeywordTooltip::hasHeightForWidth() const { return true; }

int CalcKeywordTooltip::heightForWidth(int width) const { return m_panel->heightForWidth(width); }

void CalcKeywordTooltip::placeAt(const QRectF &globalAnchor) { placeOverAnchor(this, globalAnchor); }

void CalcKeywordTooltip::resizeEvent(QResizeEvent *) { m_panel->resize(size()); }

QPointer<CalcKeywordTooltip> showCalcKeywordTooltip(QWidget *context, const QRectF &globalAnchor,
                                                    const QString &title, const QString &description) {
  QWidget *window = context ? context->window() : nullptr;
  if (!window) return {};
  // The window owns the tooltip; the returned QPointer turns null once the tooltip is destroyed.
  auto *tooltip = new CalcKeywordTooltip(title, description, window);
  tooltip->placeAt(globalAnchor);
  tooltip->show();
  tooltip->raise();
  return tooltip;
}

}  // namespace tuvo
