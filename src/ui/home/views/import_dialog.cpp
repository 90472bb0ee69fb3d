/*
 * Asks how an export of notes should be imported and runs the steps around that question.
 * importNotes() has the importer read the archive, passes its source to showImportDialog(), and
 * applies the plan that comes back. Inside the dialog a change of mode builds a new plan, from
 * which the lines and the confirm button are refreshed. The source travels by reference, so the
 * caller must keep it alive until the answer arrives; importNotes() does this by holding a shared
 * pointer in the answer's callback.
 */
#include "ui/home/views/import_dialog.h"

#include "ui/home/views/home_view_helpers.h"
#include "kit/views/popover.h"
#include "kit/views/popover_card.h"
#include "kit/views/toast_view.h"
#include "kit/theme/interface_scale.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QTextLayout>
#include <QVBoxLayout>

#include <memory>

namespace tuvo {

namespace {

// Before interface scaling: showImportDialog() scales it for its own measurements but hands the
// plain number to PopoverCard.
constexpr int kImportCardPadding = 20;

// A label paints its text in the WindowText role. The palette is copied, changed and set again,
// which leaves the other roles as they were.
void setLabelColour(QWidget *widget, const QColor &colour) {
  QPalette p = widget->palette();
  p.setColor(QPalette::WindowText, colour);
  widget->setPalette(p);
}

// The card's text at the window's zoom and the interface text size.
QFont sizedFont(const QWidget *widget, int pixelSize, int weight = 400) {
  QFont font = widget->font();
  // Pixel sizes are whole numbers, so the scaled size is rounded to the nearest: 16.25 becomes 16.
  font.setPixelSize(int(std::lround(interfaceScale().textSize(pixelSize))));
  font.setWeight(QFont::Weight(weight));
  return font;
}

// The height of text wrapped into a width.
int wrappedHeight(const QFont &font, const QString &text, int width) {
  QTextLayout layout(text, font);
  layout.beginLayout();
  qreal height = 0;
  // createLine() returns an invalid line once the text is used up, which ends the loop. The width
  // has to be set before the height is read, as it decides where the line breaks.
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    // A very narrow card can leave a zero or negative width; one pixel is the least used.
    line.setLineWidth(std::max(1, width));
    height += line.height();
  }
  layout.endLayout();
  // Rounded up so that the last line is not cut: 33.2 becomes 34.
  return int(std::ceil(height));
}

}  // namespace

