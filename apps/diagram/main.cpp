// QORDIAGR: the waveform diagram viewer the simulation starts on its waveform file.
#include <QApplication>
#include <QMessageBox>
#include <cstdio>
#include <string>
#include <vector>

#include "arguments.h"
#include "diagram_window.h"
#include "report.h"
#include "version.h"
#include "waveform.h"

namespace {

// Drops Qt messages beginning with "QStandardPaths:" and writes each other message to stderr on a
// line of its own.
void quietQtMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (message.startsWith("QStandardPaths:")) return;
    std::fprintf(stderr, "%s%s\n", type >= QtCriticalMsg ? "QORDIAGR: " : "",
                 message.toLocal8Bit().constData());
}

// Text-only mode: reads the file and prints the measurement report without creating any window;
// exit status 1 when the file cannot be read.
int measure(const std::string& path) {
    const qor::diagram::ReadResult r = qor::diagram::ReadWaveformFile(path);
    if (!r.waveform) {
        std::fprintf(stderr, "QORDIAGR: %s\n", r.error.c_str());
        return 1;
    }
    // The second argument is 0, the index the window's reference combo starts at.
    std::fputs(qor::diagram::MeasurementReport(*r.waveform, 0).c_str(), stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Arguments after the program name; help and version are checked before errors, which exit
    // with status 2.
    const std::vector<std::string> args(argv + 1, argv + argc);
    const qor::diagram::Arguments a = qor::diagram::ParseArguments(args);
    if (a.help) {
        std::fputs(qor::diagram::kUsage, stdout);
        return 0;
    }
    if (a.version) {
        std::printf("QORDIAGR %s\n", qor::apps::kVersion);
        return 0;
    }
    if (!a.error.empty()) {
        std::fprintf(stderr, "QORDIAGR: %s\n\n%s", a.error.c_str(), qor::diagram::kUsage);
        return 2;
    }
    // Runs before QApplication exists, so measuring needs no display.
    if (!a.measure.empty()) return measure(a.measure);

    // A snapshot needs no display.
    if (!a.snapshot.empty() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        // A platform the user set is left alone.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Installed before QApplication so its startup messages already pass through the filter.
    qInstallMessageHandler(quietQtMessages);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QORDIAGR"));
    qor::diagram::DiagramWindow window(a.wavePath, a.profile);
    if (!a.snapshot.empty()) {
        // A snapshot of a file that could not be read fails with status 1 rather than writing an
        // empty picture.
        if (!window.lastError().isEmpty()) {
            std::fprintf(stderr, "QORDIAGR: %s\n", window.lastError().toLocal8Bit().constData());
            return 1;
        }
        if (!window.snapshot(QString::fromStdString(a.snapshot))) {
            std::fprintf(stderr, "QORDIAGR: can't write the picture %s\n", a.snapshot.c_str());
            return 1;
        }
        return 0;
    }
    // Interactively the window still opens after a failed read, with a warning, and shows whatever
    // a later reload brings.
    window.show();
    if (!window.lastError().isEmpty()) {
        QMessageBox::warning(&window, window.windowTitle(), window.lastError());
    }
    return app.exec();
}
