/*
 * Draws the menu-bar panel from MenuBarPanelState and turns clicks and keys into calls on that
 * state. A change in the state, the notes or the tasks queues one rebuild for the next event-loop
 * turn; it refreshes the tabs and the field, makes the outcome line and the list anew, and then
 * reports the wanted height to the channel. The text field, the tab switcher and an open picker
 * live through rebuilds, so their text, caret and running slide are kept. Keys reach the state
 * through eventFilter(), which watches the field, the list, the recording bar and the picker's
 * search field.
 */
#include "ui/menubar/views/menu_bar_panel.h"

#include "model/note_store.h"
#include "platform/desktop/shortcut_settings.h"
#include "platform/menu_bar_panel_channel.h"
#include "tasks/task_list_controller.h"
#include "voice/recorder/voice_recorder.h"
#include "kit/icon_set.h"
#include "kit/views/app_icon_button.h"
#include "kit/views/glyph_icon.h"
#include "kit/views/key_cap_label.h"
#include "kit/views/palette_text.h"
#include "kit/views/pointer_scope_binding.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTextBlock>
#include <QTimer>
#include <QVariantAnimation>

#include <cmath>

namespace tuvo {

namespace {

// The text format is fixed to plain because a QLabel guesses by default, and a text that looks
// like HTML would then be shown as markup. The label belongs to the given parent and is not
// updated when the theme's colours change.
QLabel *panelText(const QString &text, int px, const QColor &colour, QWidget *parent, int weight = 400) {
  auto *l = new QLabel(text, parent);
  QFont f = l->font();
  f.setPixelSize(px);
  f.setWeight(QFont::Weight(weight));
  l->setFont(f);
  QPalette pal = l->palette();
  pal.setColor(QPalette::WindowText, colour);
  l->setPalette(pal);
  l->setTextFormat(Qt::PlainText);
  return l;
}

// Cuts a one-line label to its width with an ellipsis.
class ElidedLabel final : public QWidget {
public:
  ElidedLabel(QString text, int px, QColor colour, bool struck, QWidget *parent)
      : QWidget(parent), m_text(std::move(text)), m_colour(std::move(colour)) {
    QFont f = font();
    f.setPixelSize(px);
    f.setStrikeOut(struck);
    setFont(f);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The accessible name holds the whole text, since what is painted may be cut.
    setAccessibleName(m_text);
  }
  // Whole pixels that hold the fractional advance: a rounded-down width would cut a short text.
  [[nodiscard]] QSize sizeHint() const override {
    return {int(std::ceil(QFontMetricsF(font()).horizontalAdvance(m_text))), fontMetrics().height()};
  }
  // A width of zero lets a layout squeeze the label below its sizeHint(), which is when
  // paintEvent() cuts the text. The height stays at one text line.
  [[nodiscard]] QSize minimumSizeHint() const override { return {0, fontMetrics().height()}; }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setPen(m_colour);
    p.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft, fontMetrics().elidedText(m_text, Qt::ElideRight, width()));
  }

private:
  QString m_text;
  QColor m_colour;
};

// A list row: the child in a box that fills when highlighted; taps and hovering reported.
class PanelHoverRow final : public QWidget {
public:
  // The highlight is fixed for the row's life: a moved selection shows because the list is built
  // again with new rows. Either callback may be empty and is then skipped.
  PanelHoverRow(int height, bool highlighted, std::function<void()> onTap, std::function<void(bool)> onHover,
                QWidget *parent)
      : QWidget(parent), m_highlighted(highlighted), m_onTap(std::move(onTap)), m_onHover(std::move(onHover)) {
    setFixedHeight(height);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
  }

protected:
  void paintEvent(QPaintEvent *) override {
    if (!m_highlighted) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(currentUiTheme(this).fillHover.toQColor());
    p.drawRoundedRect(rect(), 7, 7);
  }
  void mouseReleaseEvent(QMouseEvent *event) override {
    // A press that is dragged off the row and released outside does not count as a tap. The
    // callback runs inside the row's own event handler, so it must not delete the row directly;
    // the panel's handlers only change the state, and the rebuild that deletes rows waits for a
    // later event-loop turn.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap) m_onTap();
  }
  void enterEvent(QEnterEvent *) override {
    if (m_onHover) m_onHover(true);
  }
  void leaveEvent(QEvent *) override {
    if (m_onHover) m_onHover(false);
  }

private:
  bool m_highlighted;
  std::function<void()> m_onTap;
  std::function<void(bool)> m_onHover;
};

// A text link of the outcome line.
class PanelLink final : public QAbstractButton {
public:
  PanelLink(const QString &text, QWidget *parent) : QAbstractButton(parent) {
    setText(text);
    QFont f = font();
    f.setPixelSize(11);
    setFont(f);
    setCursor(Qt::PointingHandCursor);
    setObjectName(QStringLiteral("menu-bar-link-") + text);
    setAccessibleName(text);
  }
  [[nodiscard]] QSize sizeHint() const override {
    return {fontMetrics().horizontalAdvance(text()) + 2, fontMetrics().height()};
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setPen(currentUiTheme(this).textSecondary.toQColor());
    p.drawText(rect(), Qt::AlignCenter, text());
  }
};

// The callback must not be empty, as it is called without a check. It lives in the connection and
// goes when the link is deleted.
QAbstractButton *panelLink(const QString &text, std::function<void()> onTap, QWidget *parent) {
  auto *link = new PanelLink(text, parent);
  QObject::connect(link, &QAbstractButton::clicked, link, [onTap = std::move(onTap)] { onTap(); });
  return link;
}

