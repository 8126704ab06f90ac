/*
 * Tests the localization helpers. LocalText swaps a default text for a numbered catalog entry but
 * keeps the default's own leading and trailing blanks. ChooseInterfaceFont derives a face, point
 * size and charset from a packed locale id through the FontSystem interface. LocalizeWindow
 * rewrites tagged captions and applies that font to child controls. Each test installs its catalog
 * in a scratch directory with UseCatalog before calling the code, and fakes stand in for the font
 * system and the controls, so every result can be checked field by field.
 */
#include "qor/frontend/localization.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "fixture.h"

namespace qor::frontend {
namespace {

using testing::ScratchDir;
using testing::UseCatalog;

TEST(LocalText, KeepsTheBlanksOfTheDefaultText) {
    ScratchDir dir;
    // Entry 100 is padded with blanks, 101 is bare and 102 holds only blanks.
    UseCatalog(dir, "100=  Beschriftung \n101=Text\n102=   \n");
    // The catalog text is used without its own blanks and the default's blanks are put around it,
    // e.g. "Caption: " with 101 gives "Text ", keeping the trailing blank but not the colon. A
    // missing number such as 999 gives the default unchanged, and a blanks-only entry gives an
    // empty text, not the default.
    const struct {
        const char* text;
        int number;
        const char* expected;
    } cases[] = {
        {"  Caption ", 100, "  Beschriftung "},
        {"Caption", 100, "Beschriftung"},
        {"Caption: ", 101, "Text "},
        {"  Caption ", 999, "  Caption "},
        {" ", 101, " Text"},
        {"Caption", 102, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LocalText(c.text, c.number), c.expected) << c.text << c.number;
}

// Leading blanks are passed over and anything after the leading digits is ignored; an empty or
// non-numeric text gives the default.
TEST(LocalText, NumberGivenAsTextReadsItsLeadingNumber) {
    ScratchDir dir;
    UseCatalog(dir, "3998=Thermo-Analysator\n");
    EXPECT_EQ(LocalText("Thermal Analyzer", "3998"), "Thermo-Analysator");
    EXPECT_EQ(LocalText("Thermal Analyzer", " 3998abc"), "Thermo-Analysator");
    EXPECT_EQ(LocalText("Thermal Analyzer", ""), "Thermal Analyzer");
    EXPECT_EQ(LocalText("Thermal Analyzer", "abc"), "Thermal Analyzer");
    // Whether "1e30" is read as 1 or as a value out of range, no entry matches, because the
    // catalog holds only 3998.
    EXPECT_EQ(LocalText("Thermal Analyzer", "1e30"), "Thermal Analyzer");
}

// A face counts as installed when its reported name matches the requested one; any name not in
// installed reports "Fallback Face".
class FakeFonts : public FontSystem {
  public:
    std::map<std::string, std::string> installed;  // requested name -> name the system reports
    std::string iconTitle;
    std::string defaultGui = "Sans";
    // Returned as the user locale charset and expected unchanged in the chosen font for locales
    // without a fixed face.
    int charset = 238;

    std::string reportedFaceName(const std::string& name) override {
        const auto it = installed.find(name);
        return it == installed.end() ? "Fallback Face" : it->second;
    }
    std::string iconTitleFaceName() override { return iconTitle; }
    std::string defaultGuiFaceName() override { return defaultGui; }
    int userLocaleCharset() override { return charset; }
};

// Puts the primary id in the low ten bits and the sub id above them, e.g. locale(7, 1) = 7 + 1024
// = 1031.
uint32_t locale(uint32_t primary, uint32_t sub) {
    return primary | (sub << 10);
}

TEST(ChooseInterfaceFont, FixedFacesForEastAsianLocales) {
    FakeFonts fonts;
    // For primary ids 4, 17 and 18 the face, size and charset come from the table, not from
    // FontSystem. The rows differ for sub ids that are not listed: locale(4, 3) gives an all-empty
    // font, but locale(18, 3) still gives size 9 and charset 129 with an empty name.
    const struct {
        uint32_t locale;
        InterfaceFont font;
    } cases[] = {
        {locale(4, 1), {"\u65B0\u7D30\u660E\u9AD4", 9, 136}},
        {locale(4, 2), {"\u5B8B\u4F53", 9, 134}},
        {locale(4, 3), {"", 0, 0}},
        {locale(17, 1), {"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF", 9, 128}},
        {locale(17, 5), {"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF", 9, 128}},
        {locale(18, 1), {"\uAD74\uB9BC", 9, 129}},
        {locale(18, 2), {"\uAD74\uB9BC", 9, 129}},
        {locale(18, 3), {"", 9, 129}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChooseInterfaceFont(c.locale, fonts), c.font) << std::hex << c.locale;
}

// Once installed, MS Sans Serif wins over Arial. With no listed face installed, the icon title
// face is used, and with that empty, the default GUI face; every result for this locale has size 8
// and the locale charset.
TEST(ChooseInterfaceFont, FirstInstalledFaceOtherwise) {
    FakeFonts fonts;
    const uint32_t german = locale(7, 1);
    // System is installed too, yet Arial is chosen, so Arial is tried before System.
    fonts.installed = {{"Arial", "ARIAL"}, {"System", "System"}};
    EXPECT_EQ(ChooseInterfaceFont(german, fonts), (InterfaceFont{"ARIAL", 8, 238}))
        << "the name compares without case and is used as the system writes it";
    fonts.installed["MS Sans Serif"] = "MS Sans Serif";
    EXPECT_EQ(ChooseInterfaceFont(german, fonts).name, "MS Sans Serif");
    fonts.installed = {};
    // The explicit length of 16 keeps the NUL and the bytes after it inside the string; the
    // expected name shows the face is cut at the NUL.
    fonts.iconTitle = std::string("Segoe UI\0garbage", 16);
    fonts.charset = 0;
    EXPECT_EQ(ChooseInterfaceFont(locale(9, 1), fonts), (InterfaceFont{"Segoe UI", 8, 0}));
    fonts.iconTitle.clear();
    EXPECT_EQ(ChooseInterfaceFont(locale(9, 1), fonts).name, "Sans");
}

}  // namespace
}  // namespace qor::frontend

namespace qor::frontend {
namespace {

// An absent caption_ models a control without a caption: caption() reports false and setCaption
// refuses. With hasFont_ false, both font setters fail and leave fontName_ and size_ as they are.
// setBold always succeeds, and bold_ starts true, so a false value shows that LocalizeWindow
// cleared it.
class FakeControl : public LocalizableControl {
  public:
    FakeControl(std::string tag, std::optional<std::string> caption, bool hasFont = true)
        : tag_(std::move(tag)), caption_(std::move(caption)), hasFont_(hasFont) {}
    std::string tag() const override { return tag_; }
    bool caption(std::string& text) const override {
        if (caption_) text = *caption_;
        return caption_.has_value();
    }
    bool setCaption(const std::string& text) override {
        if (!caption_) return false;
        caption_ = text;
        return true;
    }
    bool setFontName(const std::string& name) override {
        if (hasFont_) fontName_ = name;
        return hasFont_;
    }
    bool setFont(const InterfaceFont& font) override {
        if (hasFont_) size_ = font.pointSize;
        return hasFont_;
    }
    bool setBold(bool bold) override {
        bold_ = bold;
        return true;
    }

