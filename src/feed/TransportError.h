// A download that failed on the way: no connection, a refused address, an
// error status, a timeout, an over-large response, an unreadable file. Thrown
// by the download steps of MyInternetClass and caught by the download itself;
// it never leaves the feed module.
#pragma once

#include <stdexcept>
#include <string>

#include "platform/HttpClient.h"

namespace plimbo {

class TransportError : public std::runtime_error {
  public:
    TransportError(platform::HttpFailure kind, const std::string& text)
        : std::runtime_error(text), kind_(kind) {}

    platform::HttpFailure kind() const { return kind_; }

  private:
    platform::HttpFailure kind_;
};

}  // namespace plimbo
