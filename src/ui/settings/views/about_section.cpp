/*
 * Builds the About page of the settings and the widgets that report on versions: the version and
 * update rows, the expandable release notes, the "What's new" card and a one-line status. They
 * read one SettingsUpdates service and, when it signals a change, throw their content away and
 * build it again instead of patching it. What has to outlast a rebuild, such as which releases are
 * open, is therefore kept in the widget that owns the rows. The service is held through QPointer,
 * because callbacks and widgets can outlive it. aboutGroups hands the page factories, so the
 * widgets come into being when the page calls them.
 */
#include "ui/settings/views/about_section.h"

#include "ui/settings/views/settings_font.h"
#include "settings/app_settings.h"
#include "kit/icon_set.h"
#include "kit/views/glyph_icon.h"
#include "kit/views/toast_view.h"
#include "ui/settings/settings_updates.h"
#include "ui/settings/views/settings_rows.h"
#include "ui/settings/views/settings_sections.h"
#include "kit/theme/text_style.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"
#include "kit/theme/views/interface_lengths.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

QFont aboutFont(double px, int weight = 400) { return settingsFont(px, weight); }

QLabel *aboutLabel(const QString &text, double px, const QColor &colour, QWidget *parent, int weight = 400) {
  auto *label = new QLabel(text, parent);
  // Version numbers and release notes are shown literally. With the default format, text that
  // looks like markup would be rendered as rich text.
  label->setTextFormat(Qt::PlainText);
  setSettingsFont(*label, px, weight);
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, colour);
  label->setPalette(pal);
  return label;
}

// Empties a layout before its content is built again. Only widgets placed directly in it are taken
// out of the tree; those inside a nested layout would stay behind, so the callers here add nothing
// but widgets.
void clearAboutLayout(QLayout *layout) {
  while (QLayoutItem *item = layout->takeAt(0)) {
    if (QWidget *w = item->widget()) {
      // Out of the tree at once (a click handler of it may still be running); freed later.
      w->hide();
      w->setParent(nullptr);
      // Without a parent nothing else would free the widget. The deletion waits for the event
      // loop, when the handler that led here has returned.
      w->deleteLater();
    }
    // takeAt gives up ownership of the item, which is separate from the widget it wraps.
    delete item;
  }
}

// Opens the address and stays quiet on success. A failure is told in a toast that names just the
// host, not the whole address.
void openAboutAddress(QWidget *view, SettingsUpdates &updates, const QUrl &url) {
  if (updates.openExternal(url)) return;
  // A row that was rebuilt during the call is hidden and out of the tree, so there is no place
  // left for the toast.
  if (!view || !view->isVisible()) return;
  ToastConfig toast;
  toast.message = u"Could not open "_s + url.host();
  toast.icon = iconAlertCircle();
  showToast(view, toast);
}

// A link line: the text and the arrow-up-right icon.
QWidget *aboutIconLink(const QString &key, const QString &label, std::function<void()> onPressed, QWidget *parent) {
  const UiTheme &t = currentUiTheme(parent);
  auto *icon = new GlyphIcon(iconArrowUpRight(), 13, t.textSecondary.toQColor());
  auto *button = new SettingsIconButton(key, label, std::move(onPressed), icon, false, parent);
  return button;
}

QString hostName(const SettingsUpdates &updates) {
  return updates.serviceHost().host();
}

// Shows a progress toast and turns it into the result when the check ends. The view and the
// service are held weakly, since either can be gone by then.
void checkForUpdatesFrom(QWidget *view, SettingsUpdates &updates) {
  ToastHandle toast = showProgressToast(view, u"Checking for updates…"_s);
  QPointer<QWidget> guard(view);
  QPointer<SettingsUpdates> service(&updates);
  updates.check().then(view, [guard, service, toast](bool ok) mutable {
    // With the view gone the result is not announced; the progress toast is just taken down.
    if (!guard) {
      toast.dismiss();
      return;
    }
    // Handled before looking for an offer, so that a failed check is not reported as being up to
    // date.
    if (!ok) {
      toast.fail(u"Could not check for updates"_s);
      return;
    }
    SettingsUpdates *live = service.data();
    const bool offer = live && live->availableUpdate().has_value();
    toast.update(offer ? u"Update available"_s : u"Tuvo Notes is up to date"_s);
  });
}

