/*
 * Connects the find strip to the find state in both directions. Typing goes through textEdited
 * into setQuery, and the state's changed signal comes back through syncFromState to the field, the
 * counter and the step buttons. An event filter on the field turns Enter and Escape into the same
 * signals the buttons emit, so moving and closing happen in whoever listens. Sizes are recomputed
 * from an unscaled base style when the interface scale changes. applyFindHighlights works without
 * the widget and hands the state's matches to the note's text field.
 */
#include "editor/note/views/find_in_note_bar.h"

#include "kit/theme/interface_scale.h"

#include "editor/field/views/editor_text_field.h"
#include "editor/note/find_in_note_state.h"
#include "kit/icon_set.h"
#include "kit/views/app_icon_button.h"
#include "kit/theme/font_library.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/ui_theme.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tuvo {

// An inset of 24 gives 19; an inset of 3 would give -2 and is held at 0.
double findBarRightInset(double inset) { return std::max(inset - 5, 0.0); }

namespace {

// Its lengths at the window's zoom and its text at the interface text size too.
FindInNoteBarStyle scaledFindBarStyle(FindInNoteBarStyle style) {
  // dividerWidth is not in the list, so the divider keeps its width at every zoom.
  const InterfaceScale &k = interfaceScale();
  k.scaleLengths({&style.height, &style.countGap, &style.buttonGap});
  style.fieldTextSize = int(std::lround(k.textSize(style.fieldTextSize)));
  style.countTextSize = int(std::lround(k.textSize(style.countTextSize)));
  return style;
}

}  // namespace

FindInNoteBar::FindInNoteBar(FindInNoteState &state, QWidget *parent, FindInNoteBarStyle style)
    : QWidget(parent),
      m_state(&state),
      m_baseStyle(style),
      m_style(scaledFindBarStyle(style)),
      m_theme(ThemePalettes::riverbankLight()) {
  setObjectName(QStringLiteral("note-find-bar"));
  setFixedHeight(m_style.height);
  // Scaling starts again from m_baseStyle each time; scaling m_style itself would multiply the
  // factors of successive changes.
  connect(&interfaceScaleNotifier(), &InterfaceScaleNotifier::changed, this, [this] {
    m_style = scaledFindBarStyle(m_baseStyle);
    setFixedHeight(m_style.height);
    layout()->setSpacing(m_style.buttonGap);
    applyTheme();
  });

  auto *row = new QHBoxLayout(this);
  row->setSpacing(m_style.buttonGap);

  m_field = new QLineEdit(this);
  m_field->setObjectName(QStringLiteral("note-find-field"));
  m_field->setFrame(false);
  m_field->setPlaceholderText(QStringLiteral("Find in note"));
  m_field->setAccessibleName(QStringLiteral("Find in note"));
  m_field->setStyleSheet(QStringLiteral("QLineEdit{background:transparent;border:none;padding:0;}"));
  m_field->setText(state.query());
  // The filter sees the field's events before the field does, which lets Enter and Escape be taken
  // first.
  m_field->installEventFilter(this);
  // Stretch 1 gives the field the spare width and keeps the counter and buttons at the right.
  row->addWidget(m_field, 1);

  m_count = new QLabel(this);
  m_count->setObjectName(QStringLiteral("note-find-count"));
  row->addSpacing(m_style.countGap);
  row->addWidget(m_count);
  row->addSpacing(m_style.countGap);

  // Builds one button, appends it to the row and binds its press to a signal of the bar, so the
  // calls below also set the order on screen.
  const auto button = [this, row](const char *key, const IconGlyph &icon, const char *tooltip, auto signal) {
    auto *b = new AppIconButton({.icon = icon,
                                 .tooltip = QString::fromLatin1(tooltip),
                                 .onPressed = [this, signal] { emit(this->*signal)(); },
                                 .mutedWhenDisabled = true},
                                this);
    b->setObjectName(QString::fromLatin1(key));
    row->addWidget(b);
    return b;
  };
  m_previous = button("note-find-previous", iconChevronUp(), "Previous match", &FindInNoteBar::previousRequested);
  m_next = button("note-find-next", iconChevronDown(), "Next match", &FindInNoteBar::nextRequested);
  m_close = button("note-find-close", iconClose(), "Close", &FindInNoteBar::closeRequested);

  // textEdited fires for the user's edits and not for setText, so a query written by syncFromState
  // does not come back here as a new one.
  connect(m_field, &QLineEdit::textEdited, this, [this](const QString &text) {
    if (m_state) m_state->setQuery(text);
  });
  connect(&state, &FindInNoteState::changed, this, &FindInNoteBar::syncFromState);
  setFocusProxy(m_field);
  // These three calls use the layout, the field, the counter and the buttons, so they come after
  // all of them exist.
  setInset(0);
  applyTheme();
  syncFromState();
}

FindInNoteBar::~FindInNoteBar() = default;

// Negative insets count as 0. The bottom margin keeps the row clear of the divider that paintEvent
// draws there.
void FindInNoteBar::setInset(double inset) {
  m_inset = std::max(inset, 0.0);
  layout()->setContentsMargins(int(std::lround(m_inset)), 0, int(std::lround(findBarRightInset(m_inset))),
                               m_style.dividerWidth);
}

