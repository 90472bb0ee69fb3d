/*
 * Shows a searchable list of notes from which several can be picked and handed to a callback at
 * once. Typing in the field, clicking a row and Select all change m_picks and then call rebuild,
 * which reads the matches and picks back and sets up the whole sheet from them. A rebuild makes a
 * first run of rows, and the scroll bar has appendRows make more. Adding, closing and dragging
 * leave through the callbacks in m_in, so the sheet itself files nothing.
 */
#include "ui/sidebar/views/add_notes_panel.h"

#include "kit/views/elided_label.h"
#include "kit/views/toast_inset_area.h"

#include "kit/icon_set.h"
#include "kit/views/glyph_icon.h"
#include "kit/views/palette_text.h"
#include "kit/views/small_icon_button.h"
#include "ui/sidebar/note_card_layout.h"
#include "ui/sidebar/views/note_row_painter.h"
#include "ui/sidebar/views/plain_label.h"
#include "ui/sidebar/views/small_sidebar_views.h"
#include "kit/theme/font_library.h"
#include "kit/theme/text_style.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"
#include "kit/theme/views/interface_lengths.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

constexpr int kSheetPad = 12;
constexpr double kSheetRowHeight = 48;
constexpr double kSheetListMinHeight = 104;
constexpr int kSheetBox = 16;
// Rows made at a time. Scrolling near the end adds up to 60 more, so a long list does not cost a
// widget per note up front.
constexpr qsizetype kSheetChunk = 60;

// The black only fills the style's colour slot: a QFont carries no colour, so the ink comes from
// the painter's pen or the label's palette.
QFont sheetFont(double size, int weight = 400, bool tabular = false) {
  TextStyleOptions options;
  options.tabularFigures(tabular);
  return FontLibrary::fontFor(makeTextStyle(Colour::black(), std::nullopt, size, weight, options));
}

void tintLabel(QLabel *label, const Colour &colour) {
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colour.toQColor());
  label->setPalette(palette);
}

// One loose note: its box, title and date. A click flips the pick; a drag carries the note
// (with the other picks when it is picked).
class AddNoteRow final : public QAbstractButton {
public:
  AddNoteRow(const Note &note, QString dateLabel, bool picked, double textScale, std::function<void()> onDrag,
             QWidget *parent)
      : QAbstractButton(parent), m_date(std::move(dateLabel)), m_onDrag(std::move(onDrag)) {
    setObjectName(u"add-note-"_s + note->id);
    setText(note.displayTitle());
    setCheckable(true);
    setChecked(picked);
    setAccessibleName(text());
    setCursor(Qt::PointingHandCursor);
    // Without focus of its own, a clicked row leaves the keyboard in the search field.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    setFixedHeight(int(scaledSize(textScale, kSheetRowHeight)));
    // The fonts follow the text scale only between 1 and 1.4: at a scale of 2 the title is 13.5 ×
    // 1.4 = 18.9, and at 0.8 it stays 13.5. The row height above is scaled without this clamp.
    m_title = sheetFont(13.5 * std::clamp(textScale, 1.0, 1.4), 500);
    m_meta = sheetFont(11.5 * std::clamp(textScale, 1.0, 1.4), 400, true);
  }

protected:
  // The pick is the sheet's: the click reports, the next build shows it.
  void nextCheckState() override {}

  void mousePressEvent(QMouseEvent *event) override {
    m_pressAt = event->position().toPoint();
    // Reset here as well as on release, in case the last drag ended without its release reaching
    // this row.
    m_dragged = false;
    QAbstractButton::mousePressEvent(event);
  }

  void mouseMoveEvent(QMouseEvent *event) override {
    // A drag starts once the pointer has gone the platform's start distance, counted as horizontal
    // plus vertical travel: with a distance of 10, a move of 6 across and 4 down is enough.
    // Shorter moves still end as a click.
    if (!m_dragged && m_onDrag && (event->buttons() & Qt::LeftButton) &&
        (event->position().toPoint() - m_pressAt).manhattanLength() >= QApplication::startDragDistance()) {
      // Set before the callback runs, so that moves arriving during it do not start a second drag.
      m_dragged = true;
      setDown(false);
      // A rebuild during the callback can destroy this row. The guard is then null, and neither
      // the members nor the base class may be touched any more.
      const QPointer<AddNoteRow> alive(this);
      m_onDrag();
      if (!alive) return;
    }
    QAbstractButton::mouseMoveEvent(event);
  }

  void mouseReleaseEvent(QMouseEvent *event) override {
    // The release that ends a drag is kept from the base class, which could otherwise emit clicked
    // and flip the pick of the note just dragged.
    if (m_dragged) {
      m_dragged = false;
      setDown(false);
      return;
    }
    QAbstractButton::mouseReleaseEvent(event);
  }

