/*
 * Builds the widgets of the settings page, from single labels and buttons up to whole groups of
 * rows. buildSettingsGroups walks the groups, has buildSettingsItemRow turn each item into a row,
 * and gives the rows to a SettingsGroup that paints the card and its dividers. A
 * SettingsControlRow places its control beside or under the title and picks its line limit when it
 * is resized, then asks its parent to lay out again. Changes leave through the callbacks given at
 * construction; the switch row and the segmented choice keep showing the value they were built
 * with. Painted widgets read the theme at each paint, while label palettes are filled once, at
 * construction.
 */
#include "ui/settings/views/settings_rows.h"

#include "kit/theme/interface_scale.h"

#include "ui/settings/views/settings_font.h"
#include "kit/icon_set.h"
#include "kit/views/elided_label.h"
#include "kit/views/glyph_icon.h"
#include "kit/theme/text_style.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"
#include "kit/theme/views/interface_lengths.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStringList>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tuvo {

namespace {

QColor rowsColour(const Colour &c) {
  return c.toQColor();
}

// The palette starts as a copy of the label's own, so the text colour is the one role that
// changes. Plain text format makes markup in a title or value show as typed.
QLabel *rowsLabel(const QString &text, double px, const QColor &colour, QWidget *parent, int weight = 400) {
  auto *label = new QLabel(text, parent);
  setSettingsFont(*label, px, weight);
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, colour);
  label->setPalette(pal);
  label->setTextFormat(Qt::PlainText);
  return label;
}

}  // namespace

SettingsChangedDot::SettingsChangedDot(QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("settings-changed-dot"));
  setScaledFixedSize(*this, 5, 5);
}

void SettingsChangedDot::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(rowsColour(currentUiTheme(this).textMuted));
  p.drawEllipse(rect());
}

SettingsRow::SettingsRow(const QString &title, const std::optional<QString> &subtitle, int subtitleLines,
                         std::optional<QColor> titleColour, bool changed, QWidget *parent)
    : QWidget(parent) {
  const UiTheme &t = currentUiTheme(this);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  setScaledSpacing(*column, 2);
  auto *line = new QHBoxLayout;
  setScaledSpacing(*line, 7);
  m_title = rowsLabel(title, 13, titleColour.value_or(rowsColour(t.text)), this);
  m_title->setWordWrap(true);
  // With a dot the title gets no stretch, so the dot sits right behind the text and the trailing
  // stretch takes the rest of the line. Without one the title takes the full width.
  if (changed) {
    line->addWidget(m_title, 0);
    line->addWidget(new SettingsChangedDot(this), 0, Qt::AlignVCenter);
    line->addStretch(1);
  } else {
    line->addWidget(m_title, 1);
  }
  column->addLayout(line);
  // An empty subtitle counts as none: m_subtitle stays null, and the row has no empty second line.
  if (subtitle && !subtitle->isEmpty()) {
    m_subtitle = rowsLabel(*subtitle, 12, rowsColour(t.textMuted), this);
    m_subtitle->setWordWrap(true);
    // Held to its line limit, a longer text loses its end, never its first line.
    m_subtitle->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    column->addWidget(m_subtitle);
  }
  // Comes last, because it sets height limits on both labels and these must exist by then.
  setSubtitleLines(subtitleLines);
}

namespace {

// As tall as the label lays out that many whole lines, so the last one it keeps is never cut.
int wholeLinesHeight(const QLabel &label, int lines) {
  // For three lines this measures "X\nX\nX". The rectangle is 65536 px wide so that wrapping
  // cannot add a line to the count.
  const QString rows = QStringList(lines, QStringLiteral("X")).join(u'\n');
  return label.fontMetrics().boundingRect(QRect(0, 0, 1 << 16, 0), Qt::TextWordWrap, rows).height();
}

}  // namespace

