#include "ui/home/views/home_workspace_view.h"

#include "ui/home/home_workspace.h"
#include "ui/home/views/home_editors_relay.h"
#include "ui/home/views/home_view_helpers.h"
#include "ui/home/views/panes_area.h"
#include "ui/home/views/workspace_tab_strip.h"
#include "ui/kit/icon_glyph.h"
#include "ui/kit/views/glyph_icon.h"
#include "ui/theme/ui_theme.h"
#include "ui/theme/views/toolkit_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tuvo {

namespace {

// The page header: the page's icon and title.
class PageHeader final : public QWidget {
public:
  explicit PageHeader(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("page-header"));
    setFixedHeight(44);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(8);
    m_icon = new GlyphIcon(iconNote(), 18, currentUiTheme(this).textSecondary.toQColor(), this);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("page-title"));
    setTextSize(m_title, 14, false, 600);
    row->addWidget(m_icon);
    row->addWidget(m_title, 1);
  }
  void set(const IconGlyph &glyph, const QString &title) {
    m_icon->setGlyph(glyph);
    m_icon->setColour(currentUiTheme(this).textSecondary.toQColor());
    m_title->setText(title);
  }
  [[nodiscard]] QLabel *title() const { return m_title; }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.fillRect(QRectF(0, height() - 1, width(), 1), currentUiTheme(this).divider.toQColor());
  }

private:
  GlyphIcon *m_icon = nullptr;
  QLabel *m_title = nullptr;
};

class Surface final : public QWidget {
public:
  explicit Surface(QWidget *parent) : QWidget(parent) {}

protected:
  void paintEvent(QPaintEvent *) override {
    const UiTheme &ui = currentUiTheme(this);
    // Translucent window surfaces let the desktop show through.
    if (ui.glassOpacity < 1 || ui.glassSideOpacity < 1) return;
    QPainter(this).fillRect(rect(), ui.background.toQColor());
  }
};

}  // namespace

double HomeWorkspaceView::clampSidebarWidth(double width) {
  if (!std::isfinite(width)) return kSidebarDefault;
  return std::clamp(width, kSidebarMin, kSidebarMax);
}

HomeWorkspaceView::HomeWorkspaceView(HomeWorkspace &home, HomeViewServices services, QWidget *parent)
    : QWidget(parent), m_home(home), m_services(std::move(services)) {
  Q_ASSERT(m_services.library);
  setObjectName(QStringLiteral("home-workspace"));
  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto *surface = new Surface(this);
  outer->addWidget(surface);
  auto *surfaceLayout = new QVBoxLayout(surface);
  surfaceLayout->setContentsMargins(0, 0, 0, 0);

  m_split = new QSplitter(Qt::Horizontal, surface);
  m_split->setChildrenCollapsible(false);
  m_split->setHandleWidth(1);
  surfaceLayout->addWidget(m_split);

  m_sidebar = new QWidget(m_split);
  m_sidebar->setObjectName(QStringLiteral("sidebar"));
  m_sidebar->setMinimumWidth(int(kSidebarMin));
  m_sidebar->setMaximumWidth(int(kSidebarMax));
  auto *sidebarLayout = new QVBoxLayout(m_sidebar);
  sidebarLayout->setContentsMargins(0, 0, 0, 0);
  if (m_services.notesList) sidebarLayout->addWidget(m_services.notesList);

  m_main = new QWidget(m_split);
  m_main->setObjectName(QStringLiteral("main-column"));
  auto *column = new QVBoxLayout(m_main);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto *header = new PageHeader(m_main);
  m_title = header->title();
  column->addWidget(header);
  m_tabs = new WorkspaceTabStrip(m_home, *m_services.library, m_main);
  column->addWidget(m_tabs);
  PanesAreaServices panes;
  panes.library = m_services.library;
  panes.editors = m_services.editors;
  panes.closeTabShortcut = m_services.closeTabShortcut;
  panes.newNoteShortcut = m_services.newNoteShortcut;
  panes.drawingsDestination = m_services.drawingsDestination;
  panes.notesListOpen = m_services.notesListOpen;
  panes.setNotesListOpen = m_services.setNotesListOpen;
  panes.newNote = m_services.newNote;
  m_panes = new PanesArea(m_home, std::move(panes), m_main);
  column->addWidget(m_panes, 1);
  m_split->addWidget(m_sidebar);
  m_split->addWidget(m_main);
  m_split->setStretchFactor(1, 1);

  if (m_services.sidebarWidth) m_storedSidebarWidth = clampSidebarWidth(m_services.sidebarWidth());
  connect(m_split, &QSplitter::splitterMoved, this, [this] { onSplitterMoved(); });
  if (m_services.editorsRelay) m_services.editorsRelay->setTarget(m_panes);
  connect(&m_home, &HomeWorkspace::changed, this, [this] { rebuild(); });
  rebuild();
}

HomeWorkspaceView::~HomeWorkspaceView() {
  if (m_services.editorsRelay) m_services.editorsRelay->setTarget(nullptr);
}

void HomeWorkspaceView::onSplitterMoved() {
  const QList<int> sizes = m_split->sizes();
  if (sizes.isEmpty()) return;
  const double width = clampSidebarWidth(sizes.first());
  if (width == m_storedSidebarWidth) return;
  m_storedSidebarWidth = width;
  if (m_services.setSidebarWidth) m_services.setSidebarWidth(width);
}

void HomeWorkspaceView::layoutSidebar() {
  const bool open = m_services.notesListOpen ? m_services.notesListOpen() : bool(m_services.notesList);
  m_sidebar->setVisible(open);
  if (!open) return;
  if (isWide()) {
    // Beside the page.
    if (m_sidebar->parentWidget() != m_split) m_split->insertWidget(0, m_sidebar);
    const int total = std::max(0, m_split->width());
    const QSignalBlocker block(m_split);
    m_split->setSizes({int(m_storedSidebarWidth), std::max(0, total - int(m_storedSidebarWidth))});
  } else {
    // Laid over the page.
    if (m_sidebar->parentWidget() != this) m_sidebar->setParent(this);
    m_sidebar->setGeometry(0, 0, int(m_storedSidebarWidth), height());
    m_sidebar->show();
    m_sidebar->raise();
  }
}

void HomeWorkspaceView::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  layoutSidebar();
  m_panes->rebuild(isWide());
}

void HomeWorkspaceView::rebuild() {
  const UiTheme &ui = currentUiTheme(this);
  (void)ui;
  QString title = QStringLiteral("My notes");
  const IconGlyph *glyph = &iconNote();
  switch (m_home.collection()) {
    case NotesShow::archive:
      title = QStringLiteral("Archive");
      glyph = &iconArchive();
      break;
    case NotesShow::trash:
      title = QStringLiteral("Recently deleted");
      glyph = &iconTrash();
      break;
    case NotesShow::hidden:
      title = QStringLiteral("Hidden");
      glyph = &iconLock();
      break;
    case NotesShow::all:
      if (m_services.drawingsDestination && m_services.drawingsDestination()) {
        title = QStringLiteral("Drawings");
        glyph = &iconPen();
      }
      break;
  }
  static_cast<PageHeader *>(m_title->parentWidget())->set(*glyph, title);
  m_tabs->rebuild();
  layoutSidebar();
  m_panes->rebuild(isWide());
}

}  // namespace tuvo
