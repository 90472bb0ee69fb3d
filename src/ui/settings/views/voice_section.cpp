/*
 * Builds the voice part of the settings page as data and keeps it current. VoiceSection wraps the
 * inputs in a TranscriptionSettings, listens to that and to the model, noise and session objects,
 * and turns their signals into its own changed signal. groups() then takes a snapshot of the
 * current state as three groups of items, whose closures create the widgets and handle taps later.
 * Those closures can run after the section, the page or a manager has gone, so they mostly hold
 * guarded pointers and test them first. Dialog answers come back through callbacks or coroutines,
 * and the results are written to the settings or the download manager.
 */
#include "ui/settings/views/voice_section.h"

#include "account/account_form_resets.h"
#include "core/observable.h"
#include "kit/icon_set.h"
#include "kit/views/open_external_url.h"
#include "kit/views/toast_view.h"
#include "ui/settings/views/appearance_pickers.h"
#include "ui/settings/views/settings_font.h"
#include "ui/settings/views/settings_question.h"
#include "ui/settings/views/settings_rows.h"
#include "ui/sidebar/views/transcription_consent_dialog.h"
#include "kit/theme/text_style.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"
#include "kit/theme/views/interface_lengths.h"
#include "voice/models/model_download_manager.h"
#include "voice/noise/noise_removal_service.h"
#include "voice/transcription/transcription_settings.h"
#include "voice/view/views/voice_note_view.h"
#include "voice/voice_settings.h"

#include <QFontMetricsF>
#include <QFuture>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPromise>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <qcoro/qcorofuture.h>

#include <cmath>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

// Text that a line shares with a link after it: as wide as its one line where there is room,
// wrapped only where the line runs out of width.
class VoiceLineLabel final : public QLabel {
public:
  using QLabel::QLabel;
  // With word wrap on, a plain QLabel suggests a narrower, several-line shape even where one line
  // would fit. This hint asks for the full text width instead, and the layout may still give less.
  [[nodiscard]] QSize sizeHint() const override {
    const QMargins m = contentsMargins();
    // Rounded up, since a hint cut to a whole pixel below the text's width would make the last
    // word wrap: a text 100.2 px wide with no margins asks for 101.
    const int line = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(text()))) + m.left() + m.right();
    return {line, heightForWidth(line)};
  }
};

// The section's text at the settings page's sizes, which follow the interface text size.
QLabel *voiceSectionLabel(const QString &text, double px, const Colour &colour, QWidget *parent,
                          bool sharesLine = false) {
  // Only the hint differs between the two classes. Both wrap, so a label that shares its line can
  // still grow downwards in a narrow pane.
  QLabel *label = sharesLine ? new VoiceLineLabel(text, parent) : new QLabel(text, parent);
  setSettingsFont(*label, px);
  label->setWordWrap(true);
  // The colour goes into a copy of the label's own palette, so the other roles stay as they were.
  // It is fixed here: a new theme colour needs a new label.
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, colour.toQColor());
  label->setPalette(pal);
  return label;
}

// A link inside a line of text: the theme's link colour, a hand only when it does something.
QPushButton *voiceSectionLink(const QString &key, const QString &text, std::function<void()> onTap, double px,
                              QWidget *parent) {
  auto *link = new QPushButton(text, parent);
  link->setObjectName(key);
  link->setFlat(true);
  setSettingsFont(*link, px);
  // The accent is written into the style sheet as text when the link is made, so the link keeps
  // that colour until it is built again.
  link->setStyleSheet(
      u"QPushButton { border: none; padding: 0; background: transparent; color: %1; text-align: left; }"_s.arg(
          currentUiTheme(parent).accent.toQColor().name()));
  // Tested before onTap is moved into the connection below, because a moved-from std::function can
  // no longer be relied on to tell whether it held anything.
  link->setEnabled(static_cast<bool>(onTap));
  if (onTap) {
    link->setCursor(Qt::PointingHandCursor);
    // The link is also the connection's context object, so the handler goes when the button does.
    QObject::connect(link, &QPushButton::clicked, link, std::move(onTap));
  }
  return link;
}

QString voiceOnOff(bool on) {
  return on ? u"On"_s : u"Off"_s;
}

