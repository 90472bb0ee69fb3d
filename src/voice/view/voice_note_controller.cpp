/*
 * Keeps the state of an open voice note page: a working copy of the recording, the paragraphs and
 * moments derived from it, the search and the highlights. Edits build a new Attachment and pass
 * through updateRecording, which swaps the copy, derives again what changed, emits changed and
 * then calls the save action. The player moves the current paragraph through followPlayer.
 * Dialogs, export and post writing are coroutines; since the page can close or be destroyed while
 * they wait, they look at a QPointer and m_closed before they change it.
 */
#include "voice/view/voice_note_controller.h"

#include "account/account_form_resets.h"
#include "attachments/voice_helpers.h"
#include "core/time/clock.h"
#include "voice/transcription/summarisers.h"
#include "voice/voice_player.h"

namespace tuvo {

// The dialogs are held by reference and must outlive the page. The derived data is built before
// the first followPlayer, which looks up the playing paragraph in it.
VoiceNoteController::VoiceNoteController(Attachment recording, VoiceChipState state, VoiceServices services,
                                         std::optional<QDateTime> noteCreated, VoiceNoteActions actions,
                                         VoiceNoteDialogs &dialogs, QObject *parent)
    : QObject(parent),
      m_recording(std::move(recording)),
      m_state(state),
      m_services(std::move(services)),
      m_noteCreated(std::move(noteCreated)),
      m_actions(std::move(actions)),
      m_dialogs(dialogs) {
  // An attachment without voice data leaves m_voice at its defaults, so the other methods can read
  // voice() without a check.
  if (const VoiceAttachment *v = m_recording.voice()) m_voice = *v;
  m_showingSummary = voice().summary.has_value();
  // There is no earlier state to compare with, so the rebuild is forced.
  rebuildDerived(std::nullopt, std::nullopt, true);
  if (VoicePlayer *player = m_services.player) {
    if (voice().transcript) player->setPauses(m_recording.hash(), pauseRanges(voice().transcript->segments));
    m_playerConnection = connect(player, &VoicePlayer::changed, this, &VoiceNoteController::followPlayer);
    // The position value has no way to stop listening; the guard ends it with the page.
    QPointer<VoiceNoteController> self(this);
    player->observablePosition().listen([self](const qint64 &) {
      VoiceNoteController *page = self.data();
      if (page && !page->m_closed) page->followPlayer();
    });
  }
  // The player may already hold this recording when the page opens; this picks up its paragraph
  // without waiting for the next change.
  followPlayer();
}

VoiceNoteController::~VoiceNoteController() { disconnect(m_playerConnection); }

int VoiceNoteController::speakerCount() const {
  return voice().transcript ? static_cast<int>(voice().transcript->speakerNumbers().size()) : 0;
}

bool VoiceNoteController::canCreatePost() const {
  return m_services.summary && voice().transcript.has_value();
}

std::optional<VoiceStatusMessage> VoiceNoteController::statusMessage() const {
  return voiceStatusMessage(m_state, voice(), m_showingSummary, m_actions.failureText, m_actions.retry);
}

// No value also comes back when there is no assistant at all, so it does not by itself mean that a
// question can be asked.
std::optional<QString> VoiceNoteController::askUnavailableReason() const {
  if (!m_actions.assistant) return std::nullopt;
  return voiceAskUnavailableReason(m_actions.assistant->noteHidden, voice(), m_state);
}

std::optional<QString> VoiceNoteController::sectionText(bool summary) const {
  return voiceSectionText(voice(), m_paragraphs, summary);
}

QString VoiceNoteController::headerLine(QDate today) const {
  return voiceHeaderLine(m_noteCreated, voice().durationMs, today);
}

QList<VoiceMoreRow> VoiceNoteController::moreRows() const {
  VoiceMoreConditions c;
  c.canSave = canSave();
  c.canTranscribeAgain = static_cast<bool>(m_actions.transcribeAgain);
  c.canRegenerate = static_cast<bool>(m_actions.regenerateSummary);
  c.canRemove = static_cast<bool>(m_actions.removeVoiceNote);
  c.skipPauses = m_services.player && m_services.player->skipPauses();
  return voiceMoreRows(voice(), m_paragraphs, c);
}

// The strip belongs to the transcript view. A recording with one speaker gets it only while the
// search is open; with two or more speakers it is there without a search.
bool VoiceNoteController::hasTopStrip() const {
  if (m_showingSummary || statusMessage()) return false;
  return m_searchOpen || speakerCount() >= 2;
}

// Paragraphs and groups depend on the transcript alone, the moments of the summary points on both.
// A new title therefore recomputes the moments but keeps the paragraphs.
void VoiceNoteController::rebuildDerived(const std::optional<Transcript> &oldTranscript,
                                         const std::optional<VoiceSummary> &oldSummary, bool force) {
  const auto &v = voice();
  // The segments are also compared on their own, so a change in them counts whatever Transcript's
  // own comparison covers.
  const bool transcriptChanged = force || oldTranscript != v.transcript ||
                                 (oldTranscript && v.transcript && oldTranscript->segments != v.transcript->segments);
  if (transcriptChanged) {
    m_paragraphs = v.transcript ? transcriptParagraphs(*v.transcript) : QList<TranscriptParagraph>{};
    m_groups.clear();
    for (const auto &p : m_paragraphs) m_groups.append(p.segments);
  }
  if (transcriptChanged || oldSummary != v.summary) {
    // Entry i belongs to summary point i. This has to come after the groups are rebuilt, because
    // each point is looked up in them.
    m_pointMoments.clear();
    if (v.summary) {
      for (const auto &point : v.summary->points) m_pointMoments.append(momentOfText(point, m_groups));
    }
  }
}

// Runs on every position update, so it returns early while the paragraph stays the same: two
// positions inside one paragraph give one changed signal.
void VoiceNoteController::followPlayer() {
  if (m_closed) return;
  VoicePlayer *player = m_services.player;
  std::optional<int> current;
  const bool holds = player && player->loadedKey() == m_recording.hash();
  // The player can be holding another recording; its position means nothing here, and the current
  // paragraph is then cleared.
  if (holds) current = paragraphAt(m_paragraphs, player->position());
  if (current == m_current) return;
  m_current = current;
  Q_EMIT changed();
  // Scrolls only during playback in the transcript view, so moving the position while paused marks
  // the paragraph without moving the view.
  if (m_current && !m_showingSummary && player->playing()) revealParagraph(*m_current);
}

void VoiceNoteController::setShowingSummary(bool summary) {
  // Comes before the comparison, so asking for the summary closes the search even when the summary
  // is already showing.
  if (summary) closeSearch();
  if (m_showingSummary == summary) return;
  m_showingSummary = summary;
  Q_EMIT changed();
}

void VoiceNoteController::insertText(const QString &text) {
  if (!m_actions.insertText || m_closed) return;
  m_actions.insertText(text);
  close();
}

void VoiceNoteController::copyText(const QString &text) {
  m_dialogs.copyToClipboard(text);
  // Copying still works after the page has closed, but the notice is left out.
  if (!m_closed) m_dialogs.showNotice(QStringLiteral("Copied"));
}

void VoiceNoteController::playFrom(qint64 positionMs) {
  VoicePlayer *player = m_services.player;
  if (!player) return;
  if (player->loadedKey() == m_recording.hash()) {
    player->seek(positionMs);
  } else {
    player->play(m_recording.hash(), positionMs);
  }
}

// A moment counts only if it equals a paragraph's start exactly: with a paragraph at 2500, the
// moment 2600 marks nothing. An empty list, or one without a hit, clears the highlights and
// signals only if there were some.
void VoiceNoteController::highlightMoments(const QList<qint64> &momentsMs) {
  QSet<int> hit;
  for (int i = 0; i < m_paragraphs.size(); ++i) {
    if (momentsMs.contains(m_paragraphs[i].start)) hit.insert(i);
  }
  if (momentsMs.isEmpty() || hit.isEmpty()) {
    if (m_moments.isEmpty()) return;
    m_moments.clear();
    Q_EMIT changed();
    return;
  }
  m_moments = hit;
  // Set directly instead of through setShowingSummary, so the switch to the transcript and the new
  // highlights arrive in one changed signal.
  m_showingSummary = false;
  Q_EMIT changed();
  // The set has no order, so the earliest paragraph is found by its smallest index.
  revealParagraph(*std::min_element(hit.begin(), hit.end()));
}

void VoiceNoteController::openSearch() {
  if (m_searchOpen) return;
  m_searchOpen = true;
  Q_EMIT changed();
}

void VoiceNoteController::search(const QString &fieldText) {
  m_searchText = fieldText;
  auto result = searchTranscript(m_paragraphs, fieldText);
  m_matches = std::move(result.matches);
  m_queryLength = result.queryLength;
  // New text gives new matches, and an old index might lie past their end.
  m_currentMatch = 0;
  Q_EMIT changed();
  if (!m_matches.isEmpty()) revealParagraph(m_matches.first().paragraph);
}

void VoiceNoteController::stepMatch(int step) {
  // Without matches there is no valid index to step to or reveal.
  if (m_matches.isEmpty()) return;
  m_currentMatch = steppedMatch(m_currentMatch, step, static_cast<int>(m_matches.size()));
  Q_EMIT changed();
  revealParagraph(m_matches[m_currentMatch].paragraph);
}

void VoiceNoteController::closeSearch() {
  // setShowingSummary calls this on each switch to the summary, so with nothing to clear it must
  // return without a signal.
  if (!m_searchOpen && m_searchText.isEmpty() && m_matches.isEmpty()) return;
  m_searchText.clear();
  m_searchOpen = false;
  m_matches.clear();
  m_queryLength = 0;
  m_currentMatch = 0;
  Q_EMIT changed();
}

// An attachment without voice data is ignored entirely: nothing is replaced, signalled or saved.
// Without a save action the change lives in the working copy alone.
void VoiceNoteController::updateRecording(const Attachment &recording) {
  const VoiceAttachment *v = recording.voice();
  if (!v) return;
  // Copied before m_voice is overwritten, as rebuildDerived needs the old values to see what
  // changed.
  const auto oldTranscript = m_voice.transcript;
  const auto oldSummary = m_voice.summary;
  m_recording = recording;
  m_voice = *v;
  rebuildDerived(oldTranscript, oldSummary, false);
  Q_EMIT changed();
  if (m_actions.saveRecording) m_actions.saveRecording(m_recording);
}

// The ids must match those of the rows from moreRows; an unknown one does nothing. The coroutines
// started here are not awaited, so this returns while their dialogs are still open.
void VoiceNoteController::chooseMoreRow(const QString &id) {
  if (m_closed) return;
  if (id == u"rename") {
    renameRecording();
  } else if (id == u"copy-summary") {
    if (auto text = sectionText(true)) copyText(*text);
  } else if (id == u"copy-transcript") {
    if (auto text = sectionText(false)) copyText(*text);
  } else if (id == u"audio") {
    saveAudio();
  } else if (id == u"skip") {
    if (m_services.player) {
      m_services.player->setSkipPauses(!m_services.player->skipPauses());
      Q_EMIT changed();
    }
  } else if (id == u"again") {
    if (m_actions.transcribeAgain) m_actions.transcribeAgain();
  } else if (id == u"regenerate") {
    if (m_actions.regenerateSummary) m_actions.regenerateSummary();
  } else if (id == u"delete") {
    deleteVoiceNote();
  }
}

QCoro::Task<void> VoiceNoteController::saveAudio() {
  QPointer<VoiceNoteController> self(this);
  if (!m_services.saveDialog || !m_services.recordingFile) co_return;
  // The provider captures the hash and the lookup by value, so it does not depend on the page
  // still being there when the export calls it.
  const QString hash = m_recording.hash();
  auto lookup = m_services.recordingFile;
  RecordingFileProvider provider = [lookup, hash]() { return lookup(hash); };
  auto exporting = exportVoiceRecording(provider, title(), *m_services.saveDialog);
  const VoiceExportOutcome outcome = co_await std::move(exporting);
  VoiceNoteController *page = self.data();
  if (!page || page->m_closed) co_return;
  if (auto notice = saveAudioNotice(outcome)) page->m_dialogs.showNotice(*notice);
}

// The title is part of the summary, so a recording without one has nothing to rename.
QCoro::Task<void> VoiceNoteController::renameRecording() {
  if (!voice().summary || !canSave()) co_return;
  QPointer<VoiceNoteController> self(this);
  auto asking = m_dialogs.askRecordingTitle(voice().summary->title);
  const std::optional<QString> answer = co_await std::move(asking);
  VoiceNoteController *page = self.data();
  if (!page || page->m_closed) co_return;
  // Builds on the recording as it is after the wait, so a change made while the dialog was open is
  // not overwritten.
  if (auto renamed = renamedRecording(page->m_recording, answer)) page->updateRecording(*renamed);
}

QCoro::Task<void> VoiceNoteController::renameSpeaker(qint64 speaker) {
  if (!canRenameSpeakers()) co_return;
  QPointer<VoiceNoteController> self(this);
  // Speaker numbers start at zero, so speaker 0 is offered the label "Speaker 1". Without a stored
  // name the current one is empty.
  const QString current = voice().transcript->speakers.value(speaker).trimmed();
  auto asking = m_dialogs.askSpeakerName(current, QStringLiteral("Speaker %1").arg(speaker + 1));
  const VoiceNoteDialogs::SpeakerAnswer answer = co_await std::move(asking);
  VoiceNoteController *page = self.data();
  if (!page || page->m_closed || answer.kind == VoiceNoteDialogs::SpeakerAnswer::Kind::cancel) co_return;
  // Read again after the wait, because the recording may have been replaced by one without a
  // transcript.
  const auto &transcript = page->voice().transcript;
  if (!transcript) co_return;
  const QString name = answer.kind == VoiceNoteDialogs::SpeakerAnswer::Kind::clear ? QString() : answer.text;
  // The tuvo:: prefix is needed: inside the class the plain name would find this method instead of
  // the free function.
  page->updateRecording(page->m_recording.withTranscript(tuvo::renameSpeaker(*transcript, speaker, name)));
}

QCoro::Task<void> VoiceNoteController::editInstructions() {
  if (!m_actions.setSummaryInstruction) co_return;
  QPointer<VoiceNoteController> self(this);
  const QString defaultText = defaultSummaryInstruction();
  auto asking = m_dialogs.askInstructions(m_actions.summaryInstruction.value_or(defaultText), defaultText);
  const std::optional<QString> answer = co_await std::move(asking);
  VoiceNoteController *page = self.data();
  if (!page || page->m_closed || !answer) co_return;
  const QString trimmed = answer->trimmed();
  // A blank answer is passed on as no instruction, while the page's own copy takes the default
  // text. That copy is what the next dialog opens with, and it holds at most 2000 characters.
  page->m_actions.setSummaryInstruction(trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed));
  page->m_actions.summaryInstruction = trimmed.isEmpty() ? defaultText : trimmed.left(2000);
  if (!page->m_actions.regenerateSummary) co_return;
  auto confirming = page->m_dialogs.askRegenerate();
  const bool regenerate = co_await std::move(confirming);
  // The second dialog is another wait, so the page is looked up again; the earlier pointer may no
  // longer be valid.
  page = self.data();
  if (!page || page->m_closed || !regenerate) co_return;
  page->m_actions.regenerateSummary();
  page->close();
}

