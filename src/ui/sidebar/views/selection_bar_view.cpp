/*
 * Turns a SelectionBarPlan into a row of buttons wired to SelectionBarActions, and holds the
 * Sidebar method that produces both from its model and config. The plan is made with measure(),
 * which uses the same barFont as the widgets, so the widths it counts match the texts shown. Each
 * setPlan clears the row and builds it anew, often from within a press on one of its buttons; for
 * that reason old widgets are deleted later and handlers own copies of their actions.
 */
#include "ui/sidebar/views/selection_bar_view.h"

#include "kit/icon_glyph.h"
#include "kit/views/popover.h"
#include "kit/views/small_icon_button.h"
#include "ui/sidebar/views/sidebar.h"
#include "kit/theme/font_library.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"
#include "kit/theme/views/interface_lengths.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QPointer>
#include <QPushButton>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

// Shared by measure() and rebuild(), so a change here reaches the width test and the drawn text
// together. Just the font is taken from the style, hence the default colour.
QFont barFont(double pixelSize, int weight) {
  return FontLibrary::fontFor(makeTextStyle(Colour(), std::nullopt, pixelSize, weight));
}

// The bar's title on one line, cut with an ellipsis to whatever width the buttons leave.
class SelectionBarTitle final : public QLabel {
public:
  // The full text is kept apart because text() may hold a shortened one; without it a title could
  // not grow back when the bar widens.
  SelectionBarTitle(QString text, QWidget *parent) : QLabel(parent), m_full(std::move(text)) {
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setMinimumWidth(0);
    setText(m_full);
  }
  // A width of 0 lets the layout squeeze the title below its text's width, so it gives way before
  // the buttons do.
  [[nodiscard]] QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
  void resizeEvent(QResizeEvent *event) override {
    QLabel::resizeEvent(event);
    const QString shown = fontMetrics().elidedText(m_full, Qt::ElideRight, width());
    // setText asks the layout for another pass, so an unchanged text is not set again.
    if (shown != text()) setText(shown);
  }

private:
  QString m_full;
};

// The bottom left corner of a button on the screen; the screen's origin before it has a size.
MenuGeometry buttonAnchor(const QPointer<QWidget> &button) {
  const QWidget *b = button.data();
  // The pointer is null once the button has been deleted, for example when the bar was rebuilt in
  // the meantime.
  if (!b || b->size().isEmpty()) return MenuGeometry::atPoint({});
  return MenuGeometry::atPoint(QPointF(b->mapToGlobal(b->rect().bottomLeft())));
}

}  // namespace

SelectionBarView::SelectionBarView(QWidget *parent) : QWidget(parent) {
  setObjectName(u"selection-bar"_s);
  m_row = new QHBoxLayout(this);
  setScaledMargins(*m_row, 12, 2, 8, 6);
  m_row->setSpacing(0);
}

SelectionBarMeasure SelectionBarView::measure() {
  // Captures nothing, so the function stays valid without any bar.
  return [](const QString &text, double pixelSize, int weight) {
    return QFontMetricsF(barFont(pixelSize, weight)).horizontalAdvance(text);
  };
}

void SelectionBarView::setPlan(SelectionBarPlan plan, SelectionBarActions actions) {
  m_plan = std::move(plan);
  m_actions = std::move(actions);
  rebuild();
}

