/*
 * Puts the variable back as it was, unset if it was unset, and calls tzset() after each change so
 * that a new TZ takes effect.
 */
#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

// Sets an environment variable (or removes it) until the end of the scope.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        // Copied, because setenv() may invalidate getenv()'s pointer.
        if (const char* old = std::getenv(name)) saved_ = old;
        apply(value);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    ~ScopedEnv() { apply(saved_); }

  private:
    void apply(const std::optional<std::string>& value) {
        if (value) {
            ::setenv(name_, value->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
        ::tzset();
    }

    // Not copied, so the string must outlive this object.
    const char* name_;
    std::optional<std::string> saved_;
};
