/*
 * Draws the palette's card and joins its parts: the field's text goes to the state, the state's
 * rows and selection go to the row list and the hints, and keys are caught before the field edits.
 * The tag flow swaps the list for the picker's body in the same card. A new query, a zoom and the
 * start of tagging emit contentChanged, on which showCommandPalette places the card again. A pick
 * closes the route first and reaches the opener after that.
 */
#include "ui/palette/views/command_palette_panel.h"

#include "kit/theme/interface_scale.h"
#include "core/text/search_terms.h"
#include "kit/icon_set.h"
#include "kit/shared_predicates.h"
#include "kit/views/glyph_icon.h"
#include "kit/views/key_cap_label.h"
#include "kit/views/palette_text.h"
#include "kit/views/popover.h"
#include "kit/views/popover_card.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"
#include "kit/theme/views/interface_font.h"
#include "kit/theme/views/interface_lengths.h"
#include "platform/desktop/views/keyboard_router.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

namespace tuvo {

namespace {

QLabel *hintLabel(const QString &text, QWidget *parent) {
  auto *label = new QLabel(text, parent);
  setInterfaceFont(*label, makeTextStyle(currentUiTheme().textMuted, std::nullopt, 12, 400));
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, currentUiTheme().textMuted.toQColor());
  label->setPalette(pal);
  return label;
}

// Callers make the label without a parent; the pair adopts it here and deletes it with itself.
QWidget *hintPair(const QString &key, QLabel *label, QWidget *parent) {
  auto *pair = new QWidget(parent);
  auto *row = new QHBoxLayout(pair);
  row->setContentsMargins(0, 0, 0, 0);
  setScaledSpacing(*row, 6);
  row->addWidget(new KeyCapLabel(key, true, pair));
  label->setParent(pair);
  row->addWidget(label);
  return pair;
}

// The chip naming the note during the tag flow.
class TaggingChip final : public QLabel {
public:
  using QLabel::QLabel;

protected:
  void paintEvent(QPaintEvent *event) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(currentUiTheme(this).border.toQColor());
    p.drawRoundedRect(QRectF(rect()), 7, 7);
    // Ended by hand because QLabel opens its own painter on the same widget, and only one may be
    // active at a time. The text then lands on top of the chip's background.
    p.end();
    QLabel::paintEvent(event);
  }
};

// Its painted lengths at the window's zoom.
CommandPaletteStyle scaledPaletteStyle(CommandPaletteStyle style) {
  // Lists the lengths that geometry and painting use as they are. The paddings and gaps are handed
  // to the setScaled helpers unscaled, and tagNameLimit is a number of characters, so none of them
  // belongs here.
  interfaceScale().scaleLengths({&style.maxWidth, &style.margin, &style.radius, &style.headerHeight,
                                 &style.hintBarHeight});
  return style;
}

}  // namespace

