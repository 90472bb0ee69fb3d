#include "ui/home/views/workspace_tab_strip.h"

#include "ui/home/home_workspace.h"
#include "ui/home/views/home_view_helpers.h"
#include "ui/kit/icon_glyph.h"
#include "ui/theme/ui_theme.h"
#include "ui/theme/views/toolkit_style.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

namespace tuvo {

QList<WorkspaceTabEntry> workspaceTabEntries(const HomeWorkspace &home, const HomeLibrary &library) {
  QList<WorkspaceTabEntry> out;
  const EditorWorkspace &ws = home.workspace();
  for (int i = 0; i < ws.tabs().size(); ++i) {
    const WorkspaceTab &tab = ws.tabs()[i];
    WorkspaceTabEntry entry;
    entry.id = QString::number(tab.id);
    entry.active = i == ws.activeIndex();
    if (tab.isFolderTab()) {
      entry.label = library.folderName(tab.folder);
      entry.folder = true;
      if (entry.label.isEmpty()) continue;
    } else {
      const std::optional<HomeNote> note = library.note(tab.activeNoteId());
      if (!note) continue;
      entry.label = note->title;
      entry.shared = note->inSpace;
    }
    out.append(entry);
  }
  return out;
}

bool WorkspaceTabStrip::shownFor(const HomeWorkspace &home, int entryCount) {
  return home.collection() == NotesShow::all && entryCount >= 2;
}

WorkspaceTabStrip::WorkspaceTabStrip(HomeWorkspace &home, HomeLibrary &library, QWidget *parent)
    : QWidget(parent), m_home(home), m_library(library) {
  setObjectName(QStringLiteral("workspace-tab-strip"));
  setFixedHeight(34);
  m_row = new QHBoxLayout(this);
  m_row->setContentsMargins(8, 3, 8, 3);
  m_row->setSpacing(4);
}

void WorkspaceTabStrip::rebuild() {
  m_entries = workspaceTabEntries(m_home, m_library);
  setVisible(shownFor(m_home, int(m_entries.size())));
  // Later: the tab being clicked may be what asked for this rebuild.
  while (QLayoutItem *item = m_row->takeAt(0)) {
    if (QWidget *w = item->widget()) {
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
  if (!shownFor(m_home, int(m_entries.size()))) return;
  const UiTheme &ui = currentUiTheme(this);
  for (const WorkspaceTabEntry &entry : std::as_const(m_entries)) {
    auto *tab = new QWidget(this);
    tab->setObjectName(QStringLiteral("tab-") + entry.id);
    auto *h = new QHBoxLayout(tab);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    const IconGlyph &glyph = entry.folder ? iconFolder() : entry.shared ? iconUsers() : iconNote();
    auto *label = new QPushButton(glyphQIcon(glyph, ui.textSecondary.toQColor(), 14), entry.label, tab);
    label->setProperty("buttonKind", QStringLiteral("text"));
    label->setCheckable(true);
    label->setChecked(entry.active);
    label->setMaximumWidth(200);
    setTextSize(label, 12, false, entry.active ? 600 : 400);
    const QString id = entry.id;
    connect(label, &QPushButton::clicked, this, [this, id] { m_home.focusTab(id); });
    auto *close = new QToolButton(tab);
    close->setIcon(glyphQIcon(iconClose(), ui.textMuted.toQColor(), 12));
    close->setAutoRaise(true);
    close->setToolTip(QStringLiteral("Close tab"));
    close->setObjectName(QStringLiteral("close-tab-") + id);
    connect(close, &QToolButton::clicked, this, [this, id] { m_home.closeTab(id); });
    h->addWidget(label);
    h->addWidget(close);
    m_row->addWidget(tab);
  }
  m_row->addStretch(1);
}

void WorkspaceTabStrip::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.fillRect(QRectF(0, height() - 1, width(), 1), currentUiTheme(this).divider.toQColor());
}

}  // namespace tuvo
