#pragma once
// Class lookup by name: every module and box class is entered once, by an explicit list,
// under "<executable>.<Class>", and created from there by name.
#include <functional>
#include <memory>
#include <optional>
#include <string>

// Base of every class that can be created by name.
class ZQObject {
 public:
  virtual ~ZQObject() = default;
  // The unqualified run-time class name ("AppDelegate", "ZQPlayerEngineBox").
  virtual std::string className() const = 0;
};

using ZQClassFactory = std::function<std::shared_ptr<ZQObject>()>;

class ZQClassRegistry {
 public:
  static void registerClass(const std::string& qualifiedName, ZQClassFactory factory);
  // Enters T under "<executable>.<className>".
  template <class T>
  static void registerClass(const std::string& className) {
    registerClass(qualifiedName(className), [] { return std::static_pointer_cast<ZQObject>(std::make_shared<T>()); });
  }
  static std::optional<ZQClassFactory> lookup(const std::string& qualifiedName);
  static std::string qualifiedName(const std::string& className);
};

// The class registered under the executable's name, a full stop and the name, or none.
std::optional<ZQClassFactory> classFromName(const std::string& name);
