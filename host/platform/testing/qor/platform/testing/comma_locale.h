// Runs a test's body under a comma-decimal process locale (de_DE.UTF-8, made into the build tree
// when the project is configured), as a German desktop session gives it to a Qt application.
#pragma once

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

namespace qor::locale_test {

class CommaLocale {
  public:
    static constexpr const char* kName = "de_DE.UTF-8";

    enum class Source {
        Named,        // setlocale(LC_ALL, "de_DE.UTF-8")
        Environment,  // LANG=de_DE.UTF-8, then setlocale(LC_ALL, "") as a Qt application does
    };

    explicit CommaLocale(Source source = Source::Named) {
        const char* current = std::setlocale(LC_ALL, nullptr);
        previous_ = current ? current : "C";
        savedLang_ = saveVariable("LANG");
        savedAll_ = saveVariable("LC_ALL");
        savedNumeric_ = saveVariable("LC_NUMERIC");
        ::setenv("LOCPATH", QOR_COMMA_LOCALE_DIR, 1);
        const char* set = nullptr;
        if (source == Source::Environment) {
            ::setenv("LANG", kName, 1);
            ::unsetenv("LC_ALL");
            ::unsetenv("LC_NUMERIC");
            set = std::setlocale(LC_ALL, "");
        } else {
            set = std::setlocale(LC_ALL, kName);
        }
        active_ = set != nullptr && std::strcmp(std::localeconv()->decimal_point, ",") == 0;
        if (!active_)
            ADD_FAILURE() << "the comma-decimal locale " << kName << " is not available under "
                          << QOR_COMMA_LOCALE_DIR
                          << " (install the locales package and configure again)";
    }

    ~CommaLocale() {
        restoreVariable("LANG", savedLang_);
        restoreVariable("LC_ALL", savedAll_);
        restoreVariable("LC_NUMERIC", savedNumeric_);
        std::setlocale(LC_ALL, previous_.c_str());
    }

    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    // True when the process now writes 2.5 as "2,5" with printf.
    bool active() const { return active_; }

  private:
    struct Saved {
        bool set = false;
        std::string value;
    };
    static Saved saveVariable(const char* name) {
        const char* v = std::getenv(name);
        return v ? Saved{true, v} : Saved{};
    }
    static void restoreVariable(const char* name, const Saved& saved) {
        if (saved.set)
            ::setenv(name, saved.value.c_str(), 1);
        else
            ::unsetenv(name);
    }

    std::string previous_;
    Saved savedLang_, savedAll_, savedNumeric_;
    bool active_ = false;
};

}  // namespace qor::locale_test
