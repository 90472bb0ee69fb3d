/*
 * Decides what stands at the end of a search box and builds the widget for it. searchSuffixFor
 * makes the choice from text, callback, hover and room without creating anything, and
 * searchFieldSuffix builds what it returns, so the two agree for equal input. No state is kept
 * between calls: a widget built earlier does not follow later changes of the box.
 */
#include "kit/views/search_field_suffix.h"

#include "kit/icon_set.h"
#include "kit/views/app_icon_button.h"
#include "kit/views/key_cap_label.h"
#include "kit/views/palette_text.h"
#include "kit/theme/text_style.h"
#include "kit/theme/ui_theme.h"

#include <QLabel>

namespace tuvo {

namespace {

constexpr int kClearGlyph = 14;

QString compactLabel(const QString &label) {
  QString compact = label;
  return compact.replace(QStringLiteral(" + "), QStringLiteral("+"));
}

}  // namespace

double searchHintWidth(const QString &compact) {
  // The colour has no effect on the width, so any would do here.
  return textWidth(compact, fontOf(shortcutHintStyle(Colour::black(), true)));
}

SearchSuffix searchSuffixFor(const SearchBoxState &box, double maxWidth) {
  // Text without a callback falls through and is treated like an empty box, which may still show
  // the hint.
  if (!box.text.isEmpty() && box.onClear) return {SearchSuffixKind::clear, {}};
  if (box.shortcutLabel.isEmpty() || !box.hovered) return {};
  const QString compact = compactLabel(box.shortcutLabel);
  // Exactly twice the width is enough: for a hint of 40 px, 79 px gives nothing and 80 px shows
  // it. The default of infinity always passes.
  if (maxWidth < 2 * searchHintWidth(compact)) return {};
  return {SearchSuffixKind::hint, compact};
}

QWidget *searchFieldSuffix(const SearchBoxState &box, const UiTheme &theme, int buttonSize, double maxWidth,
                           QWidget *parent) {
  const SearchSuffix suffix = searchSuffixFor(box, maxWidth);
  switch (suffix.kind) {
  case SearchSuffixKind::none:
    return nullptr;
  case SearchSuffixKind::clear: {
    AppIconButtonConfig config;
    config.icon = iconCancelCircle();
    config.tooltip = QStringLiteral("Clear search");
    config.colour = theme.textMuted.toQColor();
    config.onPressed = box.onClear;
    config.style.height = buttonSize;
    config.style.iconSize = kClearGlyph;
    auto *button = new AppIconButton(config, parent);
    button->setObjectName(QStringLiteral("sidebar-search-clear"));
    // Pressing it is no tap outside the field: the field keeps its focus.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
  }
  case SearchSuffixKind::hint: {
    auto *hint = new QLabel(suffix.compact, parent);
    hint->setObjectName(QStringLiteral("sidebar-search-shortcut"));
    hint->setFont(fontOf(shortcutHintStyle(theme.textMuted)));
    QPalette palette = hint->palette();
    palette.setColor(QPalette::WindowText, theme.textMuted.toQColor());
    hint->setPalette(palette);
    // The tooltip and the accessible name keep the spaced label, "Ctrl + K", while the visible
    // text is the compact "Ctrl+K".
    hint->setToolTip(box.label + QStringLiteral(" · ") + box.shortcutLabel);
    hint->setAccessibleName(QStringLiteral("Search shortcut ") + box.shortcutLabel);
    return hint;
  }
  }
  return nullptr;
}

}  // namespace tuvo