// Being a coroutine, it reports a missing writer through the task, when that is awaited. A failure
// of the writer takes the same way out before anything is stored.
QCoro::Task<WrittenPost> VoiceNoteController::createPost(VoiceTakeKind kind, std::optional<QString> instruction) {
  if (!canCreatePost()) throw std::logic_error("no writer for this recording");
  QPointer<VoiceNoteController> self(this);
  // A copy, since the page and its transcript can be gone or replaced before the writing ends.
  const Transcript transcript = *voice().transcript;
  std::optional<QString> own;
  // Only a custom post keeps an instruction, and one of blanks alone counts as none.
  if (kind == VoiceTakeKind::custom) {
    const QString trimmed = instruction.value_or(QString()).trimmed();
    if (!trimmed.isEmpty()) own = trimmed;
  }
  WrittenPost post;
  post.kind = kind;
  post.instruction = own;
  post.engine = voice().summary ? voice().summary->engine : transcript.engine;
  auto writing = m_services.summary->rewrite(postPrompt(kind, own), transcript.jobId, transcript.lang,
                                             transcriptPlainText(transcript));
  post.text = co_await std::move(writing);
  VoiceNoteController *page = self.data();
  // The time is taken when the writing ends, not when it starts. If the page is gone, so is the
  // way to its clock, and the system clock stands in.
  const Clock &clock = page && page->m_services.clock ? *page->m_services.clock : SystemClock::instance();
  post.at = clock.now().toMillis();
  // The post is added to the recording as it is now, so edits made during the writing survive. A
  // closed page stores nothing, but the caller still gets the post.
  if (page && !page->m_closed) page->updateRecording(withTake(page->m_recording, post));
  co_return post;
}

