#pragma once

// Where answers come from: the picker the ask box's model chip opens, its rows, and the
// chip itself. Both are built from the assistant controller of the moment.
#include "ai/panel/model_picker_content.h"

#include <QAbstractButton>
#include <QFrame>

#include <functional>

namespace tuvo {

class AssistantController;

struct ModelPickerStyle {
  int width = 320;
  int maxHeight = 420;
  int radius = 12;
  int padding = 6;
  int rowHeight = 40;
  int compactRowHeight = 32;
  int rowRadius = 7;
  int iconSize = 15;
  int iconGap = 10;
  int titleSize = 13;
  int subtitleSize = 12;  // 11.5 rounded up for the painter
  int headerSize = 12;
};

class ModelPickerRow final : public QAbstractButton {
  Q_OBJECT

public:
  ModelPickerRow(ModelPickerRowModel row, std::function<void()> onTap, QWidget *parent = nullptr,
                 ModelPickerStyle style = {});

  [[nodiscard]] const ModelPickerRowModel &model() const { return m_row; }
  [[nodiscard]] QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  ModelPickerRowModel m_row;
  ModelPickerStyle m_style;
};

class ModelPicker final : public QFrame {
  Q_OBJECT

public:
  ModelPicker(AssistantController &controller, std::function<void(const ModelOption &)> onSelect,
              std::function<void()> onManageAccounts, QWidget *parent = nullptr, ModelPickerStyle style = {});

  [[nodiscard]] QList<ModelPickerRow *> rows() const;

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  ModelPickerStyle m_style;
};

// The chip in the ask box naming the model of the next answer.
class ModelChip final : public QAbstractButton {
  Q_OBJECT

public:
  ModelChip(AssistantController &controller, bool open, std::function<void()> onTap, QWidget *parent = nullptr);

  [[nodiscard]] QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  AssistantController &m_controller;
  bool m_open = false;
};

}  // namespace tuvo
