/*
 * Draws the small controls of the share dialog in the current theme's colours and reports what is
 * pressed on them. State comes in through the constructors; a press goes out through a callback
 * given there or through the button's own clicked signal. Of these controls only the role segments
 * move their own check mark on a press, while a scope option waits for the caller to show the new
 * choice. An empty callback turns the role segments or a chip's × off. The e-mail field differs in
 * wrapping a live line edit, whose focus it watches through an event filter so that it can repaint
 * its own frame.
 */
#include "ui/sharing/views/invite_composer.h"

#include "ui/sharing/views/share_widgets.h"

#include "kit/icon_set.h"
#include "kit/theme/interface_scale.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/interface_lengths.h"
#include "kit/theme/views/toolkit_style.h"
#include "kit/views/app_icon_button.h"
#include "kit/views/flow_layout.h"
#include "kit/views/glyph_icon.h"
#include "sharing/sharing_text.h"
#include "ui/sidebar/views/avatar_views.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tuvo {

using sharing::SpaceRole;

namespace {

// Lengths at scale 1; the scaled setters and interfaceScale() turn them into pixels at the place
// of use, so a change of zoom needs no other constants.
constexpr int kRolePickerHeight = 28;
constexpr int kEmailFieldHeight = 32;
constexpr int kComposerFaceSize = 28;
constexpr double kComposerRadius = 8;

// One segment of the role picker: the selected one sits raised on the track.
class RoleSegment final : public QAbstractButton {
public:
  RoleSegment(const QString &label, QWidget *parent) : QAbstractButton(parent) {
    setText(label);
    setCheckable(true);
    setShareFont(*this, 13, 500);
    setCursor(Qt::PointingHandCursor);
  }
  // The height is 28 - 4 = 24 at scale 1: the track keeps a margin of 2 above and below the
  // segments, and together they fill the picker's 28.
  [[nodiscard]] QSize sizeHint() const override {
    return {fontMetrics().horizontalAdvance(text()) + interfaceScale().lengthPx(20),
            interfaceScale().lengthPx(kRolePickerHeight - 4)};
  }

protected:
  void paintEvent(QPaintEvent *) override {
    const UiTheme &ui = currentUiTheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) painter.setOpacity(0.5);
    if (isChecked()) {
      painter.setPen(QPen(ui.borderSide().colour.toQColor(), ui.borderSide().width));
      painter.setBrush(ui.card.toQColor());
      // The track's radius of 8 less its margin of 2 gives 6, so the raised segment's corners run
      // parallel to the track's.
      const double r = interfaceScale().length(kComposerRadius - 2);
      // The pen is centred on the outline; the half-pixel inset puts a line one pixel wide wholly
      // inside the widget instead of having its outer half clipped.
      painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), r, r);
    }
    painter.setPen((isChecked() ? ui.text : ui.textSecondary).toQColor());
    painter.drawText(rect(), Qt::AlignCenter, text());
  }
};

// The track the segments sit on.
class RoleTrack final : public QWidget {
public:
  using QWidget::QWidget;

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(currentUiTheme(this).fillSunken.toQColor());
    const double r = interfaceScale().length(kComposerRadius);
    painter.drawRoundedRect(QRectF(rect()), r, r);
  }
};