// Builds the row for the state at this moment. The addresses are copied into the button handlers,
// and a later offer reaches the screen through a new row, not through this one.
QWidget *buildUpdateRow(SettingsUpdates &updates, QWidget *parent) {
  const auto offer = updates.availableUpdate();
  auto *controls = new QWidget;
  auto *line = new QHBoxLayout(controls);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(0);
  QPointer<SettingsUpdates> service(&updates);
  // The link is left out when the offer has no address for its notes; the Download button does not
  // depend on it.
  if (offer && !offer->notesUrl.isEmpty()) {
    const QString notes = offer->notesUrl;
    line->addWidget(aboutIconLink(
        u"update-release-notes"_s, u"What's new"_s,
        [controls, service, notes] {
          if (SettingsUpdates *u = service.data()) openUpdateLink(controls, *u, notes);
        },
        controls));
    addScaledSpacing(*line, 8);
  }
  // One button serves both cases: with an offer it opens the download address, without one it
  // starts a check.
  std::function<void()> action;
  if (offer) {
    const QString download = offer->downloadUrl;
    action = [controls, service, download] {
      if (SettingsUpdates *u = service.data()) openUpdateLink(controls, *u, download);
    };
  } else {
    action = [controls, service] {
      if (SettingsUpdates *u = service.data()) checkForUpdatesFrom(controls, *u);
    };
  }
  auto *button = new CompactButton(u"update-action"_s, offer ? u"Download"_s : u"Check"_s, action,
                                   offer ? CompactButton::Kind::accent : CompactButton::Kind::plain, controls);
  // Keeps a second check from being started here while one is running. The state is read when the
  // row is built, so the button is enabled again by a rebuild.
  button->setEnabled(!updates.checking());
  line->addWidget(button);
  SettingsControlRowSpec spec;
  spec.title = updateRowTitle(updates);
  spec.description = updateRowSubtitle(updates);
  spec.control = controls;
  spec.responsive = true;
  return new SettingsControlRow(std::move(spec), parent);
}

// Until the installed version is known the row shows a placeholder. The live row around it
// replaces that when the service signals a change.
QWidget *buildVersionRow(SettingsUpdates &updates, QWidget *parent) {
  const auto installed = updates.installed();
  SettingsControlRowSpec spec;
  spec.title = installed ? u"Tuvo Notes "_s + installed->version : u"Tuvo Notes"_s;
  spec.description = installed ? u"Build "_s + installed->build : u"Reading the installed version"_s;
  return new SettingsControlRow(std::move(spec), parent);
}

// The card's close control: a 14 px cross in the muted text colour.
class AboutCloseButton final : public QAbstractButton {
public:
  explicit AboutCloseButton(QWidget *parent) : QAbstractButton(parent) {
    setObjectName(u"settings-whats-new-hide"_s);
    setScaledFixedSize(*this, 22, 22);
    setCursor(Qt::PointingHandCursor);
  }

protected:
  // QAbstractButton draws nothing of its own, so both the tint and the cross are painted here.
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const UiTheme &t = currentUiTheme(this);
    // Keyboard focus gets the same tint as the pointer, so the control can be found without a
    // mouse.
    if (underMouse() || hasFocus()) {
      p.setPen(Qt::NoPen);
      p.setBrush(t.hoverTint().toQColor());
      p.drawRoundedRect(QRectF(rect()), 6, 6);
    }
    paintGlyph(p, iconClose(), QRectF(4, 4, 14, 14), t.textMuted.toQColor());
  }
};

// A single Bézier segment from 0 to 1 that starts fast and settles slowly. A spline curve has to
// end at (1, 1), which is the last point given.
QEasingCurve aboutChevronCurve() {
  QEasingCurve curve(QEasingCurve::BezierSpline);
  curve.addCubicBezierSegment(QPointF(0.215, 0.61), QPointF(0.355, 1.0), QPointF(1, 1));
  return curve;
}

}  // namespace

void openChangelogPage(QWidget *view, SettingsUpdates &updates) {
  openAboutAddress(view, updates, changelogPageUrl(updates));
}