// Themes are compared by pointer, not by content. A null theme is ignored because applyTheme and
// paintEvent dereference m_theme without a check.
void FindInNoteBar::setTheme(std::shared_ptr<const UiTheme> theme) {
  if (!theme || theme == m_theme) return;
  m_theme = std::move(theme);
  applyTheme();
}

// Also runs after a scale change, because the font sizes come from m_style. The final update
// repaints the divider, which takes its colour straight from the theme.
void FindInNoteBar::applyTheme() {
  const UiTheme &ui = *m_theme;
  m_field->setFont(FontLibrary::fontFor(makeTextStyle(ui.text, std::nullopt, m_style.fieldTextSize, 400)));
  QPalette fieldPalette = m_field->palette();
  fieldPalette.setColor(QPalette::Text, ui.text.toQColor());
  fieldPalette.setColor(QPalette::PlaceholderText, ui.textMuted.toQColor());
  m_field->setPalette(fieldPalette);
  m_count->setFont(FontLibrary::fontFor(
      makeTextStyle(ui.textMuted, std::nullopt, m_style.countTextSize, 400, TextStyleOptions().tabularFigures())));
  QPalette countPalette = m_count->palette();
  countPalette.setColor(QPalette::WindowText, ui.textMuted.toQColor());
  m_count->setPalette(countPalette);
  update();
}

void FindInNoteBar::syncFromState() {
  // The QPointer turns null if the state is destroyed before the bar.
  if (!m_state) return;
  // Only a query set from outside (a selection taken on opening) is written back: writing
  // the field's own text would move its cursor.
  if (m_field->text() != m_state->query()) m_field->setText(m_state->query());
  const QString count = m_state->countText();
  m_count->setVisible(!count.isEmpty());
  // Comparing first means a state change that leaves the count alone is not announced again.
  if (m_count->text() != count) {
    m_count->setText(count);
    m_count->setAccessibleName(count);
    // The counter is a live region: screen readers hear the new count.
    if (QAccessible::isActive()) {
      QAccessibleEvent changed(m_count, QAccessible::NameChanged);
      QAccessible::updateAccessibility(&changed);
    }
  }
  // One match is enough to keep both buttons enabled.
  const bool any = !m_state->matches().isEmpty();
  m_previous->setEnabled(any);
  m_next->setEnabled(any);
}

void FindInNoteBar::focusQuery() {
  m_field->selectAll();
  m_field->setFocus(Qt::OtherFocusReason);
}

QSize FindInNoteBar::sizeHint() const { return {QWidget::sizeHint().width(), m_style.height}; }

bool FindInNoteBar::eventFilter(QObject *watched, QEvent *event) {
  if (watched == m_field && handleFieldKey(event)) return true;
  return QWidget::eventFilter(watched, event);
}

// Returns true when the event is used up and must not reach the field.
bool FindInNoteBar::handleFieldKey(QEvent *event) {
  if (event->type() == QEvent::InputMethod) {
    const auto *im = static_cast<QInputMethodEvent *>(event);
    // Preedit text is what the input method has not committed yet. The event itself still goes to
    // the field, which has to show it.
    m_composing = !im->preeditString().isEmpty();
    return false;
  }
  // Losing focus ends the composition here even if no event with an empty preedit arrives.
  if (event->type() == QEvent::FocusOut) m_composing = false;
  const bool press = event->type() == QEvent::KeyPress;
  // A window shortcut on Enter or Escape must not take the key from the field.
  const bool overriding = event->type() == QEvent::ShortcutOverride;
  if (!press && !overriding) return false;
  auto *key = static_cast<QKeyEvent *>(event);
  // During a composition Enter and Escape belong to the input method.
  if (m_composing) return false;
  const Qt::KeyboardModifiers mods = key->modifiers();
  // Shift and the keypad modifier are not in this mask, so Shift+Enter and the keypad's Enter go
  // on.
  if (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
  // Holding Escape asks to close once, while a held Enter keeps stepping.
  const bool escape = key->key() == Qt::Key_Escape && !key->isAutoRepeat();
  if (!enter && !escape) return false;
  // Accepting the override makes Qt send the key on as a normal KeyPress, and that one emits the
  // signal. Emitting here too would act twice for one press.
  if (overriding) {
    key->accept();
    return true;
  }
  if (escape)
    emit closeRequested();
  else if (mods & Qt::ShiftModifier)
    emit previousRequested();
  else
    emit nextRequested();
  return true;
}

void FindInNoteBar::paintEvent(QPaintEvent *) {
  QPainter p(this);
  const double w = m_style.dividerWidth;
  // With a height of 40 and a divider of 1 this fills the row at y = 39.
  p.fillRect(QRectF(0, height() - w, width(), w), m_theme->divider.toQColor());
}

void applyFindHighlights(EditorTextField &field, const FindInNoteState &state, const UiTheme &theme) {
  if (!state.isOpen() || state.matches().isEmpty()) {
    // nullopt also removes highlights left by an earlier call.
    field.setFindHighlights(std::nullopt);
    return;
  }
  FindHighlights h;
  h.match = theme.accent.withAlpha(0.2).toQColor();
  h.current = theme.tagColour(TagColour::mustard).withAlpha(0.55).toQColor();
  h.text = theme.text.toQColor();
  // The index points into the ranges set on the next line, so both must come from the same state
  // of the search.
  h.currentIndex = state.current();
  h.ranges = state.matches();
  field.setFindHighlights(std::move(h));
}

}  // namespace tuvo
