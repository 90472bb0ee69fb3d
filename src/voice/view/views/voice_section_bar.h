#pragma once

#include <QWidget>

#include <functional>

class QAbstractButton;
class QPushButton;

namespace tuvo {

class CompactIconButton;

// Summary or Transcript, the search button and the insert chip.
class VoiceSectionBar final : public QWidget {
  Q_OBJECT
public:
  struct Values {
    bool showingSummary = false;
    std::function<void(bool summary)> changeSection;
    std::function<void()> openSearch;  // absent: no search button
    QString insertLabel;
    std::function<void()> insert;  // absent: a muted chip that does nothing
  };
  explicit VoiceSectionBar(QWidget *parent = nullptr);
  void setValues(Values values);

  [[nodiscard]] QPushButton *summaryChoice() const { return m_summary; }
  [[nodiscard]] QPushButton *transcriptChoice() const { return m_transcript; }
  [[nodiscard]] CompactIconButton *searchButton() const { return m_search; }
  [[nodiscard]] QPushButton *insertChip() const { return m_insert; }

private:
  Values m_values;
  QPushButton *m_summary;
  QPushButton *m_transcript;
  CompactIconButton *m_search;
  QPushButton *m_insert;
};

}  // namespace tuvo
