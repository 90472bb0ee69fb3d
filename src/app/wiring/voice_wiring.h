#pragma once

#include "app/wiring/app_context.h"
#include "app/wiring/wiring_unit.h"

#include <memory>

class QNetworkAccessManager;

namespace tuvo {

class AppVoiceNotes;
class SpeechServiceClient;
class TranslationSettings;
class VoiceDelivery;

// Voice notes in the window: the recorder's hand-over into the notes, the player and the
// voice note page of the tiles, and the speech endpoints of the signed-in account.
class VoiceWiring final : public WiringUnit {
public:
  explicit VoiceWiring(AppContext &context);
  ~VoiceWiring() override;

  void addPorts(HomeBuild &home) override;
  void addEditorOptions(HomeBuild &home) override;
  void viewMade(HomeBuild &home) override;
  void dispose() override;

  // Null when the home has no note editors of its own or no voice services.
  [[nodiscard]] AppVoiceNotes *voiceNotes() const { return m_voiceNotes.get(); }
  // Over the stored token, as the root's own transfer; null while nobody is signed in.
  [[nodiscard]] std::shared_ptr<SpeechServiceClient> signedInSpeechClient();

private:
  AppContext &m_context;
  // Before the editors, whose tiles use the player.
  std::unique_ptr<TranslationSettings> m_translation;  // the recent languages; outlives the pages
  std::unique_ptr<AppVoiceNotes> m_voiceNotes;
  std::unique_ptr<VoiceDelivery> m_delivery;
  std::unique_ptr<QNetworkAccessManager> m_speechHttp;
  std::shared_ptr<SpeechServiceClient> m_speechClient;
};

}  // namespace tuvo
