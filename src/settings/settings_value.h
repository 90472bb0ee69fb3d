#pragma once

#include <QObject>

#include <utility>

namespace tuvo {

class SettingsValueBase : public QObject {
  Q_OBJECT

public:
  using QObject::QObject;

signals:
  void changed();
};

// One observable setting: the theme code follows single values instead of every change
// of the settings.
template <typename T>
class SettingsValue final : public SettingsValueBase {
public:
  explicit SettingsValue(T value, QObject *parent = nullptr) : SettingsValueBase(parent), m_value(std::move(value)) {}

  [[nodiscard]] const T &value() const { return m_value; }
  // Tells the listeners only when the value changes.
  void set(T value) {
    if (value == m_value) return;
    m_value = std::move(value);
    emit changed();
  }

private:
  T m_value;
};

}  // namespace tuvo
