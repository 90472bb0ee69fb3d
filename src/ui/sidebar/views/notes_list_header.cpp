/*
 * Fills the sidebar's top strip from one config and replaces its children whenever a new config
 * arrives. The constructor and setConfig both end in rebuild, which picks the title, count and
 * buttons and hands the config's callbacks to the buttons. Whether onBack is set decides the mode:
 * it adds the back button and the count badge, lets the strip take keyboard focus and enables
 * Escape. rebuild and showEvent share m_focusAsked, so focus is requested once per stay in that
 * mode.
 */
#include "ui/sidebar/views/notes_list_header.h"

#include "kit/theme/interface_scale.h"
#include "kit/views/elided_label.h"
#include "kit/views/app_icon_button.h"
#include "ui/sidebar/sidebar_texts.h"
#include "kit/theme/font_library.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/scaled_style_sheet.h"
#include "kit/theme/views/toolkit_style.h"
#include "kit/theme/views/interface_lengths.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

// "New note" with "Ctrl + N" gives "New note  Ctrl + N"; an empty shortcut leaves no trailing
// spaces.
QString withShortcut(const QString &text, const QString &shortcut) {
  return shortcut.isEmpty() ? text : text + u"  "_s + shortcut;
}

}  // namespace

NotesListHeader::NotesListHeader(NotesListHeaderConfig config, QWidget *parent)
    : QWidget(parent), m_config(std::move(config)) {
  setObjectName(u"sidebar-header"_s);
  setScaledFixedHeight(*this, kHeight);
  rebuild();
}

// Pointers taken earlier from newButton(), titleLabel() and the like are stale after this call;
// fetch them again.
void NotesListHeader::setConfig(NotesListHeaderConfig config) {
  m_config = std::move(config);
  rebuild();
}

void NotesListHeader::rebuild() {
  // Few children and a rebuild per workspace change: making them anew keeps this simple.
  // A button may be the one whose press led here: it goes after its click returns.
  for (QWidget *child : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
    child->hide();
    // Detached at once, so a lookup by object name finds the new child and not the one awaiting
    // deletion.
    child->setParent(nullptr);
    child->deleteLater();
  }
  // Qt refuses a second layout on a widget that still has one. On the first build this deletes
  // null, which does nothing.
  delete layout();
  // Either may stay unset below; null is how backButton() and askButton() report that.
  m_back = m_ask = nullptr;
  const UiTheme &ui = currentUiTheme(this);
  auto *row = new QHBoxLayout(this);
  setScaledMargins(*row, 14, 0, 10, 0);
  setScaledSpacing(*row, 2);
  const auto button = [&](const IconGlyph &glyph, const QString &tooltip, const QString &key,
                          std::function<void()> onPressed) {
    AppIconButtonConfig c;
    c.icon = glyph;
    c.tooltip = tooltip;
    c.onPressed = std::move(onPressed);
    c.style.height = 28;
    c.style.iconSize = 17;
    auto *b = new AppIconButton(c, this);
    b->setObjectName(key);
    return b;
  };
  if (m_config.onBack) {
    m_back = button(iconChevronLeft(), u"Back to all notes"_s, u"sidebar-pinned-back"_s, m_config.onBack);
    row->addWidget(m_back);
  }
  m_block = new QWidget(this);
  m_block->setObjectName(u"sidebar-title-block"_s);
  m_block->setToolTip(listCountText(m_config.count, m_config.noun, m_config.qualifier));
  auto *block = new QHBoxLayout(m_block);
  block->setContentsMargins(0, 0, 0, 0);
  setScaledSpacing(*block, 8);
  // Elided when drawn, against the width it has then.
  m_title = new ElidedLabel({}, m_block);
  m_title->setObjectName(u"sidebar-space-title"_s);
  TextStyle style = ui.handwrittenStyle();
  if (style.fontSize) style.fontSize = interfaceScale().textSize(*style.fontSize);
  m_title->setFont(FontLibrary::fontFor(style));
  QPalette palette = m_title->palette();
  palette.setColor(QPalette::WindowText, (style.colour ? *style.colour : ui.text).toQColor());
  m_title->setPalette(palette);
  m_title->setAccessibleName(m_config.title);
  m_title->setMinimumWidth(0);
  // The title demands no width of its own, so a long one is shortened instead of pushing the
  // buttons out.
  m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  m_title->setText(m_config.title);
  block->addWidget(m_title, 1);
  m_count = nullptr;
  if (m_config.onBack) {
    m_count = new QLabel(QString::number(m_config.count), m_block);
    m_count->setObjectName(u"sidebar-space-count"_s);
    setScaledStyleSheet(
        *m_count, u"QLabel { background: %1; color: %2; border-radius: 9px; padding: 1px 7px; }"_s.arg(
                      ui.badgeFill.toQColor().name(QColor::HexArgb), ui.countText.toQColor().name(QColor::HexArgb)));
    block->addWidget(m_count);
  }
  row->addWidget(m_block, 1);
  if (m_config.onAsk) {
    m_ask = button(iconSparkles(), withShortcut(u"Ask Tuvo"_s, m_config.askShortcut), u"sidebar-ask-tuvo"_s,
                   m_config.onAsk);
    row->addWidget(m_ask);
  }
  m_new = button(iconAdd(), withShortcut(u"New "_s + m_config.noun, m_config.newShortcut), u"sidebar-new-note"_s,
                 m_config.onNew);
  m_new->setAccessibleName(u"New "_s + m_config.noun);
  row->addWidget(m_new);
  m_hide = button(iconSidebar(), withShortcut(u"Hide notes"_s, m_config.hideShortcut), u"sidebar-hide"_s,
                  m_config.onHide);
  row->addWidget(m_hide);
  setFocusPolicy(m_config.onBack ? Qt::StrongFocus : Qt::NoFocus);
  // Leaving the pinned view rearms the request. Entering it while the strip is already visible
  // brings no show event, so the handler is run by hand, with null to skip the base class.
  if (!m_config.onBack) m_focusAsked = false;
  else if (isVisible() && !m_focusAsked) showEvent(nullptr);
}

void NotesListHeader::showEvent(QShowEvent *event) {
  if (event) QWidget::showEvent(event);
  // Opening the pinned notes puts the keyboard here once, so that Escape leads back.
  if (!m_config.onBack || m_focusAsked) return;
  m_focusAsked = true;
  QTimer::singleShot(0, this, [this] {
    // Checked again because the strip may have been hidden or given another config before the
    // timer fires.
    if (isVisible() && m_config.onBack) setFocus(Qt::OtherFocusReason);
  });
}

void NotesListHeader::keyPressEvent(QKeyEvent *event) {
  // The mask drops flags such as the keypad's, which would otherwise make a plain Escape look
  // modified.
  const auto mods = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
  if (event->key() == Qt::Key_Escape && mods == Qt::NoModifier && m_config.onBack) {
    m_config.onBack();
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace tuvo
