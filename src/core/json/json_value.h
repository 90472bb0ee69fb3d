#pragma once

#include <QList>
#include <QSharedData>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <concepts>
#include <cstring>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <utility>

namespace tuvo::json {

enum class Type : quint8 { Null, Bool, Int, Double, String, Array, Object };

class Value;
using Array = QList<Value>;
struct ObjectData;

// An object that keeps its keys in insertion order. Implicitly shared: copies are cheap and
// the first change of a shared copy detaches it.
class Object {
public:
  using Entry = std::pair<QString, Value>;
  using const_iterator = const Entry *;

  Object();
  Object(std::initializer_list<std::pair<QString, Value>> entries);
  Object(const Object &other);
  Object(Object &&other) noexcept;
  Object &operator=(const Object &other);
  Object &operator=(Object &&other) noexcept;
  ~Object();

  // A present key keeps its place and takes the new value.
  void insert(QString key, Value value);
  [[nodiscard]] Value value(QStringView key) const;
  [[nodiscard]] const Value *find(QStringView key) const;
  [[nodiscard]] bool contains(QStringView key) const { return find(key) != nullptr; }
  bool remove(QStringView key);
  [[nodiscard]] qsizetype size() const;
  [[nodiscard]] bool isEmpty() const { return size() == 0; }
  [[nodiscard]] QStringList keys() const;

  [[nodiscard]] const_iterator begin() const;
  [[nodiscard]] const_iterator end() const;

  // Order matters: objects with the same entries in another order encode differently.
  friend bool operator==(const Object &a, const Object &b);

private:
  friend class ObjectBuilder;
  QExplicitlySharedDataPointer<ObjectData> d;
};

// A JSON value. Integers and doubles are distinct types (1 is not 1.0); strings may hold lone
// surrogates. Cheap to copy: strings, arrays and objects are implicitly shared.
class Value {
public:
  // The payload is zeroed so that moving a null (a byte copy) never reads unset bytes.
  Value() noexcept : m_type(Type::Null), m_storage{} {}
  Value(std::nullptr_t) noexcept : m_type(Type::Null), m_storage{} {}
  Value(bool b) noexcept : m_type(Type::Bool) { m_scalar.b = b; }
  // Any integer; unsigned values beyond int64 become doubles, as the parser does.
  template <std::integral I>
    requires(!std::same_as<I, bool> && !std::same_as<I, char>)
  Value(I i) noexcept {
    if constexpr (std::is_unsigned_v<I> && sizeof(I) >= sizeof(qint64)) {
      if (i > static_cast<I>(std::numeric_limits<qint64>::max())) {
        m_type = Type::Double;
        m_scalar.d = static_cast<double>(i);
        return;
      }
    }
    m_type = Type::Int;
    m_scalar.i = static_cast<qint64>(i);
  }
  Value(double d) noexcept : m_type(Type::Double) { m_scalar.d = d; }
  Value(QString s) noexcept : m_type(Type::String) { new (m_storage) QString(std::move(s)); }
  Value(QStringView s) : Value(s.toString()) {}
  Value(const char16_t *s) : Value(QString::fromUtf16(s)) {}
  // A char pointer would silently become a bool.
  Value(const char *) = delete;
  Value(Array a) noexcept;
  Value(Object o) noexcept;

  Value(const Value &other);
  Value(Value &&other) noexcept : m_type(other.m_type) {
    // Every payload is trivially relocatable (Qt's containers and shared pointers are).
    std::memcpy(m_storage, other.m_storage, sizeof(m_storage));
    other.m_type = Type::Null;
  }
  Value &operator=(const Value &other);
  Value &operator=(Value &&other) noexcept {
    if (this != &other) {
      destroy();
      m_type = other.m_type;
      std::memcpy(m_storage, other.m_storage, sizeof(m_storage));
      other.m_type = Type::Null;
    }
    return *this;
  }
  ~Value() {
    if (m_type >= Type::String) destroy();
  }

  [[nodiscard]] Type type() const noexcept { return m_type; }
  [[nodiscard]] bool isNull() const noexcept { return m_type == Type::Null; }
  [[nodiscard]] bool isBool() const noexcept { return m_type == Type::Bool; }
  [[nodiscard]] bool isInt() const noexcept { return m_type == Type::Int; }
  [[nodiscard]] bool isDouble() const noexcept { return m_type == Type::Double; }
  [[nodiscard]] bool isNumber() const noexcept { return m_type == Type::Int || m_type == Type::Double; }
  [[nodiscard]] bool isString() const noexcept { return m_type == Type::String; }
  [[nodiscard]] bool isArray() const noexcept { return m_type == Type::Array; }
  [[nodiscard]] bool isObject() const noexcept { return m_type == Type::Object; }

  [[nodiscard]] bool toBool(bool def = false) const noexcept { return isBool() ? m_scalar.b : def; }
  // Integers only: a double is not silently truncated.
  [[nodiscard]] qint64 toInt(qint64 def = 0) const noexcept { return isInt() ? m_scalar.i : def; }
  [[nodiscard]] double toDouble(double def = 0) const noexcept {
    return isDouble() ? m_scalar.d : isInt() ? static_cast<double>(m_scalar.i) : def;
  }
  [[nodiscard]] QString toString(const QString &def = {}) const { return isString() ? str() : def; }
  // Views the string without copying; empty for other types.
  [[nodiscard]] QStringView stringView() const noexcept { return isString() ? QStringView(str()) : QStringView(); }
  [[nodiscard]] const Array &toArray() const & noexcept;
  [[nodiscard]] const Object &toObject() const & noexcept;
  // A temporary hands its array or object over, so `for (x : v[key].toArray())` never reads a
  // value destroyed before the loop starts.
  [[nodiscard]] Array toArray() && noexcept;
  [[nodiscard]] Object toObject() && noexcept;
  // Member of an object; null when missing or when this is not an object.
  [[nodiscard]] Value operator[](QStringView key) const;

  friend bool operator==(const Value &a, const Value &b);

private:
  [[nodiscard]] const QString &str() const noexcept { return *reinterpret_cast<const QString *>(m_storage); }
  void destroy() noexcept;

  union Scalar {
    bool b;
    qint64 i;
    double d;
  };
  Type m_type;
  union {
    Scalar m_scalar;
    alignas(8) unsigned char m_storage[sizeof(QString)];
  };
};

}  // namespace tuvo::json

Q_DECLARE_TYPEINFO(tuvo::json::Value, Q_RELOCATABLE_TYPE);

namespace tuvo::json {

inline Value::Value(Array a) noexcept : m_type(Type::Array) { new (m_storage) Array(std::move(a)); }
inline Value::Value(Object o) noexcept : m_type(Type::Object) { new (m_storage) Object(std::move(o)); }


}  // namespace tuvo::json