CommandPalettePanel::CommandPalettePanel(PaletteInputs inputs, std::function<void(const PaletteTarget &)> onPick,
                                         CommandPaletteOptions options, QWidget *parent, CommandPaletteStyle style)
    : QWidget(parent), m_unscaled(style), m_style(scaledPaletteStyle(style)), m_options(std::move(options)) {
  setObjectName(QStringLiteral("command-menu"));
  // A zoom while the palette is open.
  connect(&interfaceScaleNotifier(), &InterfaceScaleNotifier::changed, this, [this] {
    // Starts from the unscaled lengths each time. Scaling m_style again would compound: a header
    // of 56 grown to 84 would become the base of the next change.
    m_style = scaledPaletteStyle(m_unscaled);
    updateGeometry();
    layoutParts();
    update();
    emit contentChanged();
  });
  // Must be set before the inputs are moved into the entries. It replaces whatever startTagging
  // the caller supplied.
  inputs.startTagging = [this](const Note &note) { startTagging(note); };
  m_entries = std::make_unique<CommandPaletteEntries>(std::move(inputs));
  // Registered before the state exists, because the state's constructor already builds the rows
  // for the empty query.
  if (m_options.settingsProvider) m_entries->registerSettingsProvider(m_options.settingsProvider);
  // Copied before onPick is moved on: the new-note key picks from the panel directly, without
  // going through the state.
  m_pick = onPick;
  m_state = std::make_unique<CommandPaletteState>(*m_entries, std::move(onPick));

  const UiTheme &ui = currentUiTheme(this);
  m_header = new QWidget(this);
  auto *header = new QHBoxLayout(m_header);
  setScaledMargins(*header, m_style.headerPaddingX, 0, m_style.headerPaddingX, 0);
  setScaledSpacing(*header, m_style.headerGap);
  header->addWidget(new GlyphIcon(iconSearch(), m_style.searchIconSize, ui.textSecondary.toQColor(), m_header));
  m_chip = new TaggingChip(m_header);
  m_chip->setObjectName(QStringLiteral("command-menu-tagging"));
  setScaledMargins(*m_chip, 8, 3, 8, 3);
  setInterfaceFont(*m_chip, makeTextStyle(ui.text, std::nullopt, 13, 400));
  m_chip->hide();
  header->addWidget(m_chip);
  m_field = new QLineEdit(m_header);
  m_field->setObjectName(QStringLiteral("command-menu-field"));
  m_field->setFrame(false);
  setInterfaceFont(*m_field, makeTextStyle(ui.text, std::nullopt, m_style.fieldTextSize, 400));
  m_field->setStyleSheet(QStringLiteral("QLineEdit{background:transparent;border:none;padding:0;}"));
  QPalette fieldPalette = m_field->palette();
  fieldPalette.setColor(QPalette::Text, ui.text.toQColor());
  fieldPalette.setColor(QPalette::PlaceholderText, ui.textMuted.toQColor());
  m_field->setPalette(fieldPalette);
  m_field->setPlaceholderText(fieldHint());
  m_field->installEventFilter(this);
  header->addWidget(m_field, 1);
  m_escCap = new KeyCapLabel(QStringLiteral("esc"), true, m_header);
  header->addWidget(m_escCap);
  setFocusProxy(m_field);

  m_scroll = new QScrollArea(this);
  m_scroll->setFrameShape(QFrame::NoFrame);
  m_scroll->setWidgetResizable(true);
  m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_scroll->viewport()->setAutoFillBackground(false);
  m_scroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
  // Made without a parent, since setWidget below hands it to the scroll area.
  m_rows = new PaletteRowList;
  m_rows->setNoteTags(m_options.noteTags);
  if (m_options.noteLabel) m_rows->setNoteLabel(m_options.noteLabel);
  m_scroll->setWidget(m_rows);
  connect(m_rows, &PaletteRowList::pointed, this, [this](int index) {
    // The state ignores section labels, so the row list takes its selection back from the state
    // and not from the pointed index. Pointing at a label leaves the earlier row selected.
    m_state->pointAt(index);
    m_rows->setSelected(m_state->selected());
    refreshHints();
  });
  connect(m_rows, &PaletteRowList::clicked, this, [this](int index) { activate(index); });

  m_hintBar = new QWidget(this);
  auto *hints = new QHBoxLayout(m_hintBar);
  setScaledMargins(*hints, m_style.headerPaddingX, 0, m_style.headerPaddingX, 0);
  setScaledSpacing(*hints, 16);
  hints->addWidget(hintPair(QStringLiteral("↑↓"), hintLabel(QStringLiteral("Move"), nullptr), m_hintBar));
  m_enterLabel = hintLabel(QStringLiteral("Open"), nullptr);
  m_enterLabel->setObjectName(QStringLiteral("command-menu-enter-hint"));
  hints->addWidget(hintPair(QStringLiteral("↵"), m_enterLabel, m_hintBar));
  m_askHint = hintPair(QStringLiteral("tab"), hintLabel(QStringLiteral("Ask Tuvo AI"), nullptr), m_hintBar);
  m_askHint->setObjectName(QStringLiteral("command-menu-ask-hint"));
  hints->addWidget(m_askHint);
  hints->addStretch(1);
  hints->addWidget(hintPair(QStringLiteral("esc"), hintLabel(QStringLiteral("Close"), nullptr), m_hintBar));

  connect(m_field, &QLineEdit::textChanged, this, [this](const QString &text) {
    // While tagging, the text is a tag name and the palette's query stays what it was.
    if (m_picker)
      m_picker->setText(text);
    else
      onQueryChanged(text);
  });
  // No text has changed yet, so the rows that the state built for the empty query are shown by
  // hand.
  refreshRows();
  refreshHints();
  resize(sizeHint());
}