void VoiceNoteController::removePost(const WrittenPost &post) {
  if (!canRemovePost() || m_closed) return;
  QList<WrittenPost> kept;
  for (const WrittenPost &t : voice().takes)
    if (!(t == post)) kept.append(t);
  // Posts are compared as whole values; if none was equal, nothing changed and no save is made.
  if (kept.size() == voice().takes.size()) return;
  updateRecording(m_recording.withTakes(kept));
}

// Touches no member after the wait, so it can finish even if the page is gone; the caller checks
// for that.
QCoro::Task<bool> VoiceNoteController::confirmDelete() {
  auto asking = m_dialogs.askDelete();
  const bool yes = co_await std::move(asking);
  co_return yes;
}

QCoro::Task<void> VoiceNoteController::deleteVoiceNote() {
  if (!m_actions.removeVoiceNote) co_return;
  QPointer<VoiceNoteController> self(this);
  auto confirming = confirmDelete();
  const bool yes = co_await std::move(confirming);
  VoiceNoteController *page = self.data();
  if (!page || page->m_closed || !yes) co_return;
  page->m_actions.removeVoiceNote();
  page->close();
}

void VoiceNoteController::close() {
  if (m_closed) return;
  // Set before the signal, so a listener that calls close again returns at once. The position
  // listener stays registered and goes by this flag.
  m_closed = true;
  disconnect(m_playerConnection);
  Q_EMIT closeRequested();
}

}  // namespace tuvo
