#pragma once
// The errors that database and save readers raise; each is caught exactly where the
// loaders decide what a damaged file means.
#include <stdexcept>
#include <string>

namespace Morva::Common {

// A value ran past the end of its data.
class EndOfData : public std::runtime_error {
public:
    explicit EndOfData(const std::string& what = "Unable to read beyond the end of the stream.")
        : std::runtime_error(what) {}
};

// Stored bytes that cannot be what they claim to be (a bad length, a bad string).
class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A packaged file that the store does not hold.
class FileNotFound : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An operation this platform does not offer.
class NotImplemented : public std::logic_error {
public:
    explicit NotImplemented(const std::string& what = "The method or operation is not implemented.")
        : std::logic_error(what) {}
};

} // namespace Morva::Common