// A 4 px bar with rounded ends, filled to the fraction.
class ModelProgressBar final : public QWidget {
public:
  // The fraction is clamped once here, so painting can rely on 0 to 1: 1.2 is kept as 1.0 and -0.1
  // as 0. It has no setter, so new progress means a new bar.
  ModelProgressBar(double fraction, QWidget *parent) : QWidget(parent), m_fraction(std::clamp(fraction, 0.0, 1.0)) {
    setScaledFixedHeight(*this, 4);
    setObjectName(u"voice-local-model-progress-bar"_s);
  }
  [[nodiscard]] double fraction() const { return m_fraction; }

protected:
  // Paints the whole track first and the filled part over it, so the order of the two rectangles
  // matters.
  void paintEvent(QPaintEvent *) override {
    const UiTheme &t = currentUiTheme(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(t.fill.toQColor());
    p.drawRoundedRect(rect(), 2, 2);
    // Without this return, a fraction of 0 would still send an empty rounded rectangle to the
    // painter.
    if (m_fraction <= 0) return;
    p.setBrush(t.accent.toQColor());
    QRectF filled(rect());
    // A bar 200 px wide at a fraction of 0.25 is filled for 50 px from its left edge.
    filled.setWidth(filled.width() * m_fraction);
    p.drawRoundedRect(filled, 2, 2);
  }

private:
  double m_fraction;
};

// Lets TranscriptionSettings drive a toast through the ProgressToast interface without knowing
// about widgets: each call is passed straight on to the toast's handle.
class PageProgressToast final : public ProgressToast {
public:
  explicit PageProgressToast(ToastHandle handle) : m_handle(handle) {}
  void update(const QString &text) override { m_handle.update(text); }
  void fail(const QString &text) override { m_handle.fail(text); }
  void dismiss() override { m_handle.dismiss(); }

private:
  ToastHandle m_handle;
};

// Turns the callback of the consent dialog into something a coroutine can wait for. The result is
// none when the page has already gone, which differs from false, the user's refusal. The pointer
// is taken by value so that it lives in the coroutine's frame.
QCoro::Task<std::optional<bool>> askConsentOnPage(QPointer<QWidget> page) {
  if (!page) co_return std::nullopt;
  // QPromise can be moved but not copied. Sharing it lets the callback be copied, and keeps the
  // promise alive for as long as a copy of the callback exists.
  auto answer = std::make_shared<QPromise<std::optional<bool>>>();
  answer->start();
  const QFuture<std::optional<bool>> future = answer->future();
  askTranscriptionConsent(page.data(), [answer](bool yes) {
    // The result has to be added before finish(), because a finished future takes no more results
    // and the waiting coroutine would resume without one.
    answer->addResult(std::optional<bool>(yes));
    answer->finish();
  });
  const std::optional<bool> yes = co_await future;
  co_return yes;
}

// Waits for the transcriber's readiness and hands it to store if the section still exists. All
// parameters are taken by value, since the caller drops the task at once and its own variables end
// before the answer arrives.
QCoro::Task<void> askVoiceReadiness(QPointer<VoiceSection> section,
                                    std::function<QCoro::Task<TranscriberReadiness>()> ask,
                                    std::function<void(TranscriberReadiness)> store) {
  std::optional<TranscriberReadiness> readiness;
  try {
    QCoro::Task<TranscriberReadiness> asking = ask();
    readiness = co_await std::move(asking);
  } catch (...) {
    co_return;  // stays unknown, which shows the model row
  }
  if (section && readiness) store(*readiness);
}

// Opens the instruction editor and stores what comes back. The dialogs object is a local of the
// coroutine, so it stays alive while the answer is awaited.
QCoro::Task<void> editVoiceInstruction(QPointer<QWidget> page, VoiceSettings *settings) {
  const QString fallback = defaultSummaryInstruction();
  VoiceNoteWidgetDialogs dialogs(page.data());
  QCoro::Task<std::optional<QString>> asking =
      dialogs.askInstructions(settings->summaryInstruction().value_or(fallback), fallback);
  // The editor starts from the stored instruction, or from the default text when none is stored.
  // An empty result leaves the setting as it was.
  const std::optional<QString> text = co_await std::move(asking);
  // An answer after the page closed is dropped.
  if (!page || !text) co_return;
  settings->setSummaryInstruction(*text, fallback);
}

}  // namespace

