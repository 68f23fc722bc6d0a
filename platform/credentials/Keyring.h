#pragma once
// Thin access to the Secret Service through libsecret, kept apart from Qt headers.
// Every call gives up after a short time; "available" false means nothing answered.

#include <string>

namespace hv::keyring {

struct Result {
    bool available = false; // a Secret Service answered
    bool found = false;     // lookups: a secret was stored
    std::string value;
};

Result Lookup(const std::string &account);
Result Store(const std::string &account, const std::string &secret);
Result Clear(const std::string &account);

} // namespace hv::keyring