void SettingsRow::setSubtitleLines(int lines) {
  // A limit below one is raised to one. The title keeps at least two lines: a limit of 1 gives the
  // title 2 and the subtitle 1, a limit of 3 gives both 3.
  lines = std::max(1, lines);
  // A narrow window gives the title the subtitle's third line too, rather than cutting a word.
  m_title->setMaximumHeight(wholeLinesHeight(*m_title, std::max(2, lines)));
  if (m_subtitle) {
    m_subtitle->setMaximumHeight(wholeLinesHeight(*m_subtitle, lines));
    // Kept to its line limit: what does not fit there is left out, as rows are specified.
    m_subtitle->setProperty(kElidesTextProperty, true);
  }
}

SettingsControlRow::SettingsControlRow(SettingsControlRowSpec spec, QWidget *parent)
    : QWidget(parent), m_spec(std::move(spec)) {
  const UiTheme &t = currentUiTheme(this);
  // The argument was moved into m_spec, so the body has to read m_spec and not spec, whose strings
  // and callback may be empty by now.
  m_control = m_spec.control;
  // The page is made for each opening: its lengths at the window's zoom of the moment.
  const InterfaceScale &k = interfaceScale();
  m_column = new QVBoxLayout(this);
  m_column->setContentsMargins(k.lengthPx(12), 0, k.lengthPx(12), 0);
  m_column->setSpacing(k.lengthPx(10));
  m_firstLine = new QHBoxLayout;
  m_firstLine->setSpacing(0);
  // A row without an icon can still reserve the slot, which keeps its title in line with those of
  // neighbouring rows that have one.
  const bool iconSlot = m_spec.icon || m_spec.reserveIconSlot;
  if (iconSlot) {
    auto *slot = new QWidget(this);
    slot->setFixedWidth(k.lengthPx(25));
    if (m_spec.icon) {
      auto *icon = new GlyphIcon(*m_spec.icon, 14, rowsColour(t.textSecondary), slot);
      icon->move(0, 0);
      auto *l = new QHBoxLayout(slot);
      l->setContentsMargins(0, 0, 0, 0);
      l->addWidget(icon, 0, Qt::AlignLeft | Qt::AlignVCenter);
    }
    m_firstLine->addWidget(slot);
  }
  // Three lines until the window is known (at the first resize): a row that only shrinks later
  // never cuts a line while its column is laid out.
  const int lines = 3;
  m_lines = lines;
  m_row = new SettingsRow(m_spec.title, m_spec.description, lines,
                              m_spec.danger ? std::optional<QColor>(rowsColour(t.dangerColour())) : std::nullopt,
                              false, this);
  m_firstLine->addWidget(m_row, 1);
  m_column->addLayout(m_firstLine);
  // The slot under the title starts hidden and empty; place() moves the control into it when the
  // row stacks. Its left margin equals the icon slot's width, so a stacked control starts where
  // the title does.
  m_stackSlot = new QWidget(this);
  auto *stackLayout = new QHBoxLayout(m_stackSlot);
  stackLayout->setContentsMargins(iconSlot ? k.lengthPx(25) : 0, 0, 0, 0);
  stackLayout->setSpacing(0);
  m_column->addWidget(m_stackSlot);
  m_stackSlot->hide();
  if (m_spec.below) {
    m_spec.below->setParent(this);
    m_column->addWidget(m_spec.below);
  }
  // The first placement is beside the title, as the row's width is not settled yet. It has to
  // follow the creation of the first line, the row and the stack slot, which place() uses;
  // resizeEvent corrects it later.
  place(false);
  setTap(m_spec.onTap);
}

// Cursor and focus follow the callback: with one, the row shows a hand and can be reached by Tab
// or click; with an empty one it shows an arrow and takes no focus.
void SettingsControlRow::setTap(std::function<void()> tap) {
  m_spec.onTap = std::move(tap);
  setCursor(m_spec.onTap ? Qt::PointingHandCursor : Qt::ArrowCursor);
  setFocusPolicy(m_spec.onTap ? Qt::StrongFocus : Qt::NoFocus);
}