// A rounded pill with the address and a × button. The address is copied into the press handler, so
// the callback gets the right one however many chips stand side by side.
class EmailChip final : public QWidget {
public:
  EmailChip(const QString &address, std::function<void(const QString &)> onRemove, QWidget *parent) : QWidget(parent) {
    setObjectName(u"share-chip-"_s + address);
    const UiTheme &ui = currentUiTheme(this);
    auto *line = new QHBoxLayout(this);
    setScaledMargins(*line, 10, 0, 2, 0);
    setScaledSpacing(*line, 2);
    QLabel *text = shareText(address, 12, ui.text, this);
    text->setWordWrap(false);
    line->addWidget(text);
    QPushButton *remove = shareButton(u"share-chip-remove-"_s + address, u"×"_s, false, this);
    remove->setToolTip(u"Remove"_s);
    remove->setAccessibleName(u"Remove "_s + address);
    remove->setFlat(true);
    // Pressing × leaves the keyboard focus where it was, so someone typing addresses can remove
    // one and go on typing.
    remove->setFocusPolicy(Qt::NoFocus);
    setScaledFixedSize(*remove, 22, 22);
    // An empty function counts as false: the × is then shown greyed, and the next line connects
    // nothing, so an empty callback is not called.
    remove->setEnabled(bool(onRemove));
    if (onRemove) QObject::connect(remove, &QPushButton::clicked, this, [onRemove, address] { onRemove(address); });
    line->addWidget(remove);
    setScaledFixedHeight(*this, 26);
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(currentUiTheme(this).raisedFill().toQColor());
    // Half the height makes the ends half circles: a chip 26 high gets a radius of 13.
    const double r = height() / 2.0;
    painter.drawRoundedRect(QRectF(rect()), r, r);
  }
};

}  // namespace

// The exclusive group moves the mark to the pressed segment at once, before any caller answers.
// m_role is not touched by that and stays the role given here, so role() tells what the picker was
// built with and not what was pressed since.
RolePicker::RolePicker(SpaceRole role, std::function<void(SpaceRole)> onChanged, QWidget *parent)
    : QWidget(parent), m_role(role) {
  setObjectName(u"share-role"_s);
  auto *track = new RoleTrack(this);
  auto *outer = new QHBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(track);
  auto *segments = new QHBoxLayout(track);
  setScaledMargins(*segments, 2, 2, 2, 2);
  segments->setSpacing(0);
  auto *group = new QButtonGroup(this);
  group->setExclusive(true);
  for (const auto &[each, key] :
       {std::pair{SpaceRole::member, u"member"_s}, std::pair{SpaceRole::viewer, u"viewer"_s}}) {
    auto *segment = new RoleSegment(sharing::roleLabel(each), track);
    segment->setObjectName(u"share-role-"_s + key);
    // Compares "is it viewer" on both sides, so exactly one segment is checked whatever the role.
    // For viewer the second matches; for member, or any other role that is not viewer, the first
    // does.
    segment->setChecked((role == SpaceRole::viewer) == (each == SpaceRole::viewer));
    segment->setEnabled(bool(onChanged));
    group->addButton(segment);
    const SpaceRole picked = each;
    // clicked also comes when the segment already marked is pressed again, so onChanged can be
    // called with the role that is current.
    if (onChanged) connect(segment, &QAbstractButton::clicked, this, [onChanged, picked] { onChanged(picked); });
    segments->addWidget(segment);
  }
  setScaledFixedHeight(*this, kRolePickerHeight);
}

ShareScopeOption::ShareScopeOption(const QString &label, bool selected, QWidget *parent) : QAbstractButton(parent) {
  setText(label);
  setCheckable(true);
  // Set once from the caller's state. The empty nextCheckState() keeps a press from toggling it,
  // so the ring stays as it is until the caller checks it or builds a new option.
  setChecked(selected);
  setShareFont(*this, 13);
  setCursor(Qt::PointingHandCursor);
}

QSize ShareScopeOption::sizeHint() const {
  // 26 is the ring's 18 and a gap of 8, the same offset at which paintEvent starts the label; the
  // two have to change together. The height grows past 32 when the font needs more.
  return {interfaceScale().lengthPx(26) + fontMetrics().horizontalAdvance(text()),
          std::max(interfaceScale().lengthPx(32), fontMetrics().height())};
}

