#pragma once

// An answer's text drawn from its small markdown: a column of paragraphs, headings, list
// items and code blocks. Links open only through the tap recognisers of the last build, one
// per tappable link; each build disposes the previous build's, and so does the view's end.
#include "ai/answers/answer_markup.h"
#include "kit/theme/text_style.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace tuvo {

// One tappable link of a build; disposed (deleted) by the view at its next build or its end.
class LinkTapRecogniser final : public QObject {
  Q_OBJECT

public:
  LinkTapRecogniser(AnswerLink link, std::function<void(const AnswerLink &)> onTap);
  [[nodiscard]] const AnswerLink &link() const { return m_link; }
  void tap() const;

private:
  AnswerLink m_link;
  std::function<void(const AnswerLink &)> m_onTap;
};

// A span's style over the base: bold and headings at the body weight (heavier only when the
// platform asks for bold text), code in the monospace family a pixel smaller, the host note
// muted and a pixel smaller. Italic and link colours are applied by the painter.
[[nodiscard]] TextStyle answerSpanStyle(const AnswerSpan &span, const TextStyle &base, const Colour &muted);

// Hands the link to the desktop's opener and forgets the result: nothing shows on failure.
void openLinkExternally(const AnswerLink &link);

class AnswerText final : public QWidget {
  Q_OBJECT

public:
  struct Config {
    QString text;
    // Only a link whose target occurs here is tappable; the empty text makes none tappable.
    QString linkSourceText;
    // Geist 13.5 px on 21 px, weight 400, the primary text colour when none.
    std::optional<TextStyle> style = {};
    std::function<void(const AnswerLink &)> openLink = openLinkExternally;
  };

  explicit AnswerText(Config config, QWidget *parent = nullptr);
  ~AnswerText() override;

  // Each rebuilds the whole column.
  void setText(const QString &text, const QString &linkSourceText);
  void setBaseStyle(std::optional<TextStyle> style);
  void rebuild();

  [[nodiscard]] const QList<AnswerBlock> &blocks() const { return m_blocks; }
  [[nodiscard]] QList<LinkTapRecogniser *> tapRecognisers() const;
  [[nodiscard]] TextStyle baseStyle() const;
  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override;

protected:
  void changeEvent(QEvent *event) override;

private:
  void disposeRecognisers();

  Config m_config;
  QList<AnswerBlock> m_blocks;
  QList<QPointer<LinkTapRecogniser>> m_recognisers;
  QVBoxLayout *m_column;
};

}  // namespace tuvo
