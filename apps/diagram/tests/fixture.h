// One application object for every test of the binary (widgets need QApplication).
#pragma once

#include <QApplication>

namespace qor::diagram {

inline QApplication& App() {
    static int argc = 1;
    static char name[] = "diagram_tests";
    static char* argv[] = {name, nullptr};
    static auto* app = new QApplication(argc, argv);
    return *app;
}

}  // namespace qor::diagram
