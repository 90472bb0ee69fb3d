/*
 * Draws the panel through which assistants are connected: two switches, a row for each kind of app
 * and the recent activity. AiAppsPanel holds the connector and the setup object, and view() makes
 * a widget that reads both. That widget replaces its whole content whenever either of them reports
 * a change, so no row has to update itself. Presses go the other way: a button or switch calls the
 * connector or the setup, and the change they report brings the next drawing. Without a connector
 * there is no setup either, and the view is a heading with a note.
 */
#include "ui/settings/views/ai_apps_panel.h"

#include "account/session/keyring_warning.h"
#include "ai/connector/connector_settings.h"
#include "ai/connector/connector_setup_panel.h"
#include "ai/views/snippet_box.h"
#include "core/time/relative_time.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"
#include "kit/views/elided_label.h"
#include "kit/views/open_external_url.h"
#include "kit/theme/views/interface_lengths.h"
#include "ui/settings/ai_apps_panel_texts.h"
#include "ui/settings/views/settings_font.h"
#include "ui/settings/views/settings_rows.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

constexpr int kActivityShown = 8;

// "Clear" and "Undo": a word in the accent colour.
class PanelTextButton final : public QAbstractButton {
public:
  // `onPressed` must not be empty, as calling an empty std::function throws.
  PanelTextButton(const QString &key, const QString &label, std::function<void()> onPressed, QWidget *parent)
      : QAbstractButton(parent) {
    setObjectName(key);
    setText(label);
    setSettingsFont(*this, 12);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, [onPressed = std::move(onPressed)] { onPressed(); });
  }
  // QAbstractButton does not measure its text, so the size comes from the font: a word 30 px wide
  // in a 15 px high font gives 34 by 17.
  [[nodiscard]] QSize sizeHint() const override {
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text()) + 4, metrics.height() + 2};
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    // The theme is asked on each paint, so the word takes a changed accent colour at its next
    // repaint.
    QColor colour = currentUiTheme(this).accent.toQColor();
    if (isDown()) colour.setAlphaF(0.6);
    p.setPen(colour);
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter, text());
  }
};

// The dot of a refused call: 6 px round, 5 px below the line's top.
class RefusedDot final : public QWidget {
public:
  explicit RefusedDot(QWidget *parent) : QWidget(parent) {
    setObjectName(u"mcp-activity-refused"_s);
    setScaledFixedSize(*this, 6, 11);
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(currentUiTheme(this).dangerColour().toQColor());
    p.drawEllipse(QRectF(0, 5, 6, 6));
  }
};

}  // namespace

// One drawing of the panel; drawn again, in place, whenever the connector or the setup tells.
class AiAppsPanelView final : public QWidget {
public:
  // The object name is chosen once, by whether a connector is there at construction. Both
  // connections have this view as their context, so they end with it.
  AiAppsPanelView(AiAppsPanel &panel, QWidget *parent) : QWidget(parent), m_panel(panel) {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The panel makes its setup only when it was given a connector, so this check also covers the
    // use of m_setup below.
    if (ConnectorSettings *connector = m_panel.m_connector.data()) {
      setObjectName(u"ai-apps-panel"_s);
      connect(connector, &Observable::changed, this, &AiAppsPanelView::redraw);
      connect(m_panel.m_setup.get(), &ConnectorSetupPanel::changed, this, &AiAppsPanelView::redraw);
    } else {
      setObjectName(u"mcp-apps"_s);
    }
    // The first drawing takes the same path as later ones. It needs the layout made above, since
    // redraw() adds the content to it.
    redraw();
  }

private:
  void redraw() {
    // The press that asked for this may still be running in the old rows.
    if (QWidget *old = m_content.data()) {
      // Losing its parent takes the old content out of the layout at once, so it never shares the
      // space with the new one, while the deletion waits for the event loop. On the first drawing
      // there is no old content and this is skipped.
      old->hide();
      old->setParent(nullptr);
      old->deleteLater();
    }
    // Asked again at each drawing, so the view falls back to the plain note if the connector has
    // gone.
    ConnectorSettings *connector = m_panel.m_connector.data();
    m_content = connector ? drawn(*connector, *m_panel.m_setup) : withoutConnector();
    layout()->addWidget(m_content);
  }

