/*
 * Composes the assistant groups' sentences, search words and row order from the arguments alone,
 * reading no settings or stores, so a caller must ask again when a binding, the sync state or an
 * account changes.
 */
#include "ui/settings/assistant_section_texts.h"

using namespace Qt::StringLiterals;

namespace tuvo {

QString assistantSubtitle(const std::optional<KeyCombo> &binding) {
  QString text = u"Answers from your notes in a panel beside the page"_s;
  if (binding) text += u". "_s + binding->compactLabel() + u" opens it"_s;
  return text;
}

QString clearHistorySubtitle(bool syncsAcrossDevices) {
  return syncsAcrossDevices ? u"Deletes every Tuvo AI chat on all your devices"_s
                            : u"Deletes every Tuvo AI chat on this computer"_s;
}

QString clearHistoryQuestion(bool syncsAcrossDevices, bool anyRecap) {
  // Sentences are collected first and joined with one blank, so leaving out the recap sentence
  // leaves no double space.
  QStringList sentences{syncsAcrossDevices ? u"Every Tuvo AI chat is deleted on all your devices."_s
                                           : u"Every Tuvo AI chat on this computer is deleted."_s};
  if (anyRecap) sentences.append(u"This also deletes your recaps."_s);
  sentences.append(u"This can\u2019t be undone."_s);
  return sentences.join(u' ');
}

QStringList accountSearchWords(TuvoAccountKind kind) {
  switch (kind) {
    case TuvoAccountKind::codex:
      return {u"openai"_s, u"gpt"_s, u"codex cli"_s};
    case TuvoAccountKind::claudeCode:
      return {u"anthropic"_s, u"claude"_s};
    case TuvoAccountKind::openRouter:
      return {u"api key"_s, u"key"_s, u"gemini"_s};
  }
  // Reached by a kind outside the cases above, which then adds no search words.
  return {};
}

int accountRowOrder(TuvoAccountKind kind) {
  switch (kind) {
    case TuvoAccountKind::codex:
      return 0;
    case TuvoAccountKind::claudeCode:
      return 1;
    case TuvoAccountKind::openRouter:
      return 2;
  }
  // A kind without a case sorts after the three known ones.
  return 3;
}

}  // namespace tuvo
