/*
 * Builds the JSON text piece by piece in one string. Each add appends a separator, the escaped key
 * and the value in the form its type needs; finish closes the object and hands the text over. Keys
 * are not checked for duplicates or sorted here.
 */
#include "platform/prefs/PrefJson.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace fl {

namespace {

// Length of the valid UTF-8 sequence that starts at s[i], or 0.
size_t utf8Length(std::string_view s, size_t i) {
    const auto c = static_cast<unsigned char>(s[i]);
    size_t len;
    std::uint32_t cp;
    // C0 and C1 could only start overlong forms, and F5 and above would pass U+10FFFF, so neither
    // is accepted as a lead byte.
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
        cp = c & 0x1Fu;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        cp = c & 0x0Fu;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        cp = c & 0x07u;
    } else {
        return 0;
    }
    if (i + len > s.size()) return 0;
    for (size_t k = 1; k < len; ++k) {
        const auto cc = static_cast<unsigned char>(s[i + k]);
        if ((cc & 0xC0u) != 0x80u) return 0;
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        cp = (cp << 6) | (cc & 0x3Fu);
    }
    // Rejects values that fit a shorter form, and the surrogates: ED A0 80 decodes to 0xD800.
    if (len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) return 0;
    if (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) return 0;
    return len;
}

// JSON must be UTF-8: a byte that is not part of a valid sequence is written as U+FFFD.
void appendJsonString(std::string& out, std::string_view s) {
    out += '"';
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0x80) {
            const size_t len = utf8Length(s, i);
            if (len == 0) {
                out += "\\ufffd";
                // Skips one byte only, so a valid character right after a broken sequence is still
                // kept.
                ++i;
            } else {
                out.append(s.substr(i, len));
                i += len;
            }
            continue;
        }
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += static_cast<char>(c);
            }
        }
        ++i;
    }
    out += '"';
}

// Shortest text that reads back as the same float; always marked as a float ("-20.0", "1e-07").
void appendFloat(std::string& out, float f) {
    if (!std::isfinite(f)) {
        out += "null";
        return;
    }
    char buf[32];
    // to_chars writes no terminating zero, so the length comes from res.ptr.
    const auto res = std::to_chars(buf, buf + sizeof buf, f);
    const std::string_view text(buf, static_cast<size_t>(res.ptr - buf));
    out += text;
    // "-20" becomes "-20.0", while "1e-07" already has an exponent and stays as it is.
    if (text.find_first_of(".e") == std::string_view::npos) out += ".0";
}

} // namespace

void PrefJson::add(std::string_view key, const PrefValue& value) {
    // Empty out_ doubles as the sign that no key was added yet, so the first add opens the object
    // and later ones put a comma.
    out_ += out_.empty() ? "{\n  " : ",\n  ";
    appendJsonString(out_, key);
    out_ += ": ";
    if (const int* v = std::get_if<int>(&value)) {
        char buf[16];
        const auto res = std::to_chars(buf, buf + sizeof buf, *v);
        out_.append(buf, res.ptr);
    } else if (const float* f = std::get_if<float>(&value)) {
        appendFloat(out_, *f);
    } else {
        appendJsonString(out_, std::get<std::string>(value));
    }
}

std::string PrefJson::finish() {
    if (out_.empty()) return "{}";
    out_ += "\n}";
    // Moving leaves out_ unspecified, so finish is the last call on this object.
    return std::move(out_);
}

} // namespace fl
