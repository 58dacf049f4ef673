/*
 * Pulls the newest "time=" clock out of encoder output that arrives in arbitrary chunks. Feed puts
 * the kept tail of the previous chunk before the new one and scans each "time=" key. Each value
 * that ends before the text does is turned into seconds by ParseEncoderClock. A value running to
 * the end of the text, or a cut first part of the key, is stored in m_tail and read again once the
 * next chunk is appended.
 */
#include "engine/FfmpegProgressParser.h"

#include <cstdlib>

namespace {
constexpr std::string_view kKey = "time=";
constexpr std::size_t kMaxTail = 64; // a status value is never this long; drop garbage

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Characters that can belong to a clock value.
bool IsValueChar(char c) {
    // Signs are taken as part of the value so that ParseEncoderClock, not the scan, decides
    // whether a signed clock is valid.
    return IsDigit(c) || c == '.' || c == ':' || c == '-' || c == '+';
}

// A non-negative decimal number "12" or "12.5"; `whole` allows no fraction.
bool ParsePart(std::string_view text, bool whole, double& value) {
    if (text.empty())
        return false;
    bool dot = false;
    bool digits = false;
    for (char c : text) {
        if (c == '.') {
            if (dot || whole)
                return false;
            dot = true;
        } else if (IsDigit(c)) {
            digits = true;
        } else {
            return false;
        }
    }
    if (!digits)
        return false;
    value = std::strtod(std::string(text).c_str(), nullptr);
    return true;
}
} // namespace

// The colon-separated parts are folded in base 60, so "01:02:03.5" gives (1*60+2)*60+3.5 = 3723.5.
// Only the last part may have a fraction, and a fourth part, an empty part or a lone sign fails.
bool ParseEncoderClock(std::string_view text, double& seconds) {
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    double parts[3] = {0, 0, 0};
    int count = 0;
    while (true) {
        const std::size_t colon = text.find(':');
        const std::string_view part = text.substr(0, colon);
        if (count == 3)
            return false;
        if (!ParsePart(part, colon != std::string_view::npos, parts[count]))
            return false;
        ++count;
        if (colon == std::string_view::npos)
            break;
        text.remove_prefix(colon + 1);
    }
    double value = 0;
    for (int i = 0; i < count; ++i)
        value = value * 60 + parts[i];
    seconds = negative ? -value : value;
    return true;
}

double FfmpegProgressParser::Feed(std::string_view chunk) {
    std::string text = m_tail;
    text.append(chunk);
    m_tail.clear();

    double newest = 0;
    std::size_t from = 0;
    while (true) {
        const std::size_t key = text.find(kKey, from);
        if (key == std::string::npos)
            break;
        std::size_t begin = key + kKey.size();
        while (begin < text.size() && (text[begin] == ' ' || text[begin] == '\t'))
            ++begin;
        std::size_t end = begin;
        while (end < text.size() && IsValueChar(text[end]))
            ++end;
        // A value that reaches the end of the text may be cut, so the text from its key on is kept
        // and the next Feed finds the key again.
        if (end == text.size()) {
            // The value may go on in the next chunk.
            if (text.size() - key <= kMaxTail)
                m_tail = text.substr(key);
            return newest;
        }
        double seconds = 0;
        if (ParseEncoderClock(std::string_view(text).substr(begin, end - begin), seconds))
            newest = seconds;
        else
            newest = 0;
        from = end;
    }
    // Keep a first part of the key cut at the end ("...ti" + "me=12.0").
    for (std::size_t n = kKey.size() - 1; n > 0; --n) {
        if (text.size() >= n && std::string_view(text).substr(text.size() - n) == kKey.substr(0, n)) {
            m_tail = text.substr(text.size() - n);
            break;
        }
    }
    return newest;
}