// Left to QWidget, the body would be deleted as a child only after the members, and so after
// m_picker.
CommandPalettePanel::~CommandPalettePanel() {
  // The picker's body may refer to the picker: it goes first.
  delete m_pickerBody;
  m_picker.reset();
}

QString CommandPalettePanel::fieldHint() const {
  if (m_picker) return {};
  // Comes before the assistant check because the state refuses to ask the assistant outside the
  // full scope.
  if (m_entries->scope() == PaletteScope::drawings) return QStringLiteral("Search drawings…");
  if (m_entries->inputs().assistantEnabled) return QStringLiteral("Search or Ask Tuvo AI…");
  return QStringLiteral("Search…");
}

QString CommandPalettePanel::enterHint() const {
  return m_state->enterHint();
}

bool CommandPalettePanel::showsAskHint() const {
  return !m_picker && m_state->canAskAssistant();
}

void CommandPalettePanel::refreshRows() {
  m_rows->setEntries(m_state->entries(), splitSearchTerms(m_state->query()));
  m_rows->setSelected(m_state->selected());
}

void CommandPalettePanel::refreshHints() {
  m_enterLabel->setText(enterHint());
  m_askHint->setVisible(showsAskHint());
}

// Scrolls just far enough to show the row, checking the lower edge when atEnd is set and the upper
// edge otherwise. QRect::bottom() is the last pixel inside, hence the + 1: with the bar at 0, a
// view of 300 and a row whose bottom is 339, 340 is past 300 and the bar goes to 40. A row already
// in view moves nothing.
void CommandPalettePanel::scrollToRow(int index, bool atEnd) {
  const QRect r = m_rows->rowRect(index);
  if (r.isNull()) return;
  QScrollBar *bar = m_scroll->verticalScrollBar();
  const int view = m_scroll->viewport()->height();
  if (atEnd && r.bottom() + 1 > bar->value() + view) bar->setValue(r.bottom() + 1 - view);
  if (!atEnd && r.top() < bar->value()) bar->setValue(r.top());
}

void CommandPalettePanel::moveSelection(int delta) {
  m_state->moveSelection(delta);
  m_rows->setSelected(m_state->selected());
  scrollToRow(m_state->selected(), delta > 0);
  refreshHints();
}

// No refresh follows here: a pick closes the route, and the tag flow rearranges the card itself.
void CommandPalettePanel::activate(int index) {
  m_state->activate(index);
}

void CommandPalettePanel::onQueryChanged(const QString &text) {
  if (m_picker) return;
  m_state->onQueryChanged(text);
  refreshRows();
  refreshHints();
  // The selection is back on the first selectable row, so an old scroll offset could leave it out
  // of view.
  m_scroll->verticalScrollBar()->setValue(0);
  emit contentChanged();
}