  void paintEvent(QPaintEvent *) override {
    const UiTheme &ui = currentUiTheme(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool hovered = underMouse();
    if (isChecked() || hovered) {
      p.setPen(Qt::NoPen);
      p.setBrush(ui.rowFill(hovered, isChecked()).toQColor());
      p.drawRoundedRect(QRectF(rect()).adjusted(4, 1, -4, -1), 8, 8);
    }
    // The box and the two lines of text are both centred on mid, so they stay level at other row
    // heights: at 48 high the 16 box starts at 24 - 8 = 16.
    const double mid = height() / 2.0;
    double x = kSheetPad;
    paintSelectionCheckbox(p, QRectF(x, mid - kSheetBox / 2.0, kSheetBox, kSheetBox), isChecked(), ui);
    x += kSheetBox + 10;
    // A row 300 wide starts its text at 12 + 16 + 10 = 38 and leaves it 300 - 38 - 12 = 250. A row
    // too narrow for text gets 0, not a negative width.
    const double w = std::max(0.0, width() - x - kSheetPad);
    const QFontMetricsF titleMetrics(m_title);
    const QFontMetricsF metaMetrics(m_meta);
    const double block = titleMetrics.height() + 2 + metaMetrics.height();
    const double top = mid - block / 2;
    p.setFont(m_title);
    p.setPen(ui.text.toQColor());
    p.drawText(QRectF(x, top, w, titleMetrics.height()), Qt::AlignLeft | Qt::TextSingleLine,
               titleMetrics.elidedText(text(), Qt::ElideRight, w));
    p.setFont(m_meta);
    p.setPen(ui.textMuted.toQColor());
    p.drawText(QRectF(x, top + titleMetrics.height() + 2, w, metaMetrics.height()), Qt::AlignLeft | Qt::TextSingleLine,
               metaMetrics.elidedText(m_date, Qt::ElideRight, w));
  }

private:
  QString m_date;
  std::function<void()> m_onDrag;
  QFont m_title;
  QFont m_meta;
  QPoint m_pressAt;
  bool m_dragged = false;
};

}  // namespace