void openUpdateLink(QWidget *view, SettingsUpdates &updates, const QString &address) {
  // The addresses come from a downloaded file: anything but https is ignored.
  const std::optional<QUrl> url = openableUpdateLink(address);
  // A refused address does nothing at all; the toast is for addresses that were accepted and then
  // failed to open.
  if (!url) return;
  openAboutAddress(view, updates, *url);
}

// Decides by comparing with the one version that was dismissed. With "1.4" dismissed, " 1.4 "
// stays hidden and "1.5" shows, as would an older "1.3". An empty version shows nothing.
bool shouldShowWhatsNew(const AppSettings &settings, const QString &version) {
  const QString v = version.trimmed();
  // The version is trimmed before comparing, and the card trims it the same way before storing it
  // as dismissed. Otherwise stray spaces would bring the card back.
  return !v.isEmpty() && settings.whatsNewDismissed() != v;
}

// Wraps a builder function so that its content follows the service. The first build happens here,
// so the row has content before any signal arrives.
AboutLiveRow::AboutLiveRow(SettingsUpdates &updates, Build build, QWidget *parent)
    : QWidget(parent), m_updates(&updates), m_build(std::move(build)), m_layout(new QVBoxLayout(this)) {
  m_layout->setContentsMargins(0, 0, 0, 0);
  m_layout->setSpacing(0);
  connect(&updates, &Observable::changed, this, &AboutLiveRow::rebuild);
  rebuild();
}

void AboutLiveRow::rebuild() {
  // Once the service is gone the last content stays on screen instead of being cleared.
  if (!m_updates) return;
  clearAboutLayout(m_layout);
  // The builder may return null, which leaves the row empty until the next change.
  if (QWidget *content = m_build(this)) m_layout->addWidget(content);
}

// The whole row is one button, with a header and a body of notes as children. m_turn holds the
// chevron's position from 0 (closed) to 1 (open) and starts at its final value, so a row rebuilt
// as open does not animate.
ReleaseRow::ReleaseRow(const SettingsRelease &release, bool installed, bool updateAvailable, bool expanded,
                       std::function<void(bool)> onToggled, QWidget *parent)
    : QAbstractButton(parent),
      m_expanded(expanded),
      m_turn(expanded ? 1.0 : 0.0),
      m_animation(new QVariantAnimation(this)),
      m_onToggled(std::move(onToggled)) {
  setObjectName(u"release-"_s + release.version);
  setCursor(Qt::PointingHandCursor);
  setAccessibleName(release.version);
  const UiTheme &t = currentUiTheme(this);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  m_head = new QWidget(this);
  // Mouse events pass through to the button beneath, so a click on the version or the date toggles
  // the row.
  m_head->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto *line = new QHBoxLayout(m_head);
  // The left margin leaves room for the chevron drawn in paintEvent: 12 before it, 14 for its
  // width and 8 after it make 34.
  setScaledMargins(*line, 34, 8, 12, 8);
  line->setSpacing(0);
  auto *titles = new QVBoxLayout;
  setScaledSpacing(*titles, 2);
  titles->addWidget(aboutLabel(release.version, 13, t.text.toQColor(), m_head, 500));
  const QString date = releaseDateText(release.date);
  if (!date.isEmpty()) titles->addWidget(aboutLabel(date, 12, t.textSecondary.toQColor(), m_head));
  line->addLayout(titles);
  if (installed) {
    addScaledSpacing(*line, 10);
    auto *mark = aboutLabel(u"Installed"_s, 12, t.textMuted.toQColor(), m_head);
    mark->setObjectName(u"release-installed"_s);
    line->addWidget(mark);
  }
  line->addStretch(1);
  column->addWidget(m_head);

  m_body = new QWidget(this);
  m_body->setObjectName(u"release-notes-"_s + release.version);
  m_body->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto *notes = new QVBoxLayout(m_body);
  setScaledMargins(*notes, 34, 0, 12, 10);
  setScaledSpacing(*notes, 4);
  if (!release.summary.isEmpty()) {
    auto *summary = aboutLabel(release.summary, 12.5, t.textSecondary.toQColor(), m_body);
    summary->setWordWrap(true);
    notes->addWidget(summary);
  }
  // The short highlights are used while an update is on offer. Without an offer, or when the
  // release has no highlights, the full list of changes is shown.
  const QStringList items =
      updateAvailable && !release.highlights.isEmpty() ? release.highlights : release.changes;
  for (const QString &item : items) {
    auto *bullet = aboutLabel(u"•  "_s + item, 12.5, t.text.toQColor(), m_body);
    bullet->setWordWrap(true);
    notes->addWidget(bullet);
  }
  // The notes are built even for a closed row, so toggling just has to show or hide them.
  m_body->setVisible(expanded);
  column->addWidget(m_body);

  m_animation->setDuration(140);
  m_animation->setEasingCurve(aboutChevronCurve());
  connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
    m_turn = v.toDouble();
    update();
  });
  // Connected to clicked rather than to a mouse event, so activating the focused row from the
  // keyboard toggles it too.
  connect(this, &QAbstractButton::clicked, this, &ReleaseRow::toggle);
}