// Asks through the general settings question, which knows its buttons only by number, and turns
// the number back into a MobileDataChoice for the caller.
QPointer<PopoverRoute> showMobileDataPrompt(QWidget *context, qint64 bytes, const QString &modelLabel,
                                            std::function<void(std::optional<MobileDataChoice>)> onChoice) {
  const MobileDataQuestion texts = mobileDataQuestion(bytes, modelLabel);
  SettingsQuestion question;
  question.key = u"mobile-data-dialog"_s;
  question.title = texts.title;
  question.text = texts.body;
  question.mutedText = true;
  question.width = 420;
  // The last value of each button is the number the answer handler below compares with, so a
  // button added here also needs its own branch there; otherwise it would count as a dismissal.
  question.buttons = {{u"Use mobile data"_s, u"mobile-data-now"_s, false, int(MobileDataChoice::now)},
                      {u"Wait for Wi-Fi"_s, u"mobile-data-wifi"_s, true, int(MobileDataChoice::onWifi)}};
  return showSettingsQuestion(context, std::move(question), [onChoice](std::optional<int> answer) {
    if (!onChoice) return;
    // Comparing an empty optional with a number gives false, so a dismissed question falls through
    // both tests and reports none.
    if (answer == int(MobileDataChoice::now)) onChoice(MobileDataChoice::now);
    else if (answer == int(MobileDataChoice::onWifi)) onChoice(MobileDataChoice::onWifi);
    else onChoice(std::nullopt);
  });
}

// The row reads the model's status once, while it is being built, and connects to no signal of the
// manager. To show a later state it has to be created again, which the section's changed signal
// gives the page a chance to do.
LocalModelRow::LocalModelRow(ModelDownloadManager *manager, std::optional<LocalModel> model,
                             std::optional<QString> note, std::function<void()> onDownload, QWidget *parent)
    : QWidget(parent) {
  setObjectName(u"local-transcription-line"_s);
  const UiTheme &t = currentUiTheme(parent);
  auto *column = new QVBoxLayout(this);
  setScaledMargins(*column, 12, 0, 12, 8);
  column->setSpacing(0);
  // The column ends here with a single text, because the label, button and progress below all need
  // a status, and that takes both a manager and a model.
  if (!manager || !model) {
    column->addWidget(voiceSectionLabel(note.value_or(u"Not available on this device"_s), 12, t.textMuted, this));
    return;
  }
  const ModelStatus status = manager->status(*model);
  const LocalModelLine line = localModelLine(*model, status);
  // With a model present, the note stands above the model's line and does not replace it.
  if (note) column->addWidget(voiceSectionLabel(*note, 12, t.textMuted, this));
  auto *first = new QHBoxLayout;
  setScaledSpacing(*first, 8);
  QLabel *label = voiceSectionLabel(line.label, 12, t.textMuted, this);
  label->setObjectName(u"voice-local-model-label"_s);
  first->addWidget(label, 1);
  if (line.button) {
    std::function<void()> press;
    const LocalModel m = *model;
    // The button can be pressed after the manager has been destroyed, so cancel and remove look
    // the pointer up at the press and do nothing if it is null.
    QPointer<ModelDownloadManager> models(manager);
    switch (line.action) {
      // Download goes through the caller's function and not straight to the manager, which lets
      // the section ask about a metered connection first. Cancel and remove need no such question.
      case LocalModelLine::Action::download: press = onDownload; break;
      case LocalModelLine::Action::cancel:
        press = [models, m] {
          if (ModelDownloadManager *live = models.data()) live->cancel(m);
        };
        break;
      case LocalModelLine::Action::remove:
        press = [models, m] {
          if (ModelDownloadManager *live = models.data()) (void)live->remove(m);
        };
        break;
      case LocalModelLine::Action::none: break;
    }
    auto *button = new CompactButton(line.buttonKey, *line.button, press, CompactButton::Kind::plain, this);
    // For Action::none, or a download without a function, press stays empty: the button is shown
    // but disabled.
    button->setEnabled(static_cast<bool>(press));
    first->addWidget(button);
  }
  column->addLayout(first);
  // An error takes the place of the progress bar even if the line also asks for progress.
  if (line.error) {
    addScaledSpacing(*column, 8);
    QLabel *error = voiceSectionLabel(*line.error, 11, t.dangerColour(), this);
    error->setObjectName(u"voice-local-model-error"_s);
    column->addWidget(error);
  } else if (line.showsProgress) {
    addScaledSpacing(*column, 8);
    // During verification the bar is drawn full, whatever fraction the status reports.
    column->addWidget(new ModelProgressBar(status.state == LocalModelStatus::verifying ? 1.0 : status.fraction(), this));
    addScaledSpacing(*column, 5);
    QLabel *progress = voiceSectionLabel(line.progressLine, 10.5, t.textMuted, this);
    progress->setObjectName(u"voice-local-model-progress-line"_s);
    column->addWidget(progress);
  }
}