// Lengths are scaled once, in the card's own copy of the style. The title and description sizes
// stay unscaled here because sizedFont() scales them at each use; scaling both would enlarge the
// text twice.
ChoiceCard::ChoiceCard(const QString &title, const QString &description, QWidget *parent, ChoiceCardStyle style)
    : QAbstractButton(parent), m_description(description), m_style(style) {
  const InterfaceScale &k = interfaceScale();
  k.scaleLengths({&m_style.padding, &m_style.radioSize, &m_style.radioDot, &m_style.gap, &m_style.radius});
  m_style.border = k.length(m_style.border);
  m_style.selectedBorder = k.length(m_style.selectedBorder);
  setText(title);
  setCheckable(true);
  // The cards do not uncheck each other; ImportDialog::rebuild() sets both marks from the mode.
  setAutoExclusive(false);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setAccessibleName(title);
  setAccessibleDescription(description);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  // The text wraps, so the height depends on the width the layout gives; heightForWidth() supplies
  // it.
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

int ChoiceCard::textWidth(int width) const {
  // What remains beside the radio mark: with padding 12, mark 16 and gap 10, a card 360 wide
  // leaves 360 - 24 - 16 - 10 = 310.
  return width - 2 * m_style.padding - m_style.radioSize - m_style.gap;
}

// Measures with the same fonts and text width as paintEvent(). The two must change together, or
// the text no longer fits the height reserved for it.
int ChoiceCard::heightForWidth(int width) const {
  const int inner = textWidth(width);
  const int lines = wrappedHeight(sizedFont(this, m_style.titleSize, 600), text(), inner) +
                    wrappedHeight(sizedFont(this, m_style.descriptionSize), m_description, inner);
  // The mark sets the least height, for text shorter than the mark itself.
  return 2 * m_style.padding + std::max(lines, m_style.radioSize);
}

QSize ChoiceCard::sizeHint() const {
  const int width = interfaceScale().lengthPx(360);
  return {width, heightForWidth(width)};
}

void ChoiceCard::paintEvent(QPaintEvent *) {
  const UiTheme &ui = currentUiTheme(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const bool selected = isChecked();
  const double border = selected ? m_style.selectedBorder : m_style.border;
  // A pen is centred on its path, so the frame moves in by half the border: with a border of 2,
  // one pixel on each side keeps the whole stroke inside the widget.
  const QRectF frame = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
  p.setPen(QPen(selected ? ui.focusOutline.toQColor() : ui.border.toQColor(), border));
  p.setBrush(underMouse() ? ui.fillHover.toQColor() : Qt::transparent);
  p.drawRoundedRect(frame, m_style.radius, m_style.radius);

  const QRectF radio(m_style.padding, m_style.padding, m_style.radioSize, m_style.radioSize);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(selected ? ui.focusOutline.toQColor() : ui.textMuted.toQColor(), 1.5));
  // Half of the 1.5 pen, for the same reason as the frame.
  p.drawEllipse(radio.adjusted(0.75, 0.75, -0.75, -0.75));
  if (selected) {
    // Centres the dot: a mark of 18 with a dot of 8 gives an inset of 5 on each side.
    const double inset = (m_style.radioSize - m_style.radioDot) / 2.0;
    p.setPen(Qt::NoPen);
    p.setBrush(ui.focusOutline.toQColor());
    p.drawEllipse(radio.adjusted(inset, inset, -inset, -inset));
  }

  const int left = m_style.padding + m_style.radioSize + m_style.gap;
  const int inner = textWidth(width());
  const QFont titleFont = sizedFont(this, m_style.titleSize, 600);
  // The title may wrap to several lines, and the description starts right below its measured
  // height.
  const int titleHeight = wrappedHeight(titleFont, text(), inner);
  p.setFont(titleFont);
  p.setPen(ui.text.toQColor());
  p.drawText(QRect(left, m_style.padding, inner, titleHeight), Qt::TextWordWrap, text());
  const QFont descriptionFont = sizedFont(this, m_style.descriptionSize);
  p.setFont(descriptionFont);
  p.setPen(ui.textSecondary.toQColor());
  p.drawText(QRect(left, m_style.padding + titleHeight, inner, height() - titleHeight - m_style.padding),
             Qt::TextWordWrap, m_description);
  if (hasFocus()) {
    p.setPen(QPen(ui.focusOutline.toQColor(), 1, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    // Drawn two pixels inside the frame with a radius smaller by two, so that its corners run
    // parallel to the border.
    p.drawRoundedRect(frame.adjusted(2, 2, -2, -2), m_style.radius - 2, m_style.radius - 2);
  }
}

ImportDialog::ImportDialog(const HomeImportSource &source, QWidget *parent, ImportDialogStyle style)
    : QWidget(parent), m_source(source), m_style(style) {
  interfaceScale().scaleLengths({&m_style.maxWidth, &m_style.gap});
  // The parameter takes over the scaled values, so the lines below that read it get the scaled
  // maximum width and gap.
  style = m_style;
  setObjectName(QStringLiteral("import-dialog"));
  setAccessibleName(QStringLiteral("Import notes"));
  setMaximumWidth(style.maxWidth);
  const UiTheme &ui = currentUiTheme(this);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(style.gap);

  auto *title = new QLabel(QStringLiteral("Import notes"), this);
  title->setObjectName(QStringLiteral("import-title"));
  setTextSize(title, style.titleSize, false, 600);
  setLabelColour(title, ui.text.toQColor());
  column->addWidget(title);

  const QString exported = importExportLine(source.exportedAt(), source.exportedCount());
  if (!exported.isEmpty()) {
    auto *line = new QLabel(exported, this);
    line->setObjectName(QStringLiteral("import-export-line"));
    setTextSize(line, style.textSize);
    setLabelColour(line, ui.textSecondary.toQColor());
    column->addWidget(line);
  }

  // With nothing on the device there is nothing to keep or copy beside: the import restores.
  if (source.deviceHasNotes()) {
    m_restore = new ChoiceCard(
        QStringLiteral("Restore"),
        QStringLiteral("Restores notes to their original place. Newer local edits stay unchanged."), this);
    m_restore->setObjectName(QStringLiteral("import-mode-restore"));
    m_copies = new ChoiceCard(QStringLiteral("Add as copies"),
                              QStringLiteral("Imports every note as a new copy. Existing notes stay unchanged."), this);
    m_copies->setObjectName(QStringLiteral("import-mode-copies"));
    column->addWidget(m_restore);
    column->addWidget(m_copies);
    // Uses clicked and not toggled: setChecked() in rebuild() emits toggled too, and would lead
    // back into setMode().
    connect(m_restore, &QAbstractButton::clicked, this, [this] { setMode(ImportMode::restore); });
    connect(m_copies, &QAbstractButton::clicked, this, [this] { setMode(ImportMode::copies); });
  }

  m_lines = new QWidget(this);
  m_linesLayout = new QVBoxLayout(m_lines);
  m_linesLayout->setContentsMargins(0, 0, 0, 0);
  m_linesLayout->setSpacing(interfaceScale().lengthPx(4));
  column->addWidget(m_lines);

  auto *buttons = new QHBoxLayout;
  buttons->setSpacing(interfaceScale().lengthPx(8));
  buttons->addStretch(1);
  auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("import-cancel"));
  cancel->setProperty("buttonKind", QStringLiteral("text"));
  buttons->addWidget(cancel);
  m_confirm = new QPushButton(this);
  m_confirm->setObjectName(QStringLiteral("import-confirm"));
  m_confirm->setProperty("buttonKind", QStringLiteral("filled"));
  m_confirm->setDefault(true);
  buttons->addWidget(m_confirm);
  column->addLayout(buttons);
  connect(cancel, &QPushButton::clicked, this, [this] { emit answered(false); });
  connect(m_confirm, &QPushButton::clicked, this, [this] {
    // Without anything to import no answer is given, in line with the disabled button.
    if (m_plan.importCount > 0) emit answered(true);
  });
  // Comes last because it fills the line layout and the confirm button made above.
  rebuild();
}

void ImportDialog::setMode(ImportMode mode) {
  // The cards exist only while the device has notes; without them the import restores.
  if (!m_restore) return;
  // Stored first, since rebuild() reads the mode from the member.
  m_mode = mode;
  rebuild();
}

void ImportDialog::rebuild() {
  // The plan follows the mode shown: built again on every change.
  m_plan = m_source.build(m_mode);
  // Needed even when the mode is unchanged: a click on the chosen card has just unchecked it, and
  // this sets the mark again.
  if (m_restore) m_restore->setChecked(m_mode == ImportMode::restore);
  if (m_copies) m_copies->setChecked(m_mode == ImportMode::copies);

  const UiTheme &ui = currentUiTheme(this);
  // takeAt() hands over the layout item but does not delete the label it refers to, so both are
  // deleted. Index 0 is taken until the layout is empty.
  while (QLayoutItem *item = m_linesLayout->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  const auto addLine = [&](const QString &text, const QString &key, int size, const QColor &colour) {
    auto *label = new QLabel(m_lines);
    // Warnings come from the archive: shown as the words they are, never as markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setObjectName(key);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    setTextSize(label, size);
    setLabelColour(label, colour);
    m_linesLayout->addWidget(label);
  };
  for (const QString &line : m_plan.summaryLines) {
    addLine(line, QStringLiteral("import-summary"), m_style.textSize, ui.text.toQColor());
  }
  for (const QString &warning : m_plan.warnings) {
    addLine(warning, QStringLiteral("import-warning"), m_style.warningSize, ui.textSecondary.toQColor());
  }
  m_confirm->setText(importConfirmLabel(m_plan.importCount));
  // With a count of zero the button is disabled, which leaves Cancel and closing the dialog.
  m_confirm->setEnabled(m_plan.importCount > 0);
}

QPointer<PopoverRoute> showImportDialog(QWidget *context, const HomeImportSource &source,
                                        std::function<void(std::optional<HomeImportPlan>)> done) {
  // Shared by the closing handler and the fallback at the end. Whichever comes first takes the
  // function out and leaves null, so the caller is answered once.
  auto finish = std::make_shared<std::function<void(std::optional<HomeImportPlan>)>>(std::move(done));
  // Carries the plan from the dialog's answer to the closing handler, which does not reach into
  // the dialog.
  auto chosen = std::make_shared<std::optional<HomeImportPlan>>();
  AppModalConfig modal;
  modal.routeName = QStringLiteral("import-notes");
  const ImportDialogStyle style;
  modal.builder = [context, &source, chosen, style](PopoverRoute &route) -> QWidget * {
    auto *dialog = new ImportDialog(source, nullptr, style);
    QPointer<PopoverRoute> weak(&route);
    auto *panel = new RoutePanel(weak);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    // A long list of warnings scrolls inside the window instead of growing past it.
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(dialog);
    scroll->viewport()->setAutoFillBackground(false);
    const InterfaceScale &k = interfaceScale();
    const int padding = k.lengthPx(kImportCardPadding);
    const int maxWidth = k.lengthPx(style.maxWidth);
    // Leaves four scaled paddings of the window free: at scale 1, a window 600 high gives 600 - 80
    // = 520.
    const int room = context->window()->height() - 4 * padding;
    // The dialog's full height where it fits, else the room available, with scrolling for the
    // rest. A window lower than the four paddings yields zero and not a negative height.
    scroll->setMinimumHeight(std::max(0, std::min(dialog->sizeHint().height(), room)));
    scroll->setMinimumWidth(std::min(dialog->sizeHint().width(), maxWidth));
    const int cardPadding = kImportCardPadding;
    // The last value adds the padding on both sides to the dialog's width: 460 would give 500.
    // This style is the unscaled one, as the dialog scales only its own copy.
    layout->addWidget(new PopoverCard(scroll, QMargins(cardPadding, cardPadding, cardPadding, cardPadding), 300,
                                      nullptr, style.maxWidth + 2 * cardPadding));
    QObject::connect(dialog, &ImportDialog::answered, dialog, [weak, dialog, chosen](bool confirmed) {
      // The plan is copied before the route closes, because the closing handler reads it.
      if (confirmed) *chosen = dialog->plan();
      if (PopoverRoute *open = weak.data()) open->close(QVariant(confirmed));
    });
    panel->setFocusPolicy(Qt::StrongFocus);
    return panel;
  };
  // Runs for a close without an answer too: the result is then empty and the caller gets no plan,
  // just as after Cancel.
  modal.onClosed = [finish, chosen](std::optional<QVariant> result) {
    const auto run = std::exchange(*finish, nullptr);
    if (!run) return;
    run(result && result->toBool() ? *chosen : std::nullopt);
  };
  QPointer<PopoverRoute> route = context ? showAppModal(context, std::move(modal)) : nullptr;
  if (!route) {
    // Without a context or an opened route the closing handler may not run, so the caller is told
    // here that nothing was chosen.
    if (const auto run = std::exchange(*finish, nullptr)) run(std::nullopt);
  }
  return route;
}

void importNotes(QWidget *context, HomeImporter &importer) {
  // Reading and writing finish later, when the page may be gone. The guarded pointer turns null
  // then, and the callbacks stop.
  const QPointer<QWidget> page(context);
  ToastHandle opening = showProgressToast(context, QStringLiteral("Opening export\u2026"));
  // A plain pointer kept by the callbacks, so the importer must outlive the reading and the
  // dialog.
  HomeImporter *in = &importer;
  importer.pickAndRead([page, opening, in](std::optional<HomeImportRead> read) mutable {
    // No result ends quietly, with the progress toast taken away and no message.
    if (!read || !page) {
      opening.dismiss();
      return;
    }
    if (!read->source || read->fault) {
      // A read with neither source nor fault is reported as unreadable.
      opening.fail(importFaultText(read->fault.value_or(ImportFault::unreadable)));
      return;
    }
    opening.dismiss();
    // Captured by the callback below, this keeps the source alive while the dialog builds plans
    // from it.
    const std::shared_ptr<HomeImportSource> source = read->source;
    showImportDialog(page, *source, [page, source, in](std::optional<HomeImportPlan> plan) {
      // An empty plan means the dialog was cancelled or closed, so nothing is written.
      if (!plan || !page) return;
      ToastHandle writing = showProgressToast(page, QStringLiteral("Importing notes\u2026"));
      in->apply(*plan, [writing](int written) mutable {
        // Below zero: the archive could not be read back while its files were stored.
        if (written < 0)
          writing.fail(importFaultText(ImportFault::unreadable));
        else
          writing.update(importedText(written));
      });
    });
  });
}

}  // namespace tuvo
