#include "account/screens/views/profile_editor.h"

#include "account/screens/account_texts.h"
#include "account/screens/profile_photo.h"
#include "account/session/controller/session_controller.h"
#include "core/log.h"
#include "core/text/text.h"
#include "kit/toast_center.h"
#include "kit/views/toast_view.h"
#include "ui/sidebar/views/avatar_views.h"

#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tuvo::accountui {

namespace {

constexpr double kEditorAvatarSize = 56;

std::optional<QString> readAndPreparePhoto(const QString &path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxPhotoBytes) return std::nullopt;
  return prepareProfilePhoto(file.read(kMaxPhotoBytes + 1));
}

QStringList chooseImageFiles(QWidget *over) {
  const QString filter =
      u"Images (*.png *.jpg *.jpeg *.webp *.gif *.bmp *.tif *.tiff *.heic *.heif)"_s;
  const QString path = QFileDialog::getOpenFileName(over, QString(), QString(), filter);
  return path.isEmpty() ? QStringList() : QStringList{path};
}

}  // namespace

ProfileEditor::ProfileEditor(session::SessionController &session, AccountScreenEnv env, bool firstSetup,
                             std::function<void()> onDone, QWidget *parent)
    : QWidget(parent), m_session(&session), m_env(std::move(env)), m_firstSetup(firstSetup),
      m_onDone(std::move(onDone)) {
  setObjectName(u"profile-editor"_s);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  if (!session.user()) return;
  const SessionUser user = *session.user();
  m_photo = user.image;
  m_avatarRow = new QHBoxLayout;
  m_avatarRow->setSpacing(12);
  auto *photoColumn = new QVBoxLayout;
  m_choose = accountButton(QString(), u"choose-profile-photo"_s, false, this);
  m_remove = accountLink(u"Use default avatar"_s, u"remove-profile-photo"_s, this);
  photoColumn->addWidget(m_choose);
  photoColumn->addWidget(m_remove);
  m_avatarRow->addLayout(photoColumn, 1);
  column->addLayout(m_avatarRow);
  m_name = new AccountTextField(u"Name"_s, false, AccountTextField::Keyboard::plain, this);
  m_name->setObjectName(u"profile-name"_s);
  m_name->input()->setObjectName(u"profile-name-input"_s);
  m_name->setText(cleanNameInput(editableName(user)));
  m_lastName = m_name->text();
  m_name->input()->setInputMethodHints(Qt::ImhNone);
  column->addWidget(m_name);
  auto *hint = new AccountNotice(u"Shown to people you share notes with"_s, this);
  column->addWidget(hint);
  auto *buttons = new QHBoxLayout;
  if (m_onDone) {
    buttons->addStretch(1);
    m_cancel = accountLink(u"Cancel"_s, u"cancel-profile"_s, this);
    buttons->addWidget(m_cancel);
    m_save = accountButton(u"Save"_s, u"save-profile"_s, true, this);
    buttons->addWidget(m_save);
    connect(m_cancel, &QPushButton::clicked, this, [this] {
      if (!m_busy && m_onDone) m_onDone();
    });
  } else {
    m_save = accountButton(m_firstSetup ? u"Continue"_s : u"Save profile"_s, u"save-profile"_s, true, this);
    buttons->addWidget(m_save);
  }
  column->addLayout(buttons);
  m_error = new AccountNotice(QString(), this);
  m_error->setObjectName(u"account-error"_s);
  column->addWidget(m_error);
  connect(m_name->input(), &QLineEdit::textChanged, this, &ProfileEditor::onNameEdited);
  m_name->setOnSubmit([this] { save(); });
  connect(m_save, &QPushButton::clicked, this, &ProfileEditor::save);
  connect(m_choose, &QPushButton::clicked, this, &ProfileEditor::choosePhoto);
  connect(m_remove, &QPushButton::clicked, this, &ProfileEditor::removePhoto);
  m_preparing = new QFutureWatcher<std::optional<QString>>(this);
  connect(m_preparing, &QFutureWatcherBase::finished, this, [this] { photoReady(m_preparing->result()); });
  if (m_firstSetup) m_name->input()->setFocus();
  rebuildAvatar();
  refresh();
}

ProfileEditor::~ProfileEditor() {
  if (m_name) m_name->input()->disconnect(this);
  if (m_photoToast) {
    m_photoToast->dismiss();
    delete m_photoToast;
  }
}

QString ProfileEditor::nameText() const { return m_name ? m_name->text() : QString(); }

bool ProfileEditor::nameValid() const { return session::validProfileName(nameText()).has_value(); }

void ProfileEditor::onNameEdited(const QString &typed) {
  QString cleaned = withoutNameControls(typed);
  // A key typed past the 50th character is refused; a longer paste stays whole, so that the
  // editor can say why it cannot be saved rather than save it cut short.
  const qsizetype length = text::codePointCount(cleaned);
  if (length > kMaxNameLength && length - text::codePointCount(m_lastName) <= 1) cleaned = m_lastName;
  m_lastName = cleaned;
  if (cleaned != typed) {
    QLineEdit *input = m_name->input();
    const int cursor = std::min<int>(input->cursorPosition() - static_cast<int>(typed.size() - cleaned.size()),
                                     static_cast<int>(cleaned.size()));
    const QSignalBlocker quiet(input);
    input->setText(cleaned);
    input->setCursorPosition(std::max(0, cursor));
  }
  rebuildAvatar();
  refresh();
}

