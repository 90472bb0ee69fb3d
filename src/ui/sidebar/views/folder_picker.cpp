/*
 * Shows a search field, a scrolling list of folder rows and a problem line, and reports the folder
 * picked. The controller holds the state: keys, hovers and clicks go to it, and its changed signal
 * runs rebuild(), which throws the rows away and makes new ones from controller.rows(). Rows
 * therefore keep no state of their own, and the scroll offset has to live in the panel to outlast
 * them. showFolderPicker() wraps the panel in a popover and passes the outcome to the caller at
 * most once.
 */
#include "ui/sidebar/views/folder_picker.h"

#include "kit/icon_set.h"
#include "kit/views/glyph_icon.h"
#include "kit/views/palette_text.h"
#include "kit/views/popover_card.h"
#include "ui/sidebar/views/small_sidebar_views.h"
#include "kit/theme/text_style.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"
#include "kit/theme/views/interface_lengths.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

constexpr int kFolderPickPad = 8;
constexpr int kFolderPickIcon = 14;
constexpr int kFolderPickGap = 8;

QFont folderPickFont(double size) {
  return fontOf(makeTextStyle(currentUiTheme().text, std::nullopt, size, 400));
}

// One place or the new-folder row. A disabled row draws faint and takes neither hover nor clicks.
class FolderPickRow final : public QAbstractButton {
public:
  // The row takes its own copy of the data, since it can outlive the controller's list: a replaced
  // row is deleted later, not at once.
  FolderPickRow(const FolderPickerRow &row, bool highlighted, std::function<void()> onHover, QWidget *parent)
      : QAbstractButton(parent), m_row(row), m_highlighted(highlighted), m_onHover(std::move(onHover)) {
    setObjectName(row.key);
    setText(row.label);
    // A row labelled Taxes with the path Home is read out as "Taxes, in Home"; without a path the
    // label stands alone.
    setAccessibleName(row.path.isEmpty() ? row.label : row.label + u", in "_s + row.path);
    setEnabled(row.enabled);
    setCheckable(true);
    setChecked(row.ticked);
    if (row.enabled) setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);  // the field keeps the keys
    setFixedHeight(FolderPickerController::kRowHeight);
    setFont(folderPickFont(13));
  }

  [[nodiscard]] bool highlighted() const { return m_highlighted; }
  [[nodiscard]] QSize sizeHint() const override { return {FolderPicker::kWidth, FolderPickerController::kRowHeight}; }

protected:
  void enterEvent(QEnterEvent *) override {
    // The highlight check stops a loop. Hovering rebuilds the list, which puts a fresh row under
    // the still pointer; that row is already highlighted, so its enter event asks for nothing.
    if (isEnabled() && !m_highlighted && m_onHover) m_onHover();
  }

  // The pick is reported once the row is rebuilt away: a checkable row would flip first.
  void nextCheckState() override {}

  void paintEvent(QPaintEvent *) override {
    const UiTheme &ui = currentUiTheme(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_highlighted && isEnabled()) {
      p.setPen(Qt::NoPen);
      p.setBrush(PopoverCard::hoverColour());
      p.drawRoundedRect(QRectF(rect()), 8, 8);
    }
    const QColor ink = (isEnabled() ? ui.text : ui.textFaint).toQColor();
    const double mid = height() / 2.0;
    // Content is laid out from both ends: x moves right past the icon, right moves left past the
    // padding and the tick. In a row 240 wide with no indent the name starts at 22, and ends by
    // 232, or by 210 when ticked.
    double x = m_row.indent;
    const IconGlyph &glyph = m_row.kind == FolderPickerRow::Kind::myNotes   ? iconNote()
                             : m_row.kind == FolderPickerRow::Kind::newFolder ? iconFolderAdd()
                                                                              : iconFolder();
    paintGlyph(p, glyph, QRectF(x, mid - kFolderPickIcon / 2.0, kFolderPickIcon, kFolderPickIcon),
               isEnabled() ? ui.textMuted.toQColor() : ink);
    x += kFolderPickIcon + kFolderPickGap;
    double right = width() - kFolderPickPad;
    if (m_row.ticked) {
      right -= kFolderPickIcon;
      paintGlyph(p, iconTick(), QRectF(right, mid - kFolderPickIcon / 2.0, kFolderPickIcon, kFolderPickIcon), ink);
      right -= kFolderPickGap;
    }
    const QFontMetricsF metrics(font());
    // Deep indents in a narrow row can leave less than nothing; a negative width must not reach
    // the eliding or the rectangle.
    const double space = std::max(0.0, right - x);
    // The name may use the whole space and the path gets what is left, so a long name can push the
    // path out entirely.
    const QString name = metrics.elidedText(text(), Qt::ElideRight, space);
    p.setFont(font());
    p.setPen(ink);
    p.drawText(QRectF(x, 0, space, height()), Qt::AlignVCenter | Qt::TextSingleLine, name);
    if (!m_row.path.isEmpty()) {
      // The path follows the name on the same line, in the muted ink, cut first.
      const double used = metrics.horizontalAdvance(name);
      const double left = x + used;
      const QString path = metrics.elidedText(u"  "_s + m_row.path, Qt::ElideRight, std::max(0.0, right - left));
      p.setPen(ui.textMuted.toQColor());
      p.drawText(QRectF(left, 0, std::max(0.0, right - left), height()), Qt::AlignVCenter | Qt::TextSingleLine, path);
    }
  }

