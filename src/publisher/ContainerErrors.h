#pragma once
// The errors the serializable containers raise. Each carries its message key as its text (see SR.h) and,
// where the failing argument is known, that argument's name.
#include <cstdint>
#include <stdexcept>
#include <string>

namespace com::varnok::playforge {

// A bad argument: a message, and the argument's name when one is given.
class ArgumentException : public std::invalid_argument {
public:
    explicit ArgumentException(const std::string& message, std::string paramName = {})
        : std::invalid_argument(message), paramName_(std::move(paramName)) {}
    const std::string& ParamName() const { return paramName_; }

private:
    std::string paramName_;
};

// An argument that was required but not given.
class ArgumentNullException : public ArgumentException {
public:
    explicit ArgumentNullException(std::string paramName)
        : ArgumentException("no value given for " + paramName, std::move(paramName)) {}
};

// An argument outside its allowed range; carries the value it had.
class ArgumentOutOfRangeException : public ArgumentException {
public:
    ArgumentOutOfRangeException(std::string paramName, std::int64_t actualValue, const std::string& message)
        : ArgumentException(message, std::move(paramName)), actualValue_(actualValue) {}
    std::int64_t ActualValue() const { return actualValue_; }

private:
    std::int64_t actualValue_;
};

// An operation that the object's present state forbids (a stale enumerator, say).
class InvalidOperationException : public std::logic_error {
public:
    explicit InvalidOperationException(const std::string& message) : std::logic_error(message) {}
};

// An operation the object does not offer (changing a read-only view, restarting a one-pass sequence).
class NotSupportedException : public std::logic_error {
public:
    explicit NotSupportedException(const std::string& message = {}) : std::logic_error(message) {}
};

// A key that the container does not hold; it has no message of its own.
class KeyNotFoundException : public std::out_of_range {
public:
    KeyNotFoundException() : std::out_of_range("") {}
};

} // namespace com::varnok::playforge