// The Tasks tab's target: which note a new task goes to.
class PanelNoteChip final : public QAbstractButton {
public:
  explicit PanelNoteChip(QWidget *parent) : QAbstractButton(parent) {
    setObjectName(QStringLiteral("menu-bar-note-chip"));
    setCursor(Qt::PointingHandCursor);
    // Without focus of its own, a click on the chip leaves the keyboard where it was, normally in
    // the field.
    setFocusPolicy(Qt::NoFocus);
    QFont f = font();
    f.setPixelSize(13);
    setFont(f);
    setFixedHeight(28);
  }
  // No title means no target: the chip then reads "No note" and paintEvent() leaves out its border
  // and fill. The geometry has to be updated too, because sizeHint() depends on the text.
  void setTarget(const std::optional<QString> &title) {
    m_hasTarget = title.has_value();
    setText(title.value_or(QStringLiteral("No note")));
    setAccessibleName(QStringLiteral("Add to note: ") + text());
    updateGeometry();
    update();
  }
  [[nodiscard]] QSize sizeHint() const override {
    // Everything but the text takes 57 px: a 60 px title makes the chip 117 px wide, and from 93
    // px of text on it stays at 150 and paintEvent() cuts the title. The 2 px of slack keep a
    // title that fits from being cut. The same paddings and icon sizes are used in paintEvent(),
    // so change both together.
    return {std::min(150, 8 + 15 + 6 + fontMetrics().horizontalAdvance(text()) + 2 + 4 + 14 + 8), 28};
  }

protected:
  void paintEvent(QPaintEvent *) override {
    const UiTheme &ui = currentUiTheme(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_hasTarget) {
      p.setPen(QPen(ui.border.toQColor(), 1));
      p.setBrush(ui.surface.toQColor());
      // Half a pixel in on each side puts the 1 px pen on whole pixels; on the bare edge it would
      // be blurred and partly clipped.
      p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
    }
    const QColor muted = ui.textSecondary.toQColor();
    paintGlyph(p, iconNote(), QRectF(8, (height() - 15) / 2.0, 15, 15), muted);
    const int textLeft = 8 + 15 + 6;
    const int textWidth = std::max(0, width() - textLeft - 4 - 14 - 8);
    p.setPen(muted);
    p.drawText(QRect(textLeft, 0, textWidth, height()), Qt::AlignVCenter | Qt::AlignLeft,
               fontMetrics().elidedText(text(), Qt::ElideRight, textWidth));
    paintGlyph(p, iconChevronDown(), QRectF(width() - 8 - 14, (height() - 14) / 2.0, 14, 14), muted);
  }

private:
  bool m_hasTarget = false;
};

}  // namespace

// Notes and Tasks, each with its key hint; the selected fill slides between them.
class PanelTabSwitcher final : public QWidget {
public:
  static constexpr int kSlideMs = 120;

  PanelTabSwitcher(MenuBarPanelState &state, QWidget *parent)
      : QWidget(parent), m_state(state), m_slide(new QVariantAnimation(this)) {
    setFixedHeight(32);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(2);
    for (const auto &[tab, name, key] : {std::tuple{PanelTab::notes, QStringLiteral("Notes"), QStringLiteral("1")},
                                         std::tuple{PanelTab::tasks, QStringLiteral("Tasks"), QStringLiteral("2")}}) {
      auto *segment = new Segment(name, QStringLiteral("Ctrl+") + key, this);
      segment->setObjectName(QStringLiteral("menu-bar-tab-") + name.toLower());
      // The tab is copied into the lambda, because the loop's binding refers to a list element
      // that is gone after the loop.
      connect(segment, &QAbstractButton::clicked, this, [this, tab = tab] { m_state.selectTab(tab); });
      row->addWidget(segment, 1);
      m_segments.append({tab, segment});
    }
    m_slide->setDuration(kSlideMs);
    m_slide->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
      m_position = v.toDouble();
      update();
    });
    // Set before refresh() so that the position already equals the target and no slide starts.
    // Otherwise a panel that opens on Tasks would show the fill moving over from Notes.
    m_position = selectedIndex();
    refresh();
  }
  // Runs on every rebuild, so a slide already heading for the right tab must be left alone or it
  // would keep restarting. A change of mind midway starts from where the fill is: at 0.4 on the
  // way to Tasks, choosing Notes stops the slide and runs a new one from 0.4 to 0.
  void refresh() {
    for (const auto &[tab, segment] : m_segments) segment->setChecked(tab == m_state.tab());
    const double target = selectedIndex();
    if (target != m_slide->endValue().toDouble() || m_slide->state() != QAbstractAnimation::Running) {
      m_slide->stop();
      if (target != m_position) {
        m_slide->setStartValue(m_position);
        m_slide->setEndValue(target);
        m_slide->start();
      }
    }
    update();
  }
  // Between 0 (Notes) and 1 (Tasks) while it slides.
  [[nodiscard]] double fillPosition() const { return m_position; }

protected:
  void paintEvent(QPaintEvent *) override {
    const UiTheme &ui = currentUiTheme(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ui.segmentTrack.toQColor());
    p.drawRoundedRect(rect(), 7, 7);
    // The fill is placed between the first and the last segment, so both must exist.
    if (m_segments.size() < 2) return;
    const QRectF from = m_segments.first().second->geometry();
    const QRectF to = m_segments.last().second->geometry();
    // Position and width are blended from the two segments. In a switcher 336 px wide the segments
    // are 165 px each with left edges at 2 and 169, so a position of 0.5 puts the fill's left edge
    // at 85.5.
    const QRectF fill(from.left() + (to.left() - from.left()) * m_position, from.top(),
                      from.width() + (to.width() - from.width()) * m_position, from.height());
    if (!ui.isDark()) {
      // A soft shadow one pixel down, its blur of two pixels drawn as widening rings.
      QColor shade = ui.shadow.toQColor();
      // The wider ring comes first: it grows the fill by 1 px at alpha 10, then the inner one
      // grows it by 0.5 px at alpha 20, so the shade gets denser towards the fill.
      for (int ring = 2; ring >= 1; --ring) {
        shade.setAlpha(ring == 2 ? 10 : 20);
        p.setBrush(shade);
        p.drawRoundedRect(fill.translated(0, 1).adjusted(-ring * 0.5, -ring * 0.5, ring * 0.5, ring * 0.5), 6 + ring * 0.5,
                          6 + ring * 0.5);
      }
    }
    p.setBrush(ui.fillSelected.toQColor());
    p.drawRoundedRect(fill, 6, 6);
  }