private:
  FolderPickerRow m_row;
  bool m_highlighted;
  std::function<void()> m_onHover;
};

}  // namespace

FolderPicker::FolderPicker(FolderPickerInputs inputs, QWidget *parent) : QWidget(parent) {
  setObjectName(u"folder-picker"_s);
  setAccessibleName(u"Folders"_s);
  setScaledFixedWidth(*this, kWidth);
  // Read before the inputs are moved into the controller on the next line.
  const bool moving = inputs.movingFolderId.has_value();
  m_controller = new FolderPickerController(std::move(inputs), this);
  const UiTheme &ui = currentUiTheme(this);
  m_layout = new QVBoxLayout(this);
  setScaledMargins(*m_layout, 4, 8, 4, 8);
  setScaledSpacing(*m_layout, 4);
  auto *search = new QWidget(this);
  auto *searchRow = new QHBoxLayout(search);
  setScaledMargins(*searchRow, kFolderPickPad, 0, kFolderPickPad, 0);
  setScaledSpacing(*searchRow, 6);
  searchRow->addWidget(new GlyphIcon(iconSearch(), kFolderPickIcon, ui.textMuted.toQColor(), search));
  m_field = new QLineEdit(search);
  m_field->setObjectName(u"folder-picker-field"_s);
  const QString hint = moving ? u"Find a folder"_s : u"Find or create a folder"_s;
  m_field->setPlaceholderText(hint);
  m_field->setAccessibleName(hint);
  m_field->setMaxLength(FolderPickerController::kMaxSearchLength);
  m_field->setFrame(false);
  // The filter sees the arrows, Enter and Escape before the line edit does.
  m_field->installEventFilter(this);
  searchRow->addWidget(m_field, 1);
  m_layout->addWidget(search);
  setFocusProxy(m_field);
  connect(m_field, &QLineEdit::textChanged, this, [this](const QString &text) {
    // Reset before the controller hears of the text: its change runs rebuild(), which reads this
    // offset, so new results start at the top.
    m_scrollOffset = 0;
    m_controller->setSearchText(text);
  });
  m_scroll = new QScrollArea(this);
  m_scroll->setObjectName(u"folder-picker-rows"_s);
  m_scroll->setFrameShape(QFrame::NoFrame);
  m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_scroll->setWidgetResizable(true);
  m_scroll->viewport()->setAutoFillBackground(false);
  connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
    // Only scrolling by the user counts. While rebuild() swaps the list the bar moves by itself,
    // and storing those values would lose the place.
    if (!m_rebuilding) m_scrollOffset = value;
  });
  m_layout->addWidget(m_scroll);
  m_problem = new QLabel(this);
  m_problem->setObjectName(u"folder-picker-problem"_s);
  m_problem->setTextFormat(Qt::PlainText);
  m_problem->setWordWrap(true);
  m_problem->setFont(folderPickFont(12));
  setScaledMargins(*m_problem, kFolderPickPad, 2, kFolderPickPad, 2);
  QPalette palette = m_problem->palette();
  palette.setColor(QPalette::WindowText, ui.dangerColour().toQColor());
  m_problem->setPalette(palette);
  m_layout->addWidget(m_problem);
  connect(m_controller, &Observable::changed, this, [this] { rebuild(); });
  // The first fill comes last, because rebuild() uses the scroll area, the problem label and the
  // layout made above.
  rebuild();
}

QSize FolderPicker::sizeHint() const {
  return {kWidth, m_layout->sizeHint().height()};
}

void FolderPicker::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  // The field takes the keys as soon as the panel is on screen.
  QTimer::singleShot(0, m_field, [field = QPointer<QLineEdit>(m_field)] {
    if (QLineEdit *f = field.data()) f->setFocus(Qt::PopupFocusReason);
  });
}