    std::string tag_;
    std::optional<std::string> caption_;
    bool hasFont_;
    std::string fontName_ = "old";
    int size_ = 0;
    bool bold_ = true;
};

TEST(LocalizeWindow, CaptionsByTagAndTheInterfaceFont) {
    testing::ScratchDir dir;
    testing::UseCatalog(dir, "3998=Thermo-Analysator\n3911=Luftgeschwindigkeit:\n");
    FakeControl window("3998", "Thermal Analyzer");
    FakeControl label("3911", "Air velocity: ");
    FakeControl untagged("", "Unchanged");
    FakeControl noCaption("3911", std::nullopt, false);
    // A null entry in the child list must be passed over without harm.
    LocalizeWindow(window, {&label, &untagged, nullptr, &noCaption}, {"Arial", 8, 0});
    EXPECT_EQ(window.caption_, "Thermo-Analysator");
    EXPECT_EQ(window.fontName_, "old") << "the window's own font is left alone";
    EXPECT_EQ(label.caption_, "Luftgeschwindigkeit: ");
    EXPECT_EQ(untagged.caption_, "Unchanged");
    // This control has a tag but no caption, so it keeps none.
    EXPECT_EQ(noCaption.caption_, std::nullopt);
    for (const FakeControl* c : {&label, &untagged}) {
        EXPECT_EQ(c->fontName_, "Arial");
        EXPECT_EQ(c->size_, 8);
        EXPECT_FALSE(c->bold_);
    }
    EXPECT_EQ(noCaption.fontName_, "old");
    // Bold is still cleared on a control whose font setters fail.
    EXPECT_FALSE(noCaption.bold_);

    FakeControl other("", "x");
    LocalizeWindow(window, {&other}, {"", 0, 0});
    // A fresh control is used, so a name other than "old" could only come from this call.
    EXPECT_EQ(other.fontName_, "old") << "an empty font name leaves the fonts as they are";
}

}  // namespace
}  // namespace qor::frontend
