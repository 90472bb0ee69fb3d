/*
 * Builds the recap sheet, a header and period picker above a body that is thrown away and built
 * anew for each state, and shows it as an anchored popover or a bottom sheet. Construction, a
 * click on a period and the store's signals all lead to refresh(), which reads the date, calls
 * rebuildBody() and then sets the header from the step that call left in m_step. rebuildBody()
 * collects facts from the store, lets recapDrawerStep() turn them into a step and fills a
 * RecapSheetBody for it. Buttons in the body either start or stop work in the store, or go through
 * leaveFor(), which closes the sheet before it runs the callback. The sheet does not close itself:
 * it calls onClose, which showRecapSheetFor() ties to the route.
 */
#include "ai/recaps/views/recap_sheet.h"

#include "ai/recaps/recap_sheet_layout.h"
#include "ai/recaps/recap_store.h"
#include "ai/recaps/views/recap_deck.h"
#include "ai/recaps/views/recap_palette.h"
#include "ai/recaps/views/recap_stage_icon.h"
#include "kit/icon_set.h"
#include "kit/theme/text_style.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"
#include "kit/views/glyph_icon.h"
#include "kit/views/mascot_image.h"
#include "kit/views/palette_text.h"
#include "kit/views/popover.h"
#include "kit/views/popover_card.h"

#include <QAbstractButton>
#include <utility>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

constexpr int kRecapBadge = 36;
constexpr int kRecapCloseSide = 28;
constexpr int kRecapTrackHeight = 32;
constexpr int kRecapButtonHeight = 36;
constexpr double kBottomSheetShare = 0.92;

// Reads the theme at the moment of the call. The painted controls call it on each paint, while a
// label keeps the font it was given when it was made.
QFont recapSheetFont(double size, int weight) {
  return fontOf(makeTextStyle(currentUiTheme().text, std::nullopt, size, weight));
}

// The header's badge: the recap glyph in a round badge in the story's cover and accent colours,
// muted while the period has too little for a recap.
class RecapSheetBadge final : public QWidget {
public:
  explicit RecapSheetBadge(QWidget *parent) : QWidget(parent) {
    setObjectName(u"recap-drawer-badge"_s);
    setFixedSize(kRecapBadge, kRecapBadge);
  }
  // refresh() calls this after the body is built, as the colours depend on the step found there.
  // update() queues the repaint and does not paint at once.
  void setMuted(bool muted) {
    m_muted = muted;
    update();
  }

protected:
  void paintEvent(QPaintEvent *) override {
    const UiTheme &ui = currentUiTheme(this);
    const RecapPalette palette = RecapPalette::current(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_muted ? ui.fillSunken.toQColor() : palette.coverSurface);
    p.drawEllipse(QRectF(rect()));
    paintRecapGlyph(p, QRectF(rect()).center(), kRecapBadge * 0.5, m_muted ? ui.textMuted.toQColor() : palette.accent);
  }

private:
  bool m_muted = false;
};

