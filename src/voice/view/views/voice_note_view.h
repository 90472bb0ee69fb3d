#pragma once

#include "voice/view/voice_note_controller.h"

#include <QPointer>
#include <QScrollArea>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace tuvo {

class HeaderIconButton;
class PopoverRoute;
class SpeakerNamesRow;
class TranscriptList;
class TranscriptSearchBar;
class VoiceAiPanel;
class VoiceAiPanelModel;
class VoicePlayerBar;
class VoiceSectionBar;
class VoiceStatusMessageView;

// The page's questions as dialogs over the window, its copies and its notices as toasts.
class VoiceNoteWidgetDialogs final : public VoiceNoteDialogs {
public:
  explicit VoiceNoteWidgetDialogs(QWidget *owner) : m_owner(owner) {}
  QCoro::Task<std::optional<QString>> askRecordingTitle(QString current) override;
  QCoro::Task<SpeakerAnswer> askSpeakerName(QString current, QString hint) override;
  QCoro::Task<std::optional<QString>> askInstructions(QString current, QString defaultText) override;
  QCoro::Task<bool> askRegenerate() override;
  QCoro::Task<bool> askDelete() override;
  void copyToClipboard(const QString &text) override;
  void showNotice(const QString &text) override;

private:
  QPointer<QWidget> m_owner;
};

// The summary's points, each with its time link, and the line about how it was written.
class VoiceSummaryView final : public QScrollArea {
  Q_OBJECT
public:
  VoiceSummaryView(VoiceNoteController &page, QWidget *parent = nullptr);
};

// The page of one voice recording: header, player bar, section bar and the shown section.
class VoiceNoteView final : public QWidget {
  Q_OBJECT
public:
  VoiceNoteView(Attachment recording, VoiceChipState state, VoiceServices services,
                std::optional<QDateTime> noteCreated, VoiceNoteActions actions, QWidget *parent = nullptr);
  ~VoiceNoteView() override;

  [[nodiscard]] VoiceNoteController &controller() const { return *m_controller; }
  [[nodiscard]] QLabel *titleLabel() const { return m_title; }
  [[nodiscard]] QLabel *headerLineLabel() const { return m_headerLine; }
  [[nodiscard]] VoicePlayerBar *playerBar() const { return m_playerBar; }
  [[nodiscard]] VoiceSectionBar *sectionBar() const { return m_sectionBar; }
  [[nodiscard]] TranscriptSearchBar *searchBar() const { return m_searchBar; }
  [[nodiscard]] SpeakerNamesRow *speakersRow() const { return m_speakers; }
  [[nodiscard]] TranscriptList *transcriptList() const { return m_transcript; }
  [[nodiscard]] VoiceSummaryView *summaryView() const { return m_summary; }
  [[nodiscard]] VoiceStatusMessageView *statusView() const { return m_status; }
  [[nodiscard]] HeaderIconButton *moreButton() const { return m_more; }
  // None when nothing can be asked or written about the recording.
  [[nodiscard]] VoiceAiPanel *aiPanel() const { return m_panel; }
  void showMoreMenu();
  void refresh();

Q_SIGNALS:
  void closeRequested();

protected:
  void resizeEvent(QResizeEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;

private:
  void fitTitle();

  VoiceNoteWidgetDialogs m_dialogs;
  std::unique_ptr<VoiceNoteController> m_controller;
  std::unique_ptr<VoiceAiPanelModel> m_panelModel;
  VoiceAiPanel *m_panel = nullptr;
  QLabel *m_title;
  QLabel *m_headerLine;
  HeaderIconButton *m_more;
  VoicePlayerBar *m_playerBar = nullptr;
  VoiceSectionBar *m_sectionBar;
  QVBoxLayout *m_body;
  TranscriptSearchBar *m_searchBar;
  SpeakerNamesRow *m_speakers = nullptr;
  QString m_speakersKey;
  VoiceStatusMessageView *m_status = nullptr;
  QString m_statusKey;
  VoiceSummaryView *m_summary = nullptr;
  QString m_summaryKey;
  TranscriptList *m_transcript;
};

// Opens the page as a modal dialog over the window of `context` (620 by 640 px, less when
// the window is smaller); `onClosed` runs once when it closes.
QPointer<PopoverRoute> openVoiceNoteView(QWidget *context, Attachment recording, VoiceChipState state,
                                         VoiceServices services, std::optional<QDateTime> noteCreated,
                                         VoiceNoteActions actions, std::function<void()> onClosed = {});

}  // namespace tuvo