void ReleaseRow::toggle() {
  m_expanded = !m_expanded;
  m_body->setVisible(m_expanded);
  m_animation->stop();
  // Starts from the present angle, not from an end. A second click with the chevron at 0.4 of its
  // way turns it from 0.4 back to 0 without a jump.
  m_animation->setStartValue(m_turn);
  m_animation->setEndValue(m_expanded ? 1.0 : 0.0);
  m_animation->start();
  // Reported after the row has changed itself. The list records it, so the release keeps its state
  // when the rows are built anew.
  if (m_onToggled) m_onToggled(m_expanded);
}

void ReleaseRow::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const UiTheme &t = currentUiTheme(this);
  if (underMouse()) {
    p.setPen(Qt::NoPen);
    p.setBrush(t.hoverTint().toQColor());
    p.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 8, 8);
  }
  // Centred on the header rather than on the whole row, so it stays in place when the notes open.
  // With a header 50 high the chevron's top is at 25 - 7 = 18.
  const QRectF chevron(12, m_head->height() / 2.0 - 7, 14, 14);
  p.save();
  // Moves the origin to the chevron's centre for the rotation and back afterwards; without this it
  // would swing around the row's corner. At m_turn 0 it points right, at 1 it has turned 90
  // degrees and points down.
  p.translate(chevron.center());
  p.rotate(90.0 * m_turn);
  p.translate(-chevron.center());
  paintGlyph(p, iconChevronRight(), chevron, t.textMuted.toQColor());
  p.restore();
}

ReleaseNotesList::ReleaseNotesList(SettingsUpdates &updates, QWidget *parent)
    : QWidget(parent), m_updates(&updates), m_layout(new QVBoxLayout(this)) {
  setObjectName(u"release-notes-list"_s);
  m_layout->setContentsMargins(0, 0, 0, 0);
  m_layout->setSpacing(0);
  // Changes go through the queue, while the first build below is direct, so the list has its
  // content from the start.
  connect(&updates, &Observable::changed, this, &ReleaseNotesList::scheduleRebuild);
  rebuild();
}

// Merges a burst of signals into one rebuild on the next pass of the event loop. This also keeps
// rebuild from re-entering itself when its own request makes the service signal a change.
void ReleaseNotesList::scheduleRebuild() {
  if (m_rebuildPending) return;
  m_rebuildPending = true;
  QTimer::singleShot(0, this, [this] {
    // Cleared before rebuilding, so that a change signalled during the rebuild queues another one
    // instead of being lost.
    m_rebuildPending = false;
    rebuild();
  });
}