void ShareScopeOption::paintEvent(QPaintEvent *) {
  const UiTheme &ui = currentUiTheme(this);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (!isEnabled()) painter.setOpacity(0.5);
  const int glyph = interfaceScale().lengthPx(18);
  // Centres the ring vertically: in a row 32 high it starts at (32 - 18) / 2 = 7.
  const QRectF ring(0, (height() - glyph) / 2.0, glyph, glyph);
  paintGlyph(painter, isChecked() ? iconRadioOn() : iconRadioOff(), ring,
             (isChecked() ? ui.accent : ui.textSecondary).toQColor());
  painter.setPen(ui.text.toQColor());
  painter.drawText(rect().adjusted(interfaceScale().lengthPx(26), 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
}

ShareEmailChips::ShareEmailChips(const QStringList &addresses, std::function<void(const QString &)> onRemove,
                                 QWidget *parent)
    : QWidget(parent) {
  setObjectName(u"share-chips"_s);
  auto *flow = new FlowLayout(6, this);
  flow->setContentsMargins(0, 0, 0, 0);
  // Every chip gets its own copy of the same callback; if it is empty, each chip turns its × off
  // by itself.
  for (const QString &address : addresses) flow->addWidget(new EmailChip(address, onRemove, this));
}

ContactSuggestionRow::ContactSuggestionRow(const sharing::KnownPerson &contact, QWidget *parent)
    : QAbstractButton(parent), m_contact(contact) {
  setFocusPolicy(Qt::NoFocus);
  // Makes Qt repaint the row when the pointer enters or leaves. paintEvent asks underMouse(), and
  // without these repaints the hover fill would appear or go late.
  setAttribute(Qt::WA_Hover);
  setCursor(Qt::PointingHandCursor);
  // Holds the whole name and address, since the visible labels may be cut. Without a name the
  // address stands alone, with no leading comma.
  setAccessibleName(contact.name.isEmpty() ? contact.email : contact.name + u", "_s + contact.email);
  const UiTheme &ui = currentUiTheme(this);
  auto *line = new QHBoxLayout(this);
  setScaledMargins(*line, 6, 6, 6, 6);
  setScaledSpacing(*line, 10);
  AvatarLook look;
  look.name = contact.name.isEmpty() ? contact.email : contact.name;
  look.picture = contact.image;
  auto *face = new AvatarImage(look, kComposerFaceSize, this);
  face->setObjectName(u"suggest-face"_s);
  face->setAttribute(Qt::WA_TransparentForMouseEvents);
  line->addWidget(face, 0, Qt::AlignVCenter);
  auto *texts = new QVBoxLayout;
  texts->setSpacing(0);
  m_name = shareText({}, 13, ui.text, this, 500);
  m_name->setObjectName(u"suggest-name"_s);
  m_email = shareText({}, 12, ui.textMuted, this);
  m_email->setObjectName(u"suggest-email"_s);
  // The labels let the mouse through, so a press on the text is a press on the row. Their width
  // hint is ignored, so a long address can't widen the row; they get the width left beside the
  // face and the text is cut to it.
  for (QLabel *l : {m_name, m_email}) {
    l->setWordWrap(false);
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(l);
  }
  line->addLayout(texts, 1);
  cutTexts();
}

QSize ContactSuggestionRow::sizeHint() const {
  return layout() ? layout()->sizeHint() : QAbstractButton::sizeHint();
}

void ContactSuggestionRow::cutTexts() {
  // A label narrower than 80 at scale 1, as it may be before the row is laid out, is treated as 80
  // wide, so the text is not cut down to almost nothing.
  const int width = std::max(interfaceScale().lengthPx(80), m_name->width());
  // Cuts from m_contact and not from the label's present text; otherwise a row made narrow and
  // then wide again would keep the shortened text. Without a name both lines show the address.
  m_name->setText(cutToLines(m_contact.name.isEmpty() ? m_contact.email : m_contact.name, m_name->font(), width, 2));
  m_email->setText(cutToLines(m_contact.email, m_email->font(), width, 2));
}

void ContactSuggestionRow::resizeEvent(QResizeEvent *event) {
  QAbstractButton::resizeEvent(event);
  cutTexts();
}

void ContactSuggestionRow::paintEvent(QPaintEvent *) {
  // Nothing is drawn at rest, and the panel behind shows through; the face and labels are child
  // widgets and paint themselves over the hover fill.
  if (!underMouse() && !isDown()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(currentUiTheme(this).fillHover.toQColor());
  const double r = interfaceScale().length(kComposerRadius);
  painter.drawRoundedRect(QRectF(rect()), r, r);
}

ShareEmailField::ShareEmailField(const QString &hint, QWidget *parent) : QWidget(parent) {
  setObjectName(u"share-email-field"_s);
  const UiTheme &ui = currentUiTheme(this);
  auto *line = new QHBoxLayout(this);
  setScaledMargins(*line, 10, 0, 8, 0);
  setScaledSpacing(*line, 8);
  auto *glyph = new GlyphIcon(iconMail(), 16, ui.textMuted.toQColor(), this);
  glyph->setObjectName(u"share-email-glyph"_s);
  line->addWidget(glyph, 0, Qt::AlignVCenter);
  m_edit = new QLineEdit(this);
  m_edit->setObjectName(u"share-email"_s);
  m_edit->setPlaceholderText(hint);
  // A screen reader says nothing of a placeholder: the hint is the field's name too.
  m_edit->setAccessibleName(hint);
  m_edit->setFrame(false);
  setShareFont(*m_edit, 13);
  m_edit->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
  m_edit->setAttribute(Qt::WA_MacShowFocusRect, false);
  // The field draws the fill and the focus border; the window's field style would add its own.
  m_edit->setStyleSheet(u"QLineEdit{background:transparent;border:none;padding:0;}"_s);
  QPalette p = m_edit->palette();
  p.setColor(QPalette::Text, ui.text.toQColor());
  p.setColor(QPalette::PlaceholderText, ui.textMuted.toQColor());
  m_edit->setPalette(p);
  // The line edit's focus events go to the line edit alone; the filter is how the surrounding
  // field learns that its border has to change.
  m_edit->installEventFilter(this);
  line->addWidget(m_edit, 1);
  setScaledMinimumHeight(*this, kEmailFieldHeight);
  // Giving the focus to the field as a whole puts it into the line edit.
  setFocusProxy(m_edit);
}

bool ShareEmailField::showsFocusBorder() const {
  return m_edit->hasFocus();
}

bool ShareEmailField::eventFilter(QObject *watched, QEvent *event) {
  // update() only queues a paint, so hasFocus() has its new value by the time showsFocusBorder()
  // is asked. The event is passed on, and the line edit handles it as usual.
  if (watched == m_edit &&
      (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut || event->type() == QEvent::EnabledChange))
    update();
  return QWidget::eventFilter(watched, event);
}

void ShareEmailField::paintEvent(QPaintEvent *) {
  const UiTheme &ui = currentUiTheme(this);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (!isEnabled()) painter.setOpacity(0.6);
  const double r = interfaceScale().length(kComposerRadius);
  if (showsFocusBorder()) {
    const BorderSide side = ui.focusBorderSide();
    painter.setPen(QPen(side.colour.toQColor(), side.width));
  } else {
    painter.setPen(Qt::NoPen);
  }
  painter.setBrush(ui.fillSunken.toQColor());
  // Half the border's width, because the pen straddles the outline: a border 2 wide is inset by 1
  // and stays inside the widget. Unfocused, the fill reaches the edge.
  const double inset = showsFocusBorder() ? ui.focusBorderSide().width / 2 : 0;
  painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), r, r);
}

// The action is fixed when the button is made. An action that needs the button itself must get it
// afterwards, as ShareDialog does through its shared anchor pointer.
AppIconButton *makeShareMoreButton(std::function<void()> onPressed, QWidget *parent) {
  AppIconButtonConfig config;
  config.icon = iconMoreVertical();
  config.tooltip = u"More"_s;
  config.onPressed = std::move(onPressed);
  config.style.height = 28;
  config.style.iconSize = 16;
  auto *button = new AppIconButton(std::move(config), parent);
  button->setObjectName(u"share-more"_s);
  return button;
}

}  // namespace tuvo
