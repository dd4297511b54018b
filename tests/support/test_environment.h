// Environment variables changed for one test and put back afterwards.
#pragma once

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

// Remembers each variable's value before its first change and puts it back when the object is
// destroyed or Restore is called. Copying is disabled because two copies would both restore.
class TestEnvironment {
 public:
  TestEnvironment() = default;
  TestEnvironment(const TestEnvironment&) = delete;
  TestEnvironment& operator=(const TestEnvironment&) = delete;
  ~TestEnvironment() { Restore(); }

  void Set(const std::string& name, const std::string& value) {
    Save(name);
    setenv(name.c_str(), value.c_str(), 1);
  }
  void Unset(const std::string& name) {
    Save(name);
    unsetenv(name.c_str());
  }
  // Every variable as it was before the first change.
  void Restore() {
    for (auto& [name, value] : saved_) {
      if (value) setenv(name.c_str(), value->c_str(), 1);
      else unsetenv(name.c_str());
    }
    saved_.clear();
  }

 private:
  void Save(const std::string& name) {
    // A second change must not overwrite the saved original.
    if (saved_.count(name)) return;
    const char* v = std::getenv(name.c_str());
    // An empty optional marks a variable that did not exist, so Restore unsets it instead of
    // setting it to "".
    saved_[name] = v ? std::optional<std::string>(v) : std::nullopt;
  }
  std::map<std::string, std::optional<std::string>> saved_;
};