  QWidget *withoutConnector() {
    auto *box = new QWidget(this);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new SettingsGroupHeading(u"AI apps"_s, std::nullopt, std::nullopt, box));
    column->addWidget(new SettingsNote(u"Assistants connect through Tuvo Notes on this computer."_s, nullptr, box));
    return box;
  }

  QWidget *drawn(ConnectorSettings &connector, ConnectorSetupPanel &setup) {
    auto *box = new QWidget(this);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new SettingsGroupHeading(u"AI apps"_s, std::nullopt, std::nullopt, box));
    // The callbacks below keep this plain pointer, so the connector has to be alive whenever a row
    // is pressed.
    ConnectorSettings *c = &connector;
    // The result of setEnabled() is dropped because the row learns the outcome from the next
    // drawing, where the state text is built again from enabled(), startError() and portMoved().
    auto *enabled = new SettingsSwitchRow(
        u"mcp-enabled"_s, u"Let assistants use Tuvo Notes"_s,
        connectorStateText(connector.enabled(), connector.startError(), connector.portMoved()), connector.enabled(),
        [c](bool on) { (void)c->setEnabled(on); });
    // Changes cannot be allowed or forbidden while nothing can reach the notes.
    std::function<void(bool)> setWrites;
    // While the connector is off the callback stays empty, yet the row still shows the stored
    // writes() value.
    if (connector.enabled()) setWrites = [c](bool on) { c->setWrites(on); };
    auto *writes = new SettingsSwitchRow(
        u"mcp-allow-changes"_s, u"Allow changes"_s,
        u"Write and edit notes, tag, pin, archive, change tasks and draw. Never deletes notes or touches Hidden Notes"_s,
        connector.writes(), std::move(setWrites));
    column->addWidget(new SettingsGroup({enabled, writes}, box));
    column->addWidget(new SettingsNote(u"Hidden notes never reach an assistant. Archived notes can be read, not changed. "
                                       "Drawings are read as SVG and, with changes allowed, drawn on. "
                                       "Tuvo Notes needs to be running."_s,
                                       nullptr, box));
    addScaledSpacing(*column, 22);
    auto *connectHeading = new SettingsGroupHeading(u"Connect an app"_s, std::nullopt, std::nullopt, box);
    connectHeading->setObjectName(u"mcp-connect"_s);
    column->addWidget(connectHeading);
    // The keyring is looked at when the panel is drawn. The view does not listen to it, so a
    // change there shows with the next redraw.
    if (!KeyringWarning::instance().available())
      column->addWidget(new SettingsNote(u"Your system's keyring (GNOME Keyring or KWallet) isn't running, so a "
                                         "connection won't be remembered after you quit."_s,
                                         nullptr, box));
    QList<QWidget *> apps;
    // The rows are made without a parent and handed to the group below; one that was not passed on
    // would leak.
    for (const McpClientKind kind : aiAppsPanelKinds()) apps.append(appRow(connector, setup, kind));
    column->addWidget(new SettingsGroup(apps, box));
    column->addWidget(new SettingsNote(u"ChatGPT’s desktop app can’t connect to notes on this computer."_s, nullptr, box));
    // With no activity the spacing, the heading and "Clear" are left out together, so clearing the
    // list removes the whole part at the next drawing.
    if (!connector.activity().isEmpty()) {
      addScaledSpacing(*column, 22);
      auto *line = new QHBoxLayout;
      line->setContentsMargins(0, 0, 0, 0);
      // The stretch of 1 gives the heading all spare width and pushes "Clear" to the right edge.
      line->addWidget(new SettingsGroupHeading(u"Recent activity"_s, std::nullopt, std::nullopt, box), 1);
      line->addWidget(new PanelTextButton(u"mcp-clear-activity"_s, u"Clear"_s, [c] { c->clearActivity(); }, box), 0,
                      Qt::AlignTop);
      column->addLayout(line);
      QList<QWidget *> rows;
      const QList<ConnectorActivity> &activity = connector.activity();
      // Takes entries from the front of the list up to the limit: 12 entries give rows 0 to 7, and
      // 3 entries give rows 0 to 2. The type is spelled out for std::min because the size and the
      // limit are different integer types.
      for (qsizetype i = 0; i < std::min<qsizetype>(activity.size(), kActivityShown); ++i)
        rows.append(activityRow(connector, activity[i], int(i)));
      column->addWidget(new SettingsGroup(rows, box));
    }
    return box;
  }

  // Combines two sources: the connector knows the client's state, and the setup decides which of
  // the three buttons the row gets.
  QWidget *appRow(ConnectorSettings &connector, ConnectorSetupPanel &setup, McpClientKind kind) {
    const QString name = mcpClientKindName(kind);
    // A kind without an entry gives an empty optional, which connectorClientSubtitle() receives as
    // "no client".
    const auto found = connector.clients().find(kind);
    const std::optional<ConnectorClient> client =
        found == connector.clients().end() ? std::nullopt : std::optional<ConnectorClient>(found->second);
    // The setup deals with one kind at a time, so its message and snippet belong in that kind's
    // row only.
    const bool isSetup = setup.kind() == kind;
    ConnectorSetupPanel *s = &setup;
    SettingsControlRowSpec shape;
    shape.title = mcpClientLabel(kind);
    shape.description = connectorClientSubtitle(kind, client, isSetup ? setup.message() : std::nullopt,
                                               m_panel.m_clock.now());
    switch (setup.rowAction(kind)) {
      case ConnectorSetupPanel::RowAction::copyAgain:
        // Needs no kind, unlike the other two actions, because the setup copies again what it
        // already holds.
        shape.control = new CompactButton(u"mcp-copy-again"_s, u"Copy again"_s, [s] { (void)s->copyAgain(); },
                                         CompactButton::Kind::accent);
        break;
      case ConnectorSetupPanel::RowAction::revoke:
        shape.control = new CompactButton(u"mcp-revoke-"_s + name, u"Revoke"_s, [s, kind] { s->revoke(kind); });
        break;
      case ConnectorSetupPanel::RowAction::connect: {
        std::function<void()> onConnect;
        // When connecting is not possible now, the button keeps its label but gets an empty
        // callback.
        if (setup.canConnect()) onConnect = [s, kind] { (void)s->connectClient(kind); };
        shape.control = new CompactButton(u"mcp-connect-"_s + name, connectorConnectLabel(kind), std::move(onConnect));
        break;
      }
    }
    if (isSetup) {
      // The setup may have nothing to show even for its own kind; then the row has no box below
      // it.
      if (const std::optional<QString> shown = setup.shownSnippet()) shape.below = new SnippetBox(*shown);
    }
    auto *row = new SettingsControlRow(std::move(shape));
    row->setObjectName(u"mcp-client-"_s + name);
    return row;
  }

  // `index` is the position in the drawing and serves only for the object name, so the same entry
  // gets another name when newer ones come before it.
  QWidget *activityRow(ConnectorSettings &connector, const ConnectorActivity &entry, int index) {
    const UiTheme &t = currentUiTheme(this);
    auto *row = new QWidget;
    row->setObjectName(u"mcp-activity-"_s + QString::number(index));
    auto *line = new QHBoxLayout(row);
    setScaledMargins(*line, 14, 8, 14, 8);
    line->setSpacing(0);
    QLabel *app = settingsLabel(mcpClientLabel(entry.client), 12.5, t.text.toQColor(), row);
    // The fixed width makes the texts of all rows start at the same place, however long the app's
    // name is; a refused row starts later by the dot and its gap.
    setScaledFixedWidth(*app, 104);
    line->addWidget(app, 0, Qt::AlignTop);
    if (entry.refused) {
      line->addWidget(new RefusedDot(row), 0, Qt::AlignTop);
      addScaledSpacing(*line, 6);
    }
    auto *text = new ElidedLabel(entry.text, row);
    text->setObjectName(u"mcp-activity-text"_s);
    setSettingsFont(*text, 12.5);
    QPalette palette = text->palette();
    palette.setColor(QPalette::WindowText, t.text.toQColor());
    text->setPalette(palette);
    // The text takes the spare width and is shortened when that runs out, which keeps "Undo" and
    // the time in view.
    line->addWidget(text, 1, Qt::AlignTop);
    // Offered only while the change can still be taken back, as the panel is drawn.
    if (connector.canUndo(entry)) {
      ConnectorSettings *c = &connector;
      // A copy, because `entry` refers into the connector's own list, which can change or be
      // cleared before the button is pressed.
      const ConnectorActivity held = entry;
      line->addWidget(new PanelTextButton(u"mcp-undo"_s, u"Undo"_s, [c, held] { c->undoActivity(held); }, row), 0,
                      Qt::AlignTop);
    }
    addScaledSpacing(*line, 10);
    // The age is worked out when the row is drawn and stands until the next drawing.
    QLabel *when = settingsLabel(relativeTimeLabel(entry.at, m_panel.m_clock.now()), 11.5, t.textMuted.toQColor(), row);
    when->setObjectName(u"mcp-activity-time"_s);
    line->addWidget(when, 0, Qt::AlignTop);
    return row;
  }

  // Read again at each redraw, so the panel has to outlive its views.
  AiAppsPanel &m_panel;
  // Becomes null by itself if the content is deleted by other means, so redraw() never touches a
  // dead widget.
  QPointer<QWidget> m_content;
};