// Requests the changelog when needed, then builds the heading, the releases or a status row, and
// the link to the full page from the service's current state.
void ReleaseNotesList::rebuild() {
  SettingsUpdates *updates = m_updates.data();
  if (!updates) return;
  const auto offer = updates->availableUpdate();
  const std::optional<QString> version = offer ? std::optional<QString>(offer->version) : std::nullopt;
  // Asks once per offered version, since a request on each rebuild could signal a change and lead
  // to the next rebuild. m_asked is needed because "not asked yet" and "asked without an offer"
  // both have an empty version.
  if (!m_asked || version != m_askedVersion) {
    m_asked = true;
    m_askedVersion = version;
    // A different offer brings a different list, so the choice of open releases starts over.
    m_expanded.reset();
    // Asking may notify at once; the rebuild that follows is queued.
    if (version)
      updates->ensureChangelogVersion(*version);
    else
      updates->refreshChangelogIfStale();
  }
  clearAboutLayout(m_layout);
  const UiTheme &t = currentUiTheme(this);
  auto *heading = new SettingsGroupHeading(offer ? u"What's new"_s : u"Release notes"_s, std::nullopt, std::nullopt, this);
  heading->setObjectName(u"changelog"_s);
  m_layout->addWidget(heading);

  const QList<SettingsRelease> shown = shownReleases(*updates);
  // Opens the first release by default. An empty set is not the same as no set: when the user has
  // closed every release, m_expanded still has a value and nothing is opened again.
  if (!m_expanded && !shown.isEmpty()) m_expanded = QSet<QString>{shown.first().version};
  QList<QWidget *> rows;
  if (shown.isEmpty()) {
    // No button while a request is running, so a retry cannot be started on top of it.
    auto *retry = updates->changelogLoading()
                      ? nullptr
                      : new CompactButton(
                            u"changelog-retry"_s, u"Try again"_s,
                            [this] {
                              if (SettingsUpdates *u = m_updates.data()) u->fetchChangelog();
                            },
                            CompactButton::Kind::plain);
    SettingsControlRowSpec spec;
    const bool failed = updates->changelogFailed();
    spec.title = failed ? u"Could not read the changelog"_s : u"Reading the release notes"_s;
    spec.description = (failed ? u"Could not reach "_s : u"Updated daily from "_s) + hostName(*updates);
    spec.control = retry;
    auto *status = new SettingsControlRow(std::move(spec));
    status->setObjectName(u"changelog-status"_s);
    rows.append(status);
  } else {
    const auto installed = updates->installed();
    for (const SettingsRelease &r : shown) {
      // Copied because the handler below lives as long as the row, while `shown` ends with this
      // function.
      const QString v = r.version;
      rows.append(new ReleaseRow(r, installed && installed->version == v, offer.has_value(), m_expanded->contains(v),
                                 [this, v](bool open) {
                                   // A rebuild may have reset the set since this row was made, and
                                   // an optional without a value must not be dereferenced.
                                   if (!m_expanded) m_expanded = QSet<QString>{};
                                   if (open)
                                     m_expanded->insert(v);
                                   else
                                     m_expanded->remove(v);
                                 }));
    }
  }
  // The link to the full changelog is offered only when no update is waiting.
  if (!offer) {
    SettingsControlRowSpec spec;
    spec.title = u"Changelog"_s;
    spec.description = u"View every release on "_s + hostName(*updates);
    spec.control = new GlyphIcon(iconArrowUpRight(), 14, t.textSecondary.toQColor());
    QPointer<ReleaseNotesList> self(this);
    // Checks the list first and then its service at the time of the tap, since either may have
    // been destroyed.
    spec.onTap = [self] {
      ReleaseNotesList *me = self.data();
      SettingsUpdates *u = me ? me->m_updates.data() : nullptr;
      if (u) openChangelogPage(me, *u);
    };
    auto *link = new SettingsControlRow(std::move(spec));
    link->setObjectName(u"changelog-page"_s);
    rows.append(link);
  }
  m_layout->addWidget(new SettingsGroup(rows, this));
}

// Follows the service for the version and the settings for the dismissal. The settings are held by
// reference and must outlive the card.
WhatsNewCard::WhatsNewCard(SettingsUpdates &updates, AppSettings &settings, int availableHeight, QWidget *parent)
    : QWidget(parent), m_updates(&updates), m_settings(settings), m_height(availableHeight), m_layout(new QVBoxLayout(this)) {
  setObjectName(u"settings-update-card"_s);
  m_layout->setContentsMargins(0, 0, 0, 0);
  m_layout->setSpacing(0);
  connect(&updates, &Observable::changed, this, &WhatsNewCard::rebuild);
  connect(&settings, &Observable::changed, this, &WhatsNewCard::rebuild);
  rebuild();
}