bool CommandPalettePanel::handleKey(const QKeyEvent &event) {
  if (event.type() != QEvent::KeyPress) return false;
  // Asked before the modifier check below, because the binding may hold a modifier which that
  // check turns away. While tagging it is skipped.
  if (!m_picker && m_pick && m_options.isNewNoteKey && m_options.isNewNoteKey(event)) {
    // The pick closes the palette: the callback runs from a copy.
    const std::function<void(const PaletteTarget &)> pick = m_pick;
    // The title stays empty even when a query has been typed.
    pick(NewNoteTarget{});
    return true;
  }
  PaletteKey key = PaletteKey::other;
  switch (event.key()) {
    case Qt::Key_Down: key = PaletteKey::down; break;
    case Qt::Key_Up: key = PaletteKey::up; break;
    case Qt::Key_Return:
    case Qt::Key_Enter: key = PaletteKey::enter; break;
    case Qt::Key_Tab: key = PaletteKey::tab; break;
    default: return false;
  }
  // Ctrl+Down and the like are left to the field. The keypad flag is let through because the
  // keypad's Enter carries it.
  if (event.modifiers() & ~Qt::KeypadModifier) return false;
  const PaletteKeyPhase phase = event.isAutoRepeat() ? PaletteKeyPhase::repeat : PaletteKeyPhase::press;
  if (!m_picker && (key == PaletteKey::down || key == PaletteKey::up)) {
    // Through the panel so that the row scrolls into view.
    moveSelection(key == PaletteKey::down ? 1 : -1);
    return true;
  }
  // Arrows come this far only while tagging, and the state passes them to the picker.
  return m_state->handleKey(key, phase);
}

void CommandPalettePanel::startTagging(const Note &note) {
  // A second call, a missing factory or a factory that returns null leaves the palette as it was.
  // Once m_picker is set, nothing but the destructor clears it, so the flow has no way back to the
  // list.
  if (m_picker || !m_options.tagPicker) return;
  m_picker = m_options.tagPicker(note);
  if (!m_picker) return;
  m_state->startTagging(m_picker.get());
  m_chip->setText(QStringLiteral("Tag note · ") + note.displayTitle());
  m_chip->show();
  {
    // m_picker is already set, so an unblocked clear would send it an empty text before its body
    // has been made.
    const QSignalBlocker block(m_field);
    m_field->clear();
  }
  // Applies to the tag name only; the query before it had no such limit.
  m_field->setMaxLength(m_style.tagNameLimit);
  m_field->setPlaceholderText(QString());
  m_pickerBody = m_picker->createBody(this);
  m_scroll->hide();
  m_hintBar->hide();
  // A child added to a parent that is already visible stays hidden until it is shown.
  if (m_pickerBody) m_pickerBody->show();
  layoutParts();
  emit contentChanged();
}

// Adds up the card at the given width, which matters because wrapped rows grow taller as it
// narrows. At normal zoom, rows of 300 give 56 + 300 + 42 = 398. While tagging, the picker's body
// replaces the rows and the hint bar counts for nothing; without a body only the header is left.
int CommandPalettePanel::contentHeight(int width) const {
  int body = 0;
  if (m_picker) {
    if (m_pickerBody)
      body = m_pickerBody->hasHeightForWidth() ? m_pickerBody->heightForWidth(width)
                                               : m_pickerBody->sizeHint().height();
  } else {
    body = m_rows->heightForWidth(width);
  }
  return m_style.headerHeight + body + (m_picker ? 0 : m_style.hintBarHeight);
}

QSize CommandPalettePanel::sizeHint() const {
  return {m_style.maxWidth, contentHeight(m_style.maxWidth)};
}

// In an area of 800 by 600 at normal zoom the top is 60, the width is the smaller of 720 and 768,
// and the left edge is (800 - 720) / 2 = 40. The height follows the content up to 600 - 60 - 16 =
// 524, beyond which the list scrolls. The lower bounds of 0 keep a tiny area from giving a
// negative size.
QRect CommandPalettePanel::placementIn(QSize area) const {
  const int top = int(paletteTopMargin(QSizeF(area)));
  const int width = std::max(0, std::min(m_style.maxWidth, area.width() - 2 * m_style.margin));
  const int room = std::max(0, area.height() - top - m_style.margin);
  const int height = std::min(room, contentHeight(width));
  return {(area.width() - width) / 2, top, width, height};
}

