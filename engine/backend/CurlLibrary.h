// libcurl, loaded when the first request is made instead of when the program starts: it brings
// some thirty libraries with it (TLS, Kerberos, LDAP, SSH, ...) that the first frame does not need.
#pragma once

#include <curl/curl.h>

#include <string>

namespace engine {

struct CurlLibrary {
    decltype(&curl_easy_init) easyInit = nullptr;
    decltype(&curl_easy_setopt) easySetopt = nullptr;
    decltype(&curl_easy_perform) easyPerform = nullptr;
    decltype(&curl_easy_getinfo) easyGetinfo = nullptr;
    decltype(&curl_easy_cleanup) easyCleanup = nullptr;
    decltype(&curl_easy_strerror) easyStrerror = nullptr;

    // The library, loaded and set up on the first call (from any one thread at a time); null when
    // it cannot be loaded, with `error` saying why (every call, the same reason).
    static const CurlLibrary* get(std::string& error);
};

}  // namespace engine
