#pragma once

#include <QPointer>
#include <QLabel>
#include <QScrollArea>

class QVBoxLayout;
class QVariantAnimation;

namespace tuvo {

class SpeakerChip;
class VoiceNoteController;

// A paragraph's text; remembers its height for a width, since the list asks every row again
// whenever one of them changes.
class ParagraphText final : public QLabel {
  Q_OBJECT
public:
  using QLabel::QLabel;
  void setHtml(const QString &html);
  [[nodiscard]] int heightForWidth(int width) const override;

private:
  mutable int m_width = -1;
  mutable int m_height = 0;
};

// One paragraph: optional speaker chip, then its time and its text. A tap on the text plays from
// the paragraph's start.
class TranscriptRow final : public QWidget {
  Q_OBJECT
public:
  enum class Look { plain, current, moment, currentMoment };
  TranscriptRow(VoiceNoteController &page, int index, QWidget *parent = nullptr);
  // Changes only what differs from the last call.
  void setLook(Look look, const QString &html);
  [[nodiscard]] Look look() const { return m_look; }
  [[nodiscard]] QLabel *textLabel() const { return m_text; }
  [[nodiscard]] QLabel *timeLabel() const { return m_time; }
  [[nodiscard]] SpeakerChip *speakerChip() const { return m_chip; }

protected:
  void paintEvent(QPaintEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  QPointer<VoiceNoteController> m_page;
  int m_index;
  Look m_look = Look::plain;
  QString m_html;
  QLabel *m_time;
  ParagraphText *m_text;
  SpeakerChip *m_chip = nullptr;
  QWidget *m_timeSpacer;
};

// The transcript's paragraphs and the language footer; follows the page's current paragraph,
// moments and search matches.
class TranscriptList final : public QScrollArea {
  Q_OBJECT
public:
  explicit TranscriptList(VoiceNoteController &page, QWidget *parent = nullptr);
  void refresh();
  // Scrolls the row into view when it is not fully visible (after the next frame).
  void reveal(int index);
  [[nodiscard]] QList<TranscriptRow *> rows() const { return m_rows; }
  [[nodiscard]] QLabel *footer() const { return m_footer; }
  [[nodiscard]] static QString highlightedHtml(const QString &text, const QList<std::pair<qsizetype, bool>> &matches,
                                               qsizetype length, const QColor &accent);

protected:
  void resizeEvent(QResizeEvent *event) override;

private:
  void rebuild();
  [[nodiscard]] QString buildKey() const;
  void revealNow(int index, bool retry);
  // Rows off screen take their new look when they scroll into view: a keystroke in the search
  // of a long transcript then lays out only what shows.
  void applyVisible();
  struct Wanted {
    int look = 0;
    QList<std::pair<qsizetype, bool>> matches;
    qsizetype length = 0;
  };

  QPointer<VoiceNoteController> m_page;
  QWidget *m_content;
  QVBoxLayout *m_layout;
  QList<TranscriptRow *> m_rows;
  QLabel *m_footer;
  QVariantAnimation *m_scroll;
  QString m_builtFor;  // the paragraph count and speaker names the rows were built with
  QHash<int, Wanted> m_pending;
};

}  // namespace tuvo