bool FolderPicker::eventFilter(QObject *watched, QEvent *event) {
  if (watched == m_field && event->type() == QEvent::KeyPress) {
    switch (static_cast<QKeyEvent *>(event)->key()) {
      case Qt::Key_Down:
      case Qt::Key_Up:
        // The flag is up only during moveActive(), whose change signal runs rebuild() inside the
        // call. Rebuilds from hovering or from other changes leave the list where it is, so rows
        // do not slide under the pointer.
        m_followActive = true;
        m_controller->moveActive(static_cast<QKeyEvent *>(event)->key() == Qt::Key_Down ? 1 : -1);
        m_followActive = false;
        // Returning true keeps the key from the line edit; keys not listed here go on to it as
        // normal typing.
        return true;
      case Qt::Key_Return:
      case Qt::Key_Enter: m_controller->pressEnter(); return true;
      case Qt::Key_Escape: m_controller->escape(); return true;
      default: break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void FolderPicker::rebuild() {
  FolderPickerController &c = *m_controller;
  // Swapping the rows resets the scroll bar; the offset is kept here instead.
  m_rebuilding = true;
  auto *rows = new QWidget;
  rows->setAutoFillBackground(false);
  auto *column = new QVBoxLayout(rows);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // The index is read once and matches the list below; both belong to the same controller state.
  const int active = c.activeIndex();
  const QList<FolderPickerRow> &entries = c.rows();
  for (int i = 0; i < entries.size(); ++i) {
    // Rows call back with their index, not their folder. That holds because a change in the
    // controller replaces the rows, and with them the indexes.
    auto *row = new FolderPickRow(entries[i], i == active, [this, i] { m_controller->hoverRow(i); }, rows);
    connect(row, &QAbstractButton::clicked, this, [this, i] { m_controller->choose(i); });
    column->addWidget(row);
  }
  column->addStretch(1);
  // The row that asked for this rebuild may still be on the stack.
  if (QWidget *old = m_scroll->takeWidget()) old->deleteLater();
  m_scroll->setWidget(rows);
  const int listHeight = int(entries.size()) * FolderPickerController::kRowHeight;
  // With rows 30 high and nine visible, 13 rows make a list of 390 in a viewport of 270, and 4
  // rows shrink the viewport to 120.
  const int viewport = std::min(listHeight, FolderPickerController::kVisibleRows * FolderPickerController::kRowHeight);
  m_scroll->setFixedHeight(viewport);
  m_scroll->setVisible(!entries.isEmpty());
  rows->setFixedHeight(listHeight);
  int offset = m_scrollOffset;
  if (m_followActive && active >= 0) offset = folderPickerScrollFor(active, offset, viewport);
  QScrollBar *bar = m_scroll->verticalScrollBar();
  // The range is set by hand so that the offset can be applied now, before the layout has run;
  // otherwise setValue() would be held to the old range. For 390 in 270 it is 0 to 120.
  bar->setRange(0, std::max(0, listHeight - viewport));
  bar->setValue(offset);
  // Read back after clamping: an offset of 120 becomes 0 when the list has shrunk to fit.
  m_scrollOffset = bar->value();
  m_rebuilding = false;
  const std::optional<QString> problem = c.problemText();
  m_problem->setText(problem.value_or(QString()));
  m_problem->setVisible(problem.has_value());
  // The panel first, then its parent, whose size follows from the panel's.
  adjustSize();
  if (parentWidget()) parentWidget()->adjustSize();
}

QPointer<PopoverRoute> showFolderPicker(QWidget *context, const MenuGeometry &geometry, FolderPickerInputs inputs,
                                        std::function<void(std::optional<FolderChoice>)> done) {
  // Shared, so that all copies of the closing callback empty the same slot.
  auto finish = std::make_shared<std::function<void(std::optional<FolderChoice>)>>(std::move(done));
  const FolderPickerBuilder builder = [inputs = std::move(inputs)](const FolderPickerCallbacks &callbacks) mutable
      -> QWidget * {
    // Copied on each call, not moved, so the builder still has its inputs if it runs again.
    FolderPickerInputs in = inputs;
    // "My notes" travels through the popover as the empty id.
    in.onPicked = [pick = callbacks.onPick](const FolderPlace &place) { pick(place.value_or(QString())); };
    in.onClose = callbacks.onCancel;
    auto *picker = new FolderPicker(std::move(in));
    auto *panel = new PopoverPanel(FolderPicker::kWidth, picker);
    panel->setObjectName(u"folder-picker-popover"_s);
    panel->setFocusProxy(picker);
    return panel;
  };
  return showFoldersPopover(context, geometry, builder, [finish](std::optional<FolderChoice> choice) {
    // The slot is emptied before the callback runs, so a second close, even one caused by the
    // callback itself, finds nothing to call.
    const auto run = std::exchange(*finish, nullptr);
    if (!run) return;
    // Turns the empty id used inside the popover back into no folder id, the form callers expect
    // for "My notes".
    if (choice && choice->folderId && choice->folderId->isEmpty()) choice->folderId.reset();
    run(std::move(choice));
  });
}

}  // namespace tuvo