void WhatsNewCard::rebuild() {
  // Clears before testing the conditions, so a card that no longer applies disappears and the
  // widget is left empty.
  clearAboutLayout(m_layout);
  SettingsUpdates *updates = m_updates.data();
  const auto installed = updates ? updates->installed() : std::nullopt;
  // Needs a known version that has not been dismissed and enough height; if one of these is
  // missing there is no card.
  if (!installed || !shouldShowWhatsNew(m_settings, installed->version) || m_height < kMinimumHeight) return;
  const QString version = installed->version.trimmed();
  const UiTheme &t = currentUiTheme(this);
  auto *card = new QWidget(this);
  card->setObjectName(u"settings-whats-new"_s);
  auto *column = new QVBoxLayout(card);
  setScaledMargins(*column, 8, 6, 4, 10);
  column->setSpacing(0);
  auto *top = new QHBoxLayout;
  setScaledSpacing(*top, 6);
  auto *headingBox = new QWidget(card);
  headingBox->setAccessibleName(u"What's new in "_s + version);
  setScaledMinimumHeight(*headingBox, 24);
  const QFont headingFont = aboutFont(13, 600);
  // Measured with the same font as the two labels, including the 6 px gap between them.
  const int oneLine = QFontMetrics(headingFont).horizontalAdvance(u"What's new"_s) + 6 +
                      QFontMetrics(headingFont).horizontalAdvance(version);
  // The limit works out at 127 px. Texts of 80 and 35 px need 121 with the gap and go side by
  // side; 80 and 50 px need 136, so the version goes below.
  QBoxLayout *heading = oneLine <= 171 - 20 - 24 ? static_cast<QBoxLayout *>(new QHBoxLayout(headingBox))
                                                 : static_cast<QBoxLayout *>(new QVBoxLayout(headingBox));
  heading->setContentsMargins(0, 0, 0, 0);
  heading->setSpacing(heading->direction() == QBoxLayout::LeftToRight ? 6 : 0);
  heading->addWidget(aboutLabel(u"What's new"_s, 13, t.text.toQColor(), headingBox, 600));
  auto *versionLabel = aboutLabel(version, 13, t.accentText.toQColor(), headingBox, 600);
  versionLabel->setObjectName(u"settings-whats-new-version"_s);
  heading->addWidget(versionLabel);
  // Takes up the spare width at the end, so the two labels stay together on the left.
  if (auto *h = qobject_cast<QHBoxLayout *>(heading)) h->addStretch(1);
  top->addWidget(headingBox, 1);
  QPointer<WhatsNewCard> self(this);
  auto *hide = new AboutCloseButton(card);
  // When the settings signal the change, the card is rebuilt and this button leaves the tree while
  // its click is still being handled. That is why clearAboutLayout defers the deletion. The
  // version is captured by value, so the one shown is the one dismissed.
  connect(hide, &QAbstractButton::clicked, this, [self, version] {
    if (WhatsNewCard *me = self.data()) me->m_settings.dismissWhatsNew(version);
  });
  hide->setToolTip(u"Hide what's new"_s);
  hide->setAccessibleName(u"Hide what's new"_s);
  top->addWidget(hide, 0, Qt::AlignTop);
  column->addLayout(top);
  addScaledSpacing(*column, 8);
  column->addWidget(aboutIconLink(
                        u"settings-update-changelog"_s, u"Full changelog"_s,
                        [self] {
                          WhatsNewCard *me = self.data();
                          SettingsUpdates *u = me ? me->m_updates.data() : nullptr;
                          if (u) openChangelogPage(me, *u);
                        },
                        card),
                    0, Qt::AlignLeft);
  m_layout->addWidget(card);
}

VersionStatusLine::VersionStatusLine(SettingsUpdates &updates, QWidget *parent)
    : QWidget(parent), m_updates(&updates), m_layout(new QVBoxLayout(this)) {
  setObjectName(u"settings-version-status"_s);
  setScaledMargins(*m_layout, 8, 4, 8, 0);
  connect(&updates, &Observable::changed, this, &VersionStatusLine::rebuild);
  rebuild();
}