private:
  [[nodiscard]] double selectedIndex() const { return m_state.tab() == PanelTab::tasks ? 1.0 : 0.0; }

  class Segment final : public QAbstractButton {
  public:
    Segment(const QString &name, QString hint, QWidget *parent) : QAbstractButton(parent), m_hint(std::move(hint)) {
      setText(name);
      setCheckable(true);
      setCursor(Qt::PointingHandCursor);
      // Makes Qt repaint the segment when the pointer enters or leaves, which paintEvent() needs
      // because it picks the text colour by underMouse().
      setAttribute(Qt::WA_Hover);
      // Clicking a tab must not take the keyboard from the field or the list, whose keys
      // eventFilter() watches.
      setFocusPolicy(Qt::NoFocus);
      setAccessibleName(name);
      setFixedHeight(28);
    }
    [[nodiscard]] QSize sizeHint() const override { return {120, 28}; }

  protected:
    // The selected fill is the switcher's; a segment draws its label and hint.
    void paintEvent(QPaintEvent *) override {
      const UiTheme &ui = currentUiTheme(this);
      QPainter p(this);
      p.setRenderHint(QPainter::Antialiasing);
      QFont label = font();
      label.setPixelSize(13);
      QFont hint = font();
      hint.setPixelSize(11);
      const QFontMetrics lm(label), hm(hint);
      // Label, 7 px gap and hint are centred as one piece. With a 40 px label and a 30 px hint in
      // a 165 px segment the total is 77, the label starts at 44 and the hint at 91.
      const int total = lm.horizontalAdvance(text()) + 7 + hm.horizontalAdvance(m_hint);
      int x = (width() - total) / 2;
      p.setFont(label);
      p.setPen((isChecked() || underMouse()) ? ui.text.toQColor() : ui.textSecondary.toQColor());
      p.drawText(QRect(x, 0, lm.horizontalAdvance(text()), height()), Qt::AlignVCenter, text());
      x += lm.horizontalAdvance(text()) + 7;
      p.setFont(hint);
      p.setPen(ui.textMuted.toQColor());
      p.drawText(QRect(x, 0, hm.horizontalAdvance(m_hint), height()), Qt::AlignVCenter, m_hint);
    }

  private:
    QString m_hint;
  };

  // Held by reference, so the panel has to create its state before the switcher; the constructor
  // already reads the current tab from it.
  MenuBarPanelState &m_state;
  QList<std::pair<PanelTab, Segment *>> m_segments;
  QVariantAnimation *m_slide;
  double m_position = 0;
};

namespace {

// The dot of a running recording, in the theme's recording colour.
class RecordingDotView final : public QWidget {
public:
  explicit RecordingDotView(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("menu-bar-recording-dot"));
    setFixedSize(8, 8);
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(currentUiTheme(this).dangerColour().toQColor());
    p.drawEllipse(QRectF(rect()));
  }
};

}  // namespace

