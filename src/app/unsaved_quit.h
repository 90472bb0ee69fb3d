#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace tuvo {

// What the person chose when their changes could not be written before quitting.
enum class UnsavedQuitChoice { retry, saveCopy, quitAnyway, stay };

inline const QString kUnsavedQuitTitle = QStringLiteral("Couldn't save your notes");
inline const QString kUnsavedQuitText = QStringLiteral(
    "Your latest changes could not be written on this device, so quitting now would lose them. "
    "Try again, or save a copy of your notes somewhere else before you quit.");

// Asks the person; a test answers in its place.
class UnsavedQuitPrompt {
public:
  virtual ~UnsavedQuitPrompt() = default;
  // Answers once, possibly later.
  virtual void ask(const QString &detail, std::function<void(UnsavedQuitChoice)> answer) = 0;
  // Where the copy goes; none when the person cancels.
  [[nodiscard]] virtual std::optional<QString> chooseCopyPath(const QString &suggestedName) = 0;
};

}  // namespace tuvo