// Gives "1.4 · Update available" with an offer and "Version 1.4 · Up to date" without one. It is
// empty when the service is gone or the installed version is not known yet.
QString VersionStatusLine::text() const {
  const SettingsUpdates *updates = m_updates.data();
  const auto installed = updates ? updates->installed() : std::nullopt;
  if (!installed) return {};
  if (updates->availableUpdate()) return installed->version + u" · Update available"_s;
  return u"Version "_s + installed->version + u" · Up to date"_s;
}

void VersionStatusLine::rebuild() {
  clearAboutLayout(m_layout);
  const QString line = text();
  // Without a text no label is added, so the widget keeps just its margins.
  if (line.isEmpty()) return;
  auto *label = aboutLabel(line, 11, currentUiTheme(this).textMuted.toQColor(), this);
  label->setWordWrap(true);
  // Limits the wrapped text to two lines: with a line spacing of 14 the label is at most 28 high,
  // and more text is cut off.
  label->setMaximumHeight(QFontMetrics(label->font()).lineSpacing() * 2);
  m_layout->addWidget(label);
}

// Describes the About section for the settings page: the items, followed by the extra widgets in
// `after`. Without an updates service the section has no groups.
QList<SettingsItemGroup> aboutGroups(SettingsSectionHost &host) {
  SettingsUpdates *updates = host.updatesService();
  if (!updates) return {};
  QPointer<SettingsUpdates> service(updates);
  SettingsItemGroup group;
  group.heading = u"Tuvo Notes"_s;
  SettingsItem version;
  version.key = u"app-version"_s;
  version.title = u"Version"_s;
  version.keywords = {u"build"_s, u"about"_s, u"release"_s};
  const auto installed = updates->installed();
  // Read once, when the groups are made. The row built below follows the service by itself.
  version.value = installed ? installed->version : QString();
  version.custom = [service](QWidget *parent) -> QWidget * {
    SettingsUpdates *u = service.data();
    if (!u) return nullptr;
    // Two layers of factory: the outer one makes the live row once, and the inner one runs again
    // at each rebuild. Both look the service up anew, because it may have gone in between.
    return new AboutLiveRow(*u, [service](QWidget *p) -> QWidget * {
      SettingsUpdates *live = service.data();
      return live ? buildVersionRow(*live, p) : nullptr;
    }, parent);
  };
  group.items.append(version);
  const bool flatpak = updates->insideFlatpak();
  // Inside Flatpak there is no row to check or download, as updates arrive through Flatpak; the
  // note below says so instead.
  if (!flatpak) {
    SettingsItem update;
    update.key = u"update-row"_s;
    update.title = u"Check for updates"_s;
    update.keywords = {u"update"_s, u"upgrade"_s, u"new version"_s};
    update.custom = [service](QWidget *parent) -> QWidget * {
      SettingsUpdates *u = service.data();
      if (!u) return nullptr;
      return new AboutLiveRow(*u, [service](QWidget *p) -> QWidget * {
        SettingsUpdates *live = service.data();
        return live ? buildUpdateRow(*live, p) : nullptr;
      }, parent);
    };
    group.items.append(update);
  }
  // The widgets after the items are appended in this order: the note, a gap, then the release
  // notes. The flag is captured by value because the factory runs after this function has
  // returned.
  group.after.append([flatpak](QWidget *parent) -> QWidget * {
    auto *note = new SettingsNote(
        flatpak ? u"Flatpak keeps Tuvo Notes up to date, through your software center or flatpak update."_s
                : u"Checks for updates daily. Download opens the new version in your browser, to install the same way as this one."_s,
        nullptr, parent);
    note->setObjectName(u"about-note"_s);
    return note;
  });
  group.after.append([](QWidget *parent) -> QWidget * {
    auto *gap = new QWidget(parent);
    setScaledFixedHeight(*gap, 22);
    return gap;
  });
  // Added with or without Flatpak, so the release notes can be read in both cases. Null is
  // returned when the service is gone.
  group.after.append([service](QWidget *parent) -> QWidget * {
    SettingsUpdates *u = service.data();
    return u ? new ReleaseNotesList(*u, parent) : nullptr;
  });
  return {group};
}

}  // namespace tuvo