// Gives TranscriptionSettings its data sources and the functions it needs to talk to the user,
// then connects the sources of change. The page is also the QObject parent, so it deletes the
// section.
VoiceSection::VoiceSection(VoiceSectionInputs inputs, QWidget *page)
    : QObject(page), m_inputs(std::move(inputs)), m_page(page) {
  // The settings are required because pickLanguage() and groups() use them unchecked. The model
  // manager, noise service and session may be null, and their uses here are guarded.
  Q_ASSERT(m_inputs.settings);
  TranscriptionSettingsInputs t;
  t.settings = m_inputs.settings;
  t.policy = m_inputs.policy;
  t.queue = m_inputs.queue;
  t.client = m_inputs.client;
  t.failures = m_inputs.failures;
  // The screen functions below hold this guarded pointer and not the page itself, so each of them
  // sees null once the page is gone.
  QPointer<QWidget> where(page);
  t.screen.askConsent = [where] { return askConsentOnPage(where); };
  t.screen.shown = [where] {
    const QWidget *shown = where.data();
    return shown && shown->isVisible();
  };
  t.screen.showProgressToast = [where](const QString &text) -> std::unique_ptr<ProgressToast> {
    return std::make_unique<PageProgressToast>(showProgressToast(where.data(), text));
  };
  t.screen.showMessage = [where](const QString &text) {
    ToastConfig toast;
    toast.message = text;
    showToast(where.data(), toast);
  };
  // Has to exist before the connections below and before updateDeviceReadiness(), which calls into
  // it.
  m_transcription = std::make_unique<TranscriptionSettings>(std::move(t));
  // The voice settings reach the section through the transcription settings.
  connect(m_transcription.get(), &Observable::changed, this, &VoiceSection::changed);
  if (m_inputs.models) {
    // The readiness is passed on before changed is emitted, so a listener that calls groups() at
    // once reads choices based on the new model state.
    connect(m_inputs.models, &Observable::changed, this, [this] {
      updateDeviceReadiness();
      emit changed();
    });
  }
  // The noise models have no part in device readiness, so their changes are only forwarded. They
  // matter for the subtitle of the noise switch.
  if (m_inputs.noise) connect(&m_inputs.noise->models(), &Observable::changed, this, &VoiceSection::changed);
  if (m_inputs.session) connect(m_inputs.session, &Observable::changed, this, &VoiceSection::changed);
  // Nothing has been heard from the transcriber yet, so this first call reports the device as not
  // ready.
  updateDeviceReadiness();
}

// Defined here, where TranscriptionSettings is a complete type. The header only declares it, and
// the unique_ptr could not delete it from there.
VoiceSection::~VoiceSection() = default;

// Returns a copy of the first catalogue entry that either lists languages or has the speech
// model's id, so catalogue order decides between several matches. An entry with no languages and
// another id is passed over.
std::optional<LocalModel> VoiceSection::speechModel() const {
  if (!m_inputs.models) return std::nullopt;
  for (const LocalModel &model : m_inputs.models->catalogue()) {
    if (!model.languages.isEmpty() || model.id == QLatin1String(ModelCatalogue::kSpeechModelId)) return model;
  }
  return std::nullopt;
}