void ProfileEditor::rebuildAvatar() {
  if (!m_avatarRow || !m_session || !m_session->user()) return;
  delete m_avatar;
  const QString typed = nameText().trimmed();
  AvatarLook look;
  look.name = typed.isEmpty() ? displayName(*m_session->user()) : typed;
  look.picture = m_photo;
  auto *avatar = new AvatarImage(look, kEditorAvatarSize, this);
  avatar->setObjectName(u"profile-avatar"_s);
  m_avatar = avatar;
  m_avatarRow->insertWidget(0, avatar);
}

void ProfileEditor::refresh() {
  if (!m_save) return;
  m_choose->setText(m_photo ? u"Change photo"_s : u"Add photo"_s);
  m_choose->setEnabled(!m_busy);
  m_remove->setVisible(m_photo.has_value());
  m_remove->setEnabled(!m_busy);
  m_save->setEnabled(!m_busy && nameValid());
  if (m_cancel) m_cancel->setEnabled(!m_busy);
  // A name too long to save (a paste) is refused here, before anything is sent.
  if (!nameText().trimmed().isEmpty() && !nameValid())
    m_error->setNotice(session::kNameRule.toString());
  else
    m_error->setNotice(m_session ? m_session->errorMessage() : std::nullopt);
}

void ProfileEditor::save() {
  if (m_busy || !nameValid()) return;
  runSave(this);
}

QCoro::Task<void> ProfileEditor::runSave(QPointer<ProfileEditor> guard) {
  ProfileEditor *self = guard.data();
  if (!self) co_return;
  session::SessionController *session = self->m_session;
  if (!session) co_return;
  self->m_busy = true;
  self->refresh();
  ToastHandle toast = startAccountToast(self, u"Saving profile…"_s);
  const bool firstSetup = self->m_firstSetup;
  QCoro::Task<bool> saving = session->updateProfileName(self->m_photo, self->nameText(), self->m_photoChanged);
  const bool saved = co_await std::move(saving);
  if (!(self = guard.data())) {
    toast.dismiss();
    co_return;
  }
  self->m_busy = false;
  if (saved) self->m_photoChanged = false;
  self->refresh();
  if (saved) {
    toast.update(firstSetup ? u"Profile created"_s : u"Profile saved"_s);
    if (self->m_onDone) self->m_onDone();
    co_return;
  }
  const std::optional<QString> message = session ? session->errorMessage() : std::nullopt;
  toast.fail(message && !message->isEmpty() ? *message : u"Could not save profile"_s);
}

void ProfileEditor::choosePhoto() {
  if (m_busy || m_preparing->isRunning()) return;
  QStringList picked;
  try {
    picked = m_env.pickImage ? m_env.pickImage(this) : chooseImageFiles(this);
  } catch (const std::exception &error) {
    logFailure(u"photo library failed: "_s, error);
    ToastConfig toast;
    toast.message = u"Could not open that photo. If it is stored online, check your connection and try again."_s;
    toast.duration = std::chrono::seconds(6);
    toast.error = true;
    showToast(window(), toast);
    return;
  }
  if (picked.isEmpty()) return;
  if (m_photoToast) delete m_photoToast;
  m_photoToast = new ToastHandle(startAccountToast(this, u"Preparing profile photo…"_s));
  m_preparing->setFuture(QtConcurrent::run(readAndPreparePhoto, picked.first()));
}

void ProfileEditor::photoReady(std::optional<QString> prepared) {
  std::unique_ptr<ToastHandle> toast(m_photoToast);
  m_photoToast = nullptr;
  const bool usable = prepared && prepared->size() <= kMaxPhotoDataAddress;
  if (!usable) {
    if (toast) toast->fail(u"Could not use that photo"_s);
    emit photoPrepared(false);
    return;
  }
  m_photo = std::move(prepared);
  m_photoChanged = true;
  if (toast) toast->update(u"Profile photo ready"_s);
  rebuildAvatar();
  refresh();
  emit photoPrepared(true);
}

void ProfileEditor::removePhoto() {
  if (m_busy) return;
  m_photo.reset();
  m_photoChanged = true;
  rebuildAvatar();
  refresh();
}

ProfileCard::ProfileCard(session::SessionController &session, std::function<void()> onEdit, QWidget *parent)
    : QWidget(parent) {
  setObjectName(u"profile-card"_s);
  auto *row = new QHBoxLayout(this);
  row->setContentsMargins(12, 10, 12, 10);
  if (!session.user()) return;
  const SessionUser &user = *session.user();
  AvatarLook look;
  look.name = displayName(user);
  look.picture = user.image;
  auto *avatar = new AvatarImage(look, 40, this);
  avatar->setObjectName(u"profile-avatar"_s);
  row->addWidget(avatar);
  auto *texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto *name = new QLabel(displayName(user), this);
  name->setObjectName(u"profile-display-name"_s);
  QFont font = name->font();
  font.setWeight(QFont::DemiBold);
  name->setFont(font);
  auto *email = new AccountNotice(user.email, this);
  email->setContentsMargins(0, 0, 0, 0);
  texts->addWidget(name);
  texts->addWidget(email);
  row->addLayout(texts, 1);
  QPushButton *edit = accountButton(u"Edit profile"_s, u"edit-profile"_s, false, this);
  row->addWidget(edit);
  connect(edit, &QPushButton::clicked, this, [onEdit = std::move(onEdit)] {
    if (onEdit) onEdit();
  });
}

}  // namespace tuvo::accountui