void SelectionBarView::rebuild() {
  // takeAt hands the item over, and deleting an item does not delete its widget, so the two are
  // disposed of separately. Stretches and spacings have no widget.
  while (QLayoutItem *item = m_row->takeAt(0)) {
    if (QWidget *w = item->widget()) {
      // Gone from the bar at once: a press on it may be what rebuilt the bar.
      w->hide();
      w->setParent(nullptr);
      // Left to the event loop, so a button whose click led here stays alive until its handler
      // returns.
      w->deleteLater();
    }
    delete item;
  }
  const UiTheme &ui = currentUiTheme(this);
  if (m_plan.title) {
    auto *title = new SelectionBarTitle(*m_plan.title, this);
    title->setObjectName(u"selection-bar-title"_s);
    title->setFont(barFont(12, 400));
    QPalette palette = title->palette();
    palette.setColor(QPalette::WindowText, ui.textSecondary.toQColor());
    title->setPalette(palette);
    // The title takes all the spare width, as the stretch does in its place, so the buttons end up
    // on the right either way.
    m_row->addWidget(title, 1);
  } else {
    m_row->addStretch(1);
  }
  for (const SelectionBarButton &b : m_plan.buttons) {
    // Handled apart from the icon buttons and ended with continue; the same case in the switch
    // below is there for completeness.
    if (b.kind == SelectionBarButton::Kind::done) {
      addScaledSpacing(*m_row, 12);
      auto *done = new QPushButton(b.label, this);
      done->setObjectName(b.key);
      done->setProperty("buttonKind", u"filled"_s);
      done->setFont(barFont(13, 400));
      // As wide as the bar's width test counted it, and never narrower than the style needs
      // to draw the whole label.
      done->setFixedWidth(std::max(int(std::ceil(QFontMetricsF(done->font()).horizontalAdvance(b.label))) + 24,
                                   done->sizeHint().width()));
      done->setCursor(Qt::PointingHandCursor);
      // A copy of the action, because running it may bring a new plan that replaces m_actions.
      connect(done, &QPushButton::clicked, this, [f = m_actions.done] {
        if (f) f();
      });
      m_row->addWidget(done);
      continue;
    }
    if (!m_plan.resting) m_row->addSpacing(6);
    std::function<void()> press;
    // The button takes its press function in its constructor, so that function cannot capture the
    // button itself. It captures this holder instead, which is filled once the button exists, and
    // reads it when pressed.
    auto holder = std::make_shared<QPointer<QWidget>>();
    switch (b.kind) {
      case SelectionBarButton::Kind::picked:
        // A press left empty, here or in any case below, makes the button disabled further down.
        if (b.enabled && m_actions.runPicked) {
          press = [f = m_actions.runPicked, action = b.action, ids = b.ids] { f(action, ids); };
        }
        break;
      case SelectionBarButton::Kind::tags:
        if (m_actions.tags) press = [f = m_actions.tags, holder] { f(buttonAnchor(*holder)); };
        break;
      case SelectionBarButton::Kind::folder:
        if (m_actions.folder) press = [f = m_actions.folder, holder] { f(buttonAnchor(*holder)); };
        break;
      case SelectionBarButton::Kind::selectAll:
        press = m_actions.selectAll;
        break;
      case SelectionBarButton::Kind::startSelecting:
        press = m_actions.startSelecting;
        break;
      case SelectionBarButton::Kind::emptyCollection:
        if (b.enabled) press = m_actions.emptyCollection;
        break;
      case SelectionBarButton::Kind::done:
        break;
    }
    // Read before press is moved into the button.
    const bool enabled = bool(press);
    auto *button = new SmallIconButton(b.icon ? *b.icon : iconTrash(), b.label, std::move(press), this);
    button->setObjectName(b.key);
    button->setAccessibleName(b.label);
    button->setEnabled(enabled);
    *holder = button;
    m_row->addWidget(button);
  }
}

// The sidebar's side of the bar: shown while selecting, and at rest in Archive and Recently
// deleted while they hold notes.
void Sidebar::rebuildSelectionBar() {
  // Also reached from resizeEvent by way of a change in width. With no model there is nothing to
  // plan from.
  if (!m_model || !selectionBarShown(*m_model)) {
    m_bar->hide();
    return;
  }
  SelectionBarInputs in;
  // Filing needs both a function to move notes and folders to move them to.
  in.scope = {TagsScope::find(this) != nullptr, bool(m_config.moveNotesToFolder) && m_config.foldersPresent};
  in.canEmpty = bool(m_config.emptyCollection);
  in.availableWidth = width() > 0 ? width() : 344;
  in.textScale = m_config.textScale;
  in.measure = SelectionBarView::measure();
  SelectionBarActions actions;
  actions.runPicked = m_config.runPickedAction;
  // The handlers are copied into buttons and reach the sidebar through this pointer, which turns
  // null when the sidebar goes.
  const QPointer<Sidebar> self(this);
  if (in.scope.tagsScope) {
    actions.tags = [self](const MenuGeometry &anchor) {
      Sidebar *sidebar = self.data();
      // The ids are collected at the press from the model of that moment, not from the one the bar
      // was planned with.
      if (sidebar) showTagsPopover(sidebar, anchor, taggableSelectedIds(sidebar->model(), {}, {true, false}));
    };
  }
  if (in.scope.folderStore) {
    actions.folder = [self](const MenuGeometry &anchor) {
      Sidebar *sidebar = self.data();
      // Checked again at the press, since the config may have been replaced after the bar was
      // built.
      if (!sidebar || !sidebar->config().moveNotesToFolder) return;
      sidebar->config().moveNotesToFolder(fileableSelectedIds(sidebar->model(), {}, {false, true}), anchor);
    };
  }
  actions.selectAll = m_config.selectAll;
  actions.done = m_config.clearSelection;
  actions.startSelecting = m_config.startSelecting;
  actions.emptyCollection = m_config.emptyCollection;
  m_bar->setPlan(planSelectionBar(*m_model, in), std::move(actions));
  m_bar->show();
}

}  // namespace tuvo
