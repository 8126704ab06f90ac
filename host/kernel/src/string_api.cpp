// E_ calls: the host string store and value text.
#include <cstring>

#include "guard.h"
#include "qor/kernel/kernel.h"
#include "valuetext.h"

using namespace qor::kernel;

extern "C" {

// Returns a pointer into the stored string. It stays valid until that key is set again or erased.
// A null or unknown key gives nullptr.
const char* E_GetString(const char* key) {
    return guard<const char*>(nullptr, [&]() -> const char* {
        if (!key) return nullptr;
        const auto it = state().strings.find(key);
        return it == state().strings.end() ? nullptr : it->second.c_str();
    });
}

// An empty key is refused. A null or empty text erases the key, so E_GetString then gives nullptr
// rather than an empty text.
int32_t E_SetString(const char* key, const char* text) {
    return guard(0, [&] {
        if (!key || !*key) return 0;
        if (!text || !*text)
            state().strings.erase(key);
        else
            state().strings[key] = text;
        return 1;
    });
}

// The buffer must hold 255 bytes: the text is cut to 254 characters and its terminator. The return
// value is the length without the terminator.
int32_t E_FormatFloatValue(char* buffer, double value, const char* unit, int32_t digits,
                           int8_t lowestPrefix, int32_t flags) {
    (void)flags;
    return guard(0, [&] {
        if (!buffer) return 0;
        std::string text = formatEngineering(value, unit ? unit : "", digits, lowestPrefix);
        if (text.size() > 254) text.resize(254);
        std::memcpy(buffer, text.c_str(), text.size() + 1);
        return static_cast<int32_t>(text.size());
    });
}

// A null text reads as 0.0.
double E_GetFloatValue(const char* text) {
    return guard(0.0, [&] { return text ? parseEngineering(text) : 0.0; });
}

}  // extern "C"