// The round close button with its cross; tinted while the pointer is over it.
class RecapSheetClose final : public QAbstractButton {
public:
  explicit RecapSheetClose(QWidget *parent) : QAbstractButton(parent) {
    setObjectName(u"recap-drawer-close"_s);
    setAccessibleName(u"Close"_s);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(kRecapCloseSide, kRecapCloseSide);
    // Makes Qt repaint the button as the pointer enters and leaves; without it the tint drawn from
    // underMouse() could stay behind or come late.
    setAttribute(Qt::WA_Hover);
  }

protected:
  void paintEvent(QPaintEvent *) override {
    const UiTheme &ui = currentUiTheme(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (underMouse()) {
      QColor tint = ui.text.toQColor();
      tint.setAlphaF(0.08);
      p.setPen(Qt::NoPen);
      p.setBrush(tint);
      p.drawEllipse(QRectF(rect()));
    }
    // Centres the 14 px cross in the 28 px button: (28 - 14) / 2 = 7. The numbers must follow
    // kRecapCloseSide if that changes.
    paintGlyph(p, iconClose(), QRectF(7, 7, 14, 14), ui.textSecondary.toQColor());
  }
};

// One period of the picker: raised while chosen, tinted under the pointer.
class RecapPeriodSegment final : public QAbstractButton {
public:
  RecapPeriodSegment(const RecapPeriod &period, QWidget *parent) : QAbstractButton(parent) {
    // RecapSheet::segment() finds a segment by this exact name, so both places must build it the
    // same way.
    setObjectName(u"recap-period-"_s + recapKindName(period.kind));
    setText(period.label());
    setAccessibleName(text());
    setCheckable(true);
    // The segments share the track as parent, so checking one unchecks the others without a button
    // group.
    setAutoExclusive(true);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    // Leaves room for the track's 2 px margins above and below: 32 - 4 = 28.
    setFixedHeight(kRecapTrackHeight - 4);
    // Ignoring the width hint, along with the equal stretch in the track's layout, gives the
    // segments equal widths however long their labels are; a label that does not fit is elided
    // when painted.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  }

protected:
  void paintEvent(QPaintEvent *) override {
    const UiTheme &ui = currentUiTheme(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side puts the 1 px outline on pixel centres, so it stays sharp and
    // inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (isChecked()) {
      p.setPen(QPen(ui.hairline.toQColor(), 1));
      p.setBrush(ui.card.toQColor());
      p.drawRoundedRect(box, 8, 8);
    } else if (underMouse()) {
      QColor tint = ui.text.toQColor();
      tint.setAlphaF(0.06);
      p.setPen(Qt::NoPen);
      p.setBrush(tint);
      p.drawRoundedRect(box, 8, 8);
    }
    const QFont font = recapSheetFont(12, isChecked() ? 600 : 400);
    p.setFont(font);
    p.setPen((isChecked() ? ui.text : ui.textMuted).toQColor());
    // The 4 px taken off each side here and the 8 px taken off the eliding width are the same
    // margin and must change together.
    p.drawText(rect().adjusted(4, 0, -4, 0), Qt::AlignCenter | Qt::TextSingleLine,
               QFontMetrics(font).elidedText(text(), Qt::ElideRight, width() - 8));
  }
};

// Primary takes the story's play colours while enabled, secondary the theme's button fill, and
// plain draws no background. A disabled primary is drawn like a disabled secondary.
enum class ButtonRole { primary, secondary, plain };

// A button as wide as its slot, its label on one line; disabled without a press handler.
class RecapSheetButton final : public QAbstractButton {
public:
  // The icon is kept as a pointer and not owned, so the glyph must outlive the button; null means
  // a label alone.
  RecapSheetButton(const QString &key, const QString &label, const IconGlyph *icon, ButtonRole role, QWidget *parent)
      : QAbstractButton(parent), m_icon(icon), m_role(role) {
    setObjectName(key);
    setText(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(kRecapButtonHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }
  // QAbstractButton works out no size from its text, so the layouts need this hint. The width is a
  // starting point, which the Expanding policy lets grow.
  [[nodiscard]] QSize sizeHint() const override { return {120, kRecapButtonHeight}; }

protected:
  void paintEvent(QPaintEvent *) override {
    const UiTheme &ui = currentUiTheme(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // An enabled primary button takes the story's play colours, as Watch recap leads to it.
    const bool filled = m_role == ButtonRole::primary && isEnabled();
    const RecapPalette palette = RecapPalette::current(this);
    QColor fill = filled ? palette.playFill : ui.buttonFill.toQColor();
    QColor ink = filled ? palette.playGlyph : ui.buttonText.toQColor();
    // Set last, so that a disabled button has muted text in every role.
    if (!isEnabled()) ink = ui.textMuted.toQColor();
    if (m_role != ButtonRole::plain) {
      p.setPen(Qt::NoPen);
      p.setBrush(fill);
      p.drawRoundedRect(QRectF(rect()), 10, 10);
    }
    const QFont font = recapSheetFont(13, 600);
    const QFontMetricsF metrics(font);
    const double iconSide = m_icon ? 15 : 0;
    // The icon and its 6 px gap take 21 px, and 10 px stay free at each end. At a width of 160
    // with an icon the label may take 160 - 20 - 21 = 119. A label 80 wide then gives used = 101
    // and x = 29.5, so the icon starts at 29.5 and the text at 50.5, and the two are centred as
    // one group.
    const double room = width() - 20 - (m_icon ? iconSide + 6 : 0);
    const QString label = metrics.elidedText(text(), Qt::ElideRight, room);
    const double used = metrics.horizontalAdvance(label) + (m_icon ? iconSide + 6 : 0);
    double x = (width() - used) / 2;
    if (m_icon) {
      paintGlyph(p, *m_icon, QRectF(x, (height() - iconSide) / 2, iconSide, iconSide), ink);
      x += iconSide + 6;
    }
    p.setFont(font);
    p.setPen(ink);
    // The text is left-aligned, so the rectangle may reach past the label's end without moving it;
    // the 2 px spare keep rounding in the measured width from cutting the last letter.
    p.drawText(QRectF(x, 0, used + 2, height()), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, label);
  }

private:
  const IconGlyph *m_icon;
  ButtonRole m_role;
};

// The part bar: one thin segment per step, the made ones filled.
class RecapPartBar final : public QWidget {
public:
  // The counts are fixed for the bar's life; progress shows because refresh() builds a new body
  // with a new bar. The part number goes into the accessible name alone and does not affect the
  // painting.
  RecapPartBar(int done, int total, int part, QWidget *parent) : QWidget(parent), m_done(done), m_total(total) {
    setObjectName(u"recap-parts"_s);
    setFixedHeight(4);
    setAccessibleName(u"Part "_s + QString::number(part) + u" of "_s + QString::number(total));
  }

protected:
  void paintEvent(QPaintEvent *) override {
    const RecapPalette palette = RecapPalette::current(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // At least one segment, so that a total of 0 does not divide by zero below.
    const int total = std::max(m_total, 1);
    const double gap = 3;
    // The gaps lie between segments, one fewer than there are segments. With 4 steps in 209 px, w
    // = (209 - 3 * 3) / 4 = 50, and the segments start at 0, 53, 106 and 159, the last ending
    // exactly at 209.
    const double w = (width() - gap * (total - 1)) / total;
    for (int i = 0; i < total; ++i) {
      p.setBrush(i < m_done ? palette.textPrimary : palette.track);
      p.drawRoundedRect(QRectF(i * (w + gap), 0, w, height()), 2, 2);
    }
  }

private:
  int m_done;
  int m_total;
};

// An icon, alone or in a small round badge.
class RecapIconBadge final : public QWidget {
public:
  // With badge set the glyph gets the middle half of the widget on a round ground; otherwise it
  // fills the whole side.
  RecapIconBadge(const IconGlyph &icon, int side, bool badge, QWidget *parent)
      : QWidget(parent), m_icon(icon), m_badge(badge) {
    setFixedSize(side, side);
  }

protected:
  void paintEvent(QPaintEvent *) override {
    const UiTheme &ui = currentUiTheme(this);
    QPainter p(this);
    QRectF box(rect());
    if (m_badge) {
      p.setRenderHint(QPainter::Antialiasing);
      p.setPen(Qt::NoPen);
      p.setBrush(ui.fillSunken.toQColor());
      p.drawEllipse(box);
      // A quarter off each side: a 32 px badge holds a 16 px glyph.
      box.adjust(width() * 0.25, height() * 0.25, -width() * 0.25, -height() * 0.25);
    }
    paintGlyph(p, m_icon, box, ui.textSecondary.toQColor());
  }

private:
  // A reference, not a copy: the glyph passed in must live longer than this widget.
  const IconGlyph &m_icon;
  bool m_badge;
};

// Plain text, so that characters which look like markup are shown as they are. Wrapping is on
// because the sheet's width is fixed and long text has to grow downwards; callers turn it off for
// short values that must stay on one line.
QLabel *recapSheetLabel(const QString &key, const QFont &font, QWidget *parent) {
  auto *label = new QLabel(parent);
  label->setObjectName(key);
  label->setTextFormat(Qt::PlainText);
  label->setFont(font);
  label->setWordWrap(true);
  return label;
}

// WindowText is the role QLabel draws its text with. The colour is read from the theme once, here,
// so a label in the body takes a new theme's colour when the body is next built.
QLabel *mutedLabel(const QString &key, const QString &text, double size, QWidget *parent) {
  QLabel *label = recapSheetLabel(key, recapSheetFont(size, 400), parent);
  label->setText(text);
  QPalette muted = label->palette();
  muted.setColor(QPalette::WindowText, currentUiTheme().textSecondary.toQColor());
  label->setPalette(muted);
  return label;
}

// The body of one step, built afresh on every change of the store or of the chosen period.
class RecapSheetBody final : public QWidget {
public:
  // The helpers below append to this one column, so the order in which rebuildBody() calls them is
  // the order on screen. The widgets they make are children of the body and are deleted with it.
  explicit RecapSheetBody(QWidget *parent) : QWidget(parent), m_column(new QVBoxLayout(this)) {
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(10);
  }

  QLabel *heading(const QString &text) {
    QLabel *label = recapSheetLabel(u"recap-heading"_s, recapSheetFont(13, 600), this);
    label->setText(text);
    m_column->addWidget(label);
    return label;
  }
  // The key becomes the object name, by which RecapSheet::part() can find this line among other
  // hints.
  QLabel *hint(const QString &text, const QString &key = u"recap-hint"_s) {
    QLabel *label = mutedLabel(key, text, 12, this);
    m_column->addWidget(label);
    return label;
  }
  void infoTile(const IconGlyph &icon, const QString &title, const QString &text) {
    auto *tile = new QWidget(this);
    tile->setObjectName(u"recap-info"_s);
    auto *column = new QVBoxLayout(tile);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(new RecapIconBadge(icon, 32, true, tile));
    QLabel *titleLabel = recapSheetLabel(u"recap-info-title"_s, recapSheetFont(14, 600), tile);
    titleLabel->setText(title);
    column->addWidget(titleLabel);
    column->addWidget(mutedLabel(u"recap-info-text"_s, text, 12, tile));
    m_column->addWidget(tile);
  }
  // Each row is an icon, a title and a value. The icon pointer is dereferenced without a check, so
  // it must not be null.
  void rows(const QList<std::tuple<const IconGlyph *, QString, QString>> &rows) {
    auto *box = new QFrame(this);
    box->setObjectName(u"recap-material"_s);
    box->setFrameShape(QFrame::StyledPanel);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(10, 6, 10, 6);
    column->setSpacing(4);
    for (const auto &row : rows) {
      auto *line = new QHBoxLayout;
      line->setSpacing(8);
      line->addWidget(new RecapIconBadge(*std::get<0>(row), 15, false, box));
      QLabel *title = recapSheetLabel(u"recap-material-title"_s, recapSheetFont(13, 400), box);
      title->setText(std::get<1>(row));
      line->addWidget(title, 1);
      // The value's name comes from its title, in lower case and without spaces: "Voice notes"
      // gives recap-material-voicenotes. Changing a title therefore changes the key that part()
      // needs.
      QLabel *value = recapSheetLabel(u"recap-material-"_s + std::get<1>(row).toLower().remove(u' '),
                                      recapSheetFont(13, 500), box);
      value->setText(std::get<2>(row));
      // The value stays whole on one line, and the title beside it, which has the stretch, takes
      // the remaining width and wraps if it must.
      value->setWordWrap(false);
      line->addWidget(value);
      column->addLayout(line);
    }
    m_column->addWidget(box);
  }
  // An empty press gives a disabled button, which is how callers switch an action off. The button
  // goes into the given layout, or into the body's column when that is null. Its parent is the
  // body in both cases, so part() finds it wherever it lies.
  RecapSheetButton *button(const QString &key, const QString &label, const IconGlyph *icon, ButtonRole role,
                           std::function<void()> press, QBoxLayout *into = nullptr) {
    auto *b = new RecapSheetButton(key, label, icon, role, this);
    b->setEnabled(bool(press));
    // The button is also the connection's context, so the handler goes away with it when the body
    // is replaced.
    if (press) QObject::connect(b, &QAbstractButton::clicked, b, std::move(press));
    (into ? into : static_cast<QBoxLayout *>(m_column))->addWidget(b);
    return b;
  }
  // Adds an empty line for two buttons, side by side in the popover and one above the other in the
  // bottom sheet. The column owns the layout; the caller fills it.
  QBoxLayout *pair(bool sideBySide) {
    QBoxLayout *line = sideBySide ? static_cast<QBoxLayout *>(new QHBoxLayout) : new QVBoxLayout;
    line->setSpacing(8);
    m_column->addLayout(line);
    return line;
  }
  QVBoxLayout *column() const { return m_column; }

private:
  QVBoxLayout *m_column;
};

// Holds a bottom sheet on its window's bottom edge, centred, at most 92 % of the window's
// height, as the window and the sheet change size.
class BottomSheetFit final : public QObject {
public:
  // A child of the panel, so it is deleted with it and nobody has to keep it. It places the panel
  // once at once, as the first Show or Resize may already have passed.
  BottomSheetFit(QWidget *panel, QWidget *area) : QObject(panel), m_panel(panel), m_area(area) {
    area->installEventFilter(this);
    panel->installEventFilter(this);
    place();
  }

protected:
  // Watches without consuming: false lets each event go on to its widget.
  bool eventFilter(QObject *watched, QEvent *event) override {
    if ((watched == m_area || watched == m_panel) && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
      place();
    return false;
  }

private:
  void place() {
    QWidget *panel = m_panel.data();
    QWidget *area = m_area.data();
    // Either widget may be gone while the other still sends events.
    if (panel == nullptr || area == nullptr) return;
    const QSize room = area->size();
    const int limit = int(room.height() * kBottomSheetShare);
    // Changing the limit can resize the panel, which sends a Resize and enters place() again.
    // Setting the limit and the position only where they differ makes that end.
    if (panel->maximumHeight() != limit) panel->setMaximumHeight(limit);
    const QSize size = panel->size();
    // In a window 800 wide and 1000 high the limit is 920. A sheet of 400 by 600 goes to x = (800
    // - 400) / 2 = 200 and y = 1000 - 600 = 400; one at the full limit starts at y = 80.
    const QPoint at((room.width() - size.width()) / 2, room.height() - std::min(size.height(), limit));
    if (panel->pos() != at) panel->move(at);
  }

  QPointer<QWidget> m_panel;
  QPointer<QWidget> m_area;
};

}  // namespace

// The initialisers after m_in read m_in, as inputs has been moved from by then. A store's own date
// is preferred over the date passed in; without a store the header and picker still work and the
// body stays empty. The order of m_choices is the order of the segments, which refresh() relies
// on.
RecapSheet::RecapSheet(RecapSheetInputs inputs, QWidget *parent)
    : QWidget(parent),
      m_in(std::move(inputs)),
      m_today(m_in.store ? m_in.store->today() : m_in.today),
      m_choices(recapSheetChoices(m_in.period, m_today, Qt::Sunday)),
      m_chosen(m_in.period) {
  setObjectName(u"recap-sheet"_s);
  // Leaves out the 16 px margins that showRecapSheetFor() gives the card on the left and right;
  // the two must change together.
  setFixedWidth(int(kRecapSheetWidth) - 32);
  m_column = new QVBoxLayout(this);
  m_column->setContentsMargins(0, 0, 0, 0);
  m_column->setSpacing(12);

  auto *header = new QHBoxLayout;
  header->setSpacing(10);
  auto *badge = new RecapSheetBadge(this);
  m_badge = badge;
  header->addWidget(badge, 0, Qt::AlignTop);
  auto *names = new QVBoxLayout;
  names->setSpacing(2);
  m_title = recapSheetLabel(u"recap-drawer-title"_s, recapSheetFont(15, 600), this);
  m_subtitle = recapSheetLabel(u"recap-drawer-subtitle"_s, recapSheetFont(12, 400), this);
  QPalette muted = m_subtitle->palette();
  muted.setColor(QPalette::WindowText, currentUiTheme().textSecondary.toQColor());
  m_subtitle->setPalette(muted);
  names->addWidget(m_title);
  names->addWidget(m_subtitle);
  header->addLayout(names, 1);
  m_close = new RecapSheetClose(this);
  // This is the sheet's own close(), which calls onClose, not the one of QWidget.
  connect(m_close, &QAbstractButton::clicked, this, [this] { close(); });
  header->addWidget(m_close, 0, Qt::AlignTop);
  m_column->addLayout(header);

  auto *track = new QWidget(this);
  track->setObjectName(u"recap-period-picker"_s);
  track->setFixedHeight(kRecapTrackHeight);
  // A plain QWidget does not paint its Window colour unless this is set, and the track would have
  // no ground.
  track->setAutoFillBackground(true);
  QPalette trackPalette = track->palette();
  trackPalette.setColor(QPalette::Window, currentUiTheme().fillSunken.toQColor());
  track->setPalette(trackPalette);
  auto *segments = new QHBoxLayout(track);
  segments->setContentsMargins(2, 2, 2, 2);
  segments->setSpacing(2);
  for (const RecapPeriod &choice : m_choices) {
    auto *segment = new RecapPeriodSegment(choice, track);
    // Captures the period by value, as the handler runs long after the loop.
    connect(segment, &QAbstractButton::clicked, this, [this, choice] { choose(choice); });
    segments->addWidget(segment, 1);
    m_segments.append(segment);
  }
  m_column->addWidget(track);
  // The body follows the store; a change that comes while a control of the body runs its
  // press rebuilds once that press is over.
  if (m_in.store) {
    connect(m_in.store, &Observable::changed, this, [this] { refresh(); });
    // Plain note edits change the counts and what changed since the recap; many edits in one
    // turn of the event loop rebuild once.
    // A gathering's end may bring the job the body waits for.
    for (void (RecapStore::*signal)() : {&RecapStore::notesChanged, &RecapStore::jobGathered})
      connect(m_in.store, signal, this, [this] {
        // One flag serves both signals: the first to come queues a rebuild and the rest return
        // here until it has run. Ten note edits in a row give one refresh().
        if (std::exchange(m_refreshQueued, true)) return;
        QMetaObject::invokeMethod(this, [this] {
          // Cleared before refresh(), so that a signal which comes during the rebuild queues
          // another and is not lost.
          m_refreshQueued = false;
          refresh();
        }, Qt::QueuedConnection);
      });
  }
  refresh();
}

// Null when the picker offers no period of this kind.
QAbstractButton *RecapSheet::segment(RecapKind kind) const {
  for (QAbstractButton *s : m_segments) {
    if (s->objectName() == u"recap-period-"_s + recapKindName(kind)) return s;
  }
  return nullptr;
}

// Searches the current body, not the header or the picker. The next refresh() deletes that body,
// so the pointer must not be kept across one.
QWidget *RecapSheet::part(const QString &key) const {
  return m_body ? m_body->findChild<QWidget *>(key) : nullptr;
}

// A period that the picker does not offer is ignored and the body stays as it is.
void RecapSheet::choose(const RecapPeriod &period) {
  if (!m_choices.contains(period)) return;
  m_chosen = period;
  refresh();
}

// Asks the owner to close and does nothing without an onClose. The sheet neither hides nor deletes
// itself.
void RecapSheet::close() {
  if (m_in.onClose) m_in.onClose();
}

// Closing comes first, so that whatever the callback opens does not appear beneath the sheet.
// Closing may destroy the sheet, so nothing after it touches a member: the callback is a parameter
// held by value, and it must carry its own copies of what it needs.
void RecapSheet::leaveFor(std::function<void()> then) {
  close();
  if (then) then();
}

// Asks for a new job at the time of the press instead of using the one the body was built from.
// The result is dropped, as the body follows the store's signals.
void RecapSheet::start() {
  if (!m_in.store) return;
  (void)m_in.store->make(m_in.store->newJob(m_chosen));
}

// rebuildBody() must run before the header is set, because it sets m_step, which decides the title
// and the badge. The sizes are adjusted last, once the texts are in place.
void RecapSheet::refresh() {
  // Read anew each time, so that a sheet left open past midnight gets the new date at its next
  // rebuild.
  if (m_in.store) m_today = m_in.store->today();
  rebuildBody();
  // An empty m_step, as while the job is being gathered or without a store, compares unequal and
  // counts as not too little.
  const bool tooLittle = m_step == RecapDrawerStep::tooLittle;
  m_title->setText(tooLittle ? m_chosen.label() : recapSheetTitle(m_chosen));
  m_subtitle->setText(recapSheetSubtitle(m_chosen, m_today));
  // The cast holds because the constructor stores a RecapSheetBadge here; any other widget in
  // m_badge would break it.
  static_cast<RecapSheetBadge *>(m_badge)->setMuted(tooLittle);
  // Segment i belongs to choice i, since the constructor adds them in one loop. Checking the
  // chosen one unchecks its siblings, so the order of the calls does not matter.
  for (qsizetype i = 0; i < m_segments.size(); ++i) m_segments[i]->setChecked(m_choices[i] == m_chosen);
  // A longer text takes more lines; the card around the sheet grows with it.
  adjustSize();
  // The sheet may have no parent yet when the constructor calls refresh().
  if (QWidget *card = parentWidget()) card->adjustSize();
}

// Leaves m_step empty when there is no store or the job is not ready; otherwise m_step is the step
// the new body shows.
void RecapSheet::rebuildBody() {
  if (m_body) {
    // Deleted later: the press that led here may still be running in one of its buttons.
    m_body->hide();
    // Taken out of the column at once, because deleteLater() leaves the old body alive until
    // control is back in the event loop.
    m_column->removeWidget(m_body);
    m_body->deleteLater();
    m_body = nullptr;
    // The slot is a child of the old body and goes with it.
    m_thumbnailSlot = nullptr;
  }
  RecapStore *store = m_in.store;
  if (!store) {
    m_step.reset();
    return;
  }
  // A copy for the handlers below, so that each button acts on the period its body was built for.
  const RecapPeriod chosen = m_chosen;
  const QDate today = m_today;
  const std::optional<RecapJob> gathered = store->readyJob(chosen);
  if (!gathered) {
    // Gathered on a worker: the body follows once the store has the job.
    m_step.reset();
    auto *body = new RecapSheetBody(this);
    body->setObjectName(u"recap-body-gathering"_s);
    body->hint(u"Looking through "_s + chosen.label() + u"…"_s, u"recap-gathering"_s);
    m_body = body;
    m_column->addWidget(body);
    body->show();
    return;
  }
  const RecapJob &job = *gathered;
  const std::optional<RecapRun> run = store->runFor(chosen);
  const std::optional<RecapRun> current = store->current();
  // What decides the step is gathered here and judged in recapDrawerStep(), so that the switch
  // below deals with presentation alone.
  RecapDrawerFacts facts;
  facts.run = run;
  facts.hasRecapChat = store->recapChatFor(chosen).has_value();
  facts.tooLittle = job.tooLittle();
  facts.blocker = store->availability(job.option);
  const RecapDrawerStep step = recapDrawerStep(facts);
  m_step = step;

  auto *body = new RecapSheetBody(this);
  body->setObjectName(u"recap-body-"_s + recapDrawerStepName(step));
  m_body = body;
  const bool anchored = m_in.anchored;
  const std::optional<QString> busy = recapBusyNote(current, chosen);
  // busy and anyMaking both come from the current run, which may belong to another period. busy
  // carries the text to show and disables Create recap; anyMaking disables Try again and Make it
  // again.
  const bool anyMaking = current.has_value();
  // The handlers reach the sheet through this guarded pointer, so a press that comes after the
  // sheet is gone does nothing.
  QPointer<RecapSheet> self(this);
  const std::function<void()> start = [self] {
    if (self) self->start();
  };
  // Captures by reference, which is fine for a helper called within this function alone; the press
  // handler it makes outlives the call and so captures by value.
  const auto askButton = [&](QBoxLayout *into, bool primary) {
    // The short label is for the popover, where this button shares its row. In the bottom sheet,
    // and in the too little step, it has a row to itself and room for the long one.
    const bool longLabel = !anchored || step == RecapDrawerStep::tooLittle;
    const RecapActions actions = m_in.actions;
    body->button(u"recap-ask"_s, recapAskLabel(chosen, today, longLabel), &iconSparkles(),
                 primary ? ButtonRole::primary : ButtonRole::secondary,
                 [self, actions, chosen] {
                   if (self) self->leaveFor([actions, chosen] {
                       if (actions.askAbout) actions.askAbout(chosen);
                     });
                 },
                 into);
  };
  // Wraps an action so that the sheet closes before it runs. The wrapper is never empty, so a
  // button made with it stays enabled.
  const auto leaving = [self](std::function<void()> then) {
    return [self, then] {
      if (self) self->leaveFor(then);
    };
  };

  switch (step) {
    case RecapDrawerStep::ready: {
      body->heading(u"What goes in"_s);
      const RecapCounts &c = job.stats.counts;
      // Notes are listed even at 0, while tasks and voice notes appear when there are some. Open
      // tasks count too: 0 done and 3 open still gives a Tasks row.
      QList<std::tuple<const IconGlyph *, QString, QString>> rows{{&iconFileText(), u"Notes"_s, QString::number(c.notes)}};
      if (c.done > 0 || job.stats.open > 0) rows.append({&iconCheckCircle(), u"Tasks"_s, recapTasksValue(job.stats)});
      if (c.voice > 0) rows.append({&iconMic(), u"Voice notes"_s, recapVoiceValue(c)});
      body->rows(rows);
      body->hint(recapReadyHint(chosen, today));
      if (job.option.kind != TuvoModelKind::cloud) {
        auto *cost = new QWidget(body);
        cost->setObjectName(u"recap-cost"_s);
        auto *line = new QHBoxLayout(cost);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(6);
        line->addWidget(new RecapIconBadge(iconSparkles(), 14, false, cost));
        line->addWidget(mutedLabel(u"recap-cost-text"_s, u"Uses your own account"_s, 12, cost), 1);
        body->column()->addWidget(cost);
      }
      body->hint(recapPrivacyLine(chosen.kind, job.option), u"recap-privacy"_s);
      // Must be added after the lines above and before the footnote, as pair() takes its place in
      // the column when called.
      QBoxLayout *buttons = body->pair(anchored);
      body->button(u"recap-create"_s, u"Create recap"_s, nullptr, ButtonRole::primary,
                   busy ? std::function<void()>() : start, buttons);
      askButton(buttons, false);
      body->hint(recapReadyFootnote(chosen, today, busy), u"recap-footnote"_s);
      break;
    }
    // The run is dereferenced without a check, so recapDrawerStep() may answer making only when
    // facts.run is set.
    case RecapDrawerStep::making: {
      auto *row = new QHBoxLayout;
      row->setSpacing(10);
      auto *mascot = new QLabel(body);
      mascot->setObjectName(u"recap-mascot"_s);
      // The fixed size keeps the place even if the image does not load, so the texts beside it do
      // not shift.
      mascot->setFixedSize(44, 62);
      if (const QImage image = loadMascot(kStandingMascotAsset); !image.isNull())
        mascot->setPixmap(QPixmap::fromImage(image.scaled(44, 62, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
      row->addWidget(mascot);
      auto *texts = new QVBoxLayout;
      texts->setSpacing(2);
      QLabel *making = recapSheetLabel(u"recap-making-title"_s, recapSheetFont(14, 600), body);
      making->setText(u"Making your recap"_s);
      texts->addWidget(making);
      texts->addWidget(mutedLabel(u"recap-reading"_s, recapReadingLine(job.stats.counts, job.stats.open), 12, body));
      row->addLayout(texts, 1);
      body->column()->addLayout(row);
      body->column()->addWidget(new RecapPartBar(run->done, run->total, recapRunPart(*run), body));
      auto *progress = new QHBoxLayout;
      QLabel *part = mutedLabel(u"recap-part"_s, recapPartsText(*run), 11, body);
      // Worked out once from the store's clock; it moves on when the body is next built.
      QLabel *left = mutedLabel(u"recap-time-left"_s, recapTimeLeftText(recapTimeLeft(*run, store->now())), 11, body);
      part->setWordWrap(false);
      left->setWordWrap(false);
      progress->addWidget(part);
      progress->addStretch(1);
      progress->addWidget(left);
      body->column()->addLayout(progress);
      body->hint(u"You can close this. It keeps going while Tuvo Notes is open, and the icon on "_s + chosen.label() +
                 u" turns orange when it’s ready."_s);
      // The handler holds the plain store pointer, so the store must outlive the body. Stopping
      // leaves the sheet open.
      RecapStore *s = store;
      // Once a stop has been asked for, the label changes and the empty handler disables the
      // button, so it cannot be asked for twice.
      body->button(u"recap-stop"_s, run->stopRequested ? u"Stopping…"_s : u"Stop"_s, nullptr, ButtonRole::secondary,
                   run->stopRequested ? std::function<void()>() : [s, chosen] { s->stop(chosen); });
      break;
    }
    case RecapDrawerStep::made: {
      auto *row = new QHBoxLayout;
      row->setSpacing(10);
      // The story's cover, shrunk, goes here.
      m_thumbnailSlot = new QWidget(body);
      m_thumbnailSlot->setObjectName(u"recap-thumbnail"_s);
      auto *slot = new QHBoxLayout(m_thumbnailSlot);
      slot->setContentsMargins(0, 0, 0, 0);
      // Without a story, or without a storyFor to ask, the slot is hidden and the texts move to
      // the left edge.
      if (const std::optional<RecapStory> story = m_in.storyFor ? m_in.storyFor(chosen) : std::nullopt)
        slot->addWidget(new RecapCoverThumbnail(*story, RecapPalette::current(), m_thumbnailSlot));
      else
        m_thumbnailSlot->hide();
      row->addWidget(m_thumbnailSlot);
      auto *texts = new QVBoxLayout;
      texts->setSpacing(2);
      QLabel *ready = recapSheetLabel(u"recap-ready-title"_s, recapSheetFont(14, 600), body);
      ready->setText(u"Ready to watch"_s);
      texts->addWidget(ready);
      if (const std::optional<Recap> recap = store->recapFor(chosen))
        texts->addWidget(
            mutedLabel(u"recap-made-at"_s, u"Made "_s + recapMadeAtText(store->localTime(recap->at), today), 12, body));
      row->addLayout(texts, 1);
      body->column()->addLayout(row);
      QBoxLayout *buttons = body->pair(anchored);
      // A copy, because the handler calls it after the sheet has closed.
      const auto openStory = m_in.openStory;
      body->button(u"recap-watch"_s, u"Watch recap"_s, &iconPlay(), ButtonRole::primary, leaving([openStory, chosen] {
                     if (openStory) openStory(chosen);
                   }),
                   buttons);
      askButton(buttons, false);
      auto *again = new QHBoxLayout;
      if (const qint64 changed = store->changedNotes(chosen); changed > 0)
        again->addWidget(mutedLabel(u"recap-changed"_s, recapChangedText(changed), 12, body));
      again->addStretch(1);
      // Also disabled when the period now has too little, so that a recap already made can be
      // watched but not made again from too few notes.
      body->button(u"recap-again"_s, u"Make it again"_s, nullptr, ButtonRole::plain,
                   anyMaking || job.tooLittle() ? std::function<void()>() : start, again);
      body->column()->addLayout(again);
      if (busy) body->hint(*busy, u"recap-busy"_s);
      break;
    }
    case RecapDrawerStep::tooLittle:
      body->infoTile(iconFileText(), u"Too little for a recap"_s, recapTooLittleText(chosen, job.stats.counts));
      // No layout given, so the button goes straight into the column, and as the step's one action
      // it is the primary.
      askButton(nullptr, true);
      break;
    case RecapDrawerStep::signIn: {
      body->infoTile(iconClock(), u"Sign in to use Tuvo AI Cloud"_s, u"Sign in again, or use your own AI account."_s);
      const RecapActions actions = m_in.actions;
      body->button(u"recap-sign-in"_s, u"Sign in"_s, nullptr, ButtonRole::primary, leaving([actions] {
                     if (actions.openAccountSettings) actions.openAccountSettings();
                   }));
      body->button(u"recap-own-account"_s, u"Use your own account"_s, nullptr, ButtonRole::plain, leaving([actions] {
                     if (actions.openAiSettings) actions.openAiSettings();
                   }));
      break;
    }
    case RecapDrawerStep::account: {
      // The blocker may be absent or of another type; the texts then fall back to one fixed
      // account kind, so the tile is not left blank.
      const auto *blocker = facts.blocker ? std::get_if<ProviderNotConnected>(&*facts.blocker) : nullptr;
      const RecapAccountTexts texts = recapAccountTexts(blocker ? blocker->kind : TuvoAccountKind::openRouter);
      body->infoTile(iconWarning(), texts.title, texts.text);
      const RecapActions actions = m_in.actions;
      body->button(u"recap-settings"_s, u"Open Settings"_s, nullptr, ButtonRole::secondary, leaving([actions] {
                     if (actions.openAiSettings) actions.openAiSettings();
                   }));
      break;
    }
    case RecapDrawerStep::offline:
      body->infoTile(iconWifiOff(), u"You’re offline"_s,
                     u"Recaps are made in Tuvo cloud, so this needs a connection. Recaps you’ve already made still open."_s);
      // Runs start(), so it asks the store for a new job and does not merely look at the
      // connection again.
      body->button(u"recap-try-again"_s, u"Try again"_s, nullptr, ButtonRole::secondary,
                   anyMaking ? std::function<void()>() : start);
      break;
    // Like making, this step reads the run unchecked and depends on facts.run being set.
    case RecapDrawerStep::failed:
      body->infoTile(iconWarning(), u"Couldn’t finish the recap"_s, recapFailedText(*run));
      body->button(u"recap-try-again"_s, u"Try again"_s, nullptr, ButtonRole::primary,
                   anyMaking ? std::function<void()>() : start);
      // leaving({}) is itself a handler although it wraps nothing, so this button is enabled and
      // just closes the sheet.
      body->button(u"recap-close"_s, u"Close"_s, nullptr, ButtonRole::plain, leaving({}));
      break;
  }
  m_column->addWidget(body);
  // Shown now, not when the layout gets round to it: the sizes taken next must count it.
  body->show();
}

// With an anchor, in global coordinates, the sheet is a popover beside it; without one it is a
// bottom sheet. The result can be null, and becomes null when the route is deleted.
QPointer<PopoverRoute> showRecapSheetFor(QWidget *context, const RecapPeriod &period,
                                         const std::optional<QRectF> &anchor, RecapStore *store,
                                         const RecapActions &actions, QDate today, RecapSheetStory story) {
  const bool anchored = anchor.has_value();
  // Captures copies, as the builder may run after this function has returned. The store is a plain
  // pointer and must outlive the sheet.
  const auto builder = [period, store, actions, today, anchored, story](PopoverRoute &route) -> QWidget * {
    QPointer<PopoverRoute> weak(&route);
    RecapSheetInputs in;
    in.period = period;
    in.store = store;
    in.actions = actions;
    in.anchored = anchored;
    in.today = today;
    in.storyFor = story.storyFor;
    in.openStory = story.openStory;
    // The guarded pointer makes a close that comes after the route is gone do nothing.
    in.onClose = [weak] {
      if (PopoverRoute *r = weak.data()) r->close();
    };
    auto *sheet = new RecapSheet(std::move(in));
    auto *card = new PopoverCard(sheet, QMargins(16, 16, 16, 16), int(kRecapSheetWidth), nullptr,
                                 int(kRecapSheetWidth));
    card->setObjectName(u"recap-drawer"_s);
    // Fixes the width alone; the height stays free, so that refresh() can let the card grow with
    // its text.
    card->setFixedWidth(int(kRecapSheetWidth));
    return card;
  };
  QPointer<PopoverRoute> route;
  if (anchored) {
    PopoverConfig config;
    config.barrierLabel = u"Close recap"_s;
    config.builder = builder;
    route = showPopover(context, std::move(config));
  } else {
    AppModalConfig config;
    config.builder = builder;
    // BottomSheetFit, made below, does the placing.
    config.placesItself = true;
    route = showAppModal(context, std::move(config));
  }
  PopoverRoute *shown = route.data();
  QWidget *panel = shown ? shown->panel() : nullptr;
  QWidget *area = panel ? panel->parentWidget() : nullptr;
  // Without a panel or a parent to measure against, the route is returned with no placement set
  // up.
  if (!panel || !area) return route;
  if (anchored) {
    // Turns the global anchor into the area's coordinates, with its corner rounded to whole
    // pixels. With the area at (100, 50), an anchor at (300.4, 80.6) rounds to (300, 81) and
    // becomes (200, 31); its size is kept.
    const QRectF local(QPointF(area->mapFromGlobal(anchor->topLeft().toPoint())), anchor->size());
    // Resized before it is moved, as the position depends on the card's size.
    keepPlaced(panel, [local](QWidget &card, const QWidget &barrier) {
      card.resize(preferredSize(&card));
      card.move(recapPopoverPosition(local, QSizeF(barrier.size()), QSizeF(card.size())).toPoint());
    });
  } else {
    // Not stored: the panel owns it.
    new BottomSheetFit(panel, area);
  }
  return route;
}

}  // namespace tuvo