AddNotesToFolderSheet::AddNotesToFolderSheet(AddNotesSheetInputs inputs, QWidget *parent)
    : QWidget(parent), m_in(std::move(inputs)) {
  setObjectName(u"add-notes"_s);
  setAccessibleName(u"Add notes"_s);
  const UiTheme &ui = currentUiTheme(this);
  m_layout = new QVBoxLayout(this);
  setScaledMargins(*m_layout, 0, kSheetPad, 0, kSheetPad);
  setScaledSpacing(*m_layout, 8);

  auto *header = new QWidget(this);
  auto *headerRow = new QHBoxLayout(header);
  setScaledMargins(*headerRow, kSheetPad + 4, 0, kSheetPad, 0);
  m_title = new ElidedLabel({}, header);
  m_title->setObjectName(u"add-notes-title"_s);
  m_title->setFont(sheetFont(15, 600));
  m_title->setMinimumWidth(0);
  // The title's own width is ignored by the layout, so a long folder name is cut short and does
  // not widen the panel.
  m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  headerRow->addWidget(m_title, 1);
  auto *close = new SmallIconButton(iconClose(), u"Close"_s, [this] {
    // The callback is copied before it runs, because it may lead to setInputs, which replaces m_in
    // and the function stored there.
    if (const auto run = m_in.onClose) run();
  }, header);
  close->setObjectName(u"add-notes-close"_s);
  close->setAccessibleName(u"Close"_s);
  headerRow->addWidget(close);
  m_layout->addWidget(header);

  m_allFiled = new SidebarEmptyState(kAddNotesAllFiledTitle, false, kAddNotesAllFiledDetail, nullptr, this);
  m_allFiled->setObjectName(u"add-notes-all-filed"_s);
  m_layout->addWidget(m_allFiled, 1);

  m_search = new QWidget(this);
  auto *searchRow = new QHBoxLayout(m_search);
  setScaledMargins(*searchRow, kSheetPad + 4, 0, kSheetPad, 0);
  setScaledSpacing(*searchRow, 6);
  searchRow->addWidget(new GlyphIcon(iconSearch(), 14, ui.textMuted.toQColor(), m_search));
  m_field = new QLineEdit(m_search);
  m_field->setObjectName(u"add-notes-field"_s);
  m_field->setPlaceholderText(u"Find a note"_s);
  m_field->setAccessibleName(u"Find a note"_s);
  m_field->setFrame(false);
  searchRow->addWidget(m_field, 1);
  // Clearing the field emits textChanged, so the search in m_picks and the rows follow without a
  // call here.
  auto *clear = new SmallIconButton(iconClose(), u"Clear"_s, [this] { m_field->clear(); }, m_search);
  clear->setObjectName(u"add-notes-field-clear"_s);
  clear->setAccessibleName(u"Clear"_s);
  m_clear = clear;
  searchRow->addWidget(clear);
  m_layout->addWidget(m_search);
  connect(m_field, &QLineEdit::textChanged, this, [this](const QString &text) {
    m_picks.setSearch(text);
    rebuild();
  });

  m_countRow = new QWidget(this);
  auto *countRow = new QHBoxLayout(m_countRow);
  setScaledMargins(*countRow, kSheetPad + 4, 0, kSheetPad, 0);
  m_count = plainLabel({}, m_countRow);
  m_count->setObjectName(u"add-notes-count"_s);
  m_count->setFont(sheetFont(12));
  m_count->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  tintLabel(m_count, ui.textMuted);
  countRow->addWidget(m_count, 1);
  m_selectAll = new QPushButton(u"Select all"_s, m_countRow);
  m_selectAll->setObjectName(u"add-notes-select-all"_s);
  m_selectAll->setProperty("buttonKind", u"text"_s);
  m_selectAll->setFlat(true);
  connect(m_selectAll, &QPushButton::clicked, this, [this] {
    m_picks.selectAll();
    rebuild();
  });
  countRow->addWidget(m_selectAll);
  m_layout->addWidget(m_countRow);

  m_list = new QScrollArea(this);
  m_list->setObjectName(u"add-notes-list"_s);
  m_list->setFrameShape(QFrame::NoFrame);
  m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_list->setWidgetResizable(true);
  m_list->viewport()->setAutoFillBackground(false);
  m_list->setMinimumHeight(int(scaledSize(m_in.textScale, kSheetListMinHeight)));
  // The margin is one list height before the end. With 60 rows of 48 in a list 400 high, the
  // maximum is 2880 - 400 = 2480, so rows 61 to 120 are made once the value reaches 2080.
  connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
    // Near the end: the next rows.
    if (m_built < m_matches.size() && value >= m_list->verticalScrollBar()->maximum() - m_list->height())
      appendRows(m_built + kSheetChunk);
  });
  m_layout->addWidget(m_list, 1);

  m_add = new QPushButton(this);
  m_add->setObjectName(u"add-notes-add"_s);
  connect(m_add, &QPushButton::clicked, this, [this] { add(); });
  m_footer = new QWidget(this);
  // Its Add button stays usable when a toast has no room beside the panel.
  addToastInsetAreaWhenShown(m_footer, ToastInsetArea::Kind::bottom);
  auto *footerRow = new QHBoxLayout(m_footer);
  setScaledMargins(*footerRow, kSheetPad, 0, kSheetPad, 0);
  footerRow->addWidget(m_add);
  m_layout->addWidget(m_footer);

  // Comes last: rebuild touches the widgets made above, down to the footer and its button, and
  // m_picks needs its candidates before it can be asked for matches.
  m_picks.setCandidates(m_in.candidates);
  rebuild();
}

// m_picks is kept and only given the new candidates. They must be set before rebuild, which takes
// its matches from m_picks but its total from m_in.
void AddNotesToFolderSheet::setInputs(AddNotesSheetInputs inputs) {
  m_in = std::move(inputs);
  m_picks.setCandidates(m_in.candidates);
  rebuild();
}

void AddNotesToFolderSheet::add() {
  // With nothing picked, onAdd is not called with an empty list.
  if (m_picks.pickedInOrder().isEmpty()) return;
  const QStringList ids = m_picks.takePicked();
  rebuild();
  // Runs last and from a copy: onAdd may call setInputs, which replaces m_in and rebuilds, and
  // nothing here uses the sheet afterwards.
  if (const auto run = m_in.onAdd) run(ids);
}