// Moves the control between the first line and the stack slot, then sets the padding and least
// height for that placement. The constructor calls it once, and resizeEvent calls it again when
// the placement changes.
void SettingsControlRow::place(bool stacked) {
  m_stacked = stacked;
  if (m_control) {
    if (stacked) {
      // This takes the control off the first line but leaves the spacing that stood before it.
      // resizeEvent removes that spacing before it calls place(false), which adds a new one.
      m_firstLine->removeWidget(m_control);
      m_stackSlot->layout()->addWidget(m_control);
      static_cast<QHBoxLayout *>(m_stackSlot->layout())->addStretch(1);
      m_stackSlot->show();
    } else {
      // The slot is empty on the constructor's call. Later it holds the control and a stretch;
      // both go, so that stretches do not pile up with each stacking. Deleting a layout item does
      // not delete the widget it stood for.
      if (m_stackSlot->layout()->count() > 0) {
        m_stackSlot->layout()->removeWidget(m_control);
        while (QLayoutItem *item = m_stackSlot->layout()->takeAt(0)) delete item;
      }
      m_firstLine->addSpacing(interfaceScale().lengthPx(12));
      m_firstLine->addWidget(m_control, 0, Qt::AlignVCenter);
      m_stackSlot->hide();
    }
  }
  // Content of more than one storey needs space above and below it. A single line gets none, since
  // the least height already leaves it room.
  const bool padded = m_spec.below || (stacked && m_control);
  const InterfaceScale &k = interfaceScale();
  const int side = k.lengthPx(12);
  const int pad = padded ? k.lengthPx(10) : 0;
  m_column->setContentsMargins(side, pad, side, pad);
  const int least = k.lengthPx(m_spec.description ? 56 : 40);
  setMinimumHeight(least);
}

QSize SettingsControlRow::minimumSizeHint() const {
  QSize s = QWidget::minimumSizeHint();
  s.setHeight(std::max(s.height(), m_spec.description ? 56 : 40));
  return s;
}

// The layout gives the height of the wrapped lines at this width, and the minimum hint is the
// floor: a short title with no description still yields at least 40.
int SettingsControlRow::heightForWidth(int width) const {
  return std::max(layout()->totalHeightForWidth(width), minimumSizeHint().height());
}

void SettingsControlRow::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  // The row is made before it is placed: only now is its window known.
  if (const QWidget *w = window(); w && w != this) {
    // The line limit depends on the window's width, not the row's: at 600 px the subtitle gets two
    // lines, at 599 px three. Comparing with m_lines stops a resize within the same range from
    // starting another layout.
    const int lines = w->width() >= 600 ? 2 : 3;
    if (lines != m_lines) {
      m_lines = lines;
      m_row->setSubtitleLines(lines);
      updateGeometry();
      // The parent may be laying out its rows at this moment, so its update is queued to run after
      // the current pass. With p as the context object, the call is dropped if the parent is
      // destroyed first.
      if (QWidget *p = parentWidget()) QMetaObject::invokeMethod(p, [p] { p->updateGeometry(); }, Qt::QueuedConnection);
    }
  }
  if (!m_spec.responsive || !m_control) return;
  // Compares the row's own width with the scaled limit. Unscaled, 559 px stacks the control and
  // 560 px keeps it beside the title.
  const bool want = width() < interfaceScale().lengthPx(kStackWidth);
  if (want != m_stacked) {
    if (!want) {
      // Leave the spacing before the control only once on the first line.
      for (int i = m_firstLine->count() - 1; i >= 0; --i) {
        // The loop runs from the end because takeAt shifts the later items down; going forward
        // would skip the item after each one removed.
        if (m_firstLine->itemAt(i)->spacerItem()) delete m_firstLine->takeAt(i);
      }
    }
    place(want);
    // The row's height changes with the placement: the column around it lays out again.
    updateGeometry();
    if (QWidget *p = parentWidget()) QMetaObject::invokeMethod(p, [p] { p->updateGeometry(); }, Qt::QueuedConnection);
  }
}

// A tappable row keeps its press, so that the release that taps it comes back here.
void SettingsControlRow::mousePressEvent(QMouseEvent *event) {
  if (m_spec.onTap && isEnabled() && event->button() == Qt::LeftButton) {
    event->accept();
    return;
  }
  QWidget::mousePressEvent(event);
}

