// The one factory of both analyzers' host-facing classes, fed by the table of front ends.
#include "qor/widgets/front_end_factory.h"

#include "fixture.h"

namespace qor::widgets {
namespace {

// Runs once for each row of FrontEnds(). The size check pins the table at two rows, so the loop
// covers both analyzers.
TEST(FrontEndFactory, EachLibraryMakesItsOwnAnalyzersClassFromItsRow) {
    App();
    ASSERT_EQ(FrontEnds().size(), 2u);
    for (const FrontEndDescription& f : FrontEnds()) {
        SCOPED_TRACE(f.className);
        // other is whichever of the two analyzers this row is not. The test uses it to ask this
        // row's library for a class it does not publish.
        const frontend::Analyzer other = f.analyzer == frontend::Analyzer::Thermal
                                             ? frontend::Analyzer::Em
                                             : frontend::Analyzer::Thermal;
        int made = 0;
        // made counts calls of the window maker. This shows that each rejected request returns
        // nullptr before any window is built, and that the accepted one builds exactly one.
        const MakeMainWindow make = [&](FrameDescription d, StartupValues& v,
                                        std::unique_ptr<frontend::AnalyzerEngine> e) {
            ++made;
            EXPECT_NE(e, nullptr);
            return std::make_unique<MainFrame>(std::move(d), v, std::move(e));
        };
        EXPECT_EQ(CreateFrontEnd(nullptr, f.analyzer, make), nullptr);
        EXPECT_EQ(CreateFrontEnd("clsOther", f.analyzer, make), nullptr);
        EXPECT_EQ(CreateFrontEnd(f.className, other, make), nullptr)
            << "a library publishes its own analyzer's class only";
        EXPECT_EQ(made, 0);
        std::unique_ptr<frontend::HostComponent> c(CreateFrontEnd(f.className, f.analyzer, make));
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(made, 1);
        // The host component returned by CreateFrontEnd is a FrameComponent, and its window is the
        // MainFrame the maker returned.
        MainFrame* window = static_cast<FrameComponent&>(*c).window();
        EXPECT_EQ(window->analyzer(), f.analyzer);
        EXPECT_EQ(window->objectName().toStdString(), f.window().windowName);
        // FrontEnd looks the row up by analyzer and hands back the table's own entry, so its
        // address equals the loop variable's.
        EXPECT_EQ(&FrontEnd(f.analyzer), &f);
        // The analyzer's menu items that are not built yet are shown, disabled.
        for (const FrameDescription::PendingItem& item : f.window().pendingItems) {
            QAction* a = window->MenuItem(item.name);
            ASSERT_NE(a, nullptr) << item.name;
            EXPECT_FALSE(a->isEnabled());
        }
    }
    EXPECT_STREQ(FrontEnd(frontend::Analyzer::Thermal).className, "clsQortherm");
    EXPECT_STREQ(FrontEnd(frontend::Analyzer::Em).className, "clsQorema");
}

}  // namespace
}  // namespace qor::widgets
