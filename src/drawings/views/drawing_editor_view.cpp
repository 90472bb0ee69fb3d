/*
 * Builds the screen of one drawing and keeps its widgets in step with a DrawingEditor, which holds
 * the working drawing, tool, zoom and selection. Buttons and the text field act on the editor; it
 * calls back through onStateChanged, and stateChanged then refreshes canvas, title block, toolbar
 * and text field in that order. Edits leave through the pane's onChanged callback, and the host's
 * new configuration comes in through setPane. The toolbar is deleted and rebuilt when the
 * interface zoom, its row count or the read-only mode changes, so pointers to its buttons last
 * only until the next rebuildToolbar.
 */
#include "drawings/views/drawing_editor_view.h"

#include "kit/theme/interface_scale.h"

#include "drawings/views/drawing_canvas_view.h"
#include "drawings/views/drawing_style_panel.h"
#include "drawings/views/drawing_toolbar_card.h"
#include "editor/note/views/note_body_style.h"
#include "kit/icon_set.h"
#include "kit/views/app_icon_button.h"
#include "kit/views/colour_dot.h"
#include "kit/views/glyph_icon.h"
#include "kit/theme/font_library.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"
#include "kit/theme/views/interface_lengths.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace tuvo {

// The colour and size button: a dot of the current colour and a chevron, highlighted while
// the panel is open.
class DrawingStyleButton final : public QAbstractButton {
public:
  explicit DrawingStyleButton(QWidget *parent) : QAbstractButton(parent) {
    setObjectName(u"draw-style"_s);
    setToolTip(u"Colour and size"_s);
    setAccessibleName(u"Colour and size"_s);
    setFixedSize(interfaceScale().lengthPx(48), interfaceScale().lengthPx(34));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
  }
  // updateToolbar calls this on every state change of the editor, so equal values return early and
  // cost no repaint.
  void setState(QColor colour, bool open) {
    if (colour == m_colour && open == m_open) return;
    m_colour = colour;
    m_open = open;
    update();
  }
  [[nodiscard]] QColor dotColour() const { return m_colour; }
  [[nodiscard]] bool isOpen() const { return m_open; }

protected:
  void paintEvent(QPaintEvent *) override {
    const UiTheme &ui = currentUiTheme(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawn at its unzoomed size, then scaled with the window.
    const double zoom = interfaceScale().zoom;
    p.scale(zoom, zoom);
    // The widget's size is already zoomed, so it is divided back: the box is about 48 by 34 at any
    // zoom, and the fixed positions below (dot centred at 17, chevron from 28 to 42) stay inside
    // it.
    const QRectF box(0, 0, width() / zoom, height() / zoom);
    if (m_open || underMouse()) {
      p.setPen(Qt::NoPen);
      p.setBrush(m_open ? ui.fillSelected.toQColor() : ui.fillHover.toQColor());
      p.drawRoundedRect(box.adjusted(1, 1, -1, -1), 8, 8);
    }
    paintColourDot(p, QPointF(17, box.height() / 2), 16, m_colour);
    paintGlyph(p, iconChevronDown(), QRectF(28, box.height() / 2 - 7, 14, 14), ui.textSecondary.toQColor());
  }

private:
  QColor m_colour;
  bool m_open = false;
};

namespace {

// Unzoomed. toolSize gives the zoomed length for layout sums, while toolButtonStyle passes this
// raw value on; mixing the two would scale a button twice or not at all.
constexpr int kToolSize = 34;

// The toolbar's lengths follow the window's zoom.
int toolSize() {
  return interfaceScale().lengthPx(kToolSize);
}

// The parent given here supplies the theme colour. The row's layout later takes the line over, so
// it is deleted together with the toolbar. The colour is fixed at creation and the line stays 1
// pixel wide at any zoom.
QWidget *toolbarDivider(QWidget *parent) {
  auto *line = new QWidget(parent);
  line->setObjectName(u"draw-divider"_s);
  line->setFixedSize(1, interfaceScale().lengthPx(20));
  line->setAutoFillBackground(true);
  QPalette pal = line->palette();
  pal.setColor(QPalette::Window, currentUiTheme(parent).divider.toQColor());
  line->setPalette(pal);
  return line;
}

// A horizontally scrollable row of controls, 2 pixels apart, inside a card.
DrawingToolbarCard *toolbarRow(const QList<QWidget *> &controls, QWidget *parent) {
  // Made without a parent: setWidget below hands it to the scroll area, and the layout makes the
  // controls its children.
  auto *content = new QWidget;
  auto *row = new QHBoxLayout(content);
  row->setContentsMargins(0, 0, 0, 0);
  setScaledSpacing(*row, 2);
  for (QWidget *control : controls) row->addWidget(control, 0, Qt::AlignVCenter);
  auto *scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidgetResizable(true);
  scroll->setWidget(content);
  // These two calls must follow setWidget, because QScrollArea turns on the background fill of the
  // widget it is given. Without them the row would paint an opaque strip over its card.
  scroll->viewport()->setAutoFillBackground(false);
  content->setAutoFillBackground(false);
  scroll->setFixedHeight(toolSize());
  // Measured once, before updateToolbar can hide the delete button, so the row keeps room for that
  // button when a selection makes it appear.
  scroll->setMinimumWidth(content->sizeHint().width());
  auto *card = new DrawingToolbarCard(scroll, 0, parent);
  card->setObjectName(u"draw-toolbar-row"_s);
  return card;
}

const IconGlyph &toolGlyph(DrawTool tool) {
  switch (tool) {
    case DrawTool::select:
      return iconSelect();
    case DrawTool::pan:
      return iconGrip();
    case DrawTool::pen:
      return iconPen();
    case DrawTool::line:
      return iconMinus();
    case DrawTool::arrow:
      return iconArrowUpRight();
    case DrawTool::rect:
      return iconStopSquare();
    case DrawTool::ellipse:
      return iconCircle();
    case DrawTool::text:
      return iconText();
    case DrawTool::eraser:
      return iconCancelCircle();
  }
  // Reached only by a value outside the cases above; the select glyph stands in so that a valid
  // reference is returned.
  return iconSelect();
}

IconButtonStyle toolButtonStyle() {
  // Before the zoom: the button scales its own lengths.
  return IconButtonStyle{kToolSize, kToolSize, 8, 18};
}

}  // namespace

DrawingEditorView::DrawingEditorView(DrawingEditorPane pane, QWidget *parent)
    : QWidget(parent), m_pane(std::move(pane)) {
  setObjectName(m_pane.key);
  // Lengths are turned into pixels when the controls are made, so a new zoom needs new controls,
  // then new fonts, and last a layout that measures both.
  connect(&interfaceScaleNotifier(), &InterfaceScaleNotifier::changed, this, [this] {
    rebuildToolbar();
    updateChrome();
    layoutChildren();
  });
  // Must exist before the canvas, which is given a reference to it. The callbacks below read
  // m_pane and the widgets only when they run, so they can be set before those widgets are made,
  // and setPane can swap the host's callbacks without wiring anything again.
  m_editor = std::make_unique<DrawingEditor>(m_pane.drawing, m_pane.readOnly);
  m_editor->onChanged = [this](const Drawing &drawing) {
    // The record shows the change at once; the store's answer confirms it through setPane.
    m_pane.drawing = drawing;
    // A copy: the store's answer may rebuild the pane, which replaces the callback.
    const auto changed = m_pane.onChanged;
    if (changed) changed(drawing);
  };
  m_editor->onActivate = [this] {
    const auto activate = m_pane.onActivate;
    if (activate) activate();
  };
  m_editor->onStateChanged = [this] { stateChanged(); };
  // The view is the timer's context object, so work still waiting when the view is destroyed is
  // dropped instead of run.
  m_editor->afterFrame = [this](std::function<void()> work) { QTimer::singleShot(0, this, std::move(work)); };
  m_editor->onFocusTextField = [this] {
    QTimer::singleShot(0, m_textField, [this] {
      // Editing may have ended between the request and this timer; focusing a field that is no
      // longer in use would take the keyboard from elsewhere.
      if (m_editor->editingId()) m_textField->setFocus(Qt::OtherFocusReason);
    });
  };

  m_canvas = new DrawingCanvasView(*m_editor, this);
  m_canvas->titleHasFocus = [this] { return m_title->hasFocus(); };

  m_textField = new QPlainTextEdit(this);
  m_textField->setObjectName(u"drawing-text-field"_s);
  m_textField->setAccessibleName(u"drawing text"_s);
  m_textField->setFrameShape(QFrame::NoFrame);
  // With no margin the first glyph starts at the field's corner, which placeTextField puts exactly
  // on the text's point in the drawing.
  m_textField->document()->setDocumentMargin(0);
  m_textField->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_textField->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // placeTextField takes the height from the number of line breaks, so a wrapped line would not be
  // counted and would be cut off.
  m_textField->setLineWrapMode(QPlainTextEdit::NoWrap);
  m_textField->setStyleSheet(u"QPlainTextEdit { background: transparent; border: none; padding: 0; }"_s);
  // Hidden explicitly, because placeTextField hides only a field that is visible. Before the view
  // is first shown nothing is visible, and the field would then appear along with its parent.
  m_textField->hide();
  m_textField->installEventFilter(this);
  // Each keystroke goes to the editor first, then the field is measured again so that a new line
  // makes it taller.
  connect(m_textField, &QPlainTextEdit::textChanged, this, [this] {
    m_editor->setEditingText(m_textField->toPlainText());
    placeTextField();
  });

  m_titleBlock = new QWidget(this);
  auto *column = new QVBoxLayout(m_titleBlock);
  setScaledMargins(*column, 24, 12, 24, 0);
  setScaledSpacing(*column, 2);
  m_title = new QLineEdit(m_titleBlock);
  m_title->setObjectName(u"drawing-title"_s);
  m_title->setAccessibleName(u"drawing title"_s);
  m_title->setPlaceholderText(u"Untitled drawing"_s);
  m_title->setFrame(false);
  m_title->setStyleSheet(u"QLineEdit { background: transparent; border: none; }"_s);
  // textEdited fires for the user's typing only. The setText calls here and in setPane therefore
  // do not report a title change back to the host.
  connect(m_title, &QLineEdit::textEdited, this, &DrawingEditorView::onTitleEdited);
  // "done": the keyboard goes to the canvas.
  connect(m_title, &QLineEdit::returnPressed, this, [this] { m_canvas->setFocus(Qt::OtherFocusReason); });
  column->addWidget(m_title);
  m_subtitle = new QLabel(m_titleBlock);
  m_subtitle->setObjectName(u"drawing-subtitle"_s);
  column->addWidget(m_subtitle);

  m_hint = new QLabel(u"Draw anywhere · scroll to pan · Ctrl-scroll to zoom"_s, this);
  m_hint->setObjectName(u"drawing-hint"_s);
  m_hint->setAlignment(Qt::AlignCenter);
  // The hint is laid over the whole view, so without this it would swallow the first stroke on an
  // empty drawing.
  m_hint->setAttribute(Qt::WA_TransparentForMouseEvents);

  setFocusProxy(m_title);
  m_title->setText(titleOf(m_pane.title));
  // The view may not have its final width yet; resizeEvent rebuilds the toolbar if the other
  // number of rows turns out to fit.
  rebuildToolbar();
  stateChanged();
}

DrawingEditorView::~DrawingEditorView() {
  // The child widgets are deleted by the base class destructor, after m_editor is gone. The
  // filters go first so that a late focus or layout event cannot reach code that uses the editor.
  m_textField->removeEventFilter(this);
  if (m_toolbar) m_toolbar->removeEventFilter(this);
  // The commit below should no longer refresh canvas and toolbar, but it must still report the
  // drawing, so onChanged is cleared only afterwards.
  m_editor->onStateChanged = nullptr;
  // A text still being typed when the pane closes is kept, not lost.
  m_editor->commitTextEdit();
  m_editor->onChanged = nullptr;
}

// The empty result for no shapes is what updateChrome uses to hide the label. One shape gives "1
// shape", any higher count "shapes".
QString DrawingEditorView::subtitleText(const QString &subtitle, qsizetype shapes) {
  if (shapes <= 0) return {};
  return subtitle + u" · "_s + QString::number(shapes) + (shapes == 1 ? u" shape"_s : u" shapes"_s);
}

QString DrawingEditorView::titleOf(const QString &body) {
  const qsizetype lineBreak = body.indexOf(u'\n');
  return lineBreak < 0 ? body : body.left(lineBreak);
}

// The rest is taken from the line break on, so the break itself is kept: "Old\nbody" with the
// title "New" becomes "New\nbody". A body of one line is replaced whole.
QString DrawingEditorView::withTitle(const QString &body, const QString &title) {
  const qsizetype lineBreak = body.indexOf(u'\n');
  return lineBreak < 0 ? title : title + body.mid(lineBreak);
}

bool DrawingEditorView::toolbarFitsOneRow(int width, int tools) {
  // At zoom 1 a tool is 34 pixels, so 9 tools need (9 + 6) * 34 + 120 = 630 pixels and 2 tools
  // need 392. Both terms grow with the interface zoom, so a larger zoom switches to two rows at a
  // wider view.
  return width >= (tools + 6) * toolSize() + interfaceScale().lengthPx(120);
}

// The record is replaced first because everything after it reads m_pane. The old read-only flag is
// kept aside, as only a change of it alters which buttons exist.
void DrawingEditorView::setPane(DrawingEditorPane pane) {
  const bool wasReadOnly = m_pane.readOnly;
  m_pane = std::move(pane);
  setObjectName(m_pane.key);
  m_editor->setHostDrawing(m_pane.drawing);
  m_editor->setReadOnly(m_pane.readOnly);
  const QString title = titleOf(m_pane.title);
  // While the user is typing, the host's title may lag behind the field, so a focused field is
  // left alone. Equal text is skipped too, since setText would move the cursor.
  if (!m_title->hasFocus() && m_title->text() != title) m_title->setText(title);
  if (wasReadOnly != m_pane.readOnly) rebuildToolbar();
  stateChanged();
}

void DrawingEditorView::onTitleEdited(const QString &title) {
  if (m_pane.readOnly) return;
  // The whole body is stored before the host is told, so the next keystroke builds on this title
  // even if the host has not answered yet.
  m_pane.title = withTitle(m_pane.title, title);
  const auto changed = m_pane.onTitleChanged;
  if (changed) changed(m_pane.title);
}

// One pass over all widgets. A notification that arrives while the pass runs is ignored, not
// queued, which stops the refresh from calling itself. The text field comes last because
// updateToolbar ends by restacking the other children.
void DrawingEditorView::stateChanged() {
  if (m_inStateChange) return;
  m_inStateChange = true;
  m_canvas->refresh();
  updateChrome();
  updateToolbar();
  placeTextField();
  m_inStateChange = false;
}

void DrawingEditorView::updateChrome() {
  const UiTheme &ui = currentUiTheme(this);
  TextStyle titleStyle = noteBodyTextStyle(ui.text, m_pane.writingFont);
  QFont titleFont = FontLibrary::fontFor(titleStyle);
  // The title is the drawing's own text: the window's zoom, as a note's text; the rest is interface.
  titleFont.setPixelSize(interfaceScale().lengthPx(30));
  // Fonts are compared before they are set: this runs on every state change, and setting a font
  // makes the widget measure and lay itself out again.
  if (m_title->font() != titleFont) m_title->setFont(titleFont);
  m_title->setReadOnly(m_pane.readOnly);
  QFont small = font();
  small.setPixelSize(int(std::lround(interfaceScale().textSize(12))));
  for (QLabel *label : {m_subtitle, m_hint}) {
    if (label->font() != small) label->setFont(small);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, ui.textMuted.toQColor());
    label->setPalette(pal);
  }
  // The count comes from the editor's working drawing, not from m_pane, so it follows what the
  // canvas is showing.
  const QString line = subtitleText(m_pane.subtitle, m_editor->working().elements().size());
  m_subtitle->setText(line);
  m_subtitle->setVisible(!line.isEmpty());
  m_titleBlock->adjustSize();
  // A running gesture hides the hint at once, even though the drawing may still be empty until the
  // stroke is finished.
  m_hint->setVisible(!m_pane.readOnly && m_editor->working().isEmpty() && !m_editor->gesture());
}

