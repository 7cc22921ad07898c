// The HTTP status of a web request and what it means for the request.
#pragma once

#include <cstdint>

class StatusHelper
{
public:
    virtual ~StatusHelper() = default;
    virtual int64_t GetStatusCode() const { return m_StatusCode; }
    virtual int SetStatusCode(int64_t code)
    {
        m_StatusCode = code;
        return 0;
    }
    virtual bool IsError() const { return m_StatusCode >= 400; }
    // False for 100, 101 and redirects, after which another status follows.
    virtual bool IsFinalStatus() const { return m_StatusCode != 100 && m_StatusCode != 101 && !IsRedirect(); }
    // 300 to 307 except 304 (not modified) and 306 (unused).
    virtual bool IsRedirect() const { return IsRedirectStatus(m_StatusCode); }

    static bool IsRedirectStatus(int64_t code) { return code >= 300 && code <= 307 && code != 304 && code != 306; }

private:
    int64_t m_StatusCode = 0;
};