// Makes the lasting widgets and the connections once; rebuild() then fills in what changes. The
// colours set here on the field, the dividers, the recording bar and the footer are read from the
// theme at this point and are not set again by rebuild().
MenuBarPanel::MenuBarPanel(MenuBarPanelInputs inputs, QWidget *parent) : QWidget(parent), m_inputs(inputs) {
  setObjectName(QStringLiteral("menu-bar-panel"));
  // The parameter may be moved from here because m_inputs has already taken its copy, which the
  // panel needs for the channel, the note store, the tasks, the recorder and the app image.
  m_state = new MenuBarPanelState(std::move(inputs), this);
  const UiTheme &ui = currentUiTheme(this);
  QFont base = font();
  base.setPixelSize(13);
  setFont(base);

  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(12, 12, 12, 10);
  column->setSpacing(8);
  m_tabs = new PanelTabSwitcher(*m_state, this);
  column->addWidget(m_tabs);

  m_captureBox = new QWidget(this);
  m_captureBox->setObjectName(QStringLiteral("menu-bar-capture"));
  auto *capture = new QHBoxLayout(m_captureBox);
  capture->setContentsMargins(10, 9, 10, 9);
  m_field = new QPlainTextEdit(m_captureBox);
  m_field->setObjectName(QStringLiteral("menu-bar-field"));
  m_field->setAccessibleName(QStringLiteral("Menu bar panel field"));
  m_field->setFrameShape(QFrame::NoFrame);
  m_field->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_field->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // fitField() gives the field exactly 20 px a line, so a document margin would push the text out
  // of view.
  m_field->document()->setDocumentMargin(0);
  m_field->setFont(fontOf(makeGeistTextStyle(ui.text, 14, 20)));
  // The box around it is the field's look: the toolkit's field border and spacing would leave
  // its one 20 px line no room to draw in.
  m_field->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; border: none; padding: 0; }"));
  QPalette fieldColours = m_field->palette();
  fieldColours.setColor(QPalette::Text, ui.text.toQColor());
  fieldColours.setColor(QPalette::PlaceholderText, ui.textMuted.toQColor());
  m_field->setPalette(fieldColours);
  m_field->viewport()->setAutoFillBackground(false);
  // Tab moves on to the next widget instead of putting a tab character into the draft.
  m_field->setTabChangesFocus(true);
  // Filled before textChanged is connected below, so the draft is not written back to the state it
  // has just come from. The height is set by the rebuild() at the end.
  m_field->setPlainText(m_state->draft());
  m_field->installEventFilter(this);
  capture->addWidget(m_field, 1);
  AppIconButtonConfig mic;
  mic.icon = iconMic();
  mic.tooltip = QStringLiteral("Record a voice note");
  // startRecording() is a QCoro coroutine: it starts at once and runs on after its task object is
  // dropped, so the click does not wait. Its result shows in a later rebuild, as the recording bar
  // or as an outcome line.
  mic.onPressed = [this] { (void)m_state->startRecording(); };
  m_mic = new AppIconButton(mic, m_captureBox);
  m_mic->setObjectName(QStringLiteral("menu-bar-mic"));
  capture->addWidget(m_mic, 0, Qt::AlignVCenter);
  auto *chip = new PanelNoteChip(m_captureBox);
  connect(chip, &QAbstractButton::clicked, this, [this] { m_state->togglePicker(); });
  m_chip = chip;
  capture->addSpacing(8);
  capture->addWidget(m_chip, 0, Qt::AlignVCenter);
  column->addWidget(m_captureBox);

  // In place of the field while a recording started here runs.
  m_recordingBar = new QFrame(this);
  m_recordingBar->setObjectName(QStringLiteral("menu-bar-recording"));
  m_recordingBar->setFixedHeight(37);
  auto *bar = new QHBoxLayout(m_recordingBar);
  bar->setContentsMargins(12, 0, 6, 0);
  bar->setSpacing(10);
  bar->addWidget(new RecordingDotView(m_recordingBar));
  m_recordingTime = panelText(QString(), 14, ui.text.toQColor(), m_recordingBar);
  bar->addWidget(m_recordingTime);
  m_recordingSilent = panelText(QStringLiteral("Microphone is silent"), 13, ui.textSecondary.toQColor(), m_recordingBar);
  m_recordingSilent->setObjectName(QStringLiteral("menu-bar-silent"));
  bar->addWidget(m_recordingSilent);
  bar->addStretch(1);
  auto *stop = new QPushButton(QStringLiteral("Stop"), m_recordingBar);
  stop->setObjectName(QStringLiteral("menu-bar-stop"));
  stop->setCursor(Qt::PointingHandCursor);
  connect(stop, &QPushButton::clicked, this, [this] { (void)m_state->stopRecording(); });
  bar->addWidget(stop);
  m_recordingBar->setFocusPolicy(Qt::StrongFocus);
  // The bar has the keyboard while the field is hidden, so its keys must pass through the same
  // filter: Return stops the recording and Escape cancels it.
  m_recordingBar->installEventFilter(this);
  m_recordingBar->hide();
  column->addWidget(m_recordingBar);
  connect(m_field, &QPlainTextEdit::textChanged, this, [this] {
    QString text = m_field->toPlainText();
    // A task is one line: a pasted line break becomes a space.
    if (m_state->tab() == PanelTab::tasks && text.contains(u'\n')) {
      text.replace(u'\n', u' ');
      // Without the blocker setPlainText() would call this handler again; the one setDraft() below
      // is enough. Pasting "milk" and "eggs" on two lines gives "milk eggs" on the Tasks tab, with
      // the caret at the end.
      const QSignalBlocker block(m_field);
      m_field->setPlainText(text);
      m_field->moveCursor(QTextCursor::End);
    }
    m_state->setDraft(text);
    fitField();
  });

  m_outcome = new QWidget(this);
  m_outcome->setFixedHeight(22);
  column->addWidget(m_outcome);

  const auto divider = [this, &ui] {
    auto *line = new QWidget(this);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette pal = line->palette();
    pal.setColor(QPalette::Window, ui.divider.toQColor());
    line->setPalette(pal);
    return line;
  };
  column->addWidget(divider());
  m_scroll = new QScrollArea(this);
  m_scroll->setObjectName(QStringLiteral("menu-bar-list"));
  m_scroll->setFrameShape(QFrame::NoFrame);
  // The list takes the viewport's width. With the horizontal bar off, this is what makes long
  // titles get cut by ElidedLabel instead of running out of sight.
  m_scroll->setWidgetResizable(true);
  m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_scroll->viewport()->setAutoFillBackground(false);
  m_scroll->setFocusPolicy(Qt::StrongFocus);
  m_scroll->setAccessibleName(QStringLiteral("Menu bar panel list"));
  m_scroll->installEventFilter(this);
  column->addWidget(m_scroll, 1);
  column->addWidget(divider());

  auto *footer = new QHBoxLayout;
  footer->setContentsMargins(0, 0, 0, 0);
  auto *openApp = new PanelHoverRow(30, false, [this] { m_state->showApp(); }, {}, this);
  openApp->setObjectName(QStringLiteral("menu-bar-open-app"));
  openApp->setAccessibleName(QStringLiteral("Open Tuvo Notes"));
  auto *openRow = new QHBoxLayout(openApp);
  openRow->setContentsMargins(6, 0, 6, 0);
  openRow->setSpacing(8);
  const QColor brand(0xE8, 0x77, 0x2E);
  if (QImage mark(m_inputs.appImage); !mark.isNull()) {
    // The app's mark in the brand colour, whatever colours the file has.
    mark = mark.scaled(36, 36, Qt::KeepAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter tint(&mark);
    // SourceIn keeps the image's alpha and takes the fill's colour, so the mark has to have a
    // transparent background: an opaque image would turn into a solid block.
    tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
    tint.fillRect(mark.rect(), brand);
    tint.end();
    QPixmap pixmap = QPixmap::fromImage(mark);
    // At a ratio of 2 the 36 image pixels cover 18 logical pixels, the label's fixed size, and
    // stay sharp on a high-density screen.
    pixmap.setDevicePixelRatio(2.0);
    auto *image = new QLabel(openApp);
    image->setPixmap(pixmap);
    image->setFixedSize(18, 18);
    openRow->addWidget(image);
  } else {
    openRow->addWidget(new GlyphIcon(iconNote(), 18, brand, openApp));
  }
  openRow->addWidget(panelText(QStringLiteral("Open Tuvo Notes"), 12, ui.textSecondary.toQColor(), openApp));
  if (const QString key = m_state->bindingLabel(ShortcutAction::openApp, true); !key.isEmpty()) {
    auto *cap = panelText(key, 11, ui.textMuted.toQColor(), openApp);
    openRow->addWidget(cap);
  }
  footer->addWidget(openApp);
  footer->addStretch(1);
  const QString findKey = m_state->bindingLabel(ShortcutAction::findNotes);
  AppIconButtonConfig find;
  find.icon = iconSearch();
  find.tooltip = findKey.isEmpty() ? QStringLiteral("Find notes") : QStringLiteral("Find notes ") + findKey;
  find.onPressed = [this] { m_state->openFinder(); };
  auto *findButton = new AppIconButton(find, this);
  findButton->setObjectName(QStringLiteral("menu-bar-search"));
  footer->addWidget(findButton);
  column->addLayout(footer);

  // Many changes in one event-loop turn lead to a single rebuild. The delay is also needed for the
  // widgets: a change often starts in the click handler of a row or link that rebuild() deletes,
  // and that handler has to return first.
  connect(m_state, &Observable::changed, this, [this] {
    if (m_rebuildQueued) return;
    m_rebuildQueued = true;
    QTimer::singleShot(0, this, [this] {
      // Cleared before rebuild() so that a change signalled during it queues another one instead
      // of being lost.
      m_rebuildQueued = false;
      rebuild();
    });
  });
  connect(m_state, &MenuBarPanelState::focusRequested, this, &MenuBarPanel::applyFocus);
  // Changes in the notes and the tasks are passed on as the state's own signal, so edits made
  // elsewhere take the same queued path to rebuild().
  if (m_inputs.notes) connect(m_inputs.notes, &Observable::changed, m_state, &Observable::changed);
  if (m_inputs.tasks) connect(m_inputs.tasks, &Observable::changed, m_state, &Observable::changed);
  // The mouse's side buttons and horizontal swipes step between the tabs.
  new PointerScopeBinding(this, [this](BackForwardStep step) { return m_state->stepTab(step == BackForwardStep::forward); });
  rebuild();
  // A widget is not yet on screen in its own constructor, so the focus is given one event-loop
  // turn later.
  QTimer::singleShot(0, this, &MenuBarPanel::applyFocus);
}