void DrawingEditorView::rebuildToolbar() {
  // Deleting the toolbar deletes its buttons and panel, so the pointers to them are cleared right
  // away; in read-only mode several are not made again and must stay null. m_zoom needs no
  // clearing, as it is made in both modes before updateToolbar reads it.
  delete m_toolbar;
  m_toolButtons.clear();
  m_styleButton = nullptr;
  m_undo = m_redo = m_delete = nullptr;
  m_panel = nullptr;
  m_builtReadOnly = m_pane.readOnly;
  m_toolbar = new QWidget(this);
  m_toolbar->setObjectName(u"drawing-toolbar"_s);
  auto *column = new QVBoxLayout(m_toolbar);
  column->setContentsMargins(0, 0, 0, 0);
  // The cards keep room for their shadows; 8 pixels stand between what they show.
  column->setSpacing(8 - 2 * DrawingToolbarCard::kShadow);

  QList<QWidget *> tools;
  for (DrawTool tool : allDrawTools()) {
    // Read-only keeps exactly these two tools; resizeEvent counts on the same number when it works
    // out whether one row fits.
    if (m_pane.readOnly && tool != DrawTool::select && tool != DrawTool::pan) continue;
    auto *button = new AppIconButton(
        AppIconButtonConfig{toolGlyph(tool), drawToolTooltip(tool), [this, tool] { m_editor->setTool(tool); },
                            drawToolLabel(tool), false, std::nullopt, toolButtonStyle()});
    button->setObjectName(u"draw-tool-"_s + drawToolName(tool));
    // Ties the button to its tool, so updateToolbar can find the selected one without relying on
    // the order of m_toolButtons.
    button->setProperty("drawTool", int(tool));
    m_toolButtons.append(button);
    tools.append(button);
  }
  QList<QWidget *> actions;
  if (!m_pane.readOnly) {
    m_styleButton = new DrawingStyleButton(nullptr);
    connect(m_styleButton, &QAbstractButton::clicked, this, [this] { m_editor->toggleStylePanel(); });
    actions.append(m_styleButton);
    actions.append(toolbarDivider(this));
    const auto action = [this](const IconGlyph &glyph, const QString &key, const QString &tip,
                               std::function<void()> run) {
      auto *b = new AppIconButton(AppIconButtonConfig{glyph, tip, std::move(run), tip, false, std::nullopt,
                                                      toolButtonStyle(), std::nullopt, true});
      b->setObjectName(key);
      return b;
    };
    m_undo = action(iconUndo(), u"draw-undo"_s, u"Undo"_s, [this] { m_editor->undo(); });
    m_redo = action(iconRedo(), u"draw-redo"_s, u"Redo"_s, [this] { m_editor->redo(); });
    m_delete = action(iconTrash(), u"draw-delete"_s, u"Delete"_s, [this] { m_editor->deleteSelection(); });
    actions << m_undo << m_redo << m_delete << toolbarDivider(this);
  }
  m_zoom = new QPushButton;
  m_zoom->setObjectName(u"draw-zoom"_s);
  m_zoom->setToolTip(u"Zoom to fit"_s);
  m_zoom->setFlat(true);
  m_zoom->setProperty("buttonKind", u"text"_s);
  m_zoom->setMinimumSize(interfaceScale().lengthPx(52), toolSize());
  // A click on the button leaves the keyboard where it was, on the canvas or in a field; the Tab
  // key still reaches it.
  m_zoom->setFocusPolicy(Qt::TabFocus);
  connect(m_zoom, &QPushButton::clicked, this, [this] { m_editor->zoomToFit(); });

  // In read-only mode the list of actions is empty and the single row is tools, divider, zoom.
  // With two rows the tools take the lower one, nearest the bottom edge.
  if (toolbarFitsOneRow(width(), int(tools.size()))) {
    m_rows = 1;
    QList<QWidget *> all = tools;
    all.append(toolbarDivider(this));
    all << actions << m_zoom;
    column->addWidget(toolbarRow(all, m_toolbar), 0, Qt::AlignHCenter);
  } else {
    m_rows = 2;
    column->addWidget(toolbarRow(actions + QList<QWidget *>{m_zoom}, m_toolbar), 0, Qt::AlignHCenter);
    column->addWidget(toolbarRow(tools, m_toolbar), 0, Qt::AlignHCenter);
  }
  m_toolbar->installEventFilter(this);
  // A child created after its parent is on screen stays hidden until it is shown, which is the
  // case for each rebuild after the first.
  m_toolbar->show();
  updateToolbar();
}