// Sets the sheet to one of three states. Without candidates, only the header and the all-filed
// message show. With candidates but no match, the search stays and a no-match message stands in
// for the list. Otherwise the count row and the list show.
void AddNotesToFolderSheet::rebuild() {
  elideTitle();
  const bool none = m_in.candidates.isEmpty();
  const QList<Note> matches = m_picks.matches();
  const QStringList picked = m_picks.pickedInOrder();
  m_allFiled->setVisible(none);
  m_search->setVisible(!none);
  m_clear->setVisible(!m_field->text().isEmpty());
  m_countRow->setVisible(!none && !matches.isEmpty());
  // Counts the candidates, not the matches, so the number stays the same while a search narrows
  // the list.
  m_count->setText(addNotesCountText(m_in.candidates.size()));
  m_selectAll->setVisible(m_picks.offersSelectAll());
  m_list->setVisible(!none && !matches.isEmpty());

  // Made anew each time, since its title carries the query. The old message is hidden at once
  // because deleteLater leaves it in the layout until the event loop runs, and a hidden widget
  // takes no room there.
  if (QWidget *old = m_noMatch) {
    m_noMatch = nullptr;
    old->hide();
    old->deleteLater();
  }
  if (!none && matches.isEmpty()) {
    auto *empty =
        new SidebarEmptyState(addNotesNoMatchTitle(m_picks.query()), false, kAddNotesNoMatchDetail, nullptr, this);
    empty->setObjectName(u"add-notes-no-match"_s);
    // Goes in at the hidden list's place with the same stretch, so the footer stays at the bottom.
    m_layout->insertWidget(m_layout->indexOf(m_list), empty, 1);
    m_noMatch = empty;
  }

  auto *rows = new QWidget;
  rows->setAutoFillBackground(false);
  auto *column = new QVBoxLayout(rows);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // The stretch stays the last item and keeps a short list at the top; appendRows puts its rows
  // before it.
  column->addStretch(1);
  // Rows are made as the list scrolls to them; a rebuild makes again as many as were shown.
  const qsizetype wanted = std::max<qsizetype>(kSheetChunk, m_built);
  m_matches = matches;
  m_rowsColumn = column;
  m_built = 0;
  // Read while the old rows are still in place, since swapping the widget moves the scroll bar. It
  // is set again after the new rows are made, and the bar limits it to its range if fewer remain.
  const int offset = m_list->verticalScrollBar()->value();
  // The row that asked for this rebuild may still be on the stack.
  if (QWidget *old = m_list->takeWidget()) old->deleteLater();
  // setWidget deletes a widget the area still holds at once, which is why the old rows are taken
  // out first and left to deleteLater.
  m_list->setWidget(rows);
  appendRows(wanted);
  m_list->verticalScrollBar()->setValue(offset);

  // Picks keep the footer in view even when the search matches nothing, so they can still be
  // added.
  m_footer->setVisible(!none && (!matches.isEmpty() || !picked.isEmpty()));
  m_add->setText(addNotesButtonText(picked.size()));
  m_add->setEnabled(!picked.isEmpty());
  m_add->setProperty("buttonKind", picked.isEmpty() ? u"text"_s : u"filled"_s);
  // A changed property does not by itself make Qt apply the style sheet again; unpolish and polish
  // do.
  m_add->style()->unpolish(m_add);
  m_add->style()->polish(m_add);
}

// upTo is the total of rows wanted, not how many to add. It is capped at the matches, and m_built
// moves on with each row made, so a repeated call with the same total adds nothing.
void AddNotesToFolderSheet::appendRows(qsizetype upTo) {
  QVBoxLayout *column = m_rowsColumn;
  QWidget *rows = m_list->widget();
  // The scroll bar can report a value while rebuild is swapping the widget and the area holds
  // none; there is nothing to add rows to then.
  if (!column || !rows) return;
  upTo = std::min(upTo, m_matches.size());
  for (; m_built < upTo; ++m_built) {
    const Note &note = m_matches[m_built];
    const QString id = note->id;
    std::function<void()> onDrag;
    if (m_in.dragNotes) {
      onDrag = [this, id, title = note.displayTitle()] {
        const QStringList dragged = m_picks.draggedFrom(id);
        // The list of ids is filled only for a drag of several notes: dragging one passes its id
        // and title with an empty list, dragging three passes all three ids.
        SidebarDragData data{id, title, dragged.size() > 1 ? dragged : QStringList(), m_picks.filedFrom(id)};
        if (const auto run = m_in.dragNotes) run(data, this);
      };
    }
    const QString date = m_in.noteDateLabel ? m_in.noteDateLabel(note) : QString();
    auto *row = new AddNoteRow(note, date, m_picks.isPicked(id), m_in.textScale, std::move(onDrag), rows);
    // The id is captured by value: rebuild replaces m_matches, and with it the note this row was
    // made from.
    connect(row, &QAbstractButton::clicked, this, [this, id] {
      m_picks.toggle(id);
      rebuild();
    });
    // With two rows and the stretch the count is 3, so the next row goes in at index 2, after the
    // rows and before the stretch.
    column->insertWidget(column->count() - 1, row);
  }
}

void AddNotesToFolderSheet::elideTitle() {
  const QString title = u"Add notes to "_s + m_in.folder.name;
  m_title->setToolTip(title);
  m_title->setText(title);
}

void AddNotesToFolderSheet::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  elideTitle();
}

}  // namespace tuvo