AiAppsPanel::AiAppsPanel(ConnectorSettings *connector, std::function<bool(const QUrl &)> openUrl, QObject *parent,
                         const Clock &clock)
    : QObject(parent), m_connector(connector), m_clock(clock) {
  // Leaves m_setup null, which the view relies on never being used without a connector.
  if (!connector) return;
  ConnectorSetupEnvironment env;
  // Setting the clipboard is done when the call returns, so the future handed back is already
  // finished.
  env.copy = [](const QString &text) {
    QGuiApplication::clipboard()->setText(text);
    return QtFuture::makeReadyFuture();
  };
  // A link no application takes, or an opener that throws, counts as not opened. The link
  // carries the token, so by default it goes to the opener that logs nothing of it.
  if (!openUrl) openUrl = [](const QUrl &url) { return openAppLink(url); };
  env.tryOpenExternal = [openUrl = std::move(openUrl)](const QString &link) {
    try {
      return openUrl(QUrl(link));
    } catch (...) {
      return false;
    }
  };
  m_setup = std::make_unique<ConnectorSetupPanel>(*connector, std::move(env));
}

// Defaulted here because destroying m_setup needs the complete ConnectorSetupPanel type, which
// this file includes.
AiAppsPanel::~AiAppsPanel() = default;

// Each call makes a new widget, owned by `parent`. Views of one panel share its connector and
// setup, so a connection begun in one shows in the others.
QWidget *AiAppsPanel::view(QWidget *parent) { return new AiAppsPanelView(*this, parent); }

QList<SettingsSearchEntry> AiAppsPanel::searchEntries() const { return aiAppsSearchEntries(m_connector.data()); }

QWidget *voiceSectionWithAiApps(QWidget *groups, AiAppsPanel &panel, QWidget *parent) {
  auto *section = new QWidget(parent);
  auto *column = new QVBoxLayout(section);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // `groups` may be null; then the panel stands alone without the gap above it. Otherwise the new
  // section becomes its parent and so its owner.
  if (groups) {
    groups->setParent(section);
    column->addWidget(groups);
    addScaledSpacing(*column, 22);
  }
  column->addWidget(panel.view(section));
  return section;
}

}  // namespace tuvo