void DrawingEditorView::updateToolbar() {
  if (!m_toolbar) return;
  const UiTheme &ui = currentUiTheme(this);
  for (AppIconButton *button : std::as_const(m_toolButtons)) {
    button->setSelected(DrawTool(button->property("drawTool").toInt()) == m_editor->tool());
  }
  // Read-only wins over the editor's own flag, so a panel left open disappears when the pane turns
  // read-only.
  const bool panelOpen = m_editor->stylePanelOpen() && !m_pane.readOnly;
  if (m_styleButton) {
    // No colour set means the theme's text colour, the same rule placeTextField uses for the text
    // being typed.
    const QColor colour = m_editor->colour() ? QColor::fromRgba(*m_editor->colour()) : ui.text.toQColor();
    m_styleButton->setState(colour, panelOpen);
  }
  if (m_undo) m_undo->setEnabled(!m_editor->undoStack().isEmpty());
  if (m_redo) m_redo->setEnabled(!m_editor->redoStack().isEmpty());
  if (m_delete) m_delete->setVisible(!m_editor->selection().isEmpty());
  m_zoom->setText(QString::number(std::lround(m_editor->zoom() * 100)) + u"%"_s);
  // The panel is made afresh whenever what it shows changes.
  const QString panelState = panelOpen ? drawingSwatchKey(m_editor->colour()) + drawingWidthKey(m_editor->width())
                                       : QString();
  // Closing gives an empty state, which differs from the stored one and removes the panel. A new
  // colour or width also removes it, and the next block then makes its replacement in the same
  // pass. An equal state keeps the panel.
  if (DrawingToolbarCard *old = m_panel; old && old->property("panelState").toString() != panelState) {
    // Later: the press that changed the state may come from a button inside the panel.
    m_toolbar->layout()->removeWidget(old);
    old->hide();
    old->deleteLater();
    m_panel = nullptr;
  }
  if (panelOpen && !m_panel) {
    auto *panel = new DrawingStylePanel(
        m_editor->colour(), m_editor->width(), [this](std::optional<quint32> c) { m_editor->setColour(c); },
        [this](double w) { m_editor->setWidth(w); });
    m_panel = new DrawingToolbarCard(panel, DrawingStylePanel::kWidth + 20, m_toolbar);
    m_panel->setProperty("panelState", panelState);
    // The cast relies on rebuildToolbar giving the toolbar a QVBoxLayout. Index 0 puts the panel
    // above the rows.
    static_cast<QVBoxLayout *>(m_toolbar->layout())->insertWidget(0, m_panel, 0, Qt::AlignHCenter);
    m_panel->show();
  }
  layoutChildren();
}