void CommandPalettePanel::layoutParts() {
  const int w = width();
  m_header->setGeometry(0, 0, w, m_style.headerHeight);
  const int hint = m_picker ? 0 : m_style.hintBarHeight;
  // The list and the picker's body share this rectangle, as the list is hidden once tagging
  // starts. It shrinks to nothing when the card is shorter than header and hints together.
  const QRect body(0, m_style.headerHeight, w, std::max(0, height() - m_style.headerHeight - hint));
  m_scroll->setGeometry(body);
  if (m_pickerBody) m_pickerBody->setGeometry(body);
  m_hintBar->setGeometry(0, height() - hint, w, hint);
}

void CommandPalettePanel::resizeEvent(QResizeEvent *) {
  layoutParts();
}

void CommandPalettePanel::paintEvent(QPaintEvent *) {
  const UiTheme &ui = currentUiTheme(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const BorderSide side = ui.borderSide();
  // A pen is centred on its path, so the outline moves in by half its width; otherwise the outer
  // half would be cut off at the widget's edge.
  const QRectF r = QRectF(rect()).adjusted(side.width / 2, side.width / 2, -side.width / 2, -side.width / 2);
  p.setPen(QPen(side.colour.toQColor(), side.width));
  p.setBrush(ui.card.toQColor());
  p.drawRoundedRect(r, m_style.radius, m_style.radius);
  const double hair = hairlineWidth(this);
  p.setPen(Qt::NoPen);
  p.setBrush(side.colour.toQColor());
  // This line is the last strip of the header and the next one the first strip of the hint bar, so
  // neither covers the body.
  p.drawRect(QRectF(0, m_style.headerHeight - hair, width(), hair));
  if (!m_picker) p.drawRect(QRectF(0, height() - m_style.hintBarHeight, width(), hair));
}

// Serves two objects: the field, for keys, and the area around the card, for resizes. The
// constructor installs the first filter and showCommandPalette the second. A key that handleKey
// refuses goes on to the field.
bool CommandPalettePanel::eventFilter(QObject *watched, QEvent *event) {
  if (watched == m_field && event->type() == QEvent::KeyPress) {
    if (handleKey(static_cast<const QKeyEvent &>(*event))) return true;
  }
  if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(placementIn(parentWidget()->size()));
  return QWidget::eventFilter(watched, event);
}

QPointer<PopoverRoute> showCommandPalette(QWidget *context, PaletteInputs inputs,
                                          std::function<void(const PaletteTarget &)> onPick,
                                          CommandPaletteOptions options) {
  AppModalConfig config;
  config.routeName = QStringLiteral("command-palette");
  config.barrierColour = currentUiTheme(context).barrier.toQColor();
  // The builder moves the inputs and options out of its own captures, so it is good for one call.
  config.builder = [inputs = std::move(inputs), onPick = std::move(onPick),
                    options = std::move(options)](PopoverRoute &route) mutable -> QWidget * {
    // A weak pointer, so that a pick after the route is gone skips the close but still reaches
    // onPick.
    QPointer<PopoverRoute> weak(&route);
    auto pick = [weak, onPick](const PaletteTarget &target) {
      if (auto *r = weak.data()) r->close();
      if (onPick) onPick(target);
    };
    return new CommandPalettePanel(std::move(inputs), pick, std::move(options));
  };
  // Keys typed right after the shortcut that opened the palette belong in its field.
  KeyboardRouter::install();
  // The card's place is set by the setGeometry calls below and kept up by the resize filter and
  // contentChanged.
  config.placesItself = true;
  QPointer<PopoverRoute> route = showAppModal(context, std::move(config));
  if (auto *panel = route ? qobject_cast<CommandPalettePanel *>(route->panel()) : nullptr) {
    QWidget *area = panel->parentWidget();
    area->installEventFilter(panel);
    panel->setGeometry(panel->placementIn(area->size()));
    // With the panel as context, the connection ends when the panel does.
    QObject::connect(panel, &CommandPalettePanel::contentChanged, panel,
                     [panel, area] { panel->setGeometry(panel->placementIn(area->size())); });
    panel->setFocus(Qt::PopupFocusReason);
  }
  return route;
}

}  // namespace tuvo