// The release must fall inside the row, so dragging off it before letting go cancels the tap.
void SettingsControlRow::mouseReleaseEvent(QMouseEvent *event) {
  if (m_spec.onTap && isEnabled() && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    // The callback is copied first, so it stays alive if the tap replaces m_spec.onTap or deletes
    // this row. For the same reason nothing here touches the row after the call.
    const auto tap = m_spec.onTap;
    tap();
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

// Space and Return do what a click does. The callback is copied as in mouseReleaseEvent, and other
// keys go on to QWidget.
void SettingsControlRow::keyPressEvent(QKeyEvent *event) {
  if (m_spec.onTap && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return)) {
    const auto tap = m_spec.onTap;
    tap();
    return;
  }
  QWidget::keyPressEvent(event);
}

SettingsSwitchRow::SettingsSwitchRow(const QString &key, const QString &title,
                                     const std::optional<QString> &description, bool value,
                                     std::function<void(bool)> onChanged, const IconGlyph *icon, bool reserveIconSlot,
                                     QWidget *parent)
    : SettingsControlRow(
          [&] {
            // The spec is filled inside the initialiser because the base class needs it complete
            // before this class has any members. The switch receives just the value to show; the
            // change itself goes through the row's tap.
            SettingsControlRowSpec spec;
            spec.title = title;
            spec.description = description;
            spec.control = new CompactSwitch(value);
            spec.icon = icon;
            spec.reserveIconSlot = reserveIconSlot;
            return spec;
          }(),
          parent),
      m_value(value) {
  setObjectName(key);
  setAccessibleName(title);
  if (onChanged) {
    // The tap reports the opposite of the value given at construction: a row built with true calls
    // onChanged(false) on each tap. It does not flip m_value, so a row showing the new value has
    // to be built anew.
    setTap([onChanged, value] { onChanged(!value); });
  } else {
    setEnabled(false);
  }
}

// A button without a callback is made disabled, which also gives it the muted ink in paintEvent.
CompactButton::CompactButton(const QString &key, const QString &label, std::function<void()> onPressed, Kind kind,
                             QWidget *parent)
    : QAbstractButton(parent), m_kind(kind) {
  setObjectName(key);
  setText(label);
  setSettingsFont(*this, 13);
  setScaledFixedHeight(*this, 24);
  setCursor(Qt::PointingHandCursor);
  if (onPressed)
    connect(this, &QAbstractButton::clicked, this, [onPressed] { onPressed(); });
  else
    setEnabled(false);
}

QSize CompactButton::sizeHint() const {
  return {fontMetrics().horizontalAdvance(text()) + 20, 24};
}

void CompactButton::paintEvent(QPaintEvent *) {
  const UiTheme &t = currentUiTheme(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QColor fill = rowsColour(t.fill);
  QColor ink = rowsColour(t.text);
  QPen border(Qt::NoPen);
  if (m_kind == Kind::accent) {
    fill = rowsColour(t.primaryButtonFill);
    ink = rowsColour(t.primaryButtonText);
  } else if (m_kind == Kind::danger) {
    // Danger derives its three colours from one: full strength for the text, a tenth for the fill
    // and a quarter for the border.
    const QColor error = rowsColour(t.dangerColour());
    ink = error;
    fill = error;
    fill.setAlphaF(0.1);
    QColor line = error;
    line.setAlphaF(0.25);
    border = QPen(line, 1);
  }
  // Stands after the choice by kind, so a disabled button has muted text whatever its kind.
  if (!isEnabled()) ink = rowsColour(t.textMuted);
  if (isDown() || underMouse()) fill = blendOver(t.hoverTint(), Colour::fromArgb(fill.rgba())).toQColor();
  p.setPen(border);
  p.setBrush(fill);
  // The half pixel inset keeps a 1 px border, which is centred on its path, wholly inside the
  // widget; without it the outer half would be clipped.
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
  p.setPen(ink);
  p.setFont(font());
  // The text keeps 6 px free at each side, hence the 12 in the elision: a button 80 px wide has 68
  // px for its label.
  p.drawText(rect().adjusted(6, 0, -6, 0), Qt::AlignCenter, fontMetrics().elidedText(text(), Qt::ElideRight, width() - 12));
}

// The children form the visible content and let mouse events through, so hover and press belong to
// the button as a whole. The button takes over the leading view as its child. setText stores the
// label on the button too, though paintEvent draws just the background.
SettingsIconButton::SettingsIconButton(const QString &key, const QString &label, std::function<void()> onPressed,
                                       QWidget *leading, bool menu, QWidget *parent)
    : QAbstractButton(parent) {
  const UiTheme &t = currentUiTheme(this);
  setObjectName(key);
  setText(label);
  setScaledFixedHeight(*this, 24);
  setScaledMaximumWidth(*this, 280);
  setCursor(Qt::PointingHandCursor);
  m_layout = new QHBoxLayout(this);
  setScaledMargins(*m_layout, 8, 0, 8, 0);
  m_layout->setSpacing(0);
  if (leading) {
    leading->setParent(this);
    leading->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_layout->addWidget(leading, 0, Qt::AlignVCenter);
    addScaledSpacing(*m_layout, 5);
  }
  // A long value (a note's title, a zone with its offset) ends in an ellipsis within the
  // button's widest.
  auto *text = new ElidedLabel(label, this);
  setSettingsFont(*text, 13, 400);
  QPalette pal = text->palette();
  pal.setColor(QPalette::WindowText, rowsColour(t.text));
  text->setPalette(pal);
  text->setAttribute(Qt::WA_TransparentForMouseEvents);
  m_layout->addWidget(text, 1, Qt::AlignVCenter);
  if (menu) {
    addScaledSpacing(*m_layout, 6);
    auto *chevron = new GlyphIcon(iconChevronDown(), 13, rowsColour(t.textMuted), this);
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_layout->addWidget(chevron, 0, Qt::AlignVCenter);
  }
  if (onPressed) connect(this, &QAbstractButton::clicked, this, [onPressed] { onPressed(); });
}

// The width comes from the laid out children and stops at 280: content that asks for 340 gets 280,
// and the label inside elides.
QSize SettingsIconButton::sizeHint() const {
  return {std::min(280, m_layout->sizeHint().width()), 24};
}

void SettingsIconButton::paintEvent(QPaintEvent *) {
  const UiTheme &t = currentUiTheme(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(rowsColour(underMouse() || isDown() ? t.hoverFill(t.fill) : t.fill));
  p.drawRoundedRect(QRectF(rect()), 7, 7);
}

// A value wider than the 200 px limit wraps instead of pushing the chevron away or squeezing the
// row's title.
SettingsValueLabel::SettingsValueLabel(const QString &value, QWidget *parent) : QWidget(parent) {
  const UiTheme &t = currentUiTheme(this);
  auto *line = new QHBoxLayout(this);
  line->setContentsMargins(0, 0, 0, 0);
  setScaledSpacing(*line, 6);
  auto *text = rowsLabel(value, 13, rowsColour(t.textSecondary), this);
  setScaledMaximumWidth(*text, 200);
  text->setWordWrap(true);
  line->addWidget(text);
  line->addWidget(new GlyphIcon(iconChevronRight(), 13, rowsColour(t.textMuted), this));
}

BackToDefaultButton::BackToDefaultButton(std::function<void()> onPressed, QWidget *parent) : QAbstractButton(parent) {
  setObjectName(QStringLiteral("settings-reset"));
  setToolTip(QStringLiteral("Back to default"));
  setAccessibleName(QStringLiteral("Back to default"));
  setScaledFixedSize(*this, 24, 24);
  if (onPressed) connect(this, &QAbstractButton::clicked, this, [onPressed] { onPressed(); });
}

void BackToDefaultButton::paintEvent(QPaintEvent *) {
  const UiTheme &t = currentUiTheme(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // There is a background just while the pointer is over the button; otherwise the glyph stands
  // alone on the card.
  if (underMouse()) {
    p.setPen(Qt::NoPen);
    p.setBrush(rowsColour(t.hoverTint()));
    p.drawRoundedRect(QRectF(rect()), 7, 7);
  }
  paintGlyph(p, iconRestore(), QRectF(5, 5, 14, 14), rowsColour(t.textMuted));
}

namespace {

// One segment of a SegmentedChoice. Its look follows m_selected, fixed at construction, and not
// the button's checked state, so a click alone does not move the highlight.
class SegmentButton final : public QAbstractButton {
public:
  SegmentButton(const SegmentedChoice::Option &option, bool selected, QWidget *parent)
      : QAbstractButton(parent), m_selected(selected) {
    setObjectName(option.key);
    setText(option.label);
    setAccessibleName(option.label);
    setCheckable(true);
    setChecked(selected);
    setEnabled(option.enabled);
    setSettingsFont(*this, 12.5, 400, option.family.value_or(kInterfaceFamily));
    setScaledFixedHeight(*this, 22);
    setMinimumWidth(0);
    // Segments may get narrower than their labels, which then end in an ellipsis.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setProperty(kElidesTextProperty, true);
  }
  QSize sizeHint() const override {
    return {fontMetrics().horizontalAdvance(text()) + interfaceScale().lengthPx(20), interfaceScale().lengthPx(22)};
  }
  // A minimum width of zero lets a layout squeeze the segment below its label's width; paintEvent
  // then elides the text.
  QSize minimumSizeHint() const override { return {0, interfaceScale().lengthPx(22)}; }

protected:
  void paintEvent(QPaintEvent *) override {
    const UiTheme &t = currentUiTheme(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor ink = rowsColour(t.textSecondary);
    // Selection is tested before the enabled state, so a selected segment keeps its raised box and
    // full ink even when disabled.
    if (m_selected) {
      QPen pen(Qt::NoPen);
      if (t.isHighContrast)
        pen = QPen(rowsColour(t.accent), 1);
      else if (!t.isDark())
        pen = QPen(rowsColour(t.border), 0.5);
      p.setPen(pen);
      p.setBrush(rowsColour(t.surface));
      p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
      ink = rowsColour(t.text);
    } else if (!isEnabled()) {
      ink = rowsColour(t.textMuted);
      ink.setAlphaF(ink.alphaF() * 0.6);
    }
    p.setPen(ink);
    p.setFont(font());
    p.drawText(rect().adjusted(4, 0, -4, 0), Qt::AlignCenter,
               fontMetrics().elidedText(text(), Qt::ElideRight, std::max(0, width() - 8)));
  }

private:
  bool m_selected;
};

}  // namespace

SegmentedChoice::SegmentedChoice(QList<Option> options, int selected, std::function<void(int)> onChanged,
                                 std::optional<int> width, QWidget *parent)
    : QWidget(parent), m_selected(selected) {
  auto *line = new QHBoxLayout(this);
  setScaledMargins(*line, 2, 2, 2, 2);
  setScaledSpacing(*line, 2);
  // With a width, the layout made here is thrown away below and resizeEvent places the segments.
  // Without one, the layout stays and each segment takes its natural width.
  for (int i = 0; i < options.size(); ++i) {
    auto *segment = new SegmentButton(options[i], i == selected, this);
    m_segments.append(segment);
    line->addWidget(segment, width ? 1 : 0);
    connect(segment, &QAbstractButton::clicked, this, [this, i, onChanged] {
      // The selected segment does not react.
      if (i == m_selected || !onChanged) return;
      onChanged(i);
    });
  }
  if (width) {
    // Equal shares, placed by hand: a layout would hand the odd pixels to some segments.
    m_shared = true;
    while (QLayoutItem *item = line->takeAt(0)) delete item;
    // The layout must go as well as its items, so that it has no say over the positions set in
    // resizeEvent. The segments survive this, being children of the widget.
    delete line;
    setScaledFixedWidth(*this, *width);
  }
  setScaledFixedHeight(*this, 26);
}

void SegmentedChoice::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  if (!m_shared || m_segments.isEmpty()) return;
  const int n = static_cast<int>(m_segments.size());
  // The track's inset and the gaps follow the zoom, as the segments' own height does.
  const int gap = interfaceScale().lengthPx(2);
  // The width loses the inset at both ends and the gaps between segments, then is divided. With a
  // gap of 2, three segments in 201 px get (201 - 4 - 4) / 3 = 64 px each, at x 2, 68 and 134; the
  // odd pixel stays at the right end.
  const int each = std::max(0, (width() - 2 * gap - gap * (n - 1)) / n);
  for (int i = 0; i < n; ++i)
    m_segments[i]->setGeometry(gap + i * (each + gap), gap, each, m_segments[i]->maximumHeight());
}

void SegmentedChoice::paintEvent(QPaintEvent *) {
  const UiTheme &t = currentUiTheme(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(t.isHighContrast ? QPen(rowsColour(t.border), 1) : QPen(Qt::NoPen));
  p.setBrush(rowsColour(t.segmentTrack));
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
}

Keycap::Keycap(const QString &label, bool highlighted, QWidget *parent)
    : QWidget(parent), m_label(label), m_highlighted(highlighted) {
  setSettingsFont(*this, 12);
  setScaledFixedHeight(*this, highlighted ? 26 : 24);
}

QSize Keycap::sizeHint() const {
  const InterfaceScale &k = interfaceScale();
  // A short label keeps the box at its least width: text 10 px wide gives 28, while text 30 px
  // wide gives 44, both unscaled.
  return {std::max(k.lengthPx(28), fontMetrics().horizontalAdvance(m_label) + k.lengthPx(14)),
          k.lengthPx(m_highlighted ? 26 : 24)};
}

void Keycap::paintEvent(QPaintEvent *) {
  const UiTheme &t = currentUiTheme(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(m_highlighted ? QPen(rowsColour(t.accent), 1.5) : QPen(rowsColour(t.keyCapBorder), 1));
  p.setBrush(rowsColour(t.keyCapFill));
  // The inset is half of the wider 1.5 px pen, so the highlighted border fits inside the widget.
  // The plain key uses the same box.
  p.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 7, 7);
  p.setPen(rowsColour(m_label.isEmpty() ? t.textMuted : t.text));
  p.setFont(font());
  p.drawText(rect(), Qt::AlignCenter, m_label);
}

SettingsGroupHeading::SettingsGroupHeading(const QString &heading, const std::optional<QString> &trailing,
                                           const std::optional<QString> &note, QWidget *parent)
    : QWidget(parent) {
  const UiTheme &t = currentUiTheme(this);
  auto *column = new QVBoxLayout(this);
  setScaledMargins(*column, 10, 0, 0, 8);
  setScaledSpacing(*column, 2);
  auto *line = new QHBoxLayout;
  setScaledSpacing(*line, 8);
  // Both texts sit on one baseline, and the stretch after them keeps the trailing text next to the
  // heading rather than at the right edge.
  line->addWidget(rowsLabel(heading, 12, rowsColour(t.textSecondary), this, 500), 0, Qt::AlignBaseline);
  if (trailing) line->addWidget(rowsLabel(*trailing, 12, rowsColour(t.textMuted), this), 0, Qt::AlignBaseline);
  line->addStretch(1);
  column->addLayout(line);
  if (note) {
    // A long note wraps in a narrow window instead of widening the page.
    QLabel *text = rowsLabel(*note, 12, rowsColour(t.textMuted), this);
    text->setWordWrap(true);
    column->addWidget(text);
  }
}

// The group becomes the parent of its rows, and so their owner. Rows must not be null, as each is
// used at once; buildSettingsGroups leaves null ones out. The spacing of 1 makes the gap in which
// paintEvent draws the dividers.
SettingsGroup::SettingsGroup(const QList<QWidget *> &rows, QWidget *parent) : QWidget(parent), m_rows(rows) {
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  setScaledSpacing(*column, 1);
  for (QWidget *row : rows) {
    row->setParent(this);
    column->addWidget(row);
  }
}

void SettingsGroup::paintEvent(QPaintEvent *) {
  const UiTheme &t = currentUiTheme(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(t.isHighContrast ? QPen(rowsColour(t.border), 1) : QPen(Qt::NoPen));
  p.setBrush(rowsColour(t.card));
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
  p.setPen(QPen(rowsColour(t.divider), 1));
  // Starts at the second row, as each line belongs to the gap above a row. Hidden rows are
  // skipped, so they leave no stray divider.
  for (int i = 1; i < m_rows.size(); ++i) {
    QWidget *row = m_rows[i];
    if (!row || !row->isVisible()) continue;
    // The middle of the 1 px gap above the row: for a row whose top is at 41 the line runs at 40.5
    // and fills pixel row 40.
    const double y = row->geometry().top() - 0.5;
    p.drawLine(QPointF(12, y), QPointF(width(), y));
  }
}

SettingsNote::SettingsNote(const QString &text, const IconGlyph *icon, QWidget *parent) : QWidget(parent) {
  const UiTheme &t = currentUiTheme(this);
  auto *line = new QHBoxLayout(this);
  setScaledMargins(*line, 12, 6, 12, 0);
  setScaledSpacing(*line, 6);
  // Aligned to the top, the icon stays by the first line when the note wraps.
  if (icon) line->addWidget(new GlyphIcon(*icon, 12, rowsColour(t.textMuted), this), 0, Qt::AlignTop);
  auto *label = rowsLabel(text, 12, rowsColour(t.textMuted), this);
  label->setWordWrap(true);
  line->addWidget(label, 1);
}

QLabel *settingsLabel(const QString &text, double px, const QColor &colour, QWidget *parent, int weight) {
  return rowsLabel(text, px, colour, parent, weight);
}

QWidget *buildSettingsItemRow(const SettingsItem &item, QWidget *parent) {
  QWidget *row = nullptr;
  // A custom builder takes precedence, and the item's control, below and onTap are then not read.
  // If it returns null there is no row, and the caller has to expect that.
  if (item.custom) {
    row = item.custom(parent);
  } else {
    SettingsControlRowSpec spec;
    spec.title = item.title;
    spec.description = item.description;
    // Control and below are built without a parent, because the SettingsControlRow made from them
    // takes both in as its children.
    spec.control = item.control ? item.control(nullptr) : nullptr;
    spec.responsive = item.responsive;
    spec.below = item.below ? item.below(nullptr) : nullptr;
    spec.onTap = item.onTap;
    spec.icon = item.icon;
    spec.reserveIconSlot = item.reserveIconSlot;
    row = new SettingsControlRow(std::move(spec), parent);
  }
  // Set after building, so the item's key replaces whatever name the custom view gave itself.
  if (row) row->setObjectName(item.key);
  return row;
}

QWidget *buildSettingsGroups(const QList<SettingsItemGroup> &groups, QWidget *parent) {
  auto *out = new QWidget(parent);
  auto *column = new QVBoxLayout(out);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  bool first = true;
  for (const SettingsItemGroup &g : groups) {
    // The gap is added before each group but the first, so none is left over at the top or the
    // bottom.
    if (!first) column->addSpacing(22);
    first = false;
    if (g.heading) column->addWidget(new SettingsGroupHeading(*g.heading, g.headingTrailing, g.headingNote, out));
    if (g.preview) {
      // A preview builder may return null; the spacing under the preview is then left out too.
      if (QWidget *preview = g.preview(out)) {
        column->addWidget(preview);
        addScaledSpacing(*column, 12);
      }
    }
    QList<QWidget *> rows;
    // Rows are made without a parent since the SettingsGroup built from the list adopts them, and
    // null rows are dropped here.
    for (const SettingsItem &item : g.items)
      if (QWidget *row = buildSettingsItemRow(item, nullptr)) rows.append(row);
    column->addWidget(new SettingsGroup(rows, out));
    for (const SettingsViewBuilder &after : g.after)
      if (QWidget *view = after(out)) column->addWidget(view);
  }
  return out;
}

SettingsItem settingsSwitchItem(SettingsItem item, bool value, std::function<void(bool)> flip) {
  // The lambda copies the item before custom is assigned, so the item does not end up holding
  // itself. Each call builds a new row with the captured value, and an empty flip gives a disabled
  // row. The item's icon settings are not used.
  item.custom = [item, value, flip](QWidget *parent) -> QWidget * {
    return new SettingsSwitchRow(item.key, item.title, item.description, value, flip, nullptr, false, parent);
  };
  return item;
}

}  // namespace tuvo