void DrawingEditorView::layoutChildren() {
  m_canvas->setGeometry(rect());
  m_titleBlock->setGeometry(0, 0, width(), m_titleBlock->sizeHint().height());
  m_hint->setGeometry(rect());
  if (m_toolbar) {
    m_toolbar->adjustSize();
    // Capped at the view's size, then centred 6 pixels above the bottom edge: a toolbar 600 wide
    // and 50 high in a view of 700 by 500 lands at (50, 444).
    const QSize size = m_toolbar->sizeHint().boundedTo(QSize(width(), height()));
    m_toolbar->setGeometry((width() - size.width()) / 2, height() - size.height() - 6, size.width(), size.height());
    m_toolbar->raise();
  }
  // Each raise puts its widget on top, so the order of calls is the stacking order: canvas lowest,
  // then title block, hint and toolbar.
  m_titleBlock->raise();
  m_hint->raise();
  if (m_toolbar) m_toolbar->raise();
}

void DrawingEditorView::placeTextField() {
  const auto &id = m_editor->editingId();
  const auto &at = m_editor->editingAt();
  if (!id || !at) {
    // Forgetting the id makes the next edit fill the field afresh, even when it is the same
    // element again.
    m_textFieldFor.reset();
    if (m_textField->isVisible()) m_textField->hide();
    return;
  }
  // Filled once per edited element; filling on every pass would overwrite the typing and move the
  // cursor. The blocker keeps this setPlainText from coming back as a user edit.
  if (m_textFieldFor != id) {
    m_textFieldFor = id;
    const QSignalBlocker block(m_textField);
    m_textField->setPlainText(m_editor->editingText());
  }
  const UiTheme &ui = currentUiTheme(this);
  const std::optional<DrawingElement> existing = m_editor->working().elementById(*id);
  // A text already in the drawing keeps its own size and colour; a new one takes them from the
  // editor's current width and colour.
  const double fontSize = existing ? existing->fontSize() : DrawingEditor::fontSizeForWidth(m_editor->width());
  std::optional<quint32> colour = existing ? existing->colour() : m_editor->colour();
  QFont f = m_canvas->font();
  // The size follows the canvas zoom, so 24 at zoom 0.5 gives 12 pixels. The lower limit of 1
  // matters far zoomed out, as Qt rejects a pixel size of 0.
  f.setPixelSize(std::max(1, int(std::lround(fontSize * m_editor->zoom()))));
  if (m_textField->font() != f) m_textField->setFont(f);
  QPalette pal = m_textField->palette();
  pal.setColor(QPalette::Text, colour ? QColor::fromRgba(*colour) : ui.text.toQColor());
  m_textField->setPalette(pal);
  const QPointF topLeft = m_editor->toScreen(*at);
  // In a view 700 wide a text at x 100 gets 700 - 100 - 16 = 584 pixels; at x 680 only 4 would be
  // left, so it gets 120 and runs past the edge.
  const double maxWidth = std::max(width() - topLeft.x() - 16, 120.0);
  // Like any text field it takes the width it may have: to the right edge, 120 pixels at least.
  const QFontMetricsF metrics(f);
  const QStringList lines = m_textField->toPlainText().split(u'\n');
  const int w = int(std::max(maxWidth, 40.0));
  // An empty text still splits into one empty line, so the field is never less than one line high.
  const int h = int(std::ceil(metrics.lineSpacing() * double(lines.size()) + 4));
  m_textField->setGeometry(int(std::lround(topLeft.x())), int(std::lround(topLeft.y())), w, h);
  if (!m_textField->isVisible()) m_textField->show();
  // Above the canvas, but the next two calls put title and toolbar back over it, so a text near an
  // edge cannot cover them.
  m_textField->raise();
  m_titleBlock->raise();
  if (m_toolbar) m_toolbar->raise();
}

void DrawingEditorView::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  const int tools = m_pane.readOnly ? 2 : int(allDrawTools().size());
  // Rebuilds only when the width crosses the one-row limit or the mode differs from the built one;
  // other resizes just move the widgets.
  if ((m_rows == 1) != toolbarFitsOneRow(width(), tools) || m_builtReadOnly != m_pane.readOnly) rebuildToolbar();
  layoutChildren();
  placeTextField();
}

bool DrawingEditorView::eventFilter(QObject *watched, QEvent *event) {
  // Showing the delete button or a longer zoom label changes the toolbar's size without a resize
  // of the view, so it is centred again here. The event itself is passed on.
  if (watched == m_toolbar && event->type() == QEvent::LayoutRequest) layoutChildren();
  if (watched == m_textField && event->type() == QEvent::FocusOut && m_editor->editingId()) {
    // Committing rebuilds the view; not from inside the field's own focus change.
    QTimer::singleShot(0, this, [this] { m_editor->commitTextEdit(); });
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace tuvo