// Adds up the column by hand, because a scroll area's own hint is limited and does not follow a
// long list: the list's hint is used in its place. Hidden widgets add no height of their own. Past
// kMaxHeight the panel stops growing and the list scrolls.
QSize MenuBarPanel::sizeHint() const {
  const QMargins m = layout()->contentsMargins();
  int height = m.top() + m.bottom();
  const auto *column = static_cast<QVBoxLayout *>(layout());
  for (int i = 0; i < column->count(); ++i) {
    QLayoutItem *item = column->itemAt(i);
    if (item->widget() == m_scroll) {
      const QWidget *list = m_list.data();
      if (list) height += list->sizeHint().height();
    } else if (!item->isEmpty()) {
      height += item->sizeHint().height();
    }
    if (i > 0) height += column->spacing();
  }
  // An open picker may reach below the lists.
  if (const QWidget *picker = m_picker.data()) height = std::max(height, picker->geometry().bottom() + 13);
  return {360, std::min(height, int(MenuBarPanelChannel::kMaxHeight))};
}

void MenuBarPanel::rebuild() {
  m_tabs->refresh();
  const QString draft = m_state->draft();
  // Replacing the text resets the caret and the undo history, so it is done only when the state's
  // draft really differs, as after a submit or a change of tab. While the user types, the
  // textChanged handler has already made the two equal.
  if (m_field->toPlainText() != draft) {
    const QSignalBlocker block(m_field);
    m_field->setPlainText(draft);
    m_field->moveCursor(QTextCursor::End);
  }
  m_field->setPlaceholderText(m_state->tab() == PanelTab::notes ? QStringLiteral("Write a note…")
                                                                : QStringLiteral("Add a task…"));
  // Needed here as well as in the textChanged handler, because that handler is blocked above and
  // because the tab alone can change the number of lines.
  fitField();
  const bool tasksTab = m_state->tab() == PanelTab::tasks;
  const bool recording = m_state->recordingHere();
  m_captureBox->setVisible(!recording);
  m_recordingBar->setVisible(recording);
  if (recording) {
    // The recorder must be set whenever recordingHere() is true, as it is not checked for null.
    // Its state may be empty, which shows as 0:00.
    const std::optional<RecorderState> &rec = m_inputs.recorder->state();
    const qint64 seconds = rec ? rec->elapsed.count() : 0;
    // A count of 125 gives "2:05". There is no hours part, so 3725 gives "62:05".
    m_recordingTime->setText(QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0')));
    m_recordingSilent->setVisible(rec && rec->silent);
  }
  // The focus moves only when a recording starts or ends. Moving it on every rebuild would pull it
  // back from the Stop button each time the running time changes. It comes after the visibility
  // calls above, since a hidden widget cannot hold the keyboard.
  if (recording != m_wasRecording) {
    m_wasRecording = recording;
    if (recording)
      m_recordingBar->setFocus(Qt::OtherFocusReason);
    else
      applyFocus();
  }
  m_mic->setVisible(!tasksTab && m_state->canRecord());
  m_chip->setVisible(tasksTab);
  if (tasksTab) {
    const std::optional<Note> target = m_state->targetNote();
    static_cast<PanelNoteChip *>(m_chip)->setTarget(target ? std::optional(target->displayTitle()) : std::nullopt);
  }
  rebuildOutcome();
  rebuildList();
  syncPicker();
  update();
  // Waits one turn so that the widgets made above can be laid out before their heights are added
  // up.
  QTimer::singleShot(0, this, &MenuBarPanel::reportHeight);
}

void MenuBarPanel::fitField() {
  // Notes grow from one to five lines; a task is one line.
  const int lines = m_state->tab() == PanelTab::notes
                        ? std::clamp(m_field->document()->blockCount(), 1, 5)
                        : 1;
  m_field->setFixedHeight(lines * 20);
}

void MenuBarPanel::rebuildOutcome() {
  // The old layout must go first, as Qt does not put a second layout on a widget that has one; on
  // the first call this deletes null, which does nothing. Only direct children are deleted below,
  // because they take their own children with them and a deeper search would delete those twice.
  delete m_outcome->layout();
  qDeleteAll(m_outcome->findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
  const UiTheme &ui = currentUiTheme(this);
  auto *row = new QHBoxLayout(m_outcome);
  row->setContentsMargins(2, 0, 2, 0);
  row->setSpacing(0);
  const QColor muted = ui.textMuted.toQColor();
  const auto text = [&](const QString &t) { row->addWidget(panelText(t, 11, muted, m_outcome)); };
  const std::optional<PanelOutcome> &outcome = m_state->outcome();
  if (outcome) {
    switch (outcome->kind) {
      case PanelOutcome::Kind::saved:
        text(QStringLiteral("Saved to Notes  ·  "));
        row->addWidget(panelLink(QStringLiteral("Open"), [this] { m_state->openOutcome(); }, m_outcome));
        break;
      case PanelOutcome::Kind::added:
        text(QStringLiteral("Added to Tasks  ·  "));
        row->addWidget(panelLink(QStringLiteral("Undo"), [this] { m_state->openOutcome(); }, m_outcome));
        break;
      case PanelOutcome::Kind::needsMicAccess:
        text(QStringLiteral("Tuvo Notes needs microphone access to record"));
        break;
      case PanelOutcome::Kind::noMicrophone:
        text(QStringLiteral("No microphone found"));
        break;
      case PanelOutcome::Kind::silent:
        text(QStringLiteral("Nothing saved: the microphone was silent"));
        break;
      case PanelOutcome::Kind::tooShort:
        text(QStringLiteral("Nothing saved: the recording was too short"));
        break;
    }
  } else if (m_state->showsSubmitKeys()) {
    const bool notes = m_state->tab() == PanelTab::notes;
    row->addWidget(new KeyCapLabel(QStringLiteral("↵"), false, m_outcome));
    row->addSpacing(6);
    text(notes ? QStringLiteral("Save") : QStringLiteral("Add to Tasks"));
    row->addSpacing(14);
    row->addWidget(new KeyCapLabel(QStringLiteral("Ctrl+↵"), false, m_outcome));
    row->addSpacing(6);
    text(notes ? QStringLiteral("Save and open") : QStringLiteral("Add and open"));
  }
  row->addStretch(1);
  // With nothing to say the line is hidden, so sizeHint() leaves out its 22 px.
  m_outcome->setVisible(outcome || m_state->showsSubmitKeys());
}

void MenuBarPanel::rebuildList() {
  // Without a parent until setWidget() takes ownership. The rows must be in place before that
  // call, because a scroll area does not show a widget whose layout is added later.
  auto *list = new QWidget;
  list->setAutoFillBackground(false);
  auto *rows = new QVBoxLayout(list);
  rows->setContentsMargins(0, 4, 0, 4);
  rows->setSpacing(0);
  if (m_state->tab() == PanelTab::notes)
    buildNotes(rows);
  else
    buildTasks(rows);
  // Takes up the spare height, so a short list stays at the top of the viewport.
  rows->addStretch(1);
  m_scroll->setWidget(list);  // deletes the last one
  m_list = list;
}

void MenuBarPanel::buildNotes(QVBoxLayout *list) {
  const UiTheme &ui = currentUiTheme(this);
  const QList<PanelNoteRow> rows = m_state->noteRows();
  QWidget *parent = list->parentWidget();
  if (rows.isEmpty()) {
    auto *empty = new QWidget(parent);
    empty->setObjectName(QStringLiteral("menu-bar-empty"));
    auto *col = new QVBoxLayout(empty);
    col->setContentsMargins(4, 8, 4, 8);
    col->setSpacing(0);
    col->addWidget(panelText(QStringLiteral("No notes yet"), 14, ui.text.toQColor(), empty));
    col->addSpacing(4);
    col->addWidget(panelText(QStringLiteral("Write one above and press Return."), 13, ui.textSecondary.toQColor(), empty));
    col->addSpacing(6);
    auto *tasksRow = new QHBoxLayout;
    tasksRow->setSpacing(6);
    tasksRow->addWidget(panelText(QStringLiteral("Tasks are one key away:"), 13, ui.textSecondary.toQColor(), empty));
    tasksRow->addWidget(new KeyCapLabel(QStringLiteral("Ctrl+2"), false, empty));
    tasksRow->addStretch(1);
    col->addLayout(tasksRow);
    if (const QString key = m_state->bindingLabel(ShortcutAction::openMenuBarPanel, true); !key.isEmpty()) {
      col->addSpacing(14);
      auto *anywhere = new QHBoxLayout;
      anywhere->setSpacing(6);
      anywhere->addWidget(panelText(QStringLiteral("Open this from anywhere with"), 13, ui.textMuted.toQColor(), empty));
      anywhere->addWidget(new KeyCapLabel(key, false, empty));
      anywhere->addStretch(1);
      col->addLayout(anywhere);
      col->addSpacing(6);
      col->addWidget(panelText(QStringLiteral("Change it in Settings → Shortcuts."), 13, ui.textMuted.toQColor(), empty));
    }
    list->addWidget(empty);
    return;
  }
  // Read once, so that the ages of all rows are measured from the same moment.
  const QDateTime now = m_state->localNow();
  // Empty until the first row, so that row gets a heading but no gap above it. The rows must
  // arrive grouped: two pinned and one recent give "Pinned" before the first and 12 px plus
  // "Recent" before the third, while a mixed order would repeat the headings.
  std::optional<bool> section;
  for (int i = 0; i < rows.size(); ++i) {
    const PanelNoteRow &r = rows.at(i);
    if (section != r.pinned) {
      if (section) list->addSpacing(12);
      list->addWidget(panelText(r.pinned ? QStringLiteral("Pinned") : QStringLiteral("Recent"), 12,
                                ui.textSecondary.toQColor(), parent));
      section = r.pinned;
    }
    // Rows are known to the state by index, so they must be added in the order noteRows() gives
    // them.
    auto *row = new PanelHoverRow(
        kRowHeight, m_state->isHighlighted(i), [this, i] { m_state->activateRow(i); },
        [this, i](bool entered) { m_state->hoverRow(i, entered); }, parent);
    row->setObjectName(QStringLiteral("menu-bar-note-") + r.id);
    row->setAccessibleName(r.title);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(6, 0, 6, 0);
    h->setSpacing(10);
    h->addWidget(new GlyphIcon(r.pinned ? iconPin() : r.drawing ? iconPencil() : iconNote(), 15,
                               ui.textMuted.toQColor(), row));
    h->addWidget(new ElidedLabel(r.title, 13, ui.text.toQColor(), false, row), 1);
    // Put into the time zone of now because panelRelativeTime() also goes by calendar days: 20:00
    // seen at 9:00 the next morning is "Yesterday", while 23:50 seen at 0:30 is still "40m".
    const QDateTime changed = QDateTime::fromMSecsSinceEpoch(r.updatedAt.toMillis(), now.timeZone());
    h->addWidget(panelText(panelRelativeTime(changed, now), 12, ui.textMuted.toQColor(), row));
    list->addWidget(row);
  }
}

void MenuBarPanel::buildTasks(QVBoxLayout *list) {
  const UiTheme &ui = currentUiTheme(this);
  QWidget *parent = list->parentWidget();
  const PanelTaskRows tasks = m_state->taskRows();
  auto *header = new QHBoxLayout;
  header->addWidget(panelText(QStringLiteral("Today"), 12, ui.textSecondary.toQColor(), parent));
  header->addStretch(1);
  header->addWidget(panelText(QStringLiteral("%1 of %2 done").arg(tasks.doneToday).arg(tasks.total), 12,
                              ui.textMuted.toQColor(), parent));
  list->addLayout(header);
  list->addSpacing(4);
  if (tasks.rows.isEmpty())
    list->addWidget(panelText(QStringLiteral("No open tasks. Type one above and press Return."), 13,
                              ui.textMuted.toQColor(), parent));
  for (int i = 0; i < tasks.rows.size(); ++i) {
    const TaskItem &item = tasks.rows.at(i);
    const bool doNow = item.id() == tasks.doNowId;
    if (doNow) list->addWidget(panelText(QStringLiteral("Do now"), 12, ui.textSecondary.toQColor(), parent));
    auto *row = new PanelHoverRow(
        kRowHeight, m_state->isHighlighted(i), [this, i] { m_state->activateRow(i); },
        [this, i](bool entered) { m_state->hoverRow(i, entered); }, parent);
    row->setObjectName(QStringLiteral("menu-bar-task-") + item.id());
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(doNow ? 9 : 6, 0, 6, 0);
    h->setSpacing(0);
    if (doNow) {
      // Placed by hand, outside the row's layout. It covers the left 3 px, and the row's left
      // margin of 9 instead of 6 keeps the usual 6 px between it and the checkbox.
      auto *bar = new QWidget(row);
      bar->setGeometry(0, 0, 3, kRowHeight - 2);
      bar->setAutoFillBackground(true);
      QPalette pal = bar->palette();
      pal.setColor(QPalette::Window, ui.accentIndicator.toQColor());
      bar->setPalette(pal);
    }
    auto *check = new QCheckBox(row);
    check->setObjectName(QStringLiteral("menu-bar-check-") + item.id());
    check->setChecked(item.line.checked);
    check->setAccessibleName(item.text);
    check->setFocusPolicy(Qt::NoFocus);
    if (m_state->canEdit(item.note)) {
      // The item is captured by value, since the list it comes from ends with this method. The
      // clicked signal is sent for a user's click and not for the setChecked() above, so building
      // a row does not toggle its task.
      connect(check, &QCheckBox::clicked, this, [this, item] { m_state->toggleTask(item); });
    } else {
      check->setEnabled(false);
      check->setToolTip(QStringLiteral("This note can't be changed here"));
    }
    h->addWidget(check);
    h->addSpacing(11);
    h->addWidget(new ElidedLabel(item.text, 13, item.line.checked ? ui.textMuted.toQColor() : ui.text.toQColor(),
                                 item.line.checked, row),
                 1);
    h->addSpacing(10);
    // A task in the tasks note reads "No note", the same words the chip uses when no target is
    // picked.
    const QString noteLabel = m_inputs.tasks && m_inputs.tasks->taskList().isInTasksNote(item)
                                  ? QStringLiteral("No note")
                                  : item.note.displayTitle();
    auto *label = new ElidedLabel(noteLabel, 12, ui.textMuted.toQColor(), false, row);
    // The label would otherwise expand and take room from the task's text. It gets its own text
    // width up to 120 px: a title of 80 px stays whole, one of 200 px is cut.
    label->setFixedWidth(std::min(120, label->sizeHint().width()));
    h->addWidget(label);
    list->addWidget(row);
  }
  // With ten open tasks of which one is marked "Do now", that one and six others are rows and this
  // line reads "3 more".
  if (tasks.moreCount > 0) {
    auto *all = new PanelHoverRow(kRowHeight, false, [this] { m_state->showTasks(); }, {}, parent);
    all->setObjectName(QStringLiteral("menu-bar-all-tasks"));
    all->setAccessibleName(QStringLiteral("All tasks"));
    auto *h = new QHBoxLayout(all);
    h->setContentsMargins(6, 0, 6, 0);
    h->setSpacing(0);
    h->addWidget(panelText(QStringLiteral("All tasks"), 12, ui.textSecondary.toQColor(), all));
    h->addWidget(panelText(QStringLiteral(" · %1 more").arg(tasks.moreCount), 12, ui.textMuted.toQColor(), all));
    h->addStretch(1);
    h->addWidget(new GlyphIcon(iconChevronRight(), 15, ui.textMuted.toQColor(), all));
    list->addWidget(all);
  }
}

void MenuBarPanel::syncPicker() {
  if (!m_state->pickerOpen()) {
    // The picker lives until control is back in the event loop, so the pointers are cleared now:
    // sizeHint(), fillPicker() and eventFilter() must already treat it as gone.
    if (QWidget *picker = m_picker.data()) picker->deleteLater();
    m_picker.clear();
    m_pickerFind = nullptr;
    m_pickerRows = nullptr;
    return;
  }
  // An open picker only gets new rows, which keeps the search text, its caret and the focus.
  if (m_picker) {
    fillPicker();
    return;
  }
  auto *picker = new QFrame(this);
  picker->setObjectName(QStringLiteral("menu-bar-picker"));
  picker->setFixedWidth(240);
  picker->setAutoFillBackground(true);
  picker->setFrameShape(QFrame::StyledPanel);
  auto *column = new QVBoxLayout(picker);
  column->setContentsMargins(6, 6, 6, 6);
  column->setSpacing(4);
  m_pickerFind = new QLineEdit(picker);
  m_pickerFind->setObjectName(QStringLiteral("menu-bar-pick-find"));
  m_pickerFind->setPlaceholderText(QStringLiteral("Find a note"));
  m_pickerFind->setFrame(false);
  m_pickerFind->installEventFilter(this);
  column->addWidget(m_pickerFind);
  m_pickerRows = new QWidget(picker);
  auto *rows = new QVBoxLayout(m_pickerRows);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(0);
  column->addWidget(m_pickerRows);
  connect(m_pickerFind, &QLineEdit::textChanged, this, &MenuBarPanel::fillPicker);
  // Return takes the first match. With no match it clears the target, and new tasks then go to the
  // tasks note.
  connect(m_pickerFind, &QLineEdit::returnPressed, this, [this] {
    const QList<Note> listed = m_state->pickerMatches(m_pickerFind->text());
    m_state->pickTarget(listed.isEmpty() ? std::nullopt : std::optional(listed.first()->id));
  });
  m_picker = picker;
  fillPicker();
  picker->show();
  picker->raise();
  m_pickerFind->setFocus(Qt::OtherFocusReason);
}

void MenuBarPanel::fillPicker() {
  QWidget *picker = m_picker.data();
  if (!picker || !m_pickerRows) return;
  QLayout *rows = m_pickerRows->layout();
  // takeAt() hands over the layout item but leaves its widget alive, so both are deleted. Deleting
  // at once is possible because this runs from a rebuild or from typing in the search field, not
  // from a tap on one of these rows.
  while (QLayoutItem *item = rows->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  const UiTheme &ui = currentUiTheme(this);
  const QString query = m_pickerFind->text();
  const std::optional<Note> target = m_state->targetNote();
  const auto addRow = [&](const QString &key, const QString &title, const std::optional<QString> &id) {
    // Marks the row of the current target; without a target the "No note" row, which has no id, is
    // the marked one.
    const bool current = target ? id == (*target)->id : !id;
    auto *row = new PanelHoverRow(28, current, [this, id] { m_state->pickTarget(id); }, {}, m_pickerRows);
    row->setObjectName(QStringLiteral("menu-bar-pick-") + key);
    row->setAccessibleName(title);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(8, 0, 8, 0);
    h->addWidget(new ElidedLabel(title, 13, ui.text.toQColor(), false, row), 1);
    rows->addWidget(row);
  };
  // Offered only while the search is blank; a search lists matching notes and nothing else.
  if (query.trimmed().isEmpty()) addRow(QStringLiteral("none"), QStringLiteral("No note"), std::nullopt);
  for (const Note &n : m_state->pickerMatches(query)) addRow(n->id, n.displayTitle(), n->id);
  // Sized before it is moved, as the position uses its width and sizeHint() later reads its bottom
  // edge.
  picker->adjustSize();
  // Its top-right corner 6 px below the chip's bottom-right corner.
  const QPoint chipCorner = m_chip->mapTo(this, QPoint(m_chip->width(), m_chip->height()));
  picker->move(std::max(0, chipCorner.x() - picker->width()), chipCorner.y() + 6);
  QTimer::singleShot(0, this, &MenuBarPanel::reportHeight);
}

void MenuBarPanel::applyFocus() {
  if (m_state->focus() == MenuBarPanelState::Focus::list)
    m_scroll->setFocus(Qt::OtherFocusReason);
  else
    m_field->setFocus(Qt::OtherFocusReason);
}

void MenuBarPanel::reportHeight() {
  if (m_inputs.channel) m_inputs.channel->resize(sizeHint().height());
}

// Qt sends ShortcutOverride before a key press. Accepting it makes the key arrive as a normal
// KeyPress instead of setting off a shortcut, so that first event is only claimed here and the key
// is acted on when the press follows. Returning false leaves the event to the watched widget.
bool MenuBarPanel::eventFilter(QObject *watched, QEvent *event) {
  const bool shortcut = event->type() == QEvent::ShortcutOverride;
  if (watched == m_pickerFind && m_pickerFind && (event->type() == QEvent::KeyPress || shortcut)) {
    auto *key = static_cast<QKeyEvent *>(event);
    // Only plain Escape is taken from the search field; other keys stay with it for typing and for
    // its own Return.
    if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier) return false;
    if (shortcut) {
      key->accept();
      return false;
    }
    m_state->escape();
    return true;
  }
  if ((watched == m_field || watched == m_scroll || watched == m_recordingBar) &&
      (event->type() == QEvent::KeyPress || shortcut)) {
    auto *key = static_cast<QKeyEvent *>(event);
    // The keypad modifier is masked out so that Ctrl+1 and Ctrl+2 work from the number pad too.
    // Escape counts only without modifiers.
    const bool panelKeys = (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) ||
                           ((key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier &&
                            (key->key() == Qt::Key_1 || key->key() == Qt::Key_2));
    if (shortcut) {
      // Claim the panel's keys before any application shortcut sees them.
      if (panelKeys || watched == m_scroll) key->accept();
      return false;
    }
    if (m_state->panelKey(key->key(), key->modifiers())) return true;
    if (watched == m_scroll) return m_state->listKey(key->key(), key->modifiers());
    if (watched == m_recordingBar) return m_state->fieldKey(key->key(), key->modifiers(), false, false);
    const QTextCursor cursor = m_field->textCursor();
    // Tells whether a line follows the caret. In "ab", line break, "cd" a caret at position 1
    // finds the break at 2, so Down moves the caret; at position 4 it finds none, and Down may go
    // into the list.
    const bool breakAfter = m_field->toPlainText().indexOf(u'\n', cursor.position()) >= 0;
    // While an input method has unfinished text, Return belongs to it and must not submit the
    // draft. A block without a layout is treated in the same way.
    const bool composing = !cursor.block().layout() || !cursor.block().layout()->preeditAreaText().isEmpty();
    // Shift+Return is swallowed on the Tasks tab before fieldKey() can leave it to the field,
    // which would put in a line break. On Notes it goes through and makes a new line.
    if (m_state->tab() == PanelTab::tasks && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
        (key->modifiers() & Qt::ShiftModifier))
      return true;  // a task is one line
    return m_state->fieldKey(key->key(), key->modifiers(), composing, breakAfter);
  }
  return QWidget::eventFilter(watched, event);
}

void MenuBarPanel::paintEvent(QPaintEvent *) {
  const UiTheme &ui = currentUiTheme(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(ui.panel.toQColor());
  p.drawRoundedRect(rect(), 20, 20);
  // The capture box behind the field, with the focus ring while the field has focus.
  const QRect box = m_captureBox->geometry();
  p.setBrush(ui.inputFill.toQColor());
  // The ring goes while a row is selected, even if the field still has the focus, so that one
  // place at a time looks active.
  if (m_field->hasFocus() && !m_state->selectedRow()) p.setPen(QPen(ui.focusOutline.toQColor(), 1.5));
  // Moved in by half the 1.5 px pen, so the ring lies wholly inside the box.
  p.drawRoundedRect(QRectF(box).adjusted(0.75, 0.75, -0.75, -0.75), 7, 7);
}

}  // namespace tuvo
