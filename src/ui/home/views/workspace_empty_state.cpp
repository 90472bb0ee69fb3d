/*
 * Builds the page shown when no note or drawing is open, entirely in the constructor. The
 * configuration picks one of two forms: notes get the brand header and a button for a new note,
 * drawings a pencil, a handwritten title and, when there is a shortcut, its key cap. The text
 * helpers read the stored configuration, and the theme's colours are taken once, at construction.
 */
#include "ui/home/views/workspace_empty_state.h"

#include "ui/home/views/home_view_helpers.h"
#include "kit/icon_glyph.h"
#include "kit/views/brand_header.h"
#include "kit/views/glyph_icon.h"
#include "kit/views/key_cap_label.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/interface_font.h"
#include "kit/theme/views/interface_lengths.h"
#include "kit/theme/views/toolkit_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tuvo {

namespace {

// Sets the colour through WindowText, the palette role a QLabel draws its text with. The parent
// owns the label; the caller still has to lay it out.
QLabel *label(const QString &text, QWidget *parent, const QColor &colour) {
  auto *l = new QLabel(text, parent);
  l->setAlignment(Qt::AlignCenter);
  QPalette pal = l->palette();
  pal.setColor(QPalette::WindowText, colour);
  l->setPalette(pal);
  return l;
}

}  // namespace

// Turns "Ctrl + Shift + D" into "Ctrl+Shift+D". Only a plus with a space on both sides is changed,
// and the copy is needed because replace() works in place.
QString WorkspaceEmptyState::compactShortcut(const QString &label) {
  QString out = label;
  return out.replace(QStringLiteral(" + "), QStringLiteral("+"));
}

QString WorkspaceEmptyState::titleText() const {
  return m_config.drawingMode ? QStringLiteral("No drawing open") : QStringLiteral("No note selected");
}

// With a shortcut the drawing text ends in "or", and the key cap beside it completes the sentence.
// The constructor must therefore add the cap under the same condition.
QString WorkspaceEmptyState::bodyText() const {
  if (!m_config.drawingMode) return QStringLiteral("Start writing.\nCalculations resolve as you type.");
  return m_config.shortcutLabel.isEmpty() ? QStringLiteral("Start one with New drawing")
                                          : QStringLiteral("Start one with New drawing or");
}

WorkspaceEmptyState::WorkspaceEmptyState(WorkspaceEmptyStateConfig config, QWidget *parent)
    : QWidget(parent), m_config(std::move(config)) {
  setObjectName(QStringLiteral("workspace-empty-state"));
  const UiTheme &ui = currentUiTheme(this);
  auto *column = new QVBoxLayout(this);
  // The bottom margin keeps the content clear of the bottom view inset.
  setScaledMargins(*column, 24, 24, 24, 48);
  setScaledSpacing(*column, 10);
  // Together with the stretch at the end this centres the content. The bottom margin is 24 larger
  // than the top one, so the centre lies 12 above the middle, before scaling.
  column->addStretch(1);
  // Notes greet with the application's logo and name; drawings keep their pencil.
  if (m_config.drawingMode) {
    column->addWidget(new GlyphIcon(iconPencil(), 32, ui.textMuted.toQColor(), this), 0, Qt::AlignHCenter);
  } else {
    auto *brand = new BrandHeader(48, 32, 12, this);
    brand->setObjectName(QStringLiteral("empty-state-brand"));
    column->addWidget(brand, 0, Qt::AlignHCenter);
  }
  auto *title = label(titleText(), this, ui.text.toQColor());
  title->setObjectName(QStringLiteral("empty-state-title"));
  if (m_config.drawingMode) {
    QFont f = title->font();
    f.setFamily(kHandwrittenFamily);
    setInterfaceFont(*title, f, 20);
  } else {
    setTextSize(title, 17, false, 600);
  }
  column->addWidget(title);

  auto *body = label(bodyText(), this, ui.textSecondary.toQColor());
  body->setObjectName(QStringLiteral("empty-state-body"));
  setTextSize(body, 13);
  if (m_config.drawingMode && !m_config.shortcutLabel.isEmpty()) {
    // The wrapper keeps text and key cap together as one centred item; its margins are zero so
    // that it adds no space of its own.
    auto *row = new QWidget(this);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    setScaledSpacing(*h, 6);
    h->addWidget(body);
    m_keyCap = new KeyCapLabel(compactShortcut(m_config.shortcutLabel), false, row);
    m_keyCap->setObjectName(QStringLiteral("empty-state-key-cap"));
    h->addWidget(m_keyCap);
    column->addWidget(row, 0, Qt::AlignHCenter);
  } else {
    column->addWidget(body);
  }
  if (!m_config.drawingMode) {
    m_button = smallGlyphButton(iconAdd(), QStringLiteral("New note"),
                                [this] {
                                  // The callback is optional: without one the button still shows,
                                  // and a click does nothing.
                                  if (m_config.onNewNote) m_config.onNewNote();
                                },
                                this);
    m_button->setObjectName(QStringLiteral("empty-state-new-note"));
    addScaledSpacing(*column, 6);
    column->addWidget(m_button, 0, Qt::AlignHCenter);
  }
  column->addStretch(1);
}

}  // namespace tuvo