// Combines the transcriber's answer with the model's state. An unknown m_readiness compares
// unequal to ready and so counts as not ready. modelReady has three values: none without a speech
// model, false while the model is, say, downloading, and true once it is ready.
void VoiceSection::updateDeviceReadiness() {
  const std::optional<LocalModel> model = speechModel();
  std::optional<bool> modelReady;
  if (model) modelReady = m_inputs.models->status(*model).state == LocalModelStatus::ready;
  m_transcription->setDeviceReadiness(m_readiness == TranscriberReadiness::ready, modelReady);
}

// Starts the requests without waiting, so it returns before the answers are in. Until then
// groups() works with what is known, and each later change arrives through changed.
void VoiceSection::start() {
  (void)m_transcription->fetchConsent();
  if (m_inputs.models) m_inputs.models->refreshQuietly();
  if (m_inputs.transcriberReadiness) {
    QPointer<VoiceSection> self(this);
    (void)askVoiceReadiness(self, m_inputs.transcriberReadiness, [self](TranscriberReadiness readiness) {
      VoiceSection *section = self.data();
      // An answer equal to the stored one causes no signal. The first answer does get through,
      // since m_readiness is still empty and equals no value.
      if (!section || section->m_readiness == readiness) return;
      section->m_readiness = readiness;
      section->updateDeviceReadiness();
      emit section->changed();
    });
  }
}

// Position 0 of the dialog is automatic detection and the languages follow, so language n of
// voiceLanguages(), counted from 0, sits at position n + 1. The handler below undoes that shift.
void VoiceSection::pickLanguage() {
  QPointer<QWidget> page = m_page;
  if (!page) return;
  ChoiceDialogSpec spec;
  spec.title = u"Language"_s;
  spec.labels.append(u"Detect automatically"_s);
  spec.keys.append(u"voice-language-auto"_s);
  const std::optional<QString> &stored = m_inputs.settings->language();
  spec.current = 0;
  for (const auto &[code, name] : voiceLanguages()) {
    // The size is read before the append, so it is the position this language is about to take: 1
    // for the first one. With no stored language, or a code not in the list, the selection stays
    // at 0.
    if (stored == code) spec.current = static_cast<int>(spec.labels.size());
    spec.labels.append(name);
    spec.keys.append(u"voice-language-"_s + code);
  }
  VoiceSettings *settings = m_inputs.settings;
  showChoiceDialog(page, spec, [page, settings](std::optional<int> chosen) {
    // Closing the dialog without a choice is not the same as choosing automatic detection: it
    // leaves the stored language alone.
    if (!page || !chosen) return;
    // Position 0 clears the stored language. Position 1 gives voiceLanguages()[0], and the upper
    // test keeps the index inside the list.
    if (*chosen <= 0) settings->setLanguage(std::nullopt);
    else if (*chosen <= voiceLanguages().size()) settings->setLanguage(voiceLanguages()[*chosen - 1].first);
  });
}

// Starts the editor and returns at once. The coroutine holds the page pointer and the settings,
// not the section.
void VoiceSection::editSummaryInstruction() {
  (void)editVoiceInstruction(m_page, m_inputs.settings);
}

// Starts the download directly, or asks first if the model is large and the connection is metered.
// Without a model or a manager it does nothing.
void VoiceSection::downloadSpeechModel() {
  const std::optional<LocalModel> model = speechModel();
  if (!model || !m_inputs.models) return;
  // A model of exactly kMeteredAskBytes is not asked about, only a larger one. Without an
  // isMetered function the connection counts as unmetered.
  if (model->size() > kMeteredAskBytes && m_inputs.isMetered && m_inputs.isMetered()) {
    QWidget *page = m_page.data();
    // If the question cannot be seen, nothing is downloaded: the user's agreement is not assumed.
    if (!page || !page->isVisible()) return;
    QPointer<ModelDownloadManager> models(m_inputs.models);
    const LocalModel m = *model;
    showMobileDataPrompt(page, m.size(), m.label, [models, m](std::optional<MobileDataChoice> choice) {
      ModelDownloadManager *live = models.data();
      // Dismissing the question starts no download, now or later.
      if (!live || !choice) return;
      if (*choice == MobileDataChoice::onWifi) live->downloadWhenAllowed(m);
      else (void)live->download(m);
    });
    return;
  }
  (void)m_inputs.models->download(*model);
}

// Reads the state once and copies it into the items, so the returned list does not follow later
// changes and has to be requested again after changed. Closures that act on the section hold self
// and check it when they run.
QList<SettingsItemGroup> VoiceSection::groups() {
  VoiceSettings *settings = m_inputs.settings;
  QPointer<VoiceSection> self(this);
  TranscriptionSettings *transcription = m_transcription.get();
  const bool signedIn = transcription->signedIn();

  SettingsItemGroup notes;
  notes.heading = u"Voice notes"_s;
  {
    SettingsItem item;
    item.key = u"voice-summary-toggle"_s;
    item.title = u"Make a summary"_s;
    item.description = u"A title and key points after each recording"_s;
    item.keywords = {u"summarise"_s, u"summarize"_s, u"recording"_s, u"voice note"_s};
    item.value = voiceOnOff(settings->summarize());
    // Marked as changed while the switch is off, the reverse of the noise switch below, which is
    // marked while it is on.
    item.changed = !settings->summarize();
    notes.items.append(settingsSwitchItem(item, settings->summarize(), [settings](bool on) { settings->setSummarize(on); }));
  }
  if (NoiseRemovalService *noise = m_inputs.noise) {
    SettingsItem item;
    item.key = u"voice-remove-noise-toggle"_s;
    item.title = u"Always remove noise from recordings"_s;
    QString subtitle = u"From each new recording. Your original is kept"_s;
    // The model's status matters only while the setting is on; otherwise the subtitle stays the
    // general one, even if a download is running.
    if (settings->removeNoise()) {
      const ModelStatus status = noise->models().status(noise->noiseModel());
      using S = LocalModelStatus;
      // These three states share one text. The percentage is rounded down, so a fraction of 0.999
      // shows 99% and 100% waits until the fraction reaches 1.
      if (status.state == S::fetchingRuntime || status.state == S::downloading || status.state == S::verifying)
        subtitle = u"Downloading… "_s + QString::number(static_cast<int>(std::floor(status.fraction() * 100))) + u"%"_s;
      else if (status.state == S::failed)
        subtitle = u"Couldn't download noise removal. It tries again with your next recording"_s;
    }
    item.description = subtitle;
    item.keywords = {u"noise"_s, u"background"_s, u"clean"_s, u"recording"_s};
    item.value = voiceOnOff(settings->removeNoise());
    item.changed = settings->removeNoise();
    QPointer<NoiseRemovalService> service(noise);
    // The setting is stored before the service is checked, so the choice is kept even if the
    // service has gone. Switching on also starts the download unless the model is ready; switching
    // off cancels nothing here.
    notes.items.append(settingsSwitchItem(item, settings->removeNoise(), [settings, service](bool on) {
      settings->setRemoveNoise(on);
      NoiseRemovalService *live = service.data();
      if (!on || !live) return;
      ModelDownloadManager &models = live->models();
      models.refreshQuietly();
      if (models.status(live->noiseModel()).state != LocalModelStatus::ready) (void)models.download(live->noiseModel());
    }));
  }
  {
    SettingsItem item;
    item.key = u"voice-language-row"_s;
    item.title = u"Language"_s;
    item.description = u"The language you speak in recordings"_s;
    item.keywords = {u"speech"_s, u"transcription language"_s, u"detect"_s};
    const QString name = voiceLanguageName(settings->language());
    item.value = name;
    item.changed = settings->language().has_value();
    // Shared by the button and the row itself, so a tap on either opens the same dialog.
    const auto pick = [self] {
      if (VoiceSection *section = self.data()) section->pickLanguage();
    };
    item.control = [name, pick](QWidget *parent) -> QWidget * {
      return new SettingsIconButton(u"voice-language-menu"_s, name, pick, nullptr, true, parent);
    };
    item.onTap = pick;
    notes.items.append(item);
  }

  SettingsItemGroup transcribing;
  transcribing.heading = u"Transcription"_s;
  {
    SettingsItem item;
    item.key = u"transcribe-with"_s;
    item.title = u"Transcribe with"_s;
    item.description = transcription->subtitle();
    item.keywords = {u"transcribe"_s, u"transcript"_s, u"speech to text"_s, u"dictation"_s,
                     u"cloud"_s,      u"offline"_s,    u"local"_s};
    item.value = transcription->valueText();
    item.responsive = true;
    const QList<TranscribeWithChoice> choices = transcription->choices();
    const TranscriptEngine shown = transcription->shownEngine();
    item.control = [choices, shown, self](QWidget *parent) -> QWidget * {
      QList<SegmentedChoice::Option> options;
      // Stays -1, which matches no option, if the shown engine is not among the choices.
      int selected = -1;
      for (const TranscribeWithChoice &choice : choices) {
        if (choice.engine == shown) selected = static_cast<int>(options.size());
        options.append({choice.key, choice.label, choice.enabled, std::nullopt});
      }
      return new SegmentedChoice(
          options, selected,
          [choices, self](int i) {
            // The segment's number is looked up in the same copied list that the options were made
            // from, so it still means the same engine if the available choices have changed since.
            VoiceSection *section = self.data();
            if (!section || i < 0 || i >= choices.size()) return;
            (void)section->transcription().chooseTranscriptEngine(choices[i].engine);
          },
          std::nullopt, parent);
    };
    // This also holds while the readiness is unknown, so the model's row is visible until the
    // transcriber reports that it is ready.
    if (m_readiness != TranscriberReadiness::ready) {
      // Stays empty for an unknown readiness and for the states not named below. The row then
      // shows the model's line alone, or its own fallback text if there is no model.
      std::optional<QString> note;
      if (m_readiness == TranscriberReadiness::preparing) note = u"Preparing language support"_s;
      else if (m_readiness == TranscriberReadiness::needsSystemFeature)
        note = u"Allow Speech Recognition in system settings"_s;
      const std::optional<LocalModel> model = speechModel();
      QPointer<ModelDownloadManager> models(m_inputs.models);
      item.below = [models, model, note, self](QWidget *parent) -> QWidget * {
        std::function<void()> download;
        if (models && model) {
          // Goes through the section and not the manager, so that the question about mobile data
          // is asked here too.
          download = [self] {
            if (VoiceSection *section = self.data()) section->downloadSpeechModel();
          };
        }
        return new LocalModelRow(models.data(), model, note, download, parent);
      };
    }
    transcribing.items.append(item);
  }
  // The line for withdrawing consent needs both an account and a given consent, so it is left out
  // when signed out.
  if (signedIn && transcription->consentGranted()) {
    const bool busy = transcription->consentBusy();
    transcribing.after.append([busy, self](QWidget *parent) -> QWidget * {
      auto *line = new QWidget(parent);
      line->setObjectName(u"voice-consent-line"_s);
      auto *row = new QHBoxLayout(line);
      setScaledMargins(*row, 12, 6, 12, 0);
      row->setSpacing(0);
      row->addWidget(
          voiceSectionLabel(u"You agreed to cloud transcription. "_s, 12, currentUiTheme(parent).textMuted, line, true));
      std::function<void()> withdraw;
      // While a consent change is running, withdraw stays empty and the link is disabled, which
      // keeps a second request from being started from here.
      if (!busy) {
        withdraw = [self] {
          if (VoiceSection *section = self.data()) (void)section->transcription().changeSpeechConsent(false);
        };
      }
      row->addWidget(voiceSectionLink(u"voice-transcription-off"_s, u"Withdraw"_s, withdraw, 12, line));
      row->addStretch(1);
      return line;
    });
  }
  if (const std::optional<QString> &error = transcription->consentError()) {
    // Copied because the closure runs later, when the error held by the transcription settings may
    // have changed or been cleared.
    const QString text = *error;
    transcribing.after.append([text](QWidget *parent) -> QWidget * {
      QLabel *label = voiceSectionLabel(text, 12, currentUiTheme(parent).dangerColour(), parent);
      label->setObjectName(u"voice-consent-error"_s);
      setScaledMargins(*label, 12, 8, 12, 0);
      return label;
    });
  }

  SettingsItemGroup summaries;
  summaries.heading = u"Summaries"_s;
  {
    SettingsItem item;
    item.key = u"summarise-with"_s;
    item.title = u"Summarise with"_s;
    item.description = signedIn ? u"This computer has no model of its own for summaries"_s
                                : u"Made in the cloud once you sign in"_s;
    item.keywords = {u"summary"_s, u"cloud"_s};
    item.value = u"Cloud"_s;
    // A plain label and no onTap: the row states a fact and offers no choice.
    item.control = [](QWidget *parent) -> QWidget * { return new SettingsValueLabel(u"Cloud"_s, parent); };
    summaries.items.append(item);
  }
  {
    SettingsItem item;
    item.key = u"summary-instructions"_s;
    item.title = u"Summary instructions"_s;
    item.description = u"What a summary should focus on"_s;
    item.keywords = {u"prompt"_s, u"instructions"_s, u"focus"_s, u"summary style"_s};
    const QString value = settings->summaryInstruction() ? u"Your own"_s : u"Default"_s;
    item.value = value;
    item.changed = settings->summaryInstruction().has_value();
    item.control = [value](QWidget *parent) -> QWidget * { return new SettingsValueLabel(value, parent); };
    item.onTap = [self] {
      if (VoiceSection *section = self.data()) section->editSummaryInstruction();
    };
    summaries.items.append(item);
  }
  // Holds at most two models, the speech model first and then the first entry with the summary
  // model's id.
  QList<LocalModel> credited;
  if (const std::optional<LocalModel> speech = speechModel()) credited.append(*speech);
  if (m_inputs.models) {
    for (const LocalModel &model : m_inputs.models->catalogue()) {
      if (model.id == QLatin1String(ModelCatalogue::kSummaryModelId)) {
        credited.append(model);
        break;
      }
    }
  }
  if (!credited.isEmpty()) {
    QPointer<QWidget> page = m_page;
    // The opener and the page are copied into the closure, so a licence link works without the
    // section. If no opener was supplied, openExternalUrl() is used.
    std::function<bool(const QUrl &)> open = m_inputs.openUrl;
    if (!open) open = [](const QUrl &url) { return openExternalUrl(url); };
    summaries.after.append([credited, page, open](QWidget *parent) -> QWidget * {
      auto *box = new QWidget(parent);
      box->setObjectName(u"voice-model-licences"_s);
      auto *column = new QVBoxLayout(box);
      setScaledMargins(*column, 12, 8, 12, 0);
      setScaledSpacing(*column, 2);
      for (const LocalModel &model : credited) {
        auto *row = new QHBoxLayout;
        row->setSpacing(0);
        // A model without a description is credited by its label and a separator, which leads into
        // the licence link that follows on the same line.
        const QString credit = model.description.isEmpty() ? model.label + u" · "_s : model.description;
        QLabel *label = voiceSectionLabel(credit, 11, currentUiTheme(parent).textMuted, box, true);
        label->setObjectName(u"voice-local-model-credit-"_s + model.id);
        // The credit wraps in a narrow pane; the licence's name follows it.
        row->addWidget(label);
        // Aligned to the bottom so that the link stands beside the last line of a credit that
        // wraps, not halfway up its height.
        row->addWidget(voiceSectionLink(
            u"voice-local-model-licence-"_s + model.id, model.licence,
            [model, page, open] {
              const std::optional<QString> failed = openModelLicence(model, open);
              // A failure after the page went is dropped.
              QWidget *shown = page.data();
              // An empty result means that the licence opened, and then no toast is shown.
              if (!failed || !shown || !shown->isVisible()) return;
              ToastConfig toast;
              toast.message = *failed;
              toast.icon = iconAlertCircle();
              toast.error = true;
              showToast(shown, toast);
            },
            11, box),
            0, Qt::AlignBottom);
        row->addStretch(1);
        column->addLayout(row);
      }
      return box;
    });
  }
  // The three groups are returned in every state. What depends on the account, the models or the
  // noise service is left out inside them.
  return {notes, transcribing, summaries};
}

}  // namespace tuvo
